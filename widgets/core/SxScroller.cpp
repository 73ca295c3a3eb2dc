/*
 * Draws a slim scroll bar and moves a viewport by drag, by flick and by timed animation. A press
 * stops whatever motion is running, each drag event shifts the view and measures a speed, and the
 * release hands that speed to the glide timer if it is high enough. The glide and the animation
 * both write the view position from timerCallback, so each way of starting a movement first stops
 * the glide. Changes of the visible area go to the owner through the callback pointer, which may
 * be null.
 */
#include "widgets/core/SxScroller.h"
#include "platform/SystemBell.h"

#include "widgets/core/EasingCurves.h"

#include <cmath>

namespace
{
constexpr int glideInterval = 30;          // ms between glide steps and animation ticks
constexpr int dragThreshold = 8;           // pixels a drag must go before it scrolls
constexpr float minimumGlideSpeed = 0.07f; // pixels per ms at release that start a glide
constexpr int sineOut = 1;
} // namespace

void SxScrollerLookAndFeel::drawScrollbarButton(juce::Graphics&, juce::ScrollBar&, int, int, int, bool, bool, bool)
{
    // The arrow buttons stay invisible.
}

void SxScrollerLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                          bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool, bool)
{
    g.fillAll(bar.findColour(juce::ScrollBar::backgroundColourId));

    // Bars of 16 pixels or more get one more pixel of margin. A 10-pixel bar has a thumb 8 wide
    // with corner radius 4, a 16-pixel bar one 12 wide with radius 6.
    const int indent = juce::jmin(width, height) >= 16 ? 1 : 0;
    const int thumbIndent = indent + 1;
    // The background is already filled here, so a bar without a thumb still clears its area.
    if (thumbSize <= 0)
        return;

    juce::Path thumb;
    juce::ColourGradient shade;
    if (isScrollbarVertical)
    {
        const float thumbWidth = float(width - 2 * thumbIndent);
        thumb.addRoundedRectangle(float(x + thumbIndent), float(thumbStartPosition + thumbIndent), thumbWidth,
                                  float(thumbSize - 2 * thumbIndent), thumbWidth / 2.0f);
        shade = juce::ColourGradient(juce::Colour(0x10000000), float(x) + float(width) * 0.6f, 0.0f,
                                     juce::Colours::transparentBlack, float(x + width), 0.0f, false);
    }
    else
    {
        const float thumbHeight = float(height - 2 * thumbIndent);
        thumb.addRoundedRectangle(float(thumbStartPosition + thumbIndent), float(y + thumbIndent),
                                  float(thumbSize - 2 * thumbIndent), thumbHeight, thumbHeight / 2.0f);
        shade = juce::ColourGradient(juce::Colour(0x10000000), 0.0f, float(y) + float(height) * 0.6f,
                                     juce::Colours::transparentBlack, 0.0f, float(y + height), false);
    }

    g.setColour(bar.findColour(juce::ScrollBar::thumbColourId));
    g.fillPath(thumb);

    {
        // The shade covers just the right or lower half of the thumb. The saved state ends the
        // clipping before the outline is stroked, which would otherwise lose its other half.
        // Subtracting width / 2 from the width keeps odd sizes whole: 11 pixels split into 5 and
        // 6.
        juce::Graphics::ScopedSaveState state(g);
        if (isScrollbarVertical)
            g.reduceClipRegion(x + width / 2, y, width - width / 2, height);
        else
            g.reduceClipRegion(x, y + height / 2, width, height - height / 2);
        g.setGradientFill(shade);
        g.fillPath(thumb);
    }

    g.setColour(juce::Colour(0x4c000000));
    g.strokePath(thumb, juce::PathStrokeType(0.4f));
}

int SxScrollerLookAndFeel::getMinimumScrollbarThumbSize(juce::ScrollBar& bar)
{
    return 2 * juce::jmin(bar.getWidth(), bar.getHeight());
}

int SxScrollerLookAndFeel::getDefaultScrollbarWidth()
{
    // A viewport whose thickness is set to 0 takes this value, so its bars take up no room.
    return 0;
}

