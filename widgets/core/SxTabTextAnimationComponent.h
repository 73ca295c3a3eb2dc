#pragma once

#include "widgets/core/SxComponent.h"
#include "widgets/core/SxComponentAnimator.h"

class SxLabel;

// The tab title that floats briefly above a clicked tab: a small backdrop on
// the main component (so that it may overlap anything) that fades in, stays,
// fades out, and goes away with this object, which deletes itself.
class SxTabTextAnimationComponent : public SxComponent, public juce::MultiTimer
{
public:
    SxTabTextAnimationComponent();
    ~SxTabTextAnimationComponent() override;

    virtual void setMessageText(const juce::String& text);
    virtual void showMessage(int milliseconds);
    virtual void hideMessage(int milliseconds);
    // Places the message centred above the anchor, kept inside the main
    // component; verticalOffset moves it further up (negative) or down.
    virtual void placeMessageNear(juce::Component* anchor, int verticalOffset);
    void timerCallback(int timerId) override;

    juce::Component* getMessageImage() const { return messageImage.getComponent(); }

    int displayTime = 1000;

    enum TimerIds
    {
        hideTimer = 101,
        deleteTimer = 103
    };

private:
    // Weakly held: the main component may go first.
    juce::Component::SafePointer<juce::Component> messageImage;
    SxLabel* messageLabel = nullptr; // a child of messageImage
    SxComponentAnimator animator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxTabTextAnimationComponent)
};
