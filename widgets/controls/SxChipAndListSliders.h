/*
 * Declares slider rows that add colour chips, thumbnail lists or a second slider to SxSlider, and
 * the description of list items they are built from. Bound colours, names and owners are raw
 * pointers that the rows neither own nor copy, so they must stay valid while set. Binding a colour
 * only stores the pointer; a later update() brings the value to the screen. Chip rows take colour
 * reports through colorChanged and pass them to owner, which starts null and is set from outside.
 * Getters hand out child widgets for further setup, and a list getter can return null in rows that
 * allow an empty caption.
 */
#pragma once

#include "widgets/controls/GenericImageList.h"
#include "widgets/controls/ImageListVariants.h"
#include "widgets/controls/SxColorPicker.h"
#include "widgets/controls/SxSlider.h"

// Slider rows with colour chips or thumbnail lists beside the slider. The
// slider follows SxSlider's rules; a chip's colour is written, the owner told
// and the row refreshed on every report (also for the colour already held);
// a list reports through its own callback, set by the builder.

// Where the items of a thumbnail list come from: embedded images (count,
// data, names, sizes) or a content pack.
struct ImageListItems
{
    // The factory functions fill one source and leave the other at its empty state: embedded()
    // leaves contentPack empty, and fromContentPack() leaves the count 0 and both pointers null.
    int count = 0;
    // Only the address is kept here, as with sizes, so both arrays must stay alive while these
    // items are in use. The names are held by value.
    const void* const* data = nullptr;
    juce::StringArray names;
    const int* sizes = nullptr;
    juce::String contentPack;

    static ImageListItems embedded(int count, const void* const* data, const juce::StringArray& names, const int* sizes)
    {
        // The braces fill the members in declaration order, so reordering the fields above means
        // changing both factories.
        return {count, data, names, sizes, {}};
    }
    static ImageListItems fromContentPack(const juce::String& pack) { return {0, nullptr, {}, nullptr, pack}; }
};

// One slider, one colour. The row is itself the chip's callback, and it turns the chip's report
// into a controlChanged call that names the row as its source.
class SxColorChipSelectionSlider : public SxSlider, public SxColorPickerCallback
{
public:
    SxColorChipSelectionSlider(const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                               SxArgbColor* boundColor, bool panelMode, bool captionBeside);

    void update() override;
    void colorChanged(juce::Component* source, SxArgbColor colour) override;
    // Null is accepted and detaches the row: the chip keeps its present colour, and later picks
    // are reported but not stored. The chip is not redrawn until update().
    void bindColor(SxArgbColor* c) { boundColor = c; }

    SxColorPicker* getChip() const { return chip; }
    // Set by the constructor in both layouts, even when the caption text is empty.
    juce::Label* getCaption() const { return caption; }
    SxControlChangedCallback* owner = nullptr; // not owned

private:
    SxColorPicker* chip = nullptr;
    juce::Label* caption = nullptr;
    SxArgbColor* boundColor; // not owned
};

// A slider pair with one colour. Each slider has its own bound value, while setSliderEnabled,
// update and addLayerListener treat the two as a unit.
class SxColorChipDualSelectionSlider : public SxSlider, public SxColorPickerCallback
{
public:
    SxColorChipDualSelectionSlider(const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                                   const juce::String& secondCaption, SxArgbColor* boundColor, bool panelMode);

    void setSliderEnabled(bool enabled) override;
    void update() override;
    void colorChanged(juce::Component* source, SxArgbColor colour) override;
    void bindColor(SxArgbColor* c) { boundColor = c; }
    // Needs no null test, because the constructor creates the second slider in every case. The new
    // value is not loaded here; update() does that.
    void bindSecondValue(float* value) { secondSlider->bindFloatValue(value); }
    // Registers the listener for both sliders; null is ignored.
    void addLayerListener(juce::Slider::Listener* layer);

    SxColorPicker* getChip() const { return chip; }
    SxSliderBase* getSecondSlider() const { return secondSlider; }
    SxControlChangedCallback* owner = nullptr; // not owned

private:
    SxColorPicker* chip = nullptr;
    // Not owned, and may be null. It is read on each update() and written on each colour report.
    SxArgbColor* boundColor;
    SxSliderBase* secondSlider = nullptr;
    juce::Label* secondLabel = nullptr;
};

