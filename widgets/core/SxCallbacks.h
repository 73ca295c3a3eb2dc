#pragma once

#include "imaging/SxArgbColor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The interfaces through which widgets tell their owners what the user did.
// Owners mix them into their own classes and override only what they need:
// every body is empty. The interfaces without a virtual destructor have a
// protected one, so that nobody can delete an object through them.

class SxComponent;
class SegmentController;
class GenericImageList;
class SxMainTabComponent;
class SxTool;
class SxPopoverComboBox;
class SxScroller;

// Re-reads bound model values and refreshes the display without telling any
// listener; owners call it after changing a value behind a widget's back.
class SxUpdateComponent
{
public:
    virtual ~SxUpdateComponent() = default;
    virtual void update() {}
};

// Told when the user releases a mouse button outside a widget that is modal.
class SxModelInputCallback
{
public:
    virtual ~SxModelInputCallback() = default;
    virtual void inputAttemptedWhileModal(SxComponent* /*widget*/) {}
};

// A control changed by the user, after its bound value was written; the
// source's component name tells which control it was.
class SxControlChangedCallback
{
public:
    virtual void controlChanged(juce::Component* /*source*/) {}

protected:
    ~SxControlChangedCallback() = default;
};

class SxColorPickerCallback
{
public:
    virtual void colorChanged(juce::Component* /*source*/, SxArgbColor /*colour*/) {}

protected:
    ~SxColorPickerCallback() = default;
};

// Both segmented controls report here (SegmentController and
// SxScrollingSegmentController), so the control comes as a component.
class SegmentControllerCallback
{
public:
    virtual void segmentSelected(int /*segmentIndex*/, juce::Component* /*control*/) {}

protected:
    ~SegmentControllerCallback() = default;
};

class GenericImageListCallback
{
public:
    virtual ~GenericImageListCallback() = default;
    virtual void imageListItemChosen(GenericImageList* /*list*/, int /*itemIndex*/) {}
};

class SxMainTabComponentCallback
{
public:
    virtual ~SxMainTabComponentCallback() = default;
    virtual void mainTabShown(SxMainTabComponent* /*page*/) {}
};

// Never called; kept because the tool tab controller implements it.
class SxMainTabControllerCallback
{
public:
    virtual ~SxMainTabControllerCallback() = default;
    virtual void mainTabControllerChanged() {}
};

class SxToolCallback
{
public:
    virtual void toolChanged(SxTool* /*tool*/) {}
    virtual void toolSelected(SxTool* /*tool*/, bool /*selected*/) {}

protected:
    ~SxToolCallback() = default;
};

class SxPopoverComboBoxCallback
{
public:
    virtual void popoverItemChosen(SxPopoverComboBox* /*box*/, int /*itemIndex*/) {}
    virtual void popoverControlChanged(SxPopoverComboBox* /*box*/) {}

protected:
    ~SxPopoverComboBoxCallback() = default;
};

class SxNamingDialogCallback
{
public:
    // Ok or Return was pressed: the name follows in nameEntered once the
    // dialog's closing slide has ended. What the name is about is as it was
    // at this moment.
    virtual void nameConfirmed(juce::Component* /*dialog*/) {}
    virtual void nameEntered(const juce::String& /*text*/, juce::Component* /*dialog*/) {}

protected:
    ~SxNamingDialogCallback() = default;
};

class EditableNumberCallback
{
public:
    virtual ~EditableNumberCallback() = default;
    // Return pressed in the number field.
    virtual void numberChanged(const juce::String& /*text*/, int /*clampedValue*/) {}
    // The number field's editor lost the focus.
    virtual void numberTextEntered(const juce::String& /*text*/, int /*clampedValue*/) {}
    virtual void numberEditingStarted() {}
    virtual void numberEditingCancelled() {}
};

class SxScrollerCallback
{
public:
    virtual void scrollerVisibleAreaChanged(SxScroller* /*scroller*/, juce::Rectangle<int> /*visibleArea*/) {}

protected:
    ~SxScrollerCallback() = default;
};

class LayerCenterItemCallback
{
public:
    virtual ~LayerCenterItemCallback() = default;
    virtual void layerNameChanged(const juce::String& /*text*/) {}
};

// Draws an SxPaintComponent on its behalf.
class SxPaintDelegate
{
public:
    virtual ~SxPaintDelegate() = default;
    virtual void paintComponent(SxComponent* /*component*/, juce::Graphics& /*g*/) {}
};
