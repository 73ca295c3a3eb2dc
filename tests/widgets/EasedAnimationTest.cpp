/*
 * Checks easing curves as plain functions of time, then the animators that move and fade
 * components along them in a window. The animation tests start a slide or fade, check what must
 * hold before a timer tick can run, then wait for the animator to go idle. Conditions that must
 * hold during the motion are sampled inside the wait's own predicate, so they are seen only as
 * often as it is polled. Components sit in the fixture's window, which outlives them and the
 * animator.
 */
#include "WindowTestSupport.h"

#include "widgets/core/EaseComponentAnimator.h"
#include "widgets/core/EasingCurves.h"

#include <gtest/gtest.h>

namespace
{
using namespace WindowTest;

TEST(EasingCurves, everyCurveRunsFromTheStartToTheEndValue)
{
    // b is the start, c the change and d the duration, so a curve ends at b + c = 210, not at 200.
    const float b = 10.0f, c = 200.0f, d = 300.0f;
    for (int curve = 0; curve < EasingCurve::count; ++curve)
    {
        EXPECT_NEAR(easeValue(curve, 0.0f, b, c, d), b, 0.05f) << "curve " << curve;
        EXPECT_NEAR(easeValue(curve, d, b, c, d), b + c, 0.05f) << "curve " << curve;
    }
}

TEST(EasingCurves, shapesThatPanelsAndListsRelyOn)
{
    const float b = 10.0f, c = 200.0f, d = 300.0f;
    // These are exact comparisons, unlike the tolerance used above. Halfway, at t = 150, the two
    // in-out curves must give 10 + 100 = 110 without rounding error.
    EXPECT_EQ(easeValue(EasingCurve::bounceOut, d, b, c, d), b + c);
    EXPECT_EQ(easeValue(EasingCurve::quadInOut, d / 2, b, c, d), b + c / 2);
    EXPECT_EQ(easeValue(EasingCurve::circInOut, d / 2, b, c, d), b + c / 2);
    EXPECT_EQ(easeValue(EasingCurve::quadInOut, d, b, c, d), b + c);
    EXPECT_EQ(easeValue(EasingCurve::circInOut, d, b, c, d), b + c);

    // Back in first pulls back by about a tenth of the change; back out
    // overshoots by as much before settling.
    float lowest = b, highest = b;
    // Steps of 1.0f are exact in a float at this size, so t reaches d itself. The expected
    // extremes are 10 - 20 = -10 and 10 + 220 = 230, each within 2.
    for (float t = 0; t <= d; t += 1.0f)
    {
        lowest = std::min(lowest, easeValue(EasingCurve::backIn, t, b, c, d));
        highest = std::max(highest, easeValue(EasingCurve::backOut, t, b, c, d));
    }
    EXPECT_NEAR(lowest, b - 0.1f * c, 0.01f * c);
    EXPECT_NEAR(highest, b + 1.1f * c, 0.01f * c);

    // Elastic curves hit their ends exactly; sine out is the mirror of sine in.
    EXPECT_EQ(easeValue(EasingCurve::elasticOut, 0, b, c, d), b);
    EXPECT_EQ(easeValue(EasingCurve::elasticInOut, d, b, c, d), b + c);
    // The mirror of t = 100 is d - 100 = 200, read here from curve number 0. The sine in has risen
    // by 100 there, so both sides come to 110.
    EXPECT_NEAR(easeValue(EasingCurve::sineOut, 100, b, c, d), b + c - (easeValue(0, 200, b, c, d) - b), 0.01f);

    // A number that names no curve gives 0, not the start value 10, so a caller cannot count on
    // staying in place.
    for (int outside : {-1, 18, 100})
        EXPECT_EQ(easeValue(outside, d / 2, b, c, d), 0.0f) << outside;
    EXPECT_EQ(easeInOutBounce(d / 2, b, c, d), easeValue(EasingCurve::bounceInOut, d / 2, b, c, d));
}

// Members are destroyed in reverse order: the animator goes first, while its components still
// exist, and the window last. The linked component has no parent until a test adds it.
struct AnimatorTest : ::testing::Test
{
    Window window{400, 300};
    juce::Component panel, linked;
    EaseComponentAnimator animator;

