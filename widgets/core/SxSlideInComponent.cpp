/*
 * Shows a titled panel that slides in from the right over the effect panel container and deletes
 * itself after sliding out. openIn builds the parts off screen, and from there single-shot timers
 * drive the steps: slide in, anchor, and after closing, delete. The close button and a release
 * attempt while modal both end in slideOut but tell the owner through different calls.
 */
#include "widgets/core/SxSlideInComponent.h"

#include "widgets/core/SxPanelComponent.h"
#include "widgets/core/SxTextButtons.h"
#include "widgets/core/WidgetHost.h"

namespace
{
constexpr int backOut = 10;

// The main component's effect panel container, where slide-ins live.
juce::Component* effectPanelContainer()
{
    // Null when there is no main component or it has no direct child with this ID.
    juce::Component* main = WidgetHost::current().getMainComponent();
    return main != nullptr ? main->findChildWithID("effectControlComponent") : nullptr;
}
} // namespace

SxSlideInComponent::SxSlideInComponent(const juce::String& name, SxSlideInCallback* slideInOwner)
    : SxComponent(name), owner(slideInOwner)
{
}

SxSlideInComponent::~SxSlideInComponent()
{
    // Timers and animation stop before the children go, so that no later step touches a component
    // being destroyed.
    for (int id : {slideInTimer, anchorTimer, deleteTimer})
        stopTimer(id);
    animator.cancelAllAnimations(false);
    deleteAllChildren();
}

void SxSlideInComponent::openIn(const juce::String& title, juce::Component* content,
                                const juce::String& closeButtonText)
{
    juce::Component* container = effectPanelContainer();
    if (container == nullptr)
    {
        delete content; // handed to us: there is nowhere to show it
        // The slide-in itself is neither shown nor set to delete itself in this case, so it stays
        // with the caller.
        return;
    }
    container->addAndMakeVisible(this);
    // Starts just outside the right edge: in a container 800 wide, at x 800.
    setBounds("parent.width, 0, left + parent.width, top+parent.height");

    panel = new SxPanelComponent(false, true);
    addAndMakeVisible(panel);
    panel->setBounds("0, 0, left + parent.width, top + parent.height");
    panel->setTitle(title);
    panel->buildFrame();

    inside = new SxComponent("PanelInsideComponent");
    addAndMakeVisible(inside);
    inside->setBounds("0, 33, parent.width, parent.height - 33");
    if (content != nullptr)
        inside->addAndMakeVisible(content);

    auto* closeButton = new SxThreeImageButton("closeButton", closeButtonText, false);
    addAndMakeVisible(closeButton);
    closeButton->setBounds("(parent.width / 2) - (100 / 2), parent.height - 30, left + 100, top + 23");
    closeButton->addListener(this);

    startTimer(slideInTimer, 100);
    WidgetHost::current().enterModalComponent(this, false);
}

void SxSlideInComponent::slideOutAndClose()
{
    if (closing)
        return;
    // The owner must not delete the slide-in during this call, as slideOut still works on it
    // afterwards.
    if (owner != nullptr)
        owner->slideInClosed(this);
    slideOut();
}

void SxSlideInComponent::releaseAttemptWhenModal()
{
    if (closing)
        return;
    if (owner != nullptr)
        owner->slideInDismissed(this);
    slideOut();
}

void SxSlideInComponent::slideOut()
{
    // Blocks a second close while the panel is on its way out. The two timers stop so that a
    // pending slide-in or anchoring cannot bring it back.
    closing = true;
    stopTimer(slideInTimer);
    stopTimer(anchorTimer);
    animator.animateComponent(this, {getWidth() + 1, 0, getWidth(), getHeight()}, 1.0f, 500, false, 0.5, 0.5, backOut);
    // Leaves 500 ms after the 500 ms slide before the object is deleted.
    startTimer(deleteTimer, 1000);
    WidgetHost::current().exitModalComponent(this);
}

void SxSlideInComponent::buttonClicked(juce::Button* button)
{
    if (button->getName() == "closeButton")
        slideOutAndClose();
}

void SxSlideInComponent::timerCallback(int timerId)
{
    stopTimer(timerId);
    switch (timerId)
    {
    case slideInTimer:
        animator.animateComponent(this, {0, 0, getWidth(), getHeight()}, 1.0f, 300, false, 0.5, 0.5, backOut);
        // Fires 50 ms after the 300 ms slide is due to end, since both set the bounds.
        startTimer(anchorTimer, 350);
        break;
    case anchorTimer:
        // Anchored to the right edge, so that it stays in place when the window is resized.
        if (juce::Component* container = getParentComponent())
            setBounds(juce::String::formatted("parent.width - %d, 0, left + parent.width, top+parent.height",
                                              container->getWidth()));
        break;
    case deleteTimer:
        // The object must have been made with new, and no member may be used after this; the timer
        // was already stopped above.
        delete this;
        break;
    default:
        break;
    }
}
