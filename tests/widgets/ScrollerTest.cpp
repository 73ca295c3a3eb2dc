/*
 * These tests drive a scroller with mouse events that carry explicit times, because the speed of a
 * drag decides whether it stops or glides on after release. Most use a fixture whose wide content
 * is covered by one button, so a gesture can end either as scrolling or as a click on that button.
 * Glides and animated scrolling run on timers, so the tests pump the message loop until the timer
 * stops. A last test draws the scroll bar into an image and probes single pixels.
 */
#include "WidgetInput.h"
#include "WindowTestSupport.h"

#include "widgets/core/SxScroller.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace WindowTest;
using namespace WidgetInput;

// Keeps every reported area in order, so a test can look at the steps on the way as well as the
// final one.
class AreaRecorder : public SxScrollerCallback
{
public:
    void scrollerVisibleAreaChanged(SxScroller*, juce::Rectangle<int> area) override { areas.push_back(area); }
    std::vector<juce::Rectangle<int>> areas;
};

// A 200 x 100 horizontal scroller over a 1000-pixel-wide strip that holds a
// button, in a real window.
struct ScrollerTest : ::testing::Test
{
    Window window{400, 300};
    SxScroller scroller{"scroller"};
    juce::Component* content = new juce::Component("content");
    juce::TextButton* button = new juce::TextButton("button");
    AreaRecorder recorder;
    int clicks = 0;

    ScrollerTest()
    {
        content->setSize(1000, 100);
        button->setBounds(0, 0, 1000, 100);
        button->onClick = [this] { ++clicks; };
        content->addAndMakeVisible(button);
        // The scroller takes ownership of the content, so the fixture never deletes it.
        scroller.setViewedComponent(content, true);
        scroller.setScrollBarsShown(false, false);
        // The button covers the content and receives the mouse events first. Listening to nested
        // children as well is what lets the scroller see drags that begin on the button.
        content->addMouseListener(&scroller, true);
        scroller.setBounds(0, 0, 200, 100);
        // Attached after the content and bounds are set, so that part of the setup is not
        // recorded.
        scroller.callback = &recorder;
        window.content().addAndMakeVisible(scroller);
    }
    // This body runs before the members are destroyed, so the content still exists. Later the
    // scroller deletes it during its own destruction.
    ~ScrollerTest() override { content->removeMouseListener(&scroller); }

    // A drag along x in two steps, 1000 ms apart: slow, no glide.
    void slowDrag(int from, int to)
    {
        pressAt(scroller, {from, 50}, 1000);
        dragTo(scroller, {(from + to) / 2, 50}, 2000);
        dragTo(scroller, {to, 50}, 3000);
        releaseAt(scroller, {to, 50}, 4000);
    }
};

TEST_F(ScrollerTest, dragScrollsOnlyPastEightPixelsAndASlowReleaseStopsAtOnce)
{
    struct Case
    {
        int distance;
        int expectedX;
    };
    // Crossing the threshold counts the whole distance, not just the excess: 9 pixels scroll by 9,
    // not by 1.
    for (const Case c : {Case{8, 0}, Case{9, 9}, Case{19, 19}, Case{40, 40}})
    {
        scroller.setViewPosition(0, 0);
        slowDrag(150, 150 - c.distance);
        EXPECT_EQ(scroller.getViewPositionX(), c.expectedX) << "drag of " << c.distance;
        pump(100);
        EXPECT_EQ(scroller.getViewPositionX(), c.expectedX) << "no glide after a slow drag";
        EXPECT_FALSE(scroller.isTimerRunning(SxScroller::glideTimer));
    }
}

TEST_F(ScrollerTest, quickFlickGlidesOnWithDecayingStepsThenStops)
{
    pressAt(scroller, {180, 50}, 10000);
    int x = 180;
    // Four moves of 20 pixels, 10 ms apart, bring x from 180 to 100. The release follows 5 ms
    // later, so the pointer is still fast when it lets go.
    for (int t = 10010; t <= 10040; t += 10)
        dragTo(scroller, {x -= 20, 50}, t); // 2 pixels per ms
    releaseAt(scroller, {x, 50}, 10045);
    const int atRelease = scroller.getViewPositionX();
    ASSERT_GT(atRelease, 0);
    ASSERT_TRUE(scroller.isTimerRunning(SxScroller::glideTimer));

    std::vector<int> positions{atRelease};
    // The limit of 400 positions makes a glide that never ends fail the test instead of hanging
    // it.
    while (scroller.isTimerRunning(SxScroller::glideTimer) && positions.size() < 400)
    {
        const int before = positions.back();
        // Waits for movement or for the end of the timer, because the glide can stop without
        // another change of position.
        pumpUntil(
            [&] { return scroller.getViewPositionX() != before || !scroller.isTimerRunning(SxScroller::glideTimer); });
        positions.push_back(scroller.getViewPositionX());
    }
    EXPECT_FALSE(scroller.isTimerRunning(SxScroller::glideTimer)) << "the glide ends by itself";
    ASSERT_GT(positions.size(), 3u);
    EXPECT_GT(positions.back(), atRelease + 100) << "it kept moving the same way";
    // The last entry may repeat the one before it when the timer stopped without moving. The final
    // step is therefore measured one place earlier and compared with the first.
    EXPECT_GT(positions[1] - positions[0], positions[positions.size() - 2] - positions[positions.size() - 3])
        << "steps decay";

    // A press stops a glide at once.
    scroller.setViewPosition(0, 0);
    pressAt(scroller, {180, 50}, 20000);
    for (int t = 20010, px = 180; t <= 20040; t += 10)
        dragTo(scroller, {px -= 20, 50}, t);
    releaseAt(scroller, {100, 50}, 20045);
    ASSERT_TRUE(scroller.isTimerRunning(SxScroller::glideTimer));
    // The check comes before the release, so it is the press alone that ends the glide.
    pressAt(scroller, {100, 50}, 20050);
    EXPECT_FALSE(scroller.isTimerRunning(SxScroller::glideTimer));
    releaseAt(scroller, {100, 50}, 20060);
}