// One slider with two independent colours. The owner is told with the row as source, so it cannot
// see from the call which of the two colours changed and has to read both.
class SxTwoColorChipSelectionSlider : public SxSlider, public SxColorPickerCallback
{
public:
    SxTwoColorChipSelectionSlider(const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                                  SxArgbColor* firstColor, SxArgbColor* secondColor, bool panelMode);

    void update() override;
    void colorChanged(juce::Component* source, SxArgbColor colour) override;
    // Rebinds the first chip only; the second has its own bindSecondColor. Either may be null.
    void bindColor(SxArgbColor* c) { firstBound = c; }
    void bindSecondColor(SxArgbColor* c) { secondBound = c; }

    SxColorPicker* getFirstChip() const { return firstChip; }
    SxColorPicker* getSecondChip() const { return secondChip; }
    SxControlChangedCallback* owner = nullptr; // not owned

private:
    SxColorPicker* firstChip = nullptr;
    SxColorPicker* secondChip = nullptr;
    // Paired with the chips by position: firstChip writes to firstBound and secondChip to
    // secondBound. colorChanged relies on this pairing.
    SxArgbColor* firstBound;
    SxArgbColor* secondBound;
};

// The rows with a thumbnail list. A row built with an empty caption is a bare
// slider: it has no list (nor second slider), and the operations that would
// reach them skip them.
class SxLabelImageListSlider : public SxSlider
{
public:
    // Embedded items; always the normal layout.
    SxLabelImageListSlider(const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                           int itemCount, const void* const* data, const juce::StringArray& names, const int* sizes,
                           const juce::String& listTitle, bool inlineList, bool secondList,
                           const juce::String& listBounds, bool numberBadge, bool border);
    // Content-pack items; compact or normal layout.
    SxLabelImageListSlider(const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                           const juce::String& contentPack, const juce::String& listTitle, bool inlineList,
                           bool secondList, const juce::String& listBounds, bool numberBadge, bool border,
                           bool compact);

    // Does nothing in a bare row. An override also affects update(), which calls this method
    // whenever boundItemName is set.
    virtual void selectImageByName(const juce::String& name);
    void update() override;
    void addLayerListener(juce::Slider::Listener* layer);

    GenericImageList* getList() const { return list; }
    // Read again on every update(), so changing the string it points to is enough to change the
    // selection at the next refresh. Reset it to null before that string goes away.
    const juce::String* boundItemName = nullptr; // not owned

private:
    // Called once, from either constructor; a second call would add another caption and list to
    // the row.
    void build(const juce::String& caption, const ImageListItems& items, const juce::String& listTitle, bool inlineList,
               bool secondList, const juce::String& listBounds, bool numberBadge, bool border, bool compact);

    // Null for the whole life of a row built with an empty caption.
    GenericImageList* list = nullptr;
    juce::Label* captionLabel = nullptr;
};

// Slider, chip and list in one row. Its constructor does not stop at an empty caption, so the list
// always exists and is used without a null test. It reports a colour with the chip as source, so
// an owner that compares sources must compare with getChip().
class SxColorChipImageListSlider : public SxSlider, public SxColorPickerCallback
{
public:
    SxColorChipImageListSlider(const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                               SxArgbColor* boundColor, const ImageListItems& items, const juce::String& listTitle,
                               bool panelMode);

    virtual void selectImageByName(const juce::String& name) { list->selectByName(name); }
    void update() override;
    void colorChanged(juce::Component* source, SxArgbColor colour) override;
    void bindColor(SxArgbColor* c) { boundColor = c; }
    // Passes the pointer on without testing it, unlike the rows whose addLayerListener ignores
    // null.
    void addLayerListener(juce::Slider::Listener* layer) { addListener(layer); }

    GenericImageList* getList() const { return list; }
    SxColorPicker* getChip() const { return chip; }
    SxControlChangedCallback* owner = nullptr; // not owned

private:
    GenericImageList* list = nullptr;
    SxColorPicker* chip = nullptr;
    SxArgbColor* boundColor;
};

