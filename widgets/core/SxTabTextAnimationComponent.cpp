/*
 * Floats a short text over the main component and then removes itself. Only the backdrop image and
 * its label are put on screen; this object just runs the fades and timers. A caller sets the text,
 * places the message and shows it; hideTimer then starts the fade-out and deleteTimer deletes the
 * object. It must therefore be created with new and not be used once shown for longer than its
 * display time.
 */
#include "widgets/core/SxTabTextAnimationComponent.h"

#include "widgets/core/SxImageComponent.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/SxLabel.h"
#include "widgets/core/WidgetHost.h"

namespace
{
constexpr int textMargin = 30; // backdrop wider than the text
constexpr int gapAboveAnchor = 4;
constexpr int fadeOutTime = 300;
} // namespace

SxTabTextAnimationComponent::SxTabTextAnimationComponent() : SxComponent()
{
    auto* image = new SxImageComponent();
    image->setSize(150, 20);
    image->setImage(loadInterfaceImage("activity-window_small"), juce::RectanglePlacement::stretchToFit);
    // Visible but fully transparent until showMessage fades it in.
    image->setAlpha(0.0f);
    image->setInterceptsMouseClicks(false, false);
    messageImage = image;
    if (juce::Component* main = WidgetHost::current().getMainComponent())
        main->addAndMakeVisible(image);

    messageLabel = new SxLabel("SxTabControllerMessageLabel", {});
    messageLabel->setFont(juce::Font(12.0f, juce::Font::plain));
    messageLabel->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    messageLabel->setJustificationType(juce::Justification::centred);
    image->addAndMakeVisible(messageLabel);
    messageLabel->setSize(190, 40);
    messageLabel->setCentreRelative(0.5f, 0.5f);
}

SxTabTextAnimationComponent::~SxTabTextAnimationComponent()
{
    // Timers and fades end before the backdrop they work on is deleted. If the main component has
    // deleted it already, the weak pointer is null and the delete does nothing.
    stopTimer(hideTimer);
    stopTimer(deleteTimer);
    animator.cancelAllAnimations(false);
    // The backdrop lives on the main component: it goes with the message.
    delete messageImage.getComponent();
}

void SxTabTextAnimationComponent::setMessageText(const juce::String& text)
{
    messageLabel->setText(text, juce::dontSendNotification);
}

void SxTabTextAnimationComponent::showMessage(int milliseconds)
{
    // Showing again starts afresh and calls off a pending deletion. With 300 ms and the default
    // display time, the fade-out starts at 1300 ms and the deletion follows 350 ms later.
    animator.cancelAllAnimations(false);
    stopTimer(hideTimer);
    stopTimer(deleteTimer);
    animator.fadeIn(messageImage.getComponent(), milliseconds, true);
    startTimer(hideTimer, milliseconds + displayTime);
}

void SxTabTextAnimationComponent::hideMessage(int milliseconds)
{
    animator.fadeOut(messageImage.getComponent(), milliseconds);
    startTimer(deleteTimer, milliseconds + 50);
}

void SxTabTextAnimationComponent::placeMessageNear(juce::Component* anchor, int verticalOffset)
{
    juce::Component* main = WidgetHost::current().getMainComponent();
    if (messageImage == nullptr || anchor == nullptr || main == nullptr)
        return;
    const int textWidth = messageLabel->getTextWidth();
    const int width = textWidth + textMargin;
    const juce::Rectangle<int> r = main->getLocalArea(anchor->getParentComponent(), anchor->getBounds());
    int x = r.getX() + r.getWidth() / 2 - width / 2;
    // Pulls the message back from the right edge, then from the left, so one wider than the main
    // component starts at 0. With a main width of 800, a message 120 wide at 720 moves to 680.
    x = juce::jmax(0, x + juce::jmin(0, main->getWidth() - x - width));
    const int y = r.getY() + verticalOffset - messageImage->getHeight() - gapAboveAnchor;
    messageImage->setBounds(x, y, width, messageImage->getHeight());
    messageLabel->setCentreRelative(0.5f, 0.5f);
}

void SxTabTextAnimationComponent::timerCallback(int timerId)
{
    // A JUCE timer repeats until stopped, and each step here must run once. The stop comes first
    // because the object may be gone afterwards.
    stopTimer(timerId);
    if (timerId == hideTimer)
        hideMessage(fadeOutTime);
    else if (timerId == deleteTimer)
        delete this;
}
