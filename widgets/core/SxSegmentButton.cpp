/*
 * Paints the segments of a segmented control and creates them with their titles. The three button
 * classes differ in the image names they pass to the shared paintSegment, and the right one also
 * in its opacity rule. makeSegmentButton picks the class by position, and markSelectedSegment
 * moves the selected flag, which the next paint turns into the active artwork.
 */
#include "widgets/core/SxSegmentButton.h"

#include "widgets/core/SxImages.h"
#include "widgets/core/SxLabel.h"

namespace
{
constexpr int capWidth = 6;
constexpr int phoneHeight = 27; // from this height on, the larger artwork

juce::Image segmentImage(bool phone, const char* name)
{
    return loadInterfaceImage(juce::String(phone ? "seg_phone_" : "seg_small_") + name);
}

void drawWhole(juce::Graphics& g, const juce::Image& image, int x, int y, int width, int height)
{
    if (image.isValid())
        g.drawImage(image, x, y, width, height, 0, 0, image.getWidth(), image.getHeight());
}
} // namespace

SxSegmentButton::SxSegmentButton(const juce::String& name) : SxFrameworkButton<juce::Button>(name)
{
    setName(name);
    repaint();
}

SxSegmentButton::~SxSegmentButton()
{
    // Deletes the title label that makeSegmentButton added.
    deleteAllChildren();
}

void SxSegmentButton::paintSegment(juce::Graphics& g, bool isButtonDown, const Artwork& artwork,
                                   bool opaqueWhenSelected)
{
    const bool phone = getHeight() >= phoneHeight;
    float opacity = 1.0f;
    // A button without an owner is drawn as enabled.
    if (ownerControl != nullptr && !ownerControl->isEnabled())
        opacity = 0.4f;
    const bool active = isButtonDown || selected;
    if (selected && opaqueWhenSelected)
        opacity = 1.0f;

    g.setOpacity(opacity);
    const int w = getWidth(), h = getHeight();
    // The caps keep their 6 pixels and the middle stretches: at a width of 50 it runs from 6 to
    // 44. One opacity holds for the three images.
    drawWhole(g, segmentImage(phone, active ? "center_active" : "center"), capWidth, 0, w - 2 * capWidth, h);
    drawWhole(g, segmentImage(phone, active ? artwork.leftActive : artwork.left), 0, 0, capWidth, h);
    drawWhole(g, segmentImage(phone, active ? artwork.rightActive : artwork.right), w - capWidth, 0, capWidth, h);
}

void SxSegmentLeftButton::paintButton(juce::Graphics& g, bool, bool isButtonDown)
{
    // The active names have a hyphen here and an underscore in the other two variants; they go
    // into the image name exactly as written.
    paintSegment(g, isButtonDown, {"L_left", "L_right", "L_left-active", "L_right-active"}, false);
}

void SxSegmentCenterButton::paintButton(juce::Graphics& g, bool, bool isButtonDown)
{
    paintSegment(g, isButtonDown, {"C_left", "C_right", "C_left_active", "C_right_active"}, false);
}

void SxSegmentRightButton::paintButton(juce::Graphics& g, bool, bool isButtonDown)
{
    paintSegment(g, isButtonDown, {"R_left", "R_right", "R_left_active", "R_right_active"}, true);
}

void markSelectedSegment(SxSegmentButton*& selectedButton, SxSegmentButton* newButton)
{
    if (newButton == nullptr || newButton->selected)
        return;
    // The old button is written to, so the caller's pointer must be null or point to a live
    // button; it has to be cleared whenever the buttons are deleted.
    if (selectedButton != nullptr)
    {
        selectedButton->selected = false;
        selectedButton->repaint();
    }
    newButton->selected = true;
    newButton->repaint();
    selectedButton = newButton;
}

SxSegmentButton* makeSegmentButton(int index, int count, const juce::String& title, int width, int height,
                                   int fontHeight, juce::Component* ownerControl)
{
    SxSegmentButton* button = nullptr;
    const juce::String name(index);
    // Tested before the last index, so a single segment gets the left artwork.
    if (index == 0)
        button = new SxSegmentLeftButton(name);
    else if (index == count - 1)
        button = new SxSegmentRightButton(name);
    else
        button = new SxSegmentCenterButton(name);
    button->ownerControl = ownerControl;
    // Sized before the label is placed, because the label is centred on these bounds.
    button->setSize(width, height);

    auto* label = new SxLabel("SxSegmentButtonsLabel", title);
    label->setFont(juce::Font(float(fontHeight), juce::Font::plain));
    label->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    label->setJustificationType(juce::Justification::centred);
    // Lets clicks pass through the title to the button beneath.
    label->setInterceptsMouseClicks(false, false);
    // In a button of 50 by 30 the label is 45 by 23 and its top left corner lands at 3, 4.
    label->setSize(width - 5, 23);
    button->addAndMakeVisible(label);
    label->setCentrePosition(button->getLocalBounds().getCentre());
    return button;
}
