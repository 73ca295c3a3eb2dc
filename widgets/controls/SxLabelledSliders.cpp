/*
 * Builds rows around the inner slider that the SxSlider base has ready when each constructor body
 * starts, adding captions, further sliders, colour chips, pads or buttons as children. Layout is
 * fixed in the constructors, mostly by expressions read as left, top, right, bottom, where a
 * sibling is named by its component ID. A colour picked on a chip goes out through colorChanged(),
 * which writes the bound colour, tells the owner and then runs update() to show the model again.
 * Button clicks go straight on to the owner.
 */
#include "widgets/controls/SxLabelledSliders.h"

#include "widgets/core/WidgetHost.h"

namespace
{
// The caption look with the given justification, 190 x 23 at (0, 0).
SxLabel* addLabel(SxComponent& row, const juce::String& name, const juce::String& text,
                  juce::Justification justification = juce::Justification::left)
{
    SxLabel* label = makeCaptionLabel(name, text);
    row.addAndMakeVisible(label);
    label->setBounds(0, 0, 190, 23);
    label->setJustificationType(justification);
    return label;
}

// Does nothing for a null listener. The sliders are not checked, so the row must have created them
// all before this is called.
void addListenerToAll(juce::Slider::Listener* layer, std::initializer_list<juce::Slider*> sliders)
{
    if (layer == nullptr)
        return;
    for (auto* s : sliders)
        s->addListener(layer);
}
constexpr SxArgbColor initialChipColor(255, 135, 206, 250);

// The row passes itself as owner, so a colour picked on the chip comes back through the row's
// colorChanged(). The name matters in the two-chip row, where it selects the bound colour to
// write.
SxColorPicker* addChip(SxComponent& row, SxColorPickerCallback* owner, const juce::String& name, bool panelMode)
{
    auto* chip = new SxColorPicker(name, juce::Colours::white, juce::Colours::white, panelMode);
    row.addAndMakeVisible(chip);
    chip->owner = owner;
    chip->setColor(initialChipColor);
    return chip;
}

// The direction pad: the row binds nothing to it.
SxOffsetControl* addPad(SxComponent& row, const juce::String& name, juce::Component* popupParent)
{
    auto* pad = new SxOffsetControl(name + "Blue");
    row.addAndMakeVisible(pad);
    pad->showPopup = true;
    pad->popupParent = popupParent;
    return pad;
}
} // namespace

SxLabelSliderColorPickerRoundSlider::SxLabelSliderColorPickerRoundSlider(const juce::String& name,
                                                                         juce::Component* popupParent,
                                                                         const juce::String& captionText,
                                                                         SxArgbColor* bound, bool panelMode)
    : SxSlider(name, popupParent), boundColor(bound)
{
    setBounds("0, 0, left + parent.width - 5, top + 51");
    addLabel(*this, "SxLabelSliderLabel", captionText);
    pad = addPad(*this, name, popupParent);
    // In a row 300 wide the slider runs from 5 to 5 + 300 - 115 = 190, the pad from 191 to 245 and
    // the chip from 250 to 294, so a wider pad or chip means changing the other expressions too.
    slider->setBounds("5, 21, left + parent.width - 10 - 50 - 55, top + 20");
    chip = addChip(*this, this, name + "Color", panelMode);
    chip->setBounds("parent.width - 50, 17, left + 44, top + 23");
    pad->setBounds("parent.width - 54 - 55, 0, left + 54, top + 54");
}

void SxLabelSliderColorPickerRoundSlider::update()
{
    slider->loadBoundValue();
    chip->setColor(*boundColor);
    chip->repaint();
    // The qualified call runs the base version and skips SxOffsetControl::update(), which reads
    // the angle and distance through their bound pointers. The row leaves both null, so that
    // version would need a caller to have bound them through getPad().
    pad->SxUpdateComponent::update();
}

