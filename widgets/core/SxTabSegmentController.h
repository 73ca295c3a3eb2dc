#pragma once

#include "imaging/SxArgbColor.h"
#include "widgets/core/SxComponent.h"
#include "widgets/core/SxFrameworkImages.h"

class SxMainTabController;

// The button of one tab, sized by its creator to half its normal image. The
// selected tab shows its selected image in every state.
class SxTabSegmentButton : public HalfSizeImageButton
{
public:
    SxTabSegmentButton();

    // Shows the normal image (also when hovered) and the down image pressed.
    void showUnselectedImages();
    // Shows the selected image in every state.
    void showSelectedImages();

    juce::Image normalImage;
    juce::Image downImage;
    // Its width (of the first tab) also sizes the strip.
    juce::Image selectedImage;
    // What the floating message shows when the tab is clicked.
    juce::String title;
};

// The strip of tab buttons above the pages: a centred row of tabs with the
// selected one on a highlight. The strip owns its tab buttons; they are named
// by their index and the selected tab takes no clicks.
class SxTabSegmentController : public SxComponent, public juce::Button::Listener
{
public:
    SxTabSegmentController();
    ~SxTabSegmentController() override;

    void paint(juce::Graphics&) override;

    virtual void addTabButton(juce::Button* button);
    virtual void selectTab(int index, bool notify, bool remember);
    virtual void clearTabs();
    // Builds the row once; a relayout needs clearTabs and new tabs first.
    virtual void layoutTabs();
    void buttonClicked(juce::Button*) override;

    juce::Component* getTabHolder() const { return tabHolder; }
    juce::Button* getSelectedTab() const { return selectedTab; }
    const juce::Array<juce::Button*>& getTabButtons() const { return tabButtons; }

    bool centred = true;
    int tabSpacing = 14;
    bool hideWithSingleTab = true;
    SxArgbColor selectionColour{255, 52, 52, 52};
    SxArgbColor backgroundColour{0, 255, 255, 255};
    // Told when the user picks a tab; clicks are ignored without one.
    SxMainTabController* owner = nullptr;

private:
    SxComponent* tabHolder = nullptr;
    juce::Button* selectedTab = nullptr;
    juce::Array<juce::Button*> tabButtons; // owned

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxTabSegmentController)
};
