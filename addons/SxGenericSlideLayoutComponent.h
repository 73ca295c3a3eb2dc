#pragma once

#include "widgets/core/EaseComponentAnimator.h"
#include "widgets/core/SxComponent.h"

#include <memory>

class SxCheckbox;
class SxGenericSlideLayoutComponent;
class SxLayoutController;
class SxScroller;
class SxThreeImageButton;

// The sliding panel of a slide-in layout: a click outside it while it is
// modal closes it. Deletes its children with itself.
class SxGenericSlideLayoutComponentModalContainer : public SxFrameworkComponent<juce::Component>
{
public:
    SxGenericSlideLayoutComponentModalContainer(const juce::String& name, SxGenericSlideLayoutComponent* owner);
    ~SxGenericSlideLayoutComponentModalContainer() override;

    void releaseAttemptWhenModal() override;

private:
    SxGenericSlideLayoutComponent* owner; // not owned; it owns this container
};

// A tab that slides a panel in from the right edge of the main window: a
// scrolling stack of controls (the public layout, which the owner fills
// before buildPanel), a "Close" button and the auto-close box. Open, the panel
// is modal; a click outside it closes it, and so does a click on one of its
// controls (reporting to this component) while auto-close is on. After such a
// click the asynchronous hook runs (handleAsyncUpdate, empty here): at once,
// or 350 ms later when the panel closes.
class SxGenericSlideLayoutComponent : public SxComponent,
                                      public juce::Button::Listener,
                                      public juce::MultiTimer,
                                      public juce::AsyncUpdater,
                                      public SxControlChangedCallback
{
public:
    // The title shows on the tab and on the panel.
    SxGenericSlideLayoutComponent(const juce::String& name, const juce::String& title);
    ~SxGenericSlideLayoutComponent() override;

    // Builds the tab and the panel once.
    virtual void buildPanel();
    bool isOpen() const { return open; }
    // As a click on the tab.
    virtual void toggle();
    // Closes the open panel.
    virtual void slideOut();

    void buttonClicked(juce::Button* button) override;
    void controlChanged(juce::Component* source) override;
    void timerCallback(int timerId) override;
    void handleAsyncUpdate() override {}

    // The controls of the panel; owned (through the panel once built).
    SxLayoutController* layout;

    juce::Button* getTab() const;
    juce::Component* getContainer() const { return container.get(); }
    SxScroller* getScroller() const { return scroller; }
    juce::Button* getCloseButton() const { return closeButton; }
    SxCheckbox* getAutoCloseBox() const { return autoCloseBox; }
    juce::Point<int> getKeptViewPosition() const { return viewPosition; }
    bool isAnimating() const;

    enum TimerIds
    {
        restingTimer = 100,
        parkedTimer = 101,
        hookTimer = 102,
        modalEndTimer = 103
    };

private:
    void slideIn();

    juce::String title, panelTitle;
    std::unique_ptr<SxLayoutController> unbuiltLayout;
    SxThreeImageButton* tab = nullptr; // child
    std::unique_ptr<SxGenericSlideLayoutComponentModalContainer> container;
    SxScroller* scroller = nullptr;      // in the container
    juce::Button* closeButton = nullptr; // in the container
    SxCheckbox* autoCloseBox = nullptr;  // in the container
    bool open = false;
    juce::Point<int> viewPosition;
    EaseComponentAnimator animator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxGenericSlideLayoutComponent)
};
