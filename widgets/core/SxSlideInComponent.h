#pragma once

#include "widgets/core/EaseComponentAnimator.h"
#include "widgets/core/SxComponent.h"

class SxPanelComponent;
class SxSlideInComponent;

// Told when a slide-in panel closes: with its button, or by a mouse release
// outside it.
class SxSlideInCallback
{
public:
    virtual ~SxSlideInCallback() = default;
    virtual void slideInClosed(SxSlideInComponent* /*panel*/) {}
    virtual void slideInDismissed(SxSlideInComponent* /*panel*/) {}
};

// A titled panel that slides in from the right over the main component's
// effect panel container, stays modal while open, slides out when closed and
// deletes itself a second later.
class SxSlideInComponent : public SxComponent, public juce::Button::Listener, public juce::MultiTimer
{
public:
    SxSlideInComponent(const juce::String& name, SxSlideInCallback* owner);
    ~SxSlideInComponent() override;

    // Builds the panel with the content (owned from now on; may be null) and
    // slides it in.
    virtual void openIn(const juce::String& title, juce::Component* content, const juce::String& closeButtonText);
    virtual void slideOutAndClose();

    void releaseAttemptWhenModal() override;
    void buttonClicked(juce::Button*) override;
    void timerCallback(int timerId) override;

    juce::Component* getInside() const { return inside; }

    enum TimerIds
    {
        slideInTimer = 50,
        anchorTimer = 51,
        deleteTimer = 200
    };

private:
    void slideOut();

    SxSlideInCallback* owner; // not owned
    EaseComponentAnimator animator;
    SxPanelComponent* panel = nullptr;
    SxComponent* inside = nullptr;
    bool closing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxSlideInComponent)
};
