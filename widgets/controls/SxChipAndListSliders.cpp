/*
 * Builds slider rows and moves data between their widgets and the variables bound to them.
 * Constructors place captions, sliders, chips and lists with text expressions giving left, top,
 * right and bottom edges. A chip reports to its row's colorChanged, which writes through the bound
 * pointer, tells the owner and then calls update(); update() pulls the other way, from the bound
 * variables into the widgets. The constructors do not call update() themselves, so whoever builds
 * or rebinds a row calls it afterwards. List rows given an empty caption may stop early, which
 * leaves their list pointer null.
 */
#include "widgets/controls/SxChipAndListSliders.h"

#include "widgets/controls/ImageListRowSetup.h"

namespace
{
// Placeholder that a new chip shows until the row's update() copies a bound colour into it. With a
// null bound colour it stays until the chip is given another one.
constexpr SxArgbColor initialChipColor(255, 135, 206, 250);
// List bounds for the rows whose constructors take no listBounds argument: from the parent's top
// left corner over its full width and height.
const juce::String wholeParent = "0, 0, left + parent.width, top + parent.height";

// Creates a chip as a visible child of the row and wires its reports to owner. Callers pass the
// row twice, once as the component that holds the chip and once as the callback. The bounds
// expression is set after the chip has joined the row, because "parent.width" in it refers to that
// row.
SxColorPicker* addChip(SxComponent& row, SxColorPickerCallback* owner, const juce::String& name, bool panelMode,
                       const juce::String& bounds)
{
    auto* chip = new SxColorPicker(name, juce::Colours::white, juce::Colours::white, panelMode);
    row.addAndMakeVisible(chip);
    chip->owner = owner;
    chip->setColor(initialChipColor);
    chip->setBounds(bounds);
    return chip;
}
} // namespace

SxColorChipSelectionSlider::SxColorChipSelectionSlider(const juce::String& name, juce::Component* popupParent,
                                                       const juce::String& captionText, SxArgbColor* bound,
                                                       bool panelMode, bool captionBeside)
    : SxSlider(name, popupParent), boundColor(bound)
{
    // In a row 300 wide the slider runs from 5 to 250 and the chip from 255 to 299, so 5 units
    // stay free between them. Changing the slider's 50 or the chip's 44 means adjusting the other
    // as well.
    setBounds("0, 0, left + parent.width, top + 44");
    // The constructor's parameter is called captionText so that caption here means the member,
    // which the captionBeside branch and getCaption() use later.
    caption = addCaption("SxLabelSliderLabel", captionText, {0, 0});
    slider->setBounds("5, 10, left + parent.width - 5 - 50, top + 34");
    chip = addChip(*this, this, name + "Color", panelMode, "parent.width - 1 - 44, 16, left + 44, top + 23");
    // The second layout overrides positions already set above. The caption moves down to 5, and
    // the slider starts at 60 to leave room for it. Its right edge has no "left +", so it is
    // measured from the row's origin: in a row 300 wide the slider spans 60 to 240.
    if (captionBeside)
    {
        caption->setTopLeftPosition(0, 5);
        slider->setBounds("60, 0, parent.width - 5 - 55, top + 34");
        chip->setBounds("parent.width - 1 - 44, 6, left + 44, top + 23");
    }
}

// Refreshes the row from its bound variables and writes nothing back. With no bound colour the
// chip keeps the colour it has.
void SxColorChipSelectionSlider::update()
{
    slider->loadBoundValue();
    if (boundColor != nullptr)
        chip->setColor(*boundColor);
    chip->repaint();
}

// The order matters: the colour is stored before the owner is told, so the owner reads the new
// value, and update() runs last, so the chip also shows a change the owner made to the bound
// colour during the call. The row must therefore still exist when controlChanged returns. Without
// a bound colour nothing is stored, but the owner is told all the same. The owner receives the
// row, not the chip.
void SxColorChipSelectionSlider::colorChanged(juce::Component*, SxArgbColor colour)
{
    if (boundColor != nullptr)
        *boundColor = colour;
    if (owner != nullptr)
        owner->controlChanged(this);
    update();
}