int SxScrollerLookAndFeel::getScrollbarButtonSize(juce::ScrollBar& bar)
{
    // The arrow buttons are not drawn but still have a size: 12 pixels at each end of a 10-pixel
    // bar.
    return (bar.isVertical() ? bar.getWidth() : bar.getHeight()) + 2;
}

SxScroller::SxScroller(const juce::String& name)
    : SxFrameworkComponent<juce::Viewport>(name), lookAndFeel(std::make_unique<SxScrollerLookAndFeel>())
{
    setLookAndFeel(lookAndFeel.get());
    // Our own drag scrolling replaces the framework's.
    setScrollOnDragMode(juce::Viewport::ScrollOnDragMode::never);
}

SxScroller::~SxScroller()
{
    // Cleared first, because taking the content apart can still change the visible area and the
    // owner may be half destroyed by then.
    callback = nullptr;
    // The children of the viewed component belong to the scroller: whatever is placed in the
    // content must not be deleted again elsewhere.
    if (juce::Component* content = getViewedComponent())
        content->deleteAllChildren();
    stopTimer(glideTimer);
    stopTimer(scrollAnimationTimer);
    // The scroll bars look the look and feel up through this component; they
    // outlive our member, so let go of it first.
    setLookAndFeel(nullptr);
}

// Clamps a position to what the view can reach. Content 500 wide in a view of 200 gives a largest
// x of 300, so 350 becomes 300 and -20 becomes 0. Content smaller than the view, or none, gives 0.
juce::Point<int> SxScroller::limitViewPosition(juce::Point<int> position) const
{
    const juce::Component* content = getViewedComponent();
    if (content == nullptr)
        return {};
    const int maxX = juce::jmax(0, content->getWidth() - getMaximumVisibleWidth());
    const int maxY = juce::jmax(0, content->getHeight() - getMaximumVisibleHeight());
    return {juce::jlimit(0, maxX, position.x), juce::jlimit(0, maxY, position.y)};
}

bool SxScroller::scrollToAnimated(juce::Point<int> target, bool keepX, bool keepY)
{
    stopTimer(glideTimer);
    const juce::Point<int> now = getViewPosition();
    animationStartX = float(now.x);
    animationStartY = float(now.y);
    animationChangeX = keepX ? 0.0f : float(target.x - now.x);
    animationChangeY = keepY ? 0.0f : float(target.y - now.y);

    const juce::Point<int> end(now.x + int(animationChangeX), now.y + int(animationChangeY));
    // Both ends are compared after limiting, so a request to go further at the edge starts
    // nothing: with a largest x of 300, going from 300 to 400 compares 300 with 300. The limit
    // serves this test alone; the stored change keeps the full distance.
    if (limitViewPosition(now) == limitViewPosition(end))
        return false;

    animationDuration = 400;
    // Zero means not started yet. The first tick puts in the clock time, so the 400 ms count from
    // that tick and not from this call.
    animationStartTime = 0;
    animationElapsed = 0;
    startTimer(scrollAnimationTimer, glideInterval);
    return true;
}

void SxScroller::visibleAreaChanged(const juce::Rectangle<int>& newVisibleArea)
{
    if (callback != nullptr)
        callback->scrollerVisibleAreaChanged(this, newVisibleArea);
}

void SxScroller::mouseDown(const juce::MouseEvent& e)
{
    if (!dragScrolling)
        return;
    stopTimer(glideTimer);
    stopTimer(scrollAnimationTimer);
    setViewPosition(getViewPosition());

    dragging = false;
    // Also true for a press on the content component itself, since its events arrive here through
    // the mouse listener.
    pressedOnChild = e.eventComponent != this;
    // Kept in the scroller's coordinates, because the content moves under the pointer while it
    // scrolls.
    lastDragPoint = e.getEventRelativeTo(this).getPosition();
    lastEventTime = e.eventTime.toMilliseconds();
}

