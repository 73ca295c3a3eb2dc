#pragma once

#include "widgets/core/SxCallbacks.h"
#include "widgets/core/SxComponent.h"

class SxSegmentButton;

// A segmented control: a row of joined buttons across the control's width,
// exactly one of them selected. A click on another segment selects it and
// tells the callback; setEnabled only switches the clicks on and off.
class SegmentController : public SxFrameworkComponent<juce::Component>, public juce::Button::Listener
{
public:
    explicit SegmentController(bool fullWidthSegments);
    ~SegmentController() override;

    void addSegmentTooltip(const juce::String& tooltip);
    // Appends count titles; an empty title numbers them ("1", "2", ...).
    void addSegments(const juce::String& title, int count);
    void setSegmentTitle(int index, const juce::String& title);
    void clearSegments();
    // Builds the buttons for the titles and selects the first; a rebuild
    // replaces the buttons of an earlier one.
    void rebuildButtons();
    // An index past either end selects the last segment.
    void setSelectedSegment(int index);
    int getSelectedSegment() const;

    void buttonClicked(juce::Button*) override;
    void setEnabled(bool enabled) override { clicksEnabled = enabled; }
    void resized() override {}

    const juce::Array<SxSegmentButton*>& getSegmentButtons() const { return segmentButtons; }
    const juce::StringArray& getSegmentTitles() const { return segmentTitles; }
    bool areClicksEnabled() const { return clicksEnabled; }

    SegmentControllerCallback* callback = nullptr;
    juce::String commonTooltip;
    int fontHeight = 12;

private:
    void deleteButtons();

    SxComponent* buttonHolder = nullptr;
    bool fullWidthSegments;
    juce::Array<SxSegmentButton*> segmentButtons;
    juce::StringArray segmentTitles;
    juce::StringArray segmentTooltips;
    SxSegmentButton* selectedButton = nullptr;
    bool clicksEnabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SegmentController)
};
