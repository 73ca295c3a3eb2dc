/*
 * Drives the ellipse tool through a test view and checks what it does to a list of ellipses that
 * belongs to a small callback owner. Most tests fill that list, send presses, drags and releases
 * to the view, then read the ellipses, the count of reported changes and the tool's hidden flag.
 * Add, remove and hide are called on the tool directly. Pointer positions are in view pixels and
 * ellipse fields in image pixels, so a drag of 15 view pixels moves an ellipse by 10. One test
 * adds a second thread, to show that edits wait for the lock a render holds.
 */
#include "effects/layers/SxEllipseTool.h"

#include "ToolTestView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// The owner's side: a list of its own and a count of the reported edits.
struct EllipseOwner : SxEllipseToolCallback
{
    void ellipsesChanged() override { ++changes; }
    // Hands out the address of the owner's own list, so a test may assign a new list at any time
    // and the tool edits that one. Such an assignment bypasses the tool and is not counted in
    // changes.
    std::vector<DetailEllipse>* getEllipses() override { return &list; }
    std::vector<DetailEllipse> list;
    int changes = 0;
};

// Positions and radii are image pixels. The angle keeps its default, which the tests take as
// unturned: centre (200, 150) with radii 100 and 50 puts side 1 at (300, 150) and side 0 at (200,
// 100).
DetailEllipse ellipseAt(float x, float y, float rx, float ry, bool selected = false)
{
    DetailEllipse e;
    e.centerX = x;
    e.centerY = y;
    e.radiusX = rx;
    e.radiusY = ry;
    e.hardness = 0.5;
    e.isSelected = selected;
    e.updateTrigCache();
    return e;
}

// The view shows the picture at zoom 1.5 from (40, 30), so view pixels
// (handles, hit radii) and image pixels (radii) differ.
struct EllipseFixture : ::testing::Test
{
    ToolTestView view;
    EllipseOwner owner;
    // Declared after the view and the owner, so it is destroyed before them, while the objects it
    // was given pointers to still exist.
    SxEllipseTool tool{"ellipseTool", {}, {}, {}};

    EllipseFixture()
    {
        view.setSize(1000, 800);
        view.zoom = 1.5f;
        view.offset = {40.0f, 30.0f};
        view.tool = &tool;
        tool.callback = &owner;
        tool.setView(&view);
        tool.setSelected(true);
    }
    SxPoint toView(float x, float y) const { return view.imageToView({x, y}); }

    // A press and release without moving: what mode the press took.
    int clickAt(SxPoint p)
    {
        Finger finger{0, p};
        view.pointerDown(finger.press());
        // Read between press and release, while the finger is still down, because the mode belongs
        // to the running gesture.
        const int mode = tool.getHandleMode();
        view.pointerUp(finger.press());
        return mode;
    }
    void dragFromTo(SxPoint from, SxPoint to, juce::ModifierKeys mods = {})
    {
        // The modifiers are part of the finger, so press, drag and release all carry them.
        Finger finger{0, from, 1, mods};
        view.pointerDown(finger.press());
        // A single step straight to the target, with the release at the same point: the result
        // depends on the end position, not on a path.
        view.pointerDrag(finger.at(to));
        view.pointerUp(finger.at(to));
    }
};
} // namespace