void SxScroller::mouseDrag(const juce::MouseEvent& e)
{
    if (!dragScrolling)
        return;
    // Decided anew at each event: dragging back to within the threshold clears it, and a release
    // there starts no glide.
    dragging = false;
    const juce::Point<int> p = e.getEventRelativeTo(this).getPosition();
    if (!lastDragPoint)
        return;

    // Previous minus present, so the content follows the pointer: moving from 100 to 90 gives 10
    // and raises the view position by 10.
    const int dx = lastDragPoint->x - p.x;
    const int dy = lastDragPoint->y - p.y;
    glideDirection = (horizontal ? dx : dy) < 0 ? -1 : 1;

    const juce::int64 time = e.eventTime.toMilliseconds();
    glideStepTime = float(time - lastEventTime);
    lastEventTime = time;
    // Two events can carry the same millisecond; one is used then, to avoid dividing by zero.
    if (glideStepTime == 0.0f)
        glideStepTime = 1.0f;
    glideStepLength = float(horizontal ? dx : dy);
    glideSpeed = std::abs(glideStepLength / glideStepTime);

    const juce::Point<int> offset = e.getOffsetFromDragStart();
    // The distance must exceed 8, so 9 pixels scroll and 8 do not. Until then lastDragPoint stays
    // at the press, and no distance is lost: after a press at 100, a move to 95 does nothing and
    // the next one to 90 scrolls the full 10.
    if (horizontal && std::abs(offset.x) > dragThreshold)
    {
        setViewPosition(getViewPositionX() + dx, getViewPositionY());
        lastDragPoint->x = p.x;
        dragging = true;
    }
    else if (!horizontal && std::abs(offset.y) > dragThreshold)
    {
        setViewPosition(getViewPositionX(), getViewPositionY() + dy);
        lastDragPoint->y = p.y;
        dragging = true;
    }

    // A drag that scrolls must not end as a click on the child it began on.
    if (dragging && pressedOnChild)
        setInterceptsMouseClicks(false, false);
}

void SxScroller::mouseUp(const juce::MouseEvent& e)
{
    if (!dragScrolling)
        return;
    // Turns the clicks back on that mouseDrag may have switched off; without this the scroller
    // would stay deaf to the mouse after one drag.
    if (pressedOnChild)
        setInterceptsMouseClicks(true, true);
    if (dragging)
    {
        lastDragPoint = e.getEventRelativeTo(this).getPosition();
        if (glideSpeed > minimumGlideSpeed)
            startTimer(glideTimer, glideInterval);
    }
}

void SxScroller::timerCallback(int timerId)
{
    // Each tick is a single shot: the branches below start their timer again as long as there is
    // movement left.
    stopTimer(timerId);
    if (timerId == glideTimer)
    {
        // Loses 7 percent per step, but at least 0.005, so that the speed reaches zero instead of
        // shrinking without end. From 1.0 it falls to 0.93, a step of 27.9 pixels, which takes the
        // view from 100 to 127 after the cut to whole pixels.
        glideSpeed -= juce::jmax(glideSpeed * 0.07f, 0.005f);
        if (glideSpeed < 0.0f)
            glideSpeed = 0.0f;
        const float step = float(glideDirection) * glideSpeed * float(glideInterval);
        if (horizontal)
            setViewPosition(int(float(getViewPositionX()) + step), getViewPositionY());
        else
            setViewPosition(getViewPositionX(), int(float(getViewPositionY()) + step));
        if (glideSpeed > 0.0f)
            startTimer(glideTimer, glideInterval);
    }
    else if (timerId == scrollAnimationTimer)
    {
        const int now = int(juce::Time::getMillisecondCounter());
        if (animationStartTime == 0)
            animationStartTime = now;
        // Capped at the duration, so a late tick is worked out for the end of the animation and
        // not beyond it.
        animationElapsed = juce::jmin(now - animationStartTime, animationDuration);

        const auto axis = [this](float start, float change)
        {
            // An axis that is kept has no change and is held at the position it had when the
            // animation began.
            if (change == 0.0f)
                return int(start);
            return int(easeValue(sineOut, float(animationElapsed), start, change, float(animationDuration)));
        };
        setViewPosition(axis(animationStartX, animationChangeX), axis(animationStartY, animationChangeY));
        repaint();
        if (animationElapsed < animationDuration)
            startTimer(scrollAnimationTimer, glideInterval);
    }
}

// The desktop's bell: the framework's alert sound writes a BEL to standard output.
void SxScrollerLookAndFeel::playAlertSound()
{
    ringSystemBell();
}
