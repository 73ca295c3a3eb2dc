/*
 * Sends simulated finger presses, drags and releases to the pan tool through a test view and
 * checks what the view is left with. A drag shows up in the view's offset, a pinch in its list of
 * requested zooms, and a lift or double click in its fit count or animated zoom. The fixture wires
 * the view and the tool to each other before each test. A gesture spans several events, so they
 * have to arrive in order, and a test that runs several gestures releases its fingers before it
 * starts the next.
 */
#include "panels/SxPanTool.h"

#include "ToolTestView.h"

#include <gtest/gtest.h>

namespace
{
// A 1000 x 800 picture in a 1000 x 800 view at zoom 0.5, the pan tool active.
struct PanFixture : ::testing::Test
{
    // Declared before the tool and so destroyed after it: the tool is given a pointer to this
    // view.
    ToolTestView view;
    SxPanTool tool{"panTool", {}, {}, {}};

    PanFixture()
    {
        view.setSize(1000, 800);
        view.zoom = 0.5f;
        // Centres the picture: at zoom 0.5 it covers 500 x 400, which leaves (1000 - 500) / 2 =
        // 250 and (800 - 400) / 2 = 200.
        view.offset = {250.0f, 200.0f};
        view.tool = &tool;
        tool.setView(&view);
        tool.setSelected(true);
    }
    // The smaller of the two axis ratios decides; here both are 0.85, since the picture and the
    // view have the same size.
    float fit85() const { return std::min(1000.0f * 0.85f / 1000.0f, 800.0f * 0.85f / 800.0f); }

    // Two fingers pressed, then finger 1 moved to its end and finger 0 moved
    // one pixel, which is the step that zooms.
    void pinch(SxPoint from0, SxPoint from1, SxPoint to1)
    {
        // Both fingers are still down on return, so the caller has to release them. The closing
        // pixel of finger 0 counts: fingers from 100 and 200 with finger 1 moved to 400 end 400 -
        // 101 = 299 apart, a ratio of 2.99 and not 3.
        Finger f0{0, from0}, f1{1, from1};
        view.pointerDown(f0.press());
        view.pointerDown(f1.press());
        view.pointerDrag(f1.at(to1));
        view.pointerDrag(f0.at(from0 + SxPoint(1.0f, 0.0f)));
    }
};
} // namespace

TEST_F(PanFixture, DragPansOnlyBeyondEightPixelsThenFollowsOneToOne)
{
    Finger finger{0, {100.0f, 100.0f}};
    view.pointerDown(finger.press());
    view.pointerDrag(finger.at({105.0f, 105.0f})); // 7.07 rounds to 7
    view.pointerDrag(finger.at({108.0f, 100.0f})); // exactly 8: still not beyond
    EXPECT_EQ(view.offset, SxPoint(250.0f, 200.0f));

    view.pointerDrag(finger.at({109.0f, 100.0f}));
    EXPECT_EQ(view.offset, SxPoint(259.0f, 200.0f)) << "the whole way from the press";
    // Still measured from the press: 103 - 100 = 3 and 98 - 100 = -2 give 250 + 3 and 200 - 2.
    view.pointerDrag(finger.at({103.0f, 98.0f}));
    EXPECT_EQ(view.offset, SxPoint(253.0f, 198.0f)) << "back inside the dead zone it keeps following";
    view.pointerUp(finger.at({103.0f, 98.0f}));

    // A new press starts with a dead zone again.
    Finger again{0, {300.0f, 300.0f}};
    view.pointerDown(again.press());
    view.pointerDrag(again.at({304.0f, 300.0f}));
    EXPECT_EQ(view.offset, SxPoint(253.0f, 198.0f));
    view.pointerUp(again.at({304.0f, 300.0f}));
}

TEST_F(PanFixture, PressOnTheFirstColumnOrRowPansToo)
{
    // Zero is a valid press coordinate and must not be taken for "nothing pressed". The drag of
    // (20, 10) is about 22 pixels long, well beyond the dead zone.
    for (SxPoint press : {SxPoint(0.0f, 50.0f), SxPoint(50.0f, 0.0f), SxPoint(0.0f, 0.0f)})
    {
        // The offset carries over from one press to the next, so each drag is compared with where
        // the last one ended.
        const SxPoint before = view.offset;
        Finger finger{0, press};
        view.pointerDown(finger.press());
        view.pointerDrag(finger.at(press + SxPoint(20.0f, 10.0f)));
        view.pointerUp(finger.at(press + SxPoint(20.0f, 10.0f)));
        EXPECT_EQ(view.offset, before + SxPoint(20.0f, 10.0f)) << press.toString();
    }
}

TEST_F(PanFixture, PanStopsWithFortyFivePixelsOfThePictureInView)
{
    Finger finger{0, {100.0f, 100.0f}};
    view.pointerDown(finger.press());
    // Unlimited, the drag of 1900 would put the offset at 2150; it stops at 955, where 45 pixels
    // of the picture are left at the right edge.
    view.pointerDrag(finger.at({2000.0f, 100.0f}));
    EXPECT_EQ(view.offset.x, 1000.0f - 45.0f);
    view.pointerUp(finger.at({2000.0f, 100.0f}));
}