SxColorChipDualSelectionSlider::SxColorChipDualSelectionSlider(const juce::String& name, juce::Component* popupParent,
                                                               const juce::String& caption,
                                                               const juce::String& secondCaption, SxArgbColor* bound,
                                                               bool panelMode)
    : SxSlider(name, popupParent), boundColor(bound)
{
    // Both sliders share what remains after 50 units are kept for the chip. In a row 300 wide the
    // half is (300 - 50) / 2 = 125: the first slider spans 5 to 125, the second 130 to 245 and the
    // chip 250 to 294.
    setBounds("0, 0, left + parent.width, top + 44");
    addCaption("SxLabelSliderLabel", caption, {0, 0});
    secondLabel = addCaption("SxLabelTwoSlidersLabelSecondary", secondCaption, {0, 0});
    // The member is a plain juce::Label pointer, so the cast relies on addCaption handing out an
    // SxLabel. The left edge repeats the half-width formula of the second slider, which keeps the
    // second caption above it.
    static_cast<SxLabel*>(secondLabel)->setBounds("((parent.width - 5 - 45) / 2), 0, left + 190, top + 23");
    secondSlider = addExtraSlider(popupParent);
    slider->setBounds("5, 10, left + ((parent.width - 5 - 45) / 2) - 5, top + 34");
    secondSlider->setBounds(
        "((parent.width - 5 - 45) / 2) + 5, 10, left + ((parent.width - 5 - 45) / 2) - 10, top + 34");
    chip = addChip(*this, this, name + "Color", panelMode, "parent.width - 5 - 45, 16, left + 44, top + 23");
}

// Passes the state on to the second slider too, so that the pair is switched together.
void SxColorChipDualSelectionSlider::setSliderEnabled(bool enabled)
{
    SxSlider::setSliderEnabled(enabled);
    secondSlider->setSliderEnabled(enabled);
}

void SxColorChipDualSelectionSlider::update()
{
    slider->loadBoundValue();
    secondSlider->loadBoundValue();
    if (boundColor != nullptr)
        chip->setColor(*boundColor);
    chip->repaint();
}

// Only the chip's colour arrives here; the two slider values do not pass through this method.
// Storing comes before the owner's callback, and the refresh comes after it.
void SxColorChipDualSelectionSlider::colorChanged(juce::Component*, SxArgbColor colour)
{
    if (boundColor != nullptr)
        *boundColor = colour;
    if (owner != nullptr)
        owner->controlChanged(this);
    update();
}

// One listener is registered for both sliders, so it has to tell them apart by the slider pointer
// that JUCE passes to its callbacks. A null listener is ignored.
void SxColorChipDualSelectionSlider::addLayerListener(juce::Slider::Listener* layer)
{
    if (layer == nullptr)
        return;
    addListener(layer);
    secondSlider->addListener(layer);
}

SxTwoColorChipSelectionSlider::SxTwoColorChipSelectionSlider(const juce::String& name, juce::Component* popupParent,
                                                             const juce::String& caption, SxArgbColor* first,
                                                             SxArgbColor* second, bool panelMode)
    : SxSlider(name, popupParent), firstBound(first), secondBound(second)
{
    // The row itself is 5 units narrower than its parent. Within a row 300 wide, the slider ends
    // at 190, the first chip spans 197 to 241 and the second 251 to 295. The "Color" and "Color2"
    // suffixes give the two chips different component names.
    setBounds("0, 0, left + parent.width - 5, top + 44");
    addCaption("SxLabelSliderLabel", caption, {0, 0});
    slider->setBounds("5, 10, left + parent.width - 5 - 110, top + 34");
    firstChip = addChip(*this, this, name + "Color", panelMode, "parent.width - 5 - 98, 12, left + 44, top + 23");
    secondChip = addChip(*this, this, name + "Color2", panelMode, "parent.width - 5 - 44, 12, left + 44, top + 23");
}

// Each chip is handled on its own, so one bound colour may be null while the other is still shown.
void SxTwoColorChipSelectionSlider::update()
{
    slider->loadBoundValue();
    if (firstBound != nullptr)
        firstChip->setColor(*firstBound);
    firstChip->repaint();
    if (secondBound != nullptr)
        secondChip->setColor(*secondBound);
    secondChip->repaint();
}

void SxTwoColorChipSelectionSlider::colorChanged(juce::Component* source, SxArgbColor colour)
{
    // The reporting chip is found by comparing pointers, and its bound colour becomes the target.
    // A report from any other component, or from a chip without a bound colour, gives a null
    // target: nothing is stored, yet the owner is still told and the row refreshed.
    SxArgbColor* target = source == firstChip ? firstBound : source == secondChip ? secondBound : nullptr;
    if (target != nullptr)
        *target = colour;
    if (owner != nullptr)
        owner->controlChanged(this);
    update();
}

