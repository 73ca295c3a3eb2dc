#pragma once

#include "widgets/core/SxCallbacks.h"
#include "widgets/core/SxComponent.h"

class SxScroller;
class SxSegmentButton;
class HalfSizeImageButton;

// A segmented control of fixed-width segments in a horizontal scroller, for
// lists that may be wider than the control, with arrow buttons at both ends
// that page the strip by one visible width and show only where there is
// more to see.
class SxScrollingSegmentController : public SxFrameworkComponent<juce::Component>,
                                     public juce::Button::Listener,
                                     public SxScrollerCallback
{
public:
    explicit SxScrollingSegmentController(bool centreScroller);
    ~SxScrollingSegmentController() override;

    void addSegment(const juce::String& title);
    // Builds the strip for the titles (replacing an earlier one) and selects
    // the first segment.
    void rebuildSegments();
    // An index past the end selects nothing.
    void setSelectedSegment(int index);
    int getSelectedSegment() const;
    void clearSegments();
    void updateArrows(juce::Rectangle<int> visibleArea);

    void buttonClicked(juce::Button*) override;
    void resized() override;
    void paint(juce::Graphics&) override {}
    void setEnabled(bool enabled) override { clicksEnabled = enabled; }
    void scrollerVisibleAreaChanged(SxScroller*, juce::Rectangle<int> visibleArea) override;

    SxScroller* getScroller() const { return scroller; }
    juce::Component* getContentComponent() const { return contentComponent; }
    juce::Button* getLeftArrow() const;
    juce::Button* getRightArrow() const;
    const juce::Array<SxSegmentButton*>& getSegmentButtons() const { return segmentButtons; }

    int segmentWidth = 50;
    SegmentControllerCallback* callback = nullptr;

private:
    void deleteStrip();

    bool centreScroller;
    juce::Array<SxSegmentButton*> segmentButtons;
    juce::StringArray segmentTitles;
    SxSegmentButton* selectedButton = nullptr;
    SxComponent* contentComponent = nullptr; // viewed by the scroller, deleted with it
    SxComponent* holder = nullptr;
    SxScroller* scroller = nullptr;
    HalfSizeImageButton* leftArrowButton = nullptr;
    HalfSizeImageButton* rightArrowButton = nullptr;
    bool clicksEnabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxScrollingSegmentController)
};
