#pragma once

#include "effects/layers/SxPointer.h"
#include "effects/layers/SxToolView.h"
#include "imaging/PixelBox.h"
#include "widgets/core/SxCallbacks.h"
#include "widgets/core/SxComponent.h"
#include "widgets/core/SxFrameworkImages.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The base of every canvas tool. While it is the active tool the image view
// hands it its pointer, key and paint calls and the tool turns them into
// edits. A tool is also its own small image button, which shows whether it is
// selected, and owns an options component ("toolUIComponent") that a tool
// strip shows while the tool is selected. The base gives every tool a
// two-finger zoom on touch-screen hosts.
class SxTool : public HalfSizeImageButton, public juce::Button::Listener, public juce::MultiTimer
{
public:
    SxTool(const juce::String& toolName, const juce::Image& normal, const juce::Image& over, const juce::Image& down);
    ~SxTool() override;

    // The view calls it after each zoom or pan of its own.
    virtual void updateToolCursor() {}
    // Tells the listeners, swaps the button's images and, when deselected,
    // lets go of the view.
    virtual void setSelected(bool isNowSelected);
    // Refreshes the option controls.
    virtual void refreshToolUI();
    virtual void paintBeforeImage(juce::Graphics& g) { (void)g; }
    // imageArea: where the picture lies, in view coordinates.
    virtual void paintOverImage(juce::Graphics& g, const PixelBox& imageArea)
    {
        (void)g;
        (void)imageArea;
    }
    virtual bool toolKeyPressed(const juce::KeyPress& key)
    {
        (void)key;
        return false;
    }
    virtual bool toolKeyStateChanged(bool isKeyDown)
    {
        (void)isKeyDown;
        return false;
    }
    // Programmatic strokes, view coordinates.
    virtual void beginStroke(int x, int y) { (void)x, (void)y; }
    virtual void continueStroke(int x, int y) { (void)x, (void)y; }
    virtual void endStroke(int x, int y) { (void)x, (void)y; }
    // The view has already updated its active pointers when these arrive.
    virtual void toolMouseUp(const SxPointer& pointer);
    virtual void toolMouseMove(const SxPointer& pointer) { (void)pointer; }
    virtual void toolMouseDown(const SxPointer& pointer);
    virtual void toolMouseDrag(const SxPointer& pointer);
    virtual void toolMouseEnter(const SxPointer& pointer) { (void)pointer; }
    virtual void toolMouseExit(const SxPointer& pointer) { (void)pointer; }

    bool isSelected() const { return selected; }

    // While set, the ellipse tool draws no outlines; its owner clears it when
    // the ellipses are added to or removed.
    bool isHidden() const { return hidden; }
    void setHidden(bool isNowHidden) { hidden = isNowHidden; }

    // The view writes itself here before every call it forwards.
    void setView(SxToolView* newView) { view = newView; }
    SxToolView* getView() const { return view; }

    SxComponent* getToolUIComponent() const { return toolUIComponent.get(); }

    // The button's three images as the tool was made with them (a tool bar
    // shows its own buttons with them).
    const juce::Image& getNormalToolImage() const { return normalImage; }
    const juce::Image& getOverToolImage() const { return overImage; }
    const juce::Image& getDownToolImage() const { return downImage; }

    // Not owned. The tool strip that shows the tool, and the add-on that owns it.
    SxToolCallback* toolStripListener = nullptr;
    SxToolCallback* ownerListener = nullptr;

    // A click on the tool's own button (triggered by its owner: the button
    // itself takes no mouse clicks) toggles the tool through the frame.
    void buttonClicked(juce::Button* button) override;
    void timerCallback(int timerId) override { (void)timerId; }

protected:
    // The fit zoom of the view's image; 0 without a view or an image.
    float fitZoom(float share) const;

    SxToolView* view = nullptr;

private:
    void showImages(bool asSelected);

    std::unique_ptr<SxComponent> toolUIComponent;
    juce::Image normalImage, overImage, downImage;
    // Touch-mode pinch: whether one is under way, its midpoint and the
    // fingers' distance at the last step.
    bool pinching = false;
    SxPoint pinchMidpoint;
    float pinchDistance = 0.0f;
    bool selected = false;
    bool hidden = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxTool)
};
