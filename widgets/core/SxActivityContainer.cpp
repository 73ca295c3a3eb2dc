/*
 * Builds two small picture-based components: the busy overlay and a row of page dots. Both hold
 * raw pointers to children that they create themselves and free with deleteAllChildren. The
 * overlay makes its parts once in the constructor and then only passes calls on to them, while the
 * dots are built by buildTabs, which needs a width, and are made anew when their number changes.
 */
#include "widgets/core/SxActivityContainer.h"

#include "widgets/core/ActivityIndicator.h"
#include "widgets/core/SxImageComponent.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/SxLabel.h"

SxActivityContainer::SxActivityContainer() : SxComponent(juce::String())
{
    const juce::Image window = loadInterfaceImage("activity-window2");
    // The artwork is drawn at half its pixel size. The size must be set before the label is
    // placed, since setCentreRelative works from the parent's size.
    setSize(window.getWidth() / 2, window.getHeight() / 2);

    auto* background = new SxImageComponent();
    background->showImageStretched("activity-window2");
    addAndMakeVisible(background);
    background->setBounds(juce::String("0, 0, left + parent.width, top + parent.height"));

    messageLabel = new SxLabel("SxActivityContainerTitleLabel", {});
    messageLabel->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    messageLabel->setSize(300, 23);
    messageLabel->setJustificationType(juce::Justification::centred);
    addAndMakeVisible(messageLabel);
    messageLabel->setCentreRelative(0.5f, 0.8f);

    spinner = new ActivityIndicator();
    spinner->setBounds(65, 15, 100, 100);
    addAndMakeVisible(spinner);
}

SxActivityContainer::~SxActivityContainer()
{
    deleteAllChildren();
}

bool SxActivityContainer::canModalEventBeSentToComponent(const juce::Component* target)
{
    // The overlay may be modal without being on the screen: the window is the target's own.
    const auto* window =
        target != nullptr ? dynamic_cast<const juce::DocumentWindow*>(target->getTopLevelComponent()) : nullptr;
    // A dialog is a window of its own, modal itself while it is up.
    return window != nullptr && !window->isCurrentlyModal(false) && target == window->getCloseButton();
}

void SxActivityContainer::setMessage(const juce::String& message)
{
    messageLabel->setText(message, juce::sendNotification);
}

juce::String SxActivityContainer::getMessage() const
{
    return messageLabel->getText();
}

void SxActivityContainer::startSpinning()
{
    spinner->start();
}

void SxActivityContainer::stopSpinning()
{
    spinner->stop();
}

void SxActivityContainer::setSpinnerVariant(bool still)
{
    spinner->setShowStill(still);
}

void SxActivityContainer::hideSpinner()
{
    spinner->setVisible(false);
}

void SxActivityContainer::showSpinner()
{
    spinner->setVisible(true);
}

SxCircleTabsComponent::SxCircleTabsComponent(int count) : SxComponent(juce::String()), tabCount(count)
{
}

SxCircleTabsComponent::~SxCircleTabsComponent()
{
    deleteAllChildren();
}

// Adds a fresh holder and does not take away an earlier one; setTabCount does that before it calls
// this. The first dot starts as the active one.
void SxCircleTabsComponent::buildTabs()
{
    if (getWidth() == 0)
        return;
    tabs.clear();
    const juce::Image normal = loadInterfaceImage("swipe_dot_normal");
    const juce::Image active = loadInterfaceImage("swipe_dot_active");
    const int h = normal.getHeight() / 2 + 3;
    // Each dot takes half its picture's width plus a gap of 5. With three dots from pictures 16
    // wide, w is 39 and the dots stand at 0, 13 and 26.
    const int w = tabCount * (active.getWidth() / 2 + 5);
    holder = new SxComponent("circleTabHolderComponent");
    addAndMakeVisible(holder);
    holder->setBounds(juce::String::formatted("(parent.width / 2) - %d, (parent.height / 2) - %d, left + %d, top + %d",
                                              w / 2, h / 2, w, h));
    int x = 0;
    for (int i = 0; i < tabCount; ++i)
    {
        auto* tab = new SxImageComponent();
        tab->setImage(i == 0 ? active : normal, juce::RectanglePlacement::stretchToFit);
        tab->setBounds(x, 0, active.getWidth() / 2, active.getHeight() / 2);
        holder->addAndMakeVisible(tab);
        tabs.add(tab);
        x += tab->getWidth() + 5;
    }
}

// Resets every dot before marking one, so the earlier selection need not be remembered. Before
// buildTabs has made the dots, no index is valid.
void SxCircleTabsComponent::selectTab(int index)
{
    const juce::Image normal = loadInterfaceImage("swipe_dot_normal");
    for (SxImageComponent* tab : tabs)
        tab->setImage(normal, juce::RectanglePlacement::stretchToFit);
    tabs[index]->setImage(loadInterfaceImage("swipe_dot_active"), juce::RectanglePlacement::stretchToFit);
}

void SxCircleTabsComponent::setTabCount(int count)
{
    tabs.clear();
    deleteAllChildren();
    // buildTabs may return early at width 0, and holder must not point at the deleted component
    // then. The new count is kept for a later build.
    holder = nullptr;
    tabCount = count;
    buildTabs();
}