    AnimatorTest()
    {
        panel.setBounds(0, 0, 100, 50);
        window.content().addAndMakeVisible(panel);
    }

    // Waits for every task of the fixture's animator, not just the panel's. Returning the result
    // lets a test choose between stopping and carrying on when the wait fails.
    testing::AssertionResult finished()
    {
        return WaitFor::state("the end of the animations", [this] { return !animator.isAnimating(); });
    }
};

TEST_F(AnimatorTest, slidesAlongTheCurveAndEndsExactlyAtItsDestination)
{
    panel.setBounds(juce::Rectangle<int>(0, 0, 100, 50));
    std::vector<int> xs;
    animator.animateComponent(&panel, {200, 40, 100, 50}, 1.0f, 300, false, 0.5, 0.5, EasingCurve::backOut);
    EXPECT_TRUE(animator.isAnimating(&panel));
    // The destination is known as soon as the call returns, before the panel has moved.
    EXPECT_EQ(animator.getComponentDestination(&panel), juce::Rectangle<int>(200, 40, 100, 50));
    ASSERT_TRUE(WaitFor::state("the end of the slide",
                               [&]
                               {
                                   // The position is stored before the end is tested, so the list
                                   // is never empty. The overshoot is about a tenth of the 200
                                   // pixel travel, which puts the peak near 220.
                                   xs.push_back(panel.getX());
                                   return !animator.isAnimating();
                               }));
    EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(200, 40, 100, 50));
    EXPECT_GT(*std::max_element(xs.begin(), xs.end()), 200) << "back out overshoots before settling";

    // Already there: ends at the first step, exactly in place. Had it run its
    // course it would have taken the whole 300 ms, as timers never fire early.
    const juce::uint32 again = juce::Time::getMillisecondCounter();
    animator.animateComponent(&panel, {200, 40, 100, 50}, 1.0f, 300, false, 0.5, 0.5, EasingCurve::backOut);
    bool stayed = true;
    ASSERT_TRUE(WaitFor::state("the end of the slide to where the panel is",
                               [&]
                               {
                                   // Once false, this stays false, so a single poll that finds the
                                   // panel elsewhere fails the test.
                                   stayed = stayed && panel.getBounds() == juce::Rectangle<int>(200, 40, 100, 50);
                                   return !animator.isAnimating();
                               }));
    EXPECT_LT(juce::Time::getMillisecondCounter() - again, 300u) << "ran its course instead of ending at once";
    EXPECT_TRUE(stayed);
}

TEST_F(AnimatorTest, animatingAgainRestartsFromWhereTheComponentIs)
{
    animator.animateComponent(&panel, {300, 0, 100, 50}, 1.0f, 400, false, 1, 1, EasingCurve::quadInOut);
    // On this curve x = 100 comes about 163 ms into the 400, so the first slide has enough elapsed
    // time for a carried-over clock to show.
    ASSERT_TRUE(pumpUntil([&] { return panel.getX() > 100; }));
    const int halfway = panel.getX();
    // Read before the second call, so the measured time can only be too long, which loosens the
    // lower bound below rather than causing a false failure.
    const juce::uint32 restart = juce::Time::getMillisecondCounter();
    animator.animateComponent(&panel, {0, 0, 100, 50}, 1.0f, 400, false, 1, 1, EasingCurve::sineIn);
    EXPECT_EQ(animator.getComponentDestination(&panel).getX(), 0);
    // Sine in starts so slowly that early ticks may round to the same pixel. The second condition
    // ends the wait if the slide finishes without a visible step.
    ASSERT_TRUE(WaitFor::state("the first step of the new slide",
                               [&] { return panel.getX() != halfway || !animator.isAnimating(); }));
    // With a fresh elapsed time the first step is no further along the curve
    // than the time since the restart allows (plus the part of a tick that
    // ran before it); an elapsed time carried over from the first slide
    // would put it further.
    const float sinceRestart = float(juce::Time::getMillisecondCounter() - restart + 15);
    EXPECT_LE(panel.getX(), halfway + 30) << "starts again from the present place";
    // The curve runs from halfway by -halfway, thus down to 0, and jmin keeps a slow run from
    // reading past its end. With halfway = 120 and 40 ms, it gives 118.5, cut to 118, and the
    // allowance of 2 makes the bound 116.
    EXPECT_GE(panel.getX(), int(easeValue(EasingCurve::sineIn, juce::jmin(sinceRestart, 400.0f), float(halfway),
                                          -float(halfway), 400.0f)) -
                                2)
        << "a fresh elapsed time: still near the start";
    ASSERT_TRUE(finished());
    EXPECT_EQ(panel.getX(), 0);
}