TEST_F(EllipseFixture, HandlesAreHitWithinThirtyViewPixels)
{
    owner.list = {ellipseAt(200.0f, 150.0f, 100.0f, 50.0f, true)};
    const SxPoint side1 = toView(300.0f, 150.0f); // the x axis' end
    const SxPoint side0 = toView(200.0f, 100.0f); // the y axis' end, at -radius y
    const SxPoint centre = toView(200.0f, 150.0f);
    struct Case
    {
        const char* name;
        SxPoint press;
        int mode;
    };
    // The two presses right of side 1 pin the limit from both sides: 29 view pixels still hit,
    // exactly 30 already misses. At zoom 1.5 the reach is just under 20 image pixels.
    const Case cases[] = {
        {"29 px right of side 1, outside the ellipse", side1 + SxPoint(29.0f, 0.0f), 1},
        {"30 px right of side 1", side1 + SxPoint(30.0f, 0.0f), SxEllipseTool::idleMode},
        {"29 px above side 0", side0 - SxPoint(0.0f, 29.0f), 0},
        {"on the centre", centre + SxPoint(3.0f, 3.0f), SxEllipseTool::moveMode},
        {"inside, away from every handle", toView(250.0f, 160.0f), SxEllipseTool::moveMode},
        {"side 2", toView(200.0f, 200.0f), 2},
        {"side 3", toView(100.0f, 150.0f), 3},
    };
    // The cases run in turn on one tool and one list without a reset, so each press must find its
    // handle whatever the earlier clicks left behind, the miss in the second case included.
    for (const Case& c : cases)
        EXPECT_EQ(clickAt(c.press), c.mode) << c.name;
    EXPECT_EQ(owner.changes, 0) << "presses that move nothing report nothing";

    // Midway between a side handle and the centre (both in reach) the side wins.
    owner.list = {ellipseAt(200.0f, 150.0f, 100.0f, 20.0f, true)};
    // With a y radius of 20 the side handle lies 30 view pixels from the centre, so the midpoint
    // is 15 from both and distance alone cannot decide.
    EXPECT_EQ(clickAt((toView(200.0f, 130.0f) + toView(200.0f, 150.0f)) * 0.5f), 0);
}

TEST_F(EllipseFixture, ShiftDragOfASideKeepsTheProportions)
{
    owner.list = {ellipseAt(200.0f, 150.0f, 100.0f, 50.0f, true)};
    // The dragged radius grows from 100 to 150, a factor of 1.5, and the other one follows from 50
    // to 75.
    dragFromTo(toView(300.0f, 150.0f), toView(350.0f, 150.0f), juce::ModifierKeys::shiftModifier);
    const DetailEllipse& e = owner.list[0];
    EXPECT_NEAR(e.radiusX, 150.0f, 1e-3f);
    EXPECT_NEAR(e.radiusY, 75.0f, 1e-3f);
    EXPECT_NEAR(e.orientation, 0.0, 1e-6);
    EXPECT_EQ(owner.changes, 1);

    // Without Shift only the dragged radius changes; dragging side 1 straight
    // down turns the x axis to point down.
    dragFromTo(toView(350.0f, 150.0f), toView(200.0f, 270.0f));
    // The new radius is the distance from the centre to the finger: 270 - 150 = 120. Image y grows
    // downwards, so pointing down is a positive quarter turn.
    EXPECT_NEAR(owner.list[0].radiusX, 120.0f, 1e-3f);
    EXPECT_NEAR(owner.list[0].radiusY, 75.0f, 1e-3f);
    EXPECT_NEAR(owner.list[0].orientation, juce::MathConstants<double>::halfPi, 1e-6);
    EXPECT_EQ(owner.changes, 2);

    // Within 20 image pixels of the centre the radius stays; the angle follows.
    owner.list = {ellipseAt(200.0f, 150.0f, 100.0f, 50.0f, true)};
    // The finger ends 15 image pixels to the left of the centre, too close to set a radius but
    // enough to give a direction.
    dragFromTo(toView(300.0f, 150.0f), toView(185.0f, 150.0f));
    EXPECT_NEAR(owner.list[0].radiusX, 100.0f, 1e-3f);
    // Pointing left is half a turn either way, so the sign is left open.
    EXPECT_NEAR(std::abs(owner.list[0].orientation), juce::MathConstants<double>::pi, 1e-6);
}

