/*
 * Builds a check box from a button that covers the whole component and a label that lets clicks
 * through to it. The state has no field of its own: it is whichever of the two pictures is the
 * button's normal image. A click therefore reads the state from the picture, swaps the pictures
 * and then tells the listener.
 */
#include "widgets/core/SxCheckbox.h"

#include "widgets/core/SxImages.h"
#include "widgets/core/SxLabel.h"

void SxCheckboxImageButton::paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                        bool shouldDrawButtonAsDown)
{
    const juce::Image image = currentImage();
    if (!image.isValid())
        return;
    juce::Rectangle<int> bounds;
    // The button is as wide as the whole check box, so a fitted picture is moved to x = 0 to stay
    // clear of the label. An unscaled one is centred at its pixel size.
    if (!scalesToFit())
        bounds = juce::Rectangle<int>(image.getWidth(), image.getHeight()).withCentre(getLocalBounds().getCentre());
    else if (!keepsProportions())
        bounds = getLocalBounds();
    else
        bounds = imageBoundsFor(image).withX(0);
    drawState(g, image, bounds, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

SxCheckbox::SxCheckbox(const juce::String& name, const juce::String& text, SxControlChangedCallback* changeListener)
    : SxComponent(name), uncheckedImage(loadInterfaceImage("check_box_square_inactive")),
      checkedImage(loadInterfaceImage("check_box_square_active")), listener(changeListener)
{
    // Sized before the children are made, because the label takes its first width from here.
    setBounds(0, 0, 190, 31);

    box = new SxCheckboxImageButton(name);
    addAndMakeVisible(box);
    box->setBounds(juce::String("0,0, parent.width, parent.height"));
    box->setImages(false, true, true, uncheckedImage, 1.0f, {}, uncheckedImage, 1.0f, {}, checkedImage, 1.0f, {});
    box->addListener(this);

    const float fontHeight = 11.0f;
    label = new SxLabel("SxPanelComponentTitleLabel", text);
    label->setColour(juce::Label::textColourId, juce::Colour(240, 240, 240));
    label->setFont(juce::Font(fontHeight, juce::Font::plain));
    label->setSize(getWidth(), 23);
    addAndMakeVisible(label);
    // The text starts one pixel past a square as high as the check box, at x = 32 for the height
    // of 31. The font term is an integer division, 11 / 2 = 5.
    label->setBounds("parent.height +1, (parent.height/2-1) - (parent.height - " + juce::String(int(fontHeight) / 2) +
                     ")/2 , parent.width - " + juce::String(uncheckedImage.getWidth()) + ", parent.height");
    label->setJustificationType(juce::Justification::centredLeft);
    label->setInterceptsMouseClicks(false, false);

    box->toFront(false);
    // In the framework the second flag matters only when the first is false, so the button still
    // receives its clicks.
    setInterceptsMouseClicks(true, false);
}

SxCheckbox::~SxCheckbox()
{
    box->removeListener(this);
    deleteAllChildren();
}

bool SxCheckbox::isChecked() const
{
    // Image equality compares the shared pixel data, not the pixels, so the button must be given
    // these very images or copies of them.
    return box->getNormalImage() == checkedImage;
}

void SxCheckbox::setChecked(bool checked)
{
    const juce::Image& shown = checked ? checkedImage : uncheckedImage;
    const juce::Image& other = checked ? uncheckedImage : checkedImage;
    box->setImages(false, true, true, shown, 1.0f, {}, shown, 1.0f, {}, other, 1.0f, {});
}

void SxCheckbox::fitWidthToText()
{
    const int h = getHeight();
    // At height 31 the font is capped at 15 and 32 pixels are added; at height 20 it is 12 and 28
    // are added. The measuring font comes from the height, not from the label.
    const juce::Font font(juce::jmin(0.6f * float(h), 15.0f), juce::Font::plain);
    const int textWidth = font.getStringWidth(label->getText());
    setSize(textWidth + (h < 24 ? h + 8 : 32), h);
}

void SxCheckbox::buttonClicked(juce::Button*)
{
    // Toggled first, so that the listener already reads the new state from isChecked.
    setChecked(!isChecked());
    if (listener != nullptr)
        listener->controlChanged(this);
}