// Writes the colour first so that the owner already finds it in the model, and refreshes last so
// that the chip shows whatever the owner left there. boundColor must not be null, here or in
// update().
void SxLabelSliderColorPickerRoundSlider::colorChanged(juce::Component*, SxArgbColor colour)
{
    *boundColor = colour;
    if (owner != nullptr)
        owner->controlChanged(this);
    update();
}

SxLabelSliderDualColorPickerRoundSlider::SxLabelSliderDualColorPickerRoundSlider(
    const juce::String& name, juce::Component* popupParent, const juce::String& captionText, SxArgbColor* first,
    SxArgbColor* second, bool panelMode)
    : SxSlider(name, popupParent), firstBound(first), secondBound(second)
{
    setBounds("0, 0, left + parent.width - 5, top + 51");
    addLabel(*this, "SxLabelSliderLabel", captionText);
    // Each part hangs on the one before it by component ID, so renaming an ID breaks the next
    // expression. In a row 400 wide the slider ends at 5 + 400 - 163 = 242, the pad takes 247 to
    // 301 and the chips 306 to 350 and 355 to 399.
    slider->setBounds("5, 21, left + parent.width - 163, top + 20");
    slider->setComponentID("slider");
    pad = addPad(*this, name, popupParent);
    pad->setComponentID("rotarySlider");
    pad->setBounds("slider.right + 5, 0, left + 54, top + 54");
    firstChip = addChip(*this, this, name + "Color", panelMode);
    firstChip->setComponentID("colorPicker");
    firstChip->setBounds("rotarySlider.right + 5, 17, left + 44, top + 23");
    secondChip = addChip(*this, this, name + "Color2", panelMode);
    secondChip->setBounds("colorPicker.right + 5, 17, left + 44, top + 23");
}

void SxLabelSliderDualColorPickerRoundSlider::update()
{
    slider->loadBoundValue();
    firstChip->setColor(*firstBound);
    firstChip->repaint();
    secondChip->setColor(*secondBound);
    secondChip->repaint();
    pad->SxUpdateComponent::update();
}

// A name such as "rowColor2" contains both search words, so testing "color" first would send the
// second chip's colour to firstBound. A name with neither word writes nothing, yet the owner is
// still told. The chip must not be null, since its name is read at once.
void SxLabelSliderDualColorPickerRoundSlider::colorChanged(juce::Component* chip, SxArgbColor colour)
{
    const juce::String chipName = chip->getName();
    if (chipName.containsIgnoreCase("color2"))
        *secondBound = colour;
    else if (chipName.containsIgnoreCase("color"))
        *firstBound = colour;
    if (owner != nullptr)
        owner->controlChanged(chip);
    update();
}

SxLabelRoundSlider::SxLabelRoundSlider(const juce::String& name, juce::Component* popupParent,
                                       const juce::String& captionText)
    : SxSlider(name, popupParent)
{
    setBounds("0, 0, left + parent.width - 5, top + 37");
    addLabel(*this, "SxLabelSliderLabel", captionText);
    // The range is set before the value because setValue() clamps to the range in force.
    // dontSendNotification keeps construction silent for listeners.
    slider->setRange(0.0, 1.0, 0.01);
    slider->setValue(0.5, juce::dontSendNotification);
    slider->setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    slider->setPopupDisplayEnabled(true, false, popupParent); // as given, null included
    slider->setChangeNotificationOnlyOnRelease(true);
    slider->setSliderStyle(juce::Slider::Rotary);
    slider->setBounds("5, 0, left + parent.width - 5, top + 40");
}