TEST_F(PanFixture, TwoFingerZoomIsClampedBeforeTheViewSnapsIt)
{
    struct Case
    {
        const char* name;
        SxPoint finger1End;
        float zoom;
    };
    // Fingers pressed 100 apart at zoom 0.5.
    const Case cases[] = {
        {"spread 20 times", {2099.0f, 100.0f}, 3.0f},
        {"spread 3 times", {401.0f, 100.0f}, 1.5f},
        {"closed to 2", {103.0f, 100.0f}, 0.125f},
    };
    for (const Case& c : cases)
    {
        // Each case needs the same starting zoom and an empty list, or an earlier pinch would
        // count in its result.
        view.zoom = 0.5f;
        view.zoomRequests.clear();
        pinch({100.0f, 100.0f}, {200.0f, 100.0f}, c.finger1End);
        ASSERT_EQ(view.zoomRequests.size(), 1u) << c.name << ": finger 1's own move zooms nothing";
        EXPECT_NEAR(view.zoomRequests.back(), c.zoom, 1e-4f) << c.name;
        view.pointerUp(Finger{1, {}}.at(c.finger1End));
        view.pointerUp(Finger{0, {}}.at({101.0f, 100.0f}));
    }
}

TEST_F(PanFixture, LiftingOneFingerRefitsAPictureZoomedOutBelowComfort)
{
    pinch({100.0f, 100.0f}, {200.0f, 100.0f}, {150.0f, 100.0f}); // zoom 0.5 → about 0.245
    view.pointerUp(Finger{1, {}}.at({150.0f, 100.0f}));
    EXPECT_EQ(view.fits, 1) << "zoom at or below 0.85 × fit goes back to fit";

    // The finger still down starts nothing until it is pressed again.
    const SxPoint before = view.offset;
    // A move this long would pan after a press, so an unchanged offset shows that the remaining
    // finger is ignored.
    view.pointerDrag(Finger{0, {100.0f, 100.0f}}.at({300.0f, 300.0f}));
    EXPECT_EQ(view.offset, before);
    view.pointerUp(Finger{0, {}}.at({300.0f, 300.0f}));
    EXPECT_EQ(view.fits, 1) << "the last finger's release is no gesture end";

    view.zoom = 0.5f;
    // The zoom becomes 0.5 x 2.99 = 1.495, above 0.85, so the count stays at the 1 left by the
    // first pinch.
    pinch({100.0f, 100.0f}, {200.0f, 100.0f}, {400.0f, 100.0f}); // zooms in
    view.pointerUp(Finger{1, {}}.at({400.0f, 100.0f}));
    EXPECT_EQ(view.fits, 1) << "a zoomed-in picture stays";
    view.pointerUp(Finger{0, {}}.at({101.0f, 100.0f}));
}

TEST_F(PanFixture, DoubleClickTogglesBetweenFitAndTwiceTheComfortableZoom)
{
    struct Case
    {
        float zoom;
        bool zoomsIn;
    };
    const float comfortable = fit85();
    // Around 0.85 the zoom has to be less than 0.1 away to zoom in: 0.94 and 0.76 do, while 0.95,
    // 0.74 and 3.0 go back to fit. The animated target is 2 x 0.85 = 1.7.
    const Case cases[] = {
        {comfortable, true},         {comfortable + 0.09f, true},  {comfortable - 0.09f, true},
        {comfortable + 0.1f, false}, {comfortable - 0.11f, false}, {3.0f, false},
    };
    for (const Case& c : cases)
    {
        view.zoom = c.zoom;
        // Cleared for each case, so that what is checked comes from its own double click.
        view.fits = 0;
        view.animatedZoom = 0.0f;
        Finger finger{0, {420.0f, 310.0f}, 2};
        view.pointerDown(finger.press());
        view.pointerUp(finger.press());
        if (c.zoomsIn)
        {
            EXPECT_FLOAT_EQ(view.animatedZoom, 2.0f * comfortable) << c.zoom;
            EXPECT_EQ(view.animatedAround, SxPoint(420.0f, 310.0f));
            EXPECT_EQ(view.fits, 0);
        }
        else
        {
            EXPECT_EQ(view.fits, 1) << c.zoom;
            EXPECT_EQ(view.animatedZoom, 0.0f);
        }
    }
}

TEST_F(PanFixture, WithPanDisabledOneFingerDoesNothingAndTwoStillZoom)
{
    tool.setPanEnabled(false);
    Finger finger{0, {100.0f, 100.0f}};
    view.pointerDown(finger.press());
    view.pointerDrag(finger.at({300.0f, 300.0f}));
    view.pointerUp(finger.at({300.0f, 300.0f}));
    EXPECT_EQ(view.offset, SxPoint(250.0f, 200.0f));
    EXPECT_TRUE(view.zoomRequests.empty());

    pinch({100.0f, 100.0f}, {200.0f, 100.0f}, {400.0f, 100.0f});
    ASSERT_EQ(view.zoomRequests.size(), 1u);
    EXPECT_NEAR(view.zoomRequests.back(), 0.5f * 299.0f / 100.0f, 1e-4f);
    // The midpoint goes from (100 + 200) / 2 = 150 to (101 + 400) / 2 = 250.5, and that shift
    // still moves the picture with one-finger panning off.
    EXPECT_NE(view.offset, SxPoint(250.0f, 200.0f)) << "the midpoint's move pans";
}
