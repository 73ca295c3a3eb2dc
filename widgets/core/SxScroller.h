#pragma once

#include "widgets/core/SxCallbacks.h"
#include "widgets/core/SxFrameworkComponent.h"

#include <memory>
#include <optional>

// The thin scroll bar of the widget library: a rounded thumb with a faint
// shade and outline, no track and no arrow buttons.
class SxScrollerLookAndFeel : public juce::LookAndFeel_V2
{
public:
    void drawScrollbarButton(juce::Graphics&, juce::ScrollBar&, int width, int height, int buttonDirection,
                             bool isScrollbarVertical, bool isMouseOverButton, bool isButtonDown) override;
    void drawScrollbar(juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                       int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    int getMinimumScrollbarThumbSize(juce::ScrollBar&) override;
    int getDefaultScrollbarWidth() override;
    int getScrollbarButtonSize(juce::ScrollBar&) override;
    void playAlertSound() override;
};

// The scrolling view of the widget library: dragging anywhere on the content
// scrolls it (after an 8-pixel threshold, so that small wobbles stay clicks)
// and a quick flick keeps gliding with a decaying speed; scrollToAnimated
// glides to a position; the owner's callback hears every change of the
// visible area. For drags on the content to arrive here, the owner registers
// the scroller as a mouse listener of the viewed component, children included.
class SxScroller : public SxFrameworkComponent<juce::Viewport>, public juce::MultiTimer
{
public:
    explicit SxScroller(const juce::String& name);
    ~SxScroller() override;

    // Starts a 400 ms glide to the target view position; an axis that is kept
    // stays where it is. False when the limited target is where the view is.
    bool scrollToAnimated(juce::Point<int> target, bool keepX, bool keepY);

    void visibleAreaChanged(const juce::Rectangle<int>& newVisibleArea) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void timerCallback(int timerId) override;

    // Set directly by the owner; not owned.
    SxScrollerCallback* callback = nullptr;
    // Dragging scrolls along x when set, along y otherwise.
    bool horizontal = true;
    // Whether dragging scrolls at all.
    bool dragScrolling = true;

    enum TimerIds
    {
        glideTimer = 100,
        scrollAnimationTimer = 1000
    };

private:
    juce::Point<int> limitViewPosition(juce::Point<int> position) const;

    std::unique_ptr<SxScrollerLookAndFeel> lookAndFeel;

    bool dragging = false;
    bool pressedOnChild = false;
    float glideSpeed = 0.0f; // pixels per millisecond
    float glideStepLength = 0.0f;
    float glideStepTime = 0.0f;
    juce::int64 lastEventTime = 0;
    int glideDirection = 1;
    std::optional<juce::Point<int>> lastDragPoint;

    float animationStartX = 0.0f, animationChangeX = 0.0f;
    float animationStartY = 0.0f, animationChangeY = 0.0f;
    int animationStartTime = 0;
    int animationElapsed = 0;
    int animationDuration = 400;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxScroller)
};