// One slider with two lists that are selected separately by name. Both lists are built even for an
// empty caption, so the selection methods use them directly.
class SxLabelDualImageListSlider : public SxSlider, public SxColorPickerCallback
{
public:
    SxLabelDualImageListSlider(const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                               const ImageListItems& firstItems, const juce::String& firstTitle,
                               const ImageListItems& secondItems, const juce::String& secondTitle, bool inlineLists);

    virtual void selectImageByName(const juce::String& name) { firstList->selectByName(name); }
    virtual void selectSecondImageByName(const juce::String& name) { secondList->selectByName(name); }
    // Reloads the slider only. A changed selection has to be set through the two select methods.
    void update() override { slider->loadBoundValue(); }
    void addLayerListener(juce::Slider::Listener* layer) { addListener(layer); }
    void colorChanged(juce::Component*, SxArgbColor) override {}

    GenericImageList* getFirstList() const { return firstList; }
    GenericImageList* getSecondList() const { return secondList; }

private:
    GenericImageList* firstList = nullptr;
    GenericImageList* secondList = nullptr;
    juce::Label* captionLabel = nullptr;
};

// One list and two sliders, where an empty caption leaves out the list and the second slider
// together. The constructor takes its items as ImageListItems, so either source can be used.
class SxLabelImageListTwoSliders : public SxSlider
{
public:
    SxLabelImageListTwoSliders(const juce::String& name, juce::Component* popupParent, const juce::String& caption,
                               const juce::String& secondCaption, const ImageListItems& items,
                               const juce::String& listTitle, bool inlineList);

    void setSliderEnabled(bool enabled) override;
    virtual void selectImageByName(const juce::String& name);
    void update() override;
    // Has no effect in a bare row. Otherwise the value appears at the next update().
    void bindSecondValue(float* value);
    void addLayerListener(juce::Slider::Listener* layer);

    GenericImageList* getList() const { return list; }
    SxSliderBase* getSecondSlider() const { return secondSlider; }

private:
    GenericImageList* list = nullptr;
    // Null in a bare row, so callers of getSecondSlider() must test the result.
    SxSliderBase* secondSlider = nullptr;
};

// The list row whose thumbnails are toggled on and off (embedded items).
class SxLabelMultiSelectionImageListSlider : public SxSlider
{
public:
    SxLabelMultiSelectionImageListSlider(const juce::String& name, juce::Component* popupParent,
                                         const juce::String& caption, int itemCount, const void* const* data,
                                         const juce::StringArray& names, const int* sizes,
                                         const juce::String& listTitle, bool inlineList, bool secondList,
                                         const juce::String& listBounds, bool numberBadge, bool border);

    virtual void selectImageByName(const juce::String& name);
    void update() override;
    void addLayerListener(juce::Slider::Listener* layer);

    // Returns the concrete list type, through which callers reach getSelectedNames(). Null in a
    // bare row.
    MultiSelectionImageList* getList() const { return list; }

private:
    MultiSelectionImageList* list = nullptr;
    juce::Label* captionLabel = nullptr;
};

// The list row whose panel also edits a colour (embedded items).
class SxLabelImageListSliderWithColorPickerInImageList : public SxSlider
{
public:
    // The colour is edited through the list's panel, so this row has no chip, no colorChanged and
    // no owner field. The pointer is handed to the list and can only be given here.
    SxLabelImageListSliderWithColorPickerInImageList(const juce::String& name, juce::Component* popupParent,
                                                     const juce::String& caption, const juce::String& colourRowText,
                                                     SxArgbColor* colour, int itemCount, const void* const* data,
                                                     const juce::StringArray& names, const int* sizes,
                                                     const juce::String& listTitle, bool inlineList, bool secondList,
                                                     const juce::String& listBounds);

    // Does nothing: the list is reached through selectListImageByName.
    virtual void selectImageByName(const juce::String&) {}
    // Selects the thumbnail by name; a bare row ignores the call.
    virtual void selectListImageByName(const juce::String& name);
    // The list (its colour row re-reads the colour), then the slider.
    void update() override;
    void addLayerListener(juce::Slider::Listener* layer);

    // Gives access to the colour row through getColourRow(), which has its own null cases in
    // addition to the null list of a bare row.
    SxColorPickerImageList* getList() const { return list; }

private:
    SxColorPickerImageList* list = nullptr;
    juce::Label* captionLabel = nullptr;
};
