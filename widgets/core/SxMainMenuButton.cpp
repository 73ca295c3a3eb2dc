/*
 * Builds the top bar's picture buttons and the variant with a number badge. The highlight picture
 * is the button's background and its opacity carries the highlighted state, while the icon is a
 * child on top that lets the mouse through. Mouse events go to the base class first; presses,
 * releases and leaving while pressed are then reported to the current WidgetHost if reportsMouse
 * is set and the button is enabled.
 */
#include "widgets/core/SxMainMenuButton.h"

#include "widgets/core/SxImageComponent.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/WidgetHost.h"

SxMainMenuButton::SxMainMenuButton(const juce::String& name, const juce::Image& icon, const juce::String& tooltip)
{
    setName(name);
    const juce::Image highlight = loadInterfaceImage("butn_tool");
    // The button takes half the picture's pixel size. The setImages call in setHighlighted is told
    // not to resize, so this size stands.
    setSize(highlight.getWidth() / 2, highlight.getHeight() / 2);
    setHighlighted(false);
    setTooltip(tooltip);

    iconComponent = new SxImageComponent();
    iconComponent->setImage(icon);
    iconComponent->setSize(icon.getWidth() / 2, icon.getHeight() / 2);
    iconComponent->setCentrePosition(getLocalBounds().getCentre());
    // Without this the icon would catch the clicks meant for the button beneath it.
    iconComponent->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(iconComponent);
}

SxMainMenuButton::~SxMainMenuButton()
{
    deleteAllChildren();
}

void SxMainMenuButton::setHighlighted(bool on)
{
    highlighted = on;
    const juce::Image highlight = loadInterfaceImage("butn_tool");
    setImages(false, true, true, highlight, on ? 1.0f : 0.0f, {}, highlight, 1.0f, {},
              loadInterfaceImage("butn_tool-down"), 1.0f, {}, 0.0f);
}

// Left empty so that plain moves do not reach the base class.
void SxMainMenuButton::mouseMove(const juce::MouseEvent&)
{
}

void SxMainMenuButton::mouseEnter(const juce::MouseEvent& e)
{
    SxImageButton::mouseEnter(e);
}

void SxMainMenuButton::mouseExit(const juce::MouseEvent& e)
{
    SxImageButton::mouseExit(e);
    if (reportsMouse && isEnabled() && pressed)
    {
        // Cleared before the report, so the host reads the new state, and a further exit without a
        // new press reports nothing.
        pressed = false;
        WidgetHost::current().controlChanged(this);
    }
}

void SxMainMenuButton::mouseDown(const juce::MouseEvent& e)
{
    SxImageButton::mouseDown(e);
    if (reportsMouse && isEnabled())
    {
        pressed = true;
        WidgetHost::current().controlChanged(this);
    }
}

void SxMainMenuButton::mouseDrag(const juce::MouseEvent& e)
{
    SxImageButton::mouseDrag(e);
}

void SxMainMenuButton::mouseUp(const juce::MouseEvent& e)
{
    SxImageButton::mouseUp(e);
    if (reportsMouse && isEnabled())
        WidgetHost::current().controlChanged(this);
}

SxNotifyButton::SxNotifyButton(const juce::String& name, const juce::Image& icon, const juce::String& tooltip)
    : SxMainMenuButton(name, icon, tooltip)
{
    badge = new SxImageComponent();
    badge->setImage(loadInterfaceImage("Notify_Number_Circle"), juce::RectanglePlacement::stretchToFit);
    badge->setInterceptsMouseClicks(false, false);
    addChildComponent(badge);
    // In a button of 40 by 40 the badge sits at 23, 16 and is 16 by 16, just right of the centre.
    badge->setBounds(juce::String("parent.width/2 + 3, parent.height/2 - 4, left + 16, top + 16"));

    numberLabel = new juce::Label("numberLabel", juce::String(number));
    numberLabel->setFont(juce::Font(13.0f, juce::Font::plain));
    numberLabel->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    numberLabel->setMinimumHorizontalScale(0.65f);
    numberLabel->setInterceptsMouseClicks(false, false);
    numberLabel->setJustificationType(juce::Justification::centred);
    // The label is a child of the badge, so it moves with it and fills it. Both start hidden,
    // matching the number 0.
    badge->addChildComponent(numberLabel);
    SxBounds::apply(*numberLabel, "0,0,left+parent.width, top+parent.height");
}

SxNotifyButton::~SxNotifyButton()
{
    // Deletes the icon and the badge; the base destructor's own call then finds no children left.
    deleteAllChildren();
}

void SxNotifyButton::setNumber(int newNumber)
{
    // 12 becomes 9, and -3 becomes 0, which hides the badge.
    number = juce::jlimit(0, 9, newNumber);
    numberLabel->setText(juce::String(number), juce::dontSendNotification);
    badge->setVisible(number != 0);
    numberLabel->setVisible(number != 0);
    repaint();
}

bool SxNotifyButton::isBadgeShown() const
{
    return badge->isVisible() && numberLabel->isVisible();
}

// Gives "0" while the badge is hidden, so ask isBadgeShown to learn whether the text can be seen.
juce::String SxNotifyButton::getBadgeText() const
{
    return numberLabel->getText();
}
