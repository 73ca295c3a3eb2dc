#pragma once

#include "widgets/core/SxLayoutComponent.h"

class SxSlider;
class SxTabSegmentButton;

// One page of the control panel: a list with a tab button of its own (the
// home button). The page makes the button; once the page is added to a tab
// controller with a strip, the strip owns and deletes it.
class SxMainTabComponent : public SxLayoutComponent, public SxToolCallback, public SxControlChangedCallback
{
public:
    SxMainTabComponent(bool fullWidth, bool scrollable);
    ~SxMainTabComponent() override;

    // Sets the component name, the page title and the tab button's title.
    void setName(const juce::String& newName) override;
    void paint(juce::Graphics&) override {}
    void resized() override {}
    void rebuildScroller(int spacing, int topMargin) override;

    // Puts a tab button with these images in place of the current one. Call
    // it before the page is added to a controller.
    virtual void setHomeButtonImages(const juce::Image& normal, const juce::Image& down, const juce::Image& selected);
    virtual void appendItem(juce::Component* item);
    virtual void addItemTriple(juce::Component* first, juce::Component* second, juce::Component* third,
                               bool keepOwnBounds);

    SxSlider* findSliderByName(const juce::String& name) const;

    // Tells the callback that this page is now the shown one.
    void notifyTabShown();

    SxTabSegmentButton* getTabButton() const;
    // Gives the tab button to its new owner (the tab strip); null once given.
    SxTabSegmentButton* releaseTabButton();
    const juce::String& getTitle() const { return title; }

    SxMainTabComponentCallback* callback = nullptr;

private:
    void installTabButton(const juce::Image& normal, float normalOpacity, const juce::Image& down,
                          const juce::Image& selected);

    std::unique_ptr<SxTabSegmentButton> ownedTabButton; // until the strip takes it
    juce::Component::SafePointer<SxTabSegmentButton> tabButton;
    juce::String title;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxMainTabComponent)
};