TEST_F(EllipseFixture, AddStopsAtFourAndAForcedRemoveEmptiesTheList)
{
    // The centres run from 100 to 400 in steps of 100, so centerX later tells which ellipses are
    // left; the fifth, at 500, must not appear.
    for (int i = 0; i < 5; ++i)
        tool.addEllipse(ellipseAt(100.0f * float(i + 1), 100.0f, 40.0f, 40.0f));
    ASSERT_EQ(owner.list.size(), 4u) << "the fifth add is ignored";
    EXPECT_EQ(owner.changes, 4);
    EXPECT_TRUE(owner.list[3].isSelected);
    EXPECT_FALSE(owner.list[0].isSelected || owner.list[1].isSelected || owner.list[2].isSelected);

    // Adding left only the newest ellipse selected, so this removes the one at 400 and keeps 100,
    // 200 and 300.
    tool.removeSelectedEllipse(true);
    ASSERT_EQ(owner.list.size(), 3u);
    EXPECT_TRUE(owner.list[0].isSelected) << "the first one left is selected";
    EXPECT_EQ(owner.list[2].centerX, 300.0f);

    owner.list = {ellipseAt(100.0f, 100.0f, 40.0f, 40.0f, true)};
    owner.changes = 0;
    tool.removeSelectedEllipse(false);
    EXPECT_EQ(owner.list.size(), 1u) << "the last one goes only when forced";
    EXPECT_EQ(owner.changes, 0);
    tool.removeSelectedEllipse(true);
    EXPECT_TRUE(owner.list.empty());
    EXPECT_EQ(owner.changes, 1);
    tool.removeSelectedEllipse(true);
    EXPECT_EQ(owner.changes, 1) << "nothing to remove";
    EXPECT_EQ(clickAt({300.0f, 300.0f}), SxEllipseTool::idleMode) << "an empty list gives no hit";
}

// A click that hits nothing toggles the hidden flag. Each later part first clicks once to hide the
// outlines, so that there is something for the drag or the selection change to undo.
TEST_F(EllipseFixture, ClicksOnEmptyCanvasHideThenShowTheOutlines)
{
    owner.list = {ellipseAt(200.0f, 150.0f, 100.0f, 50.0f, true)};
    clickAt({900.0f, 700.0f});
    EXPECT_TRUE(tool.isHidden());
    clickAt({900.0f, 700.0f});
    EXPECT_FALSE(tool.isHidden());

    clickAt({900.0f, 700.0f});
    dragFromTo({900.0f, 700.0f}, {910.0f, 700.0f});
    EXPECT_FALSE(tool.isHidden()) << "any other release shows them";
    clickAt({900.0f, 700.0f});
    tool.setSelected(false);
    EXPECT_FALSE(tool.isHidden()) << "so does a change of the tool's selection";
}

TEST_F(EllipseFixture, PressInsideAnotherEllipseOnlySelectsIt)
{
    owner.list = {ellipseAt(200.0f, 150.0f, 100.0f, 50.0f, true), ellipseAt(500.0f, 400.0f, 60.0f, 60.0f)};
    // 30 left of and 20 below the second centre is about 36 image pixels away: inside the radius
    // of 60, yet about 54 view pixels from the centre and so out of reach of its handle.
    const SxPoint inside = toView(470.0f, 420.0f);
    dragFromTo(inside, inside + SxPoint(40.0f, 0.0f));
    EXPECT_FALSE(owner.list[0].isSelected);
    EXPECT_TRUE(owner.list[1].isSelected);
    EXPECT_EQ(owner.list[1].centerX, 500.0f) << "the selecting press moves nothing";
    EXPECT_EQ(owner.changes, 0);
    EXPECT_FALSE(tool.isHidden());

    // Now it moves; dropped back where it started, no change is reported.
    Finger finger{0, inside};
    view.pointerDown(finger.press());
    // 90 and 30 view pixels divided by the zoom of 1.5 are 60 and 20 image pixels, hence the
    // centre at (560, 420).
    view.pointerDrag(finger.at(inside + SxPoint(90.0f, 30.0f)));
    EXPECT_NEAR(owner.list[1].centerX, 560.0f, 1e-3f);
    EXPECT_NEAR(owner.list[1].centerY, 420.0f, 1e-3f);
    view.pointerDrag(finger.at(inside));
    view.pointerUp(finger.at(inside));
    // Compared exactly: going out and back must restore the very same value, with no rounding left
    // over.
    EXPECT_EQ(owner.list[1].centerX, 500.0f);
    EXPECT_EQ(owner.changes, 0);

    dragFromTo(inside, inside + SxPoint(15.0f, 0.0f));
    EXPECT_NEAR(owner.list[1].centerX, 510.0f, 1e-3f);
    EXPECT_EQ(owner.changes, 1);
}

