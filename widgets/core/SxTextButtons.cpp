/*
 * Draws text buttons whose caption is a child label, while paintButton draws only what lies behind
 * it. One kind fills and outlines a rounded rectangle; the other stretches three image slices, and
 * a derived kind adds an arrow over them. The label is made once in the constructor and is null
 * for an empty text, so code that uses textLabel has to check it. Images are drawn at half their
 * pixel size where their own width or height decides the size on screen.
 */
#include "widgets/core/SxTextButtons.h"

#include "widgets/core/SxImages.h"
#include "widgets/core/SxLabel.h"

namespace
{
juce::Colour toColour(SxArgbColor c)
{
    return juce::Colour(c.red, c.green, c.blue, c.alpha);
}

// The centred caption that covers a text button.
SxLabel* addButtonLabel(juce::Component& button, const juce::String& name, const juce::String& text)
{
    if (text.isEmpty())
        return nullptr;
    SxLabel* label = makeCaptionLabel(name + "label", text);
    label->setJustificationType(juce::Justification::centred);
    button.addAndMakeVisible(label);
    // The expression refers to the parent, so the label is added to the button first.
    label->setBounds(juce::String("0, 0, left + parent.width, top + parent.height"));
    return label;
}
} // namespace

SxRoundRectangleButton::SxRoundRectangleButton(const juce::String& name, const juce::String& buttonText,
                                               const juce::String& tooltip, int radius, SxArgbColor outline,
                                               SxArgbColor pressedOutline, SxArgbColor fill, SxArgbColor pressedFill)
    : SxFrameworkButton<juce::Button>(name), text(buttonText), cornerRadius(radius), outlineColour(outline),
      pressedOutlineColour(pressedOutline), fillColour(fill), pressedFillColour(pressedFill)
{
    setComponentID(name);
    setTooltip(tooltip);
    // The caption is taken from text here only; a later change to the field does not reach the
    // label.
    textLabel = addButtonLabel(*this, name, text);
}

SxRoundRectangleButton::~SxRoundRectangleButton()
{
    deleteAllChildren();
}

// Hovering changes nothing. While pressed, both colours switch and the outline grows from 1 to
// 1.5; it is drawn after the fill so that it stays on top.
void SxRoundRectangleButton::paintButton(juce::Graphics& g, bool, bool isButtonDown)
{
    g.setOpacity(1.0f);
    const auto bounds = getLocalBounds().toFloat();
    g.setColour(toColour(isButtonDown ? pressedFillColour : fillColour));
    g.fillRoundedRectangle(bounds, float(cornerRadius));
    g.setColour(toColour(isButtonDown ? pressedOutlineColour : outlineColour));
    g.drawRoundedRectangle(bounds, float(cornerRadius), isButtonDown ? 1.5f : 1.0f);
}

SxThreeImageButton::SxThreeImageButton(const juce::String& name, const juce::String& buttonText, bool active)
    : SxFrameworkButton<juce::Button>(name), alwaysActive(active), text(buttonText)
{
    loadSlices();
    textLabel = addButtonLabel(*this, name, text);
    repaint();
}

SxThreeImageButton::~SxThreeImageButton()
{
    deleteAllChildren();
}

void SxThreeImageButton::loadSlices()
{
    leftActiveImage = loadInterfaceImage("Button_Cyan_Left_Active");
    centerActiveImage = loadInterfaceImage("Button_Cyan_Center_Active");
    rightActiveImage = loadInterfaceImage("Button_Cyan_Right_Active");
    // With alwaysActive and an enabled button the normal slices become the active ones, so
    // paintButton needs no case of its own for it.
    const bool active = alwaysActive && isEnabled();
    leftImage = active ? leftActiveImage : loadInterfaceImage("Button_Cyan_Left");
    centerImage = active ? centerActiveImage : loadInterfaceImage("Button_Cyan_Center");
    rightImage = active ? rightActiveImage : loadInterfaceImage("Button_Cyan_Right");
}

void SxThreeImageButton::setEnabled(bool enabled)
{
    // The base goes first because loadSlices reads isEnabled to choose the slices.
    SxFrameworkButton<juce::Button>::setEnabled(enabled);
    loadSlices();
}

void SxThreeImageButton::paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    bool active = highlighted;
    // A plain button draws its normal slices at 0.9 and a hovered one at 1.0. Pressing switches to
    // the active slices but leaves the opacity at 0.9, unless the button is highlighted, which
    // gives active slices at 1.0.
    float opacity = highlighted ? 1.0f : 0.9f;
    if (isButtonDown)
        active = true;
    else if (isMouseOver)
        opacity = 1.0f;
    g.setOpacity(opacity);

    // The active slices are drawn from source rectangles of the normal sizes.
    const int w = getWidth(), h = getHeight();
    const int l = int(float(leftImage.getWidth()) * 0.5f), r = int(float(rightImage.getWidth()) * 0.5f);
    const auto slice = [&](const juce::Image& image, const juce::Image& sizeOf, int x, int width)
    { g.drawImage(image, x, 0, width, h, 0, 0, sizeOf.getWidth(), sizeOf.getHeight()); };
    slice(active ? leftActiveImage : leftImage, leftImage, 0, l);
    // The middle has a fixed allowance of 12 and does not follow l and r, so the parts meet
    // exactly when l + r is 12: with caps of 6 in a width of 100 they cover 0 to 6, 6 to 94 and 94
    // to 100.
    slice(active ? centerActiveImage : centerImage, centerImage, l, w - 12);
    slice(active ? rightActiveImage : rightImage, rightImage, int(float(w - r)), r);
}

SxRightArrowThreeImageButton::SxRightArrowThreeImageButton(const juce::String& name, const juce::String& buttonText,
                                                           bool active)
    : SxThreeImageButton(name, buttonText, active)
{
    arrowImage = loadInterfaceImage("buttonArrowR");
    arrowDownImage = loadInterfaceImage("buttonArrowR-down");
    // The base constructor made the label, or left it null for an empty text. Its right edge is
    // moved in by the drawn width of the arrow, so an image 20 wide takes 10 from the caption.
    if (textLabel != nullptr)
    {
        textLabel->setColour(juce::Label::textColourId, juce::Colour::fromFloatRGBA(0.95f, 0.81f, 0.30f, 1.0f));
        textLabel->setBounds("0, 0, left + parent.width - " + juce::String(int(float(arrowImage.getWidth()) * 0.5f)) +
                             ", top + parent.height - 2");
    }
    repaint();
}

SxRightArrowThreeImageButton::~SxRightArrowThreeImageButton()
{
    // The base destructor makes the same call again and finds no children left.
    deleteAllChildren();
}

void SxRightArrowThreeImageButton::paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    SxThreeImageButton::paintButton(g, isMouseOver, isButtonDown);
    const juce::Image& image = (isButtonDown || highlighted) ? arrowDownImage : arrowImage;
    // The base painting left its own opacity set, so the arrow needs this one; it is dimmed when
    // the button is disabled.
    g.setOpacity(isEnabled() ? 1.0f : 0.5f);
    const float w = float(image.getWidth()) * 0.5f, h = float(image.getHeight()) * 0.5f;
    // Ends 5 before the right edge, centred vertically. An image of 20 by 16 in a button of 100 by
    // 30 is drawn 10 by 8 at 85, 11.
    g.drawImage(image, int(float(getWidth()) - w - 5.0f), int((float(getHeight()) - h) * 0.5f), int(w), int(h), 0, 0,
                image.getWidth(), image.getHeight());
}
