#pragma once

#include "panels/PresetImageList.h"
#include "panels/PresetSegmentController.h"
#include "widgets/core/EaseComponentAnimator.h"
#include "widgets/core/SxColorComponent.h"
#include "widgets/core/SxImageButton.h"
#include "widgets/core/SxImageComponent.h"
#include "widgets/core/SxScroller.h"

#include <memory>

class Layer;

// What the preset panel reports to its owner, the main component.
class PresetManagerCallback
{
public:
    virtual void presetChosen(const juce::File& preset) = 0;
    virtual void presetListChanged(const juce::File& removed) = 0;
    virtual void randomizeEffect() = 0;
    virtual void effectChosen(int effectIndex) = 0;
    virtual juce::Array<juce::Image> getCategoryIcons() { return {}; }
    // The display names of the effect categories, in order.
    virtual juce::StringArray getCategoryNames() { return {}; }
    virtual void categoryChosen(int categoryIndex, int effectIndex, bool flag)
    {
        (void)categoryIndex;
        (void)effectIndex;
        (void)flag;
    }
    virtual void categoryChosenByName(const juce::String& name) { (void)name; }
    virtual void presetCategoryShown(int folderIndex, int effectIndex, bool flag)
    {
        (void)folderIndex;
        (void)effectIndex;
        (void)flag;
    }

protected:
    ~PresetManagerCallback() = default;
};

// A plain container placed by a bounds expression; it does not own its children.
using PresetPanelContainer = SxFrameworkComponent<juce::Component>;

// The preset panel ("Style Browser") along the bottom of the main window: the
// effect bar (one segment per effect of the current category), the thumbnail
// strip below it, and the random, save and remove buttons. It slides up out
// of the bottom edge to open and back down to close; an up arrow in the main
// component's bottom-left corner opens it again. It applies nothing itself:
// it reports to its callback. The main component places it with
// "0, parent.height, left + parent.width, top + 140" and calls buildPanel.
class PresetManager : public SxFrameworkComponent<juce::Component>,
                      public PresetImageListCallback,
                      public PresetSegmentControllerCallback,
                      public juce::Button::Listener,
                      public juce::MultiTimer,
                      public SxScrollerCallback
{
public:
    PresetManager();
    ~PresetManager() override;

    // Selects a tab of the category bar, when there is one.
    virtual void selectCategory(int categoryIndex);
    virtual void selectEffectByName(const juce::String& displayName);
    // <data>/<application>/EffectPresets/<current effect's preset folder>.
    virtual juce::File getEffectPresetsFolder();
    // <data>/<application>/Layer_Presets (layer mode only).
    virtual juce::File getLayerPresetsFolder();
    virtual void setRenderedPreview(const juce::File& preset, const juce::Image& image);
    virtual juce::StringArray getEffectNames();
    // Replaces the effect bar and refreshes the list for its first segment.
    virtual void rebuildEffectSegments();
    // Builds the panel; once built, refreshes the list.
    virtual void buildPanel();
    virtual void showEffectPresets(int effectIndex);

    void openPanel();
    void closePanel();
    bool isAppSwitchOffered();
    void clearPresets();
    void setTitleText(const juce::String& text) { (void)text; } // the plain background has no title
    void toggleBadges();
    bool isShowingBadges() const;
    bool isSelectionFrameShown() const;
    void hideSelectionFrame();
    bool isBuilt() const { return presetImageList != nullptr && effectBar != nullptr; }
    bool isPanelEnabled() const { return panelEnabled; }

    // The effect bar, the save, remove and random buttons and the category
    // controls; the panel and its thumbnail list keep their own state.
    void setEnabled(bool enabled) override;
    void resized() override;
    // A press outside the panel while it is modal (touch mode) closes it.
    void releaseAttemptWhenModal() override;
    // Dispatches on the button's component name, so that the main component
    // can open and close the panel with buttons of its own.
    void buttonClicked(juce::Button* button) override;
    void timerCallback(int timerId) override;
    void presetChosen(const juce::File& preset) override;
    void presetListChanged(const juce::File& removed) override;
    void segmentSelected(int index, PresetSegmentController* bar, juce::Button* button) override;
    void scrollerVisibleAreaChanged(SxScroller* scroller, juce::Rectangle<int> visibleArea) override;

    PresetImageList* getPresetImageList() const { return presetImageList.get(); }
    PresetSegmentController* getEffectBar() const { return effectBar.get(); }
    PresetSegmentController* getCategoryBar() const { return categoryBar.get(); }
    juce::Button* getUpArrowButton() const { return upArrowButton.get(); }
    bool isSliding() const;

    PresetManagerCallback* callback = nullptr; // not owned

    enum TimerIds
    {
        closedTimer = 200,
        openedTimer = 201,
        effectChosenTimer = 350,
        categoryChosenTimer = 351
    };

protected:
    // Builds the panel's controls; the list exists before it is called.
    void buildControls(bool categoryBarOffered);
    // Creates the effect bar in the segment container with these titles.
    void createEffectBar(const juce::StringArray& titles);
    // Makes the segment container the effect scroller's content.
    void viewSegmentContainer();
    void centreScroller(juce::Component* scroller, juce::Component* viewed, juce::Component* scrollerHolder);
    static std::unique_ptr<SxImageButton> makeButton(const juce::String& name, const juce::String& normal,
                                                     const juce::String& down, const juce::String& tooltip);
    bool touchMode();
    void categoryMenuFinished(int result);

    std::unique_ptr<SxColorComponent> background, categoryStrip;
    std::unique_ptr<PresetPanelContainer> mainInsideComponent, scrollerParent, segmentContainer;
    std::unique_ptr<SxScroller> presetScroller;
    std::unique_ptr<SxImageComponent> barBackground;
    std::unique_ptr<SxImageButton> leftArrowButton, rightArrowButton;
    std::unique_ptr<PresetImageList> presetImageList;
    std::unique_ptr<PresetSegmentController> effectBar;
    std::unique_ptr<SxLabel> presetsLabel;
    std::unique_ptr<SxImageButton> presetArrowDownButton, upArrowButton, addPresetButton, removePresetButton,
        randomizeEffectButton;
    std::unique_ptr<SxColorComponent> appSelectionScrollerParent;
    std::unique_ptr<SxScroller> appSelectionScroller;
    std::unique_ptr<PresetSegmentController> categoryBar;
    std::unique_ptr<juce::Button> changeAppButton;
    EaseComponentAnimator animator;
    bool panelEnabled = true;
    int slideHeight = 140;
};