SxLabelImageListSlider::SxLabelImageListSlider(const juce::String& name, juce::Component* popupParent,
                                               const juce::String& caption, int itemCount, const void* const* data,
                                               const juce::StringArray& names, const int* sizes,
                                               const juce::String& listTitle, bool inlineList, bool secondList,
                                               const juce::String& listBounds, bool numberBadge, bool border)
    : SxSlider(name, popupParent)
{
    // The final false selects the normal layout, since this constructor offers no compact one.
    build(caption, ImageListItems::embedded(itemCount, data, names, sizes), listTitle, inlineList, secondList,
          listBounds, numberBadge, border, false);
}

SxLabelImageListSlider::SxLabelImageListSlider(const juce::String& name, juce::Component* popupParent,
                                               const juce::String& caption, const juce::String& contentPack,
                                               const juce::String& listTitle, bool inlineList, bool secondList,
                                               const juce::String& listBounds, bool numberBadge, bool border,
                                               bool compact)
    : SxSlider(name, popupParent)
{
    build(caption, ImageListItems::fromContentPack(contentPack), listTitle, inlineList, secondList, listBounds,
          numberBadge, border, compact);
}

// Common body of both constructors, which differ only in where the items come from and in whether
// compact can be chosen.
void SxLabelImageListSlider::build(const juce::String& caption, const ImageListItems& items,
                                   const juce::String& listTitle, bool inlineList, bool secondList,
                                   const juce::String& listBounds, bool numberBadge, bool border, bool compact)
{
    // Returning here leaves list and captionLabel null and skips the row's own bounds, so the
    // slider stays as SxSlider set it up. The other methods test list for this case.
    if (caption.isEmpty())
        return;
    const ListOptions options{true, true, numberBadge, border};
    if (!compact)
    {
        // Normal layout, 60 high. In a row 300 wide the slider spans 5 to 245 and the thumbnail
        // 249 to 299.
        setBounds("0, 0, left + parent.width, top + 60");
        captionLabel = addCaption("SxLabelImageListSliderLabel", caption, {0, 5});
        list = addList(*this, items, listTitle, inlineList, secondList, listBounds, options,
                       "parent.width - 50 - 1, 10, left + 50, top + 50");
        slider->setBounds("5, 18, left + parent.width - 50 - 10, top + 34");
        return;
    }
    // Compact layout, 50 high and starting 3 units down. The caption stands beside the slider, so
    // its width is fixed at 95 and the slider begins at 100. The slider's right edge is absolute:
    // in a row 300 wide it ends at 240, before the thumbnail at 249.
    setBounds("0, 3, left + parent.width, top + 50");
    captionLabel = addCaption("SxLabelImageListSliderLabel", caption, {0, 10});
    captionLabel->setSize(95, 23);
    list = addList(*this, items, listTitle, inlineList, secondList, listBounds, options,
                   "parent.width - 50 - 1, 0, left + 50, top + 50");
    slider->setBounds("100, 8, parent.width - 50 - 10, top + 34");
}

void SxLabelImageListSlider::selectImageByName(const juce::String& name)
{
    if (list != nullptr)
        list->selectByName(name);
}

// The bound name is applied after the list's own update, so it has the last word on the selection.
// A null boundItemName leaves the selection to the list.
void SxLabelImageListSlider::update()
{
    if (list != nullptr)
        list->update();
    slider->loadBoundValue();
    // The call is virtual, so a derived row's selectImageByName runs here too. It is given a copy,
    // which stays intact even if the bound string changes during the selection.
    if (boundItemName != nullptr)
        selectImageByName(juce::String(*boundItemName));
}

void SxLabelImageListSlider::addLayerListener(juce::Slider::Listener* layer)
{
    if (layer != nullptr)
        addListener(layer);
}