TEST_F(EllipseFixture, EveryEditWaitsForARenderThatHoldsTheEllipseLock)
{
    owner.list = {ellipseAt(200.0f, 150.0f, 100.0f, 50.0f, true)};
    // A render reading the list holds the lock for a while.
    auto whileRenderReads = [](const std::function<void()>& edit)
    {
        // holding tells the edit that the lock is taken; released tells afterwards whether the
        // edit had to wait for it.
        std::atomic<bool> holding{false}, released{false};
        std::thread render(
            [&]
            {
                const juce::ScopedLock lock(detailEllipsesLock);
                // Long enough that an edit which ignores the lock returns well before released is
                // set, and so is caught.
                holding = true;
                juce::Thread::sleep(150);
                // Set while the lock is still held, since the scoped lock ends with the lambda. An
                // edit that got the lock after the render therefore finds it true.
                released = true;
            });
        // Without this wait the edit could take the lock before the render thread does and prove
        // nothing.
        while (!holding)
            std::this_thread::yield();
        edit();
        // Must be read before the join: once the thread has ended the flag is true in any case.
        const bool editWaited = released;
        render.join();
        return editWaited;
    };
    EXPECT_TRUE(whileRenderReads([&] { tool.addEllipse(ellipseAt(500.0f, 400.0f, 60.0f, 60.0f)); })) << "add";
    // Takes away the ellipse just added, which the add had selected, so the first one is alone
    // again for the press and drag below.
    EXPECT_TRUE(whileRenderReads([&] { tool.removeSelectedEllipse(true); })) << "remove";

    const SxPoint centre = toView(200.0f, 150.0f);
    Finger finger{0, centre};
    EXPECT_TRUE(whileRenderReads([&] { view.pointerDown(finger.press()); })) << "press (selection)";
    EXPECT_TRUE(whileRenderReads([&] { view.pointerDrag(finger.at(centre + SxPoint(30.0f, 0.0f))); })) << "drag";
    view.pointerUp(finger.at(centre + SxPoint(30.0f, 0.0f)));
    EXPECT_NEAR(owner.list[0].centerX, 220.0f, 1e-3f);
}

TEST_F(EllipseFixture, PaintsOutlinesAndHandlesOfTheSelectedOne)
{
    // Turned a quarter: the x axis points down, so the rim passes 100 image
    // pixels below the centre and 50 to its right.
    DetailEllipse turned = ellipseAt(300.0f, 250.0f, 100.0f, 50.0f, true);
    turned.orientation = juce::MathConstants<double>::halfPi;
    owner.list = {turned, ellipseAt(100.0f, 100.0f, 30.0f, 30.0f)};
    juce::Image image(juce::Image::ARGB, 1000, 800, true);
    {
        // The inner scope ends the drawing context before any pixel is read from the image.
        juce::Graphics g(image);
        view.paint(g);
    }
    auto brightness = [&image](SxPoint p)
    { return image.getPixelAt(juce::roundToInt(p.x), juce::roundToInt(p.y)).getBrightness(); };
    // Handles: opaque white discs on the turned side midpoints and the centre.
    EXPECT_GT(brightness(toView(300.0f, 350.0f)), 0.95f) << "side 1, turned";
    EXPECT_GT(brightness(toView(250.0f, 250.0f)), 0.95f) << "side 0, turned";
    EXPECT_GT(brightness(toView(300.0f, 250.0f)), 0.95f) << "centre";
    // The unselected circle: a translucent rim, no handles.
    const float rim = brightness(toView(130.0f, 100.0f));
    EXPECT_GT(rim, 0.3f);
    EXPECT_LT(rim, 0.95f);
    EXPECT_LT(brightness(toView(100.0f, 100.0f)), 0.05f) << "no centre handle on an unselected ellipse";
    EXPECT_LT(brightness(toView(400.0f, 250.0f)), 0.05f) << "nothing where the unturned ellipse would end";

    tool.setHidden(true);
    // Wipes the first painting, so a bright pixel found below could only come from the hidden
    // tool.
    image.clear(image.getBounds());
    {
        juce::Graphics g(image);
        view.paint(g);
    }
    EXPECT_LT(brightness(toView(300.0f, 250.0f)), 0.05f) << "hidden: nothing drawn";
}