TEST_F(AnimatorTest, fadesHideOrRestartAsTheFrameworkDoes)
{
    // Fading out with 0 ms, or a component that is not showing, only hides it.
    animator.fadeOut(&panel, 0);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(animator.isAnimating());
    animator.fadeOut(&panel, 200);
    EXPECT_FALSE(animator.isAnimating());

    // Fading in a component visible at 0.5 restarts from 0.
    panel.setVisible(true);
    panel.setAlpha(0.5f);
    animator.fadeIn(&panel, 200);
    // Checked before any message is dispatched: the restart from 0 happens inside the call, not at
    // the first tick.
    EXPECT_EQ(panel.getAlpha(), 0.0f);
    ASSERT_TRUE(finished());
    EXPECT_EQ(panel.getAlpha(), 1.0f);

    // A fade out runs through a proxy while the component is hidden.
    animator.fadeOut(&panel, 200);
    EXPECT_FALSE(panel.isVisible());
    // The two children are the panel, hidden but still attached, and the proxy. The count must
    // fall back to 1 afterwards, or proxies would pile up in the parent.
    EXPECT_EQ(window.content().getNumChildComponents(), 2) << "the proxy sits beside it";
    ASSERT_TRUE(finished());
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(window.content().getNumChildComponents(), 1);
}

TEST_F(AnimatorTest, aDeletedComponentEndsItsTaskAndNullsAreIgnored)
{
    auto* doomed = new juce::Component;
    doomed->setBounds(0, 0, 10, 10);
    window.content().addAndMakeVisible(doomed);
    animator.animateComponent(doomed, {100, 100, 10, 10}, 1.0f, 500, false, 1, 1, EasingCurve::quadOut);
    animator.animateComponent(nullptr, {1, 1, 1, 1}, 1.0f, 500, false, 1, 1, 0);
    animator.fadeIn(nullptr, 10);
    // Deleted in the middle of a 500 ms slide. The component leaves its parent by itself, and the
    // animator must drop the task, or the wait below would never end.
    delete doomed;
    EXPECT_TRUE(finished());
}

TEST_F(AnimatorTest, linkedPanelKeepsItsBottomOnTheLinkedTop)
{
    EaseComponentAnimatorLinkedBottomToTopComponent linkedAnimator;
    linked.setBounds(0, 200, 100, 50);
    panel.setBounds(0, 150, 100, 50);
    window.content().addAndMakeVisible(linked);
    // The requested height of 10 is overridden: the top moves to 100 while the bottom stays on the
    // linked top at 200, which leaves a height of 100.
    linkedAnimator.animateLinkedComponents(&panel, {0, 100, 100, 10}, 1.0f, 200, false, 1, 1, EasingCurve::quadOut,
                                           &linked);
    bool bottomStayed = true;
    ASSERT_TRUE(WaitFor::state("the end of the linked slide",
                               [&]
                               {
                                   bottomStayed = bottomStayed && panel.getBottom() == 200;
                                   return !linkedAnimator.isAnimating();
                               }));
    EXPECT_TRUE(bottomStayed);
    EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(0, 100, 100, 100));
    EXPECT_EQ(linkedAnimator.getLastLinkedComponent(), &linked);
}
} // namespace