SxColorChipImageListSlider::SxColorChipImageListSlider(const juce::String& name, juce::Component* popupParent,
                                                       const juce::String& caption, SxArgbColor* bound,
                                                       const ImageListItems& items, const juce::String& listTitle,
                                                       bool panelMode)
    : SxSlider(name, popupParent), boundColor(bound)
{
    setBounds("0, 0, left + parent.width, top + 60");
    addCaption("SxLabelSliderLabel", caption, {0, 10});
    // From left to right in a row 300 wide: slider 5 to 183, chip 195 to 239, thumbnail 245 to
    // 295.
    slider->setBounds("5, 20, left + parent.width - 10 - 50 - 60 - 2, top + 34");
    chip = addChip(*this, this, name + "Color", panelMode, "parent.width - 50 - 55, 25, left + 44, top + 23");
    // panelMode goes to the chip above and is also passed as the list's inline flag, so the two
    // cannot be set separately. The list is built even for an empty caption.
    list = addList(*this, items, listTitle, panelMode, false, wholeParent, ListOptions{false},
                   "parent.width - 50 - 5, 10, left + 50, top + 50");
}

// Refreshes the slider and the chip only; the list's selection changes through selectImageByName.
void SxColorChipImageListSlider::update()
{
    slider->loadBoundValue();
    if (boundColor != nullptr)
        chip->setColor(*boundColor);
    chip->repaint();
}

void SxColorChipImageListSlider::colorChanged(juce::Component* source, SxArgbColor colour)
{
    if (boundColor != nullptr)
        *boundColor = colour;
    // This row tells its owner about the chip itself.
    if (owner != nullptr)
        owner->controlChanged(source);
    update();
}

SxLabelDualImageListSlider::SxLabelDualImageListSlider(const juce::String& name, juce::Component* popupParent,
                                                       const juce::String& caption, const ImageListItems& firstItems,
                                                       const juce::String& firstTitle,
                                                       const ImageListItems& secondItems,
                                                       const juce::String& secondTitle, bool inlineLists)
    : SxSlider(name, popupParent)
{
    setBounds("0, 0, left + parent.width, top + 60");
    captionLabel = addCaption("SxLabelSliderLabel", caption, {0, 10});
    // The first list takes the place a chip has in the row above. In a row 300 wide the slider
    // ends at 173 and the thumbnails span 185 to 235 and 245 to 295.
    slider->setBounds("5, 20, left + parent.width - 10 - 60 - 60 - 2, top + 34");
    firstList = addList(*this, firstItems, firstTitle, inlineLists, false, wholeParent, ListOptions{false},
                        "parent.width - 50 - 65, 10, left + 50, top + 50");
    secondList = addList(*this, secondItems, secondTitle, inlineLists, false, wholeParent, ListOptions{false},
                         "parent.width - 50 - 5, 10, left + 50, top + 50");
}

SxLabelImageListTwoSliders::SxLabelImageListTwoSliders(const juce::String& name, juce::Component* popupParent,
                                                       const juce::String& caption, const juce::String& secondCaption,
                                                       const ImageListItems& items, const juce::String& listTitle,
                                                       bool inlineList)
    : SxSlider(name, popupParent)
{
    // Stopping here leaves both secondSlider and list null, which is why the methods below test
    // them.
    if (caption.isEmpty())
        return;
    setBounds("0, 0, left + parent.width - 5, top + 60");
    addCaption("SxLabelImageListTwoSlidersLabel", caption, {0, 5});
    addCaption("SxLabelImageListTwoSlidersLabelSecondary", secondCaption, {0, 5})
        ->setBounds("(parent.width / 2) - 30 - 5, 5, left + 190, top + 23");
    secondSlider = addExtraSlider(popupParent);
    list = addList(*this, items, listTitle, inlineList, false, wholeParent, ListOptions{true},
                   "parent.width - 50 - 1, 7, left + 50, top + 50");
    // The sliders meet without a gap: in a row 300 wide the first spans 5 to 124, the second 124
    // to 248, and the thumbnail starts at 249.
    slider->setBounds("5, 22, left + (parent.width / 2) - 26 - 5, top + 30");
    secondSlider->setBounds("(parent.width / 2) - 26, 22, left + (parent.width/2) - 26, top + 30");
}

void SxLabelImageListTwoSliders::setSliderEnabled(bool enabled)
{
    SxSlider::setSliderEnabled(enabled);
    if (secondSlider != nullptr)
        secondSlider->setSliderEnabled(enabled);
}

void SxLabelImageListTwoSliders::selectImageByName(const juce::String& name)
{
    if (list != nullptr)
        list->selectByName(name);
}