SxNegativeToOneLabelSlider::SxNegativeToOneLabelSlider(const juce::String& name, juce::Component* popupParent,
                                                       const juce::String& captionText,
                                                       const juce::String& rightCaptionText)
    : SxSlider(name, popupParent)
{
    setBounds("0, 0, left + parent.width - 5, top + 44");
    addLabel(*this, "SxNegativeToOneLabelSliderLabel", captionText);
    SxLabel* right = addLabel(*this, "SxNegativeToOneLabelSliderLabel2", rightCaptionText);
    // The caption starts 53 pixels before the right edge but stays 190 wide, so the row clips
    // whatever text does not fit in those 53 pixels.
    right->setBounds("parent.width - 53, 0, left + 190, top + 23");

    slider->setRange(-1.0, 1.0, 0.01);
    slider->setValue(0.0, juce::dontSendNotification);
    slider->setBounds("5, 10, left + parent.width - 5, top + 34");
    slider->setComponentID("sliderControlComponent");

    centreMark = new SxImageComponent();
    addChildComponent(centreMark);
    centreMark->setVisible(true);
    centreMark->showImageStretched("breaker-bar");
    // The expression below uses the mark's own width, so the size is set first. In a row 300 wide,
    // left is 150 - 1 + 3 = 152, which puts the mark at the middle of the slider, itself running
    // from 5 to 300. The final height of 18 comes from the expression.
    centreMark->setSize(2, 20);
    centreMark->setBounds("(parent.width / 2) - (width / 2) + 3, 26, left + 2, top + 18");
    // Added after the slider, the mark would otherwise be drawn over it.
    centreMark->toBehind(slider);
}

SxLabelTwoSliders::SxLabelTwoSliders(const juce::String& name, juce::Component* popupParent,
                                     const juce::String& captionText, const juce::String& secondCaptionText)
    : SxSlider(name, popupParent)
{
    setBounds("0, 0, left + parent.width, top + 44");
    caption = addLabel(*this, "SxLabelTwoSlidersLabel", captionText);
    secondCaption = addLabel(*this, "SxLabelTwoSlidersLabelSecondary", secondCaptionText);
    secondCaption->setBounds("(parent.width / 2) - 5, 0, left + 190, top + 23");
    secondSlider = addExtraSlider(popupParent);
    slider->setBounds("5, 10, left + (parent.width / 2) - 5, top + 34");
    secondSlider->setBounds("(parent.width / 2), 10, left + (parent.width / 2), top + 34");
}

void SxLabelTwoSliders::addLayerListener(juce::Slider::Listener* layer)
{
    addListenerToAll(layer, {slider, secondSlider});
}

// The sliders are named one by one here, in addLayerListener() and in update(), so a further
// slider needs adding to all three.
void SxLabelTwoSliders::setSliderEnabled(bool enabled)
{
    slider->setSliderEnabled(enabled);
    secondSlider->setSliderEnabled(enabled);
}

void SxLabelTwoSliders::update()
{
    slider->loadBoundValue();
    secondSlider->loadBoundValue();
}

SxLabelThreeSliders::SxLabelThreeSliders(const juce::String& name, juce::Component* popupParent,
                                         const juce::String& firstCaption, const juce::String& secondCaption,
                                         const juce::String& thirdCaption)
    : SxSlider(name, popupParent)
{
    setBounds("0, 0, left + parent.width, top + 44");
    firstLabel = addLabel(*this, "buttonLabel", firstCaption);
    secondLabel = addLabel(*this, "secondaryButtonLabel", secondCaption);
    thirdLabel = addLabel(*this, "thirdButtonLabel", thirdCaption);
    secondSlider = addExtraSlider(popupParent);
    thirdSlider = addExtraSlider(popupParent);
    slider->setComponentID("firstSlider");
    secondSlider->setComponentID("secondSlider");
    thirdSlider->setComponentID("thirdSlider");
    // The label expressions below look up the IDs set above. At 300 wide the sliders take 5 to
    // 105, 105 to 200 and 200 to 300, and the labels start at 0, 100 and 195.
    slider->setBounds("5, 10, left + parent.width - (parent.width / 3 * 2), top + 34");
    secondSlider->setBounds("5 + (parent.width / 3), 10, left + parent.width - 5 - (parent.width / 3 * 2), top +\t34");
    thirdSlider->setBounds("(parent.width / 3 * 2), 10, left + parent.width - (parent.width / 3 * 2), top + 34");
    firstLabel->setBounds("firstSlider.left-5, 0, left + 190, top + 23");
    secondLabel->setBounds("secondSlider.left-5, 0, left + 190, top + 23");
    thirdLabel->setBounds("thirdSlider.left-5, 0, left + 190, top + 23");
}