TEST_F(ScrollerTest, dragThatScrollsIsNoClickOnTheChildItBeganOn)
{
    // A plain click first shows that the button does respond; otherwise a count of zero after the
    // drag would prove nothing.
    click(*button, {100, 50});
    ASSERT_EQ(clicks, 1) << "a plain click";
    clicks = 0;
    slowDrag(150, 120);
    EXPECT_EQ(scroller.getViewPositionX(), 30);
    EXPECT_EQ(clicks, 0);
    // Five pixels stay below the threshold, so the gesture still belongs to the button.
    slowDrag(150, 145);
    EXPECT_EQ(clicks, 1) << "a wobble under the threshold stays a click";

    // The 50-pixel drag would scroll if this were on. The view stays at 30, where the earlier drag
    // left it.
    scroller.dragScrolling = false;
    slowDrag(150, 100);
    EXPECT_EQ(scroller.getViewPositionX(), 30) << "drag scrolling off";
}

TEST_F(ScrollerTest, scrollToAnimatedGlidesExactlyToTheTargetAndRefusesWhereItIs)
{
    // The target is limited to the scrollable range before it is compared with the current
    // position. Here -50 becomes 0, so there is nowhere to go, false is returned and no timer
    // starts.
    EXPECT_FALSE(scroller.scrollToAnimated({0, 0}, false, true));
    EXPECT_FALSE(scroller.scrollToAnimated({-50, 0}, false, true)) << "limited to where it is";
    EXPECT_FALSE(scroller.isTimerRunning(SxScroller::scrollAnimationTimer));

    recorder.areas.clear();
    // The content is exactly as tall as the view, so the requested y of 70 is limited to 0 while x
    // = 333 is reached exactly.
    EXPECT_TRUE(scroller.scrollToAnimated({333, 70}, false, true));
    ASSERT_TRUE(pumpUntil([&] { return !scroller.isTimerRunning(SxScroller::scrollAnimationTimer); }));
    EXPECT_TRUE(std::any_of(recorder.areas.begin(), recorder.areas.end(),
                            [](const juce::Rectangle<int>& a) { return a.getX() > 0 && a.getX() < 333; }))
        << "glides through the places between";
    EXPECT_EQ(scroller.getViewPosition(), juce::Point<int>(333, 0));
    ASSERT_GT(recorder.areas.size(), 2u) << "the owner hears every step";
    EXPECT_EQ(recorder.areas.back(), juce::Rectangle<int>(333, 0, 200, 100));

    // The furthest position is 1000 - 200 = 800, so a target of 900 is limited to where the view
    // already is.
    scroller.setViewPosition(800, 0);
    EXPECT_FALSE(scroller.scrollToAnimated({900, 0}, false, true)) << "already at the end";
}

TEST(ScrollerLook, thumbIsInsetByOneOnNarrowBarsAndTwoFromSixteenPixels)
{
    struct Case
    {
        int width;
        int inset;
    };
    // The widths 15 and 16 sit on either side of the change. At 16 the thumb covers x = 2 to 13,
    // and the pixels at 1 and 14 stay almost empty.
    for (const Case c : {Case{10, 1}, Case{15, 1}, Case{16, 2}, Case{24, 2}})
    {
        SxScrollerLookAndFeel look;
        juce::ScrollBar bar(true);
        bar.setColour(juce::ScrollBar::thumbColourId, juce::Colours::red);
        // A transparent background lets the alpha outside the thumb show that nothing else was
        // drawn there.
        bar.setColour(juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
        juce::Image image(juce::Image::ARGB, c.width, 100, true);
        juce::Graphics g(image);
        // The thumb fills the whole 100-pixel length, so the middle row is sure to cross it.
        look.drawScrollbar(g, bar, 0, 0, c.width, 100, true, 0, 100, false, false);
        // Only the hairline outline reaches the pixel outside the thumb.
        const int mid = 50;
        EXPECT_LT(image.getPixelAt(c.inset - 1, mid).getAlpha(), 20) << c.width << " wide";
        EXPECT_GT(image.getPixelAt(c.inset, mid).getRed(), 150) << c.width << " wide";
        EXPECT_GT(image.getPixelAt(c.width - c.inset - 1, mid).getRed(), 150) << c.width << " wide";
        EXPECT_LT(image.getPixelAt(c.width - c.inset, mid).getAlpha(), 20) << c.width << " wide";
        EXPECT_EQ(look.getMinimumScrollbarThumbSize(bar), 0) << "a bar of no size";
    }
}
} // namespace