// Reloads the two sliders and leaves the list alone, unlike SxLabelImageListSlider, which also
// updates its list.
void SxLabelImageListTwoSliders::update()
{
    slider->loadBoundValue();
    if (secondSlider != nullptr)
        secondSlider->loadBoundValue();
}

// In a bare row there is no second slider, so the pointer is dropped and not remembered for later.
void SxLabelImageListTwoSliders::bindSecondValue(float* value)
{
    if (secondSlider != nullptr)
        secondSlider->bindFloatValue(value);
}

// The same listener serves both sliders where the second exists; a bare row registers it for its
// own slider only.
void SxLabelImageListTwoSliders::addLayerListener(juce::Slider::Listener* layer)
{
    if (layer == nullptr)
        return;
    addListener(layer);
    if (secondSlider != nullptr)
        secondSlider->addListener(layer);
}

SxLabelMultiSelectionImageListSlider::SxLabelMultiSelectionImageListSlider(
    const juce::String& name, juce::Component* popupParent, const juce::String& caption, int itemCount,
    const void* const* data, const juce::StringArray& names, const int* sizes, const juce::String& listTitle,
    bool inlineList, bool secondList, const juce::String& listBounds, bool numberBadge, bool border)
    : SxSlider(name, popupParent)
{
    if (caption.isEmpty())
        return;
    setBounds("0, 0, left + parent.width, top + 60");
    captionLabel = addCaption("SxLabelImageListSliderLabel", caption, {0, 5});
    // The list object is created here because its type differs from the one the other rows use. It
    // takes the row's name, while listTitle is passed separately to addList.
    list = addList(*this, new MultiSelectionImageList(name, inlineList, secondList, listBounds),
                   ImageListItems::embedded(itemCount, data, names, sizes), listTitle,
                   ListOptions{true, true, numberBadge, border}, "parent.width - 50 - 1, 10, left + 50, top + 50");
    slider->setBounds("5, 18, left + parent.width - 50 - 10, top + 34");
}

void SxLabelMultiSelectionImageListSlider::selectImageByName(const juce::String& name)
{
    if (list != nullptr)
        list->selectByName(name);
}

// There is no bound item name in this row, so a refresh does not reselect anything by name after
// the list's update.
void SxLabelMultiSelectionImageListSlider::update()
{
    if (list != nullptr)
        list->update();
    slider->loadBoundValue();
}

void SxLabelMultiSelectionImageListSlider::addLayerListener(juce::Slider::Listener* layer)
{
    if (layer != nullptr)
        addListener(layer);
}

SxLabelImageListSliderWithColorPickerInImageList::SxLabelImageListSliderWithColorPickerInImageList(
    const juce::String& name, juce::Component* popupParent, const juce::String& caption,
    const juce::String& colourRowText, SxArgbColor* colour, int itemCount, const void* const* data,
    const juce::StringArray& names, const int* sizes, const juce::String& listTitle, bool inlineList, bool secondList,
    const juce::String& listBounds)
    : SxSlider(name, popupParent)
{
    if (caption.isEmpty())
        return;
    setBounds("0, 0, left + parent.width-5, top + 60");
    captionLabel = addCaption("SxLabelImageListSliderWithColorPickerInImageListLabel", caption, {0, 5});
    // The colour pointer goes straight to the list and the row keeps no copy, so the row cannot
    // rebind it later. The colour must outlive the list. With an empty caption this point is not
    // reached and the colour stays unused.
    list =
        addList(*this, new SxColorPickerImageList(listTitle, colourRowText, colour, inlineList, secondList, listBounds),
                ImageListItems::embedded(itemCount, data, names, sizes), listTitle, ListOptions{true},
                "parent.width - 50 - 5, 10, left + 50, top + 50");
    slider->setBounds("5, 18, left + parent.width - 50 - 15, top + 34");
}

// Separate from selectImageByName, which has an empty body in this class; callers that want to
// change the thumbnail must use this name.
void SxLabelImageListSliderWithColorPickerInImageList::selectListImageByName(const juce::String& name)
{
    if (list != nullptr)
        list->selectByName(name);
}

void SxLabelImageListSliderWithColorPickerInImageList::update()
{
    if (list != nullptr)
        list->update();
    slider->loadBoundValue();
}

void SxLabelImageListSliderWithColorPickerInImageList::addLayerListener(juce::Slider::Listener* layer)
{
    if (layer != nullptr)
        addListener(layer);
}