void SxLabelThreeSliders::addLayerListener(juce::Slider::Listener* layer)
{
    addListenerToAll(layer, {slider, secondSlider, thirdSlider});
}

void SxLabelThreeSliders::setSliderEnabled(bool enabled)
{
    slider->setSliderEnabled(enabled);
    secondSlider->setSliderEnabled(enabled);
    thirdSlider->setSliderEnabled(enabled);
}

void SxLabelThreeSliders::update()
{
    slider->loadBoundValue();
    secondSlider->loadBoundValue();
    thirdSlider->loadBoundValue();
}

SxHueSelectionSlider::SxHueSelectionSlider(const juce::String& name, juce::Component* popupParent,
                                           const juce::String& captionText)
    : SxSlider(name, popupParent), hueLook(std::make_unique<SxHueSelectSliderLookAndFeel>())
{
    slider->installLook(hueLook.get());
    setBounds("10, 0, left + parent.width, top + 67");
    addLabel(*this, "SxHueSelectionSliderLabel", captionText);
    slider->setBounds("0, 19, left + parent.width, top + parent.height - 19");
}

// hueLook is a member of this class, so it is destroyed before the base destructor runs. Without
// this step the slider would still hold a pointer to a deleted look while the base tears it down.
SxHueSelectionSlider::~SxHueSelectionSlider()
{
    // The look goes before the base class deletes the slider drawn with it.
    slider->installLook(nullptr);
}

// Hands over the button itself, so an owner can tell several buttons apart. Without an owner the
// click is dropped.
void SxHueSelectionSlider::buttonClicked(juce::Button* button)
{
    if (owner != nullptr)
        owner->controlChanged(button);
}

SxBlackAndWhiteButtonSlider::SxBlackAndWhiteButtonSlider(const juce::String& name, juce::Component* popupParent,
                                                         const juce::String& captionText)
    : SxSlider(name, popupParent)
{
    // Without a caption the row keeps the bounds its base gave it, and callers of getWhiteButton()
    // and getBlackButton() have to expect null.
    if (captionText.isEmpty())
        return;
    setBounds("0, 0, left + parent.width, top + 44");
    addLabel(*this, "SxLabelSliderLabel", captionText);
    slider->setBounds("5, 10, left + parent.width - 104, top + 34");
    whiteButton = new SxColorButton(name + "white", juce::Colours::white, juce::Colours::black, true);
    addAndMakeVisible(whiteButton);
    whiteButton->setBounds("parent.width - 94, 12, left + 44, top + 23");
    blackButton = new SxColorButton(name + "black", juce::Colours::black, juce::Colours::white, true);
    addAndMakeVisible(blackButton);
    blackButton->setBounds("parent.width - 45, 12, left + 44, top + 23");
    whiteButton->addListener(this);
    blackButton->addListener(this);
}

void SxBlackAndWhiteButtonSlider::buttonClicked(juce::Button* button)
{
    if (owner != nullptr)
        owner->controlChanged(button);
}

SxLabelSliderButton::SxLabelSliderButton(const juce::String& name, juce::Component* popupParent,
                                         const juce::String& captionText, const juce::String& buttonText)
    : SxSlider(name, popupParent)
{
    setBounds("0, 0, left + parent.width, top + 23");
    caption = makeCaptionLabel("SxLabelSliderButton", captionText);
    addAndMakeVisible(caption);
    caption->setBounds(0, 0, 80, 23);
    caption->setJustificationType(juce::Justification::right);
    // The third entry has no "left +" in it, so it is the right edge itself: at 300 wide the
    // slider runs from 80, where the caption ends, to 240, and the button from 245 to 295.
    slider->setBounds(juce::String(80) + ", 2, parent.width - 60, top + 23");
    button = new SxRoundRectangleButton(name + "Button", buttonText, juce::String(), 3, SxArgbColor(255, 69, 69, 69),
                                        SxArgbColor(255, 129, 129, 129), SxArgbColor(255, 79, 195, 212),
                                        SxArgbColor(255, 59, 59, 59));
    addAndMakeVisible(button);
    button->setBounds("parent.width - 55, 2, left + 50, top + 21");
    button->addListener(this);
}

void SxLabelSliderButton::buttonClicked(juce::Button* clicked)
{
    if (owner != nullptr)
        owner->controlChanged(clicked);
}

SxRGBSlider::SxRGBSlider(const juce::String& name, juce::Component* popupParent, const juce::String&,
                         bool letters)
    : SxSlider(name, popupParent)
{
    juce::Component* main = WidgetHost::current().getMainComponent();
    // popupParent reaches only the base constructor. The inner slider's popup is moved to the main
    // component here, to match the two extra sliders.
    slider->setPopupDisplayEnabled(true, false, main);
    blueSlider = addExtraSlider(main);
    blueSlider->setName(name + "Blue");
    greenSlider = addExtraSlider(main);
    greenSlider->setName(name + "Green");

    slider->setTooltip("Red Filter Strength.");
    greenSlider->setTooltip("Green Filter Strength.");
    blueSlider->setTooltip("Blue Filter Strength.");
    // The loop below rebuilds these IDs from the colour names, "SxRGBSlider" + "Red" + "Slider"
    // for the first, so both places must change together.
    slider->setComponentID("SxRGBSliderRedSlider");
    greenSlider->setComponentID("SxRGBSliderGreenSlider");
    blueSlider->setComponentID("SxRGBSliderBlueSlider");

    const juce::String colours[] = {"Red", "Green", "Blue"};
    // The captions refer to sliders whose bounds are set only after the loop. That works because
    // relative bounds are worked out again when the component they name moves.
    for (const auto& colour : colours)
    {
        SxLabel* label = addLabel(*this, "SxRGBSlider" + colour + "Label", letters ? colour.substring(0, 1) : colour,
                                  juce::Justification::centred);
        const juce::String sliderId = "SxRGBSlider" + colour + "Slider";
        // A full colour name is centred on its slider, 95 being half the caption's width of 190.
        // For a slider from 5 to 105 it starts at 50 + 5 - 95 = -40 and ends at 150, so both have
        // their middle at 55.
        if (letters)
        {
            label->setSize(23, 23);
            label->setBounds(sliderId + ".left - 15, 5, left + 20, top + 23");
        }
        else
            label->setBounds("(" + sliderId + ".width / 2) + " + sliderId + ".left - 95, 0, left + 190, top + 23");
    }

    if (letters)
    {
        // At 300 wide each slider is 75 long: 15 to 90, 120 to 195 and 225 to 300. The gaps of 30
        // make room for the next letter, which starts 15 before its slider.
        slider->setBounds("15, 0, left + (parent.width / 3 - 25), top + 34");
        greenSlider->setBounds("SxRGBSliderRedSlider.right + 30, 0, left + (parent.width / 3) - 25, top +\t34");
        blueSlider->setBounds("SxRGBSliderGreenSlider.right + 30, 0, left + (parent.width / 3) - 25, top + 34");
    }
    else
    {
        slider->setBounds("5, 10, left + parent.width - (parent.width / 3 * 2), top + 34");
        blueSlider->setBounds("(parent.width / 3 * 2), 10, left + parent.width - (parent.width / 3 * 2), top + 34");
        greenSlider->setBounds("5 + (parent.width / 3), 10, left + parent.width - 5 - (parent.width / 3 * 2), top +\t34");
    }
}

void SxRGBSlider::addLayerListener(juce::Slider::Listener* layer)
{
    addListenerToAll(layer, {slider, greenSlider, blueSlider});
}

void SxRGBSlider::update()
{
    slider->loadBoundValue();
    greenSlider->loadBoundValue();
    blueSlider->loadBoundValue();
}
