// The eyedropper and click tools on a plain test view, and the tab page
// controller in a real window.
#include "ToolOwners.h"

#include "addons/tools/SxTabController.h"
#include "imaging/SxImagePixelOps.h"
#include "widgets/WindowTestSupport.h"
#include "widgets/core/SxLayoutComponent.h"
#include "widgets/core/SxLayoutController.h"

#include <gtest/gtest.h>

namespace
{
const juce::Image none;

// A 400 x 300 picture at zoom 1 filling a 400 x 300 view.
template <typename Tool> struct PickerOnView
{
    // The declaration order matters on the way out: the tool comes last so that it is destroyed
    // before the view and the owner, having been handed pointers to both.
    RecordingLayerHost host;
    ToolTestView view;
    PickOwner owner;
    Tool tool;

    // Without an owner the tool gets a null pointer in its place, which it must tolerate through
    // moves, paints, presses and releases.
    explicit PickerOnView(bool withOwner = true) : tool("picker", none, none, none, withOwner ? &owner : nullptr)
    {
        view.setSize(400, 300);
        // View and picture are the same size, so at zoom 1 with no offset a view point and its
        // image point are the same numbers.
        view.imageSize = {400.0f, 300.0f};
        view.tool = &tool;
        tool.setView(&view);
        tool.setSelected(true);
    }
};
} // namespace

TEST(EyeDropperTool, SwatchPlacementKeepsInsideTheViewAndNeedsThePictureUnderThePointer)
{
    PickerOnView<SxEyeDropperTool> picker;
    struct Case
    {
        const char* name;
        juce::Point<int> pointer;
        bool shown;
        juce::Rectangle<int> bounds;
    };
    // The swatch is 30 px square, starting 10 px right of the pointer and 30 px above it: (100,
    // 100) gives (110, 70). At x 395 it would start at 405, so it is held back to 364 and ends at
    // 394 of 400. At y 10 its top would be -20 and is raised to 4. Column 400 is already outside
    // the picture, and column 0 is refused too.
    const Case cases[] = {
        {"inside", {100, 100}, true, {110, 70, 30, 30}},
        {"image column 0", {0, 100}, false, {}},
        {"image row 0", {100, 0}, false, {}},
        {"just past column 0", {1, 100}, true, {11, 70, 30, 30}},
        {"near the right edge: ends 6 px inside", {395, 100}, true, {364, 70, 30, 30}},
        {"near the top: never above 4", {100, 10}, true, {110, 4, 30, 30}},
        {"right of the picture", {400, 100}, false, {}},
        {"below the picture", {100, 300}, false, {}},
    };
    for (const Case& c : cases)
    {
        juce::Rectangle<int> bounds;
        EXPECT_EQ(picker.tool.swatchBounds(c.pointer, bounds), c.shown) << c.name;
        if (c.shown)
        {
            EXPECT_EQ(bounds, c.bounds) << c.name;
        }
    }
}

TEST(EyeDropperTool, SwatchShowsTheWorkingImageColourInAWhiteRing)
{
    PickerOnView<SxEyeDropperTool> picker;
    SxImageRgbaBytes working(400, 300);
    fill(working, SxArgbColor(255, 30, 140, 220).toWord());
    picker.host.workingImage = &working;
    picker.tool.toolMouseMove(fingerAt(0, {}).at({200.0f, 150.0f}));
    EXPECT_EQ(picker.tool.getLastPointerPosition(), juce::Point<int>(200, 150));
    const juce::Image shown = picker.view.createComponentSnapshot(picker.view.getLocalBounds());
    // Swatch at (210, 120), 30 across.
    EXPECT_EQ(shown.getPixelAt(225, 135), juce::Colour(30, 140, 220));
    EXPECT_GT(shown.getPixelAt(210, 135).getBrightness(), 0.6f) << "white ring";
    // The pointer's own pixel stays black because the swatch covers x 210 to 239 and y 120 to 149,
    // just right of it and above.
    EXPECT_EQ(shown.getPixelAt(200, 150), juce::Colours::black);
    EXPECT_NE(picker.view.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor))
        << "the eyedropper cursor while the tool is on";
    picker.tool.setSelected(false);
    EXPECT_EQ(picker.view.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
}

TEST(EyeDropperTool, DefaultSamplerClampsOntoTheLastColumnAndRow)
{
    RecordingLayerHost host;
    SxImageRgbaBytes working(10, 8);
    fill(working, SxArgbColor(255, 1, 2, 3).toWord());
    // Four bytes a pixel with red at offset 1, so column 9 of row 7 is byte 37 of that row. The
    // other pixels have red 1, which makes 200 proof that the corner was read.
    working.getRow(7)[9 * 4 + 1] = 200; // the bottom-right pixel's red
    host.workingImage = &working;
    PickOwner owner;
    struct Case
    {
        SxPoint asked, clamped;
        uint8_t red;
    };
    // The limit is the last index, not the size: 7.5 lies within a height of 8 and still becomes
    // 7. Points already inside keep their fractions, as (4.7, 3.2) shows.
    const Case cases[] = {
        {{10.0f, 8.0f}, {9.0f, 7.0f}, 200},
        {{25.0f, 7.5f}, {9.0f, 7.0f}, 200},
        {{-3.0f, -1.0f}, {0.0f, 0.0f}, 1},
        {{4.7f, 3.2f}, {4.7f, 3.2f}, 1},
    };
    for (const Case& c : cases)
    {
        SxPoint p = c.asked;
        const SxArgbColor colour = owner.sampleColourAt(nullptr, p);
        EXPECT_EQ(p, c.clamped) << c.asked.toString();
        EXPECT_EQ(colour.red, c.red) << c.asked.toString();
        EXPECT_EQ(colour.alpha, 255) << c.asked.toString() << ": never transparent black inside the picture";
    }
    host.workingImage = nullptr;
    SxPoint p{1.0f, 1.0f};
    EXPECT_EQ(owner.sampleColourAt(nullptr, p), SxArgbColor());
}

TEST(EyeDropperTool, OnlyTheReleaseReportsWithShiftAlone)
{
    PickerOnView<SxEyeDropperTool> picker;
    picker.view.touch = true;
    picker.view.offset = {50.0f, 20.0f};
    // With this offset and zoom a view point maps to ((x - 50) / 2, (y - 20) / 2), so a press at
    // (150, 120) is image point (50, 50).
    picker.view.zoom = 2.0f;
    const Finger f0 = fingerAt(0, {150.0f, 120.0f}), f1 = fingerAt(1, {250.0f, 120.0f});
    picker.view.pointerDown(f0.press());
    picker.view.pointerDown(f1.press());
    // The fingers move about 100 px apart, a plain pinch for a tool that allows one; this one must
    // neither zoom nor pan, nor pick before a release.
    picker.view.pointerDrag(f1.at({350.0f, 120.0f}));
    picker.view.pointerDrag(f0.at({151.0f, 120.0f}));
    EXPECT_TRUE(picker.owner.picks.empty());
    EXPECT_TRUE(picker.view.zoomRequests.empty()) << "no pinch";
    EXPECT_EQ(picker.view.offset, SxPoint(50.0f, 20.0f)) << "no pan";

    struct Case
    {
        juce::ModifierKeys mods;
        bool shift;
    };
    const Case cases[] = {
        {juce::ModifierKeys(juce::ModifierKeys::shiftModifier), true},
        {juce::ModifierKeys(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier), false},
        {juce::ModifierKeys(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier), true},
    };
    // Both fingers are still down. They are dropped without a release, so no pick comes from them
    // and each case starts with a single finger.
    picker.view.pointers.clear();
    for (const Case& c : cases)
    {
        picker.owner.picks.clear();
        Finger finger = fingerAt(0, {150.0f, 120.0f});
        finger.modifiers = c.mods;
        picker.view.pointerDown(finger.press());
        picker.view.pointerUp(finger.press());
        ASSERT_EQ(picker.owner.picks.size(), 1u);
        EXPECT_EQ(picker.owner.picks[0].shift, c.shift);
        EXPECT_EQ(picker.owner.picks[0].point, SxPoint(50.0f, 50.0f)) << "an image point";
    }

    // Without an owner nothing is sampled, drawn or reported.
    PickerOnView<SxEyeDropperTool> ownerless(false);
    ownerless.tool.toolMouseMove(fingerAt(0, {}).at({200.0f, 150.0f}));
    ownerless.view.createComponentSnapshot(ownerless.view.getLocalBounds());
    ownerless.view.pointerDown(fingerAt(0, {100.0f, 100.0f}).press());
    ownerless.view.pointerUp(fingerAt(0, {100.0f, 100.0f}).press());
}

TEST(ClickTool, ReportsEachReleaseIncludingBothFingersOfAPinch)
{
    PickerOnView<SxClickTool> click;
    click.view.touch = true;
    const Finger f0 = fingerAt(0, {100.0f, 100.0f}), f1 = fingerAt(1, {200.0f, 100.0f});
    click.view.pointerDown(f0.press());
    click.view.pointerDown(f1.press());
    // The same kind of spread that the eyedropper ignores; here it zooms, and the tool still
    // reports a click for each finger.
    click.view.pointerDrag(f1.at({300.0f, 100.0f}));
    click.view.pointerDrag(f0.at({101.0f, 100.0f}));
    EXPECT_FALSE(click.view.zoomRequests.empty()) << "the base's pinch zoom";
    // The second finger comes up first, so it is the first click recorded.
    click.view.pointerUp(f1.at({300.0f, 100.0f}));
    click.view.pointerUp(f0.at({101.0f, 100.0f}));
    ASSERT_EQ(click.owner.clicks.size(), 2u);
    EXPECT_EQ(click.owner.clicks[0].point, click.view.viewToImage({300.0f, 100.0f}));
    EXPECT_EQ(click.owner.clicks[1].point, click.view.viewToImage({101.0f, 100.0f}));

    PickerOnView<SxClickTool> ownerless(false);
    ownerless.view.pointerDown(fingerAt(0, {100.0f, 100.0f}).press());
    ownerless.view.pointerUp(fingerAt(0, {100.0f, 100.0f}).press());
}

TEST(TabController, FadesBetweenPagesAndTakesTheShownPageHeight)
{
    WindowTest::Window window(400, 400);
    int index = -1;
    // The controller is given the address of index: the test selects a page by writing the
    // variable and then calling update() or showSelectedPage(). The variable is declared first so
    // that it outlives the controller.
    SxTabController tabs(&index, "toolEffectTabController");
    window.content().addAndMakeVisible(tabs);
    tabs.setBounds("0, 0, left + 230, top + 200");
    tabs.createPages(3, 5, 10);
    ASSERT_EQ(tabs.getPageCount(), 3);
    for (int page = 0; page < 3; ++page)
    {
        EXPECT_EQ(tabs.getPage(page)->getAlpha(), 0.0f);
        // Page 0 gets one row, page 1 two and page 2 three, so each page has a height of its own
        // and the controller's height tells which one it took.
        for (int item = 0; item <= page; ++item)
        {
            auto* row = new juce::Component("row");
            row->setSize(200, 40);
            tabs.getPage(page)->addItem(row, true);
        }
        tabs.getPage(page)->relayout();
    }

    index = 1;
    tabs.update();
    const int height = tabs.getPage(1)->getController()->getContentHeight();
    // Two rows of 40 make 80; the page's spacing comes on top.
    EXPECT_GT(height, 80);
    // Only the bottom edge of the expression is rewritten; the width of 230 set above must
    // survive.
    EXPECT_EQ(tabs.getBoundsExpression(), "0, 0, left+230, top + " + juce::String(height));
    EXPECT_EQ(tabs.getBounds(), juce::Rectangle<int>(0, 0, 230, height));
    EXPECT_EQ(tabs.getShownIndex(), -1) << "until the fade-in starts";
    ASSERT_TRUE(WindowTest::pumpUntil([&] { return tabs.getPage(1)->getAlpha() == 1.0f; }));
    EXPECT_EQ(tabs.getShownIndex(), 1);
    EXPECT_EQ(tabs.getPage(0)->getAlpha(), 0.0f);

    // The same index again: no fade.
    tabs.showSelectedPage();
    EXPECT_FALSE(tabs.isTimerRunning(SxTabController::fadeInTimer));
    // Long enough for a fade started by mistake to show in the alpha.
    WindowTest::pump(300);
    EXPECT_EQ(tabs.getPage(1)->getAlpha(), 1.0f);

    // Another page: the shown one fades out, the new one in.
    index = 2;
    tabs.update();
    EXPECT_EQ(tabs.getHeight(), tabs.getPage(2)->getController()->getContentHeight());
    ASSERT_TRUE(WindowTest::pumpUntil(
        [&] { return tabs.getPage(2)->getAlpha() == 1.0f && tabs.getPage(1)->getAlpha() == 0.0f; }));
    EXPECT_EQ(tabs.getShownIndex(), 2);

    // -1: the shown page fades out, nothing fades in, the shown index stays.
    index = -1;
    tabs.showSelectedPage();
    EXPECT_FALSE(tabs.isTimerRunning(SxTabController::fadeInTimer));
    ASSERT_TRUE(WindowTest::pumpUntil([&] { return tabs.getPage(2)->getAlpha() == 0.0f; }));
    WindowTest::pump(300);
    EXPECT_EQ(tabs.getShownIndex(), 2);
    for (int page = 0; page < 3; ++page)
        EXPECT_EQ(tabs.getPage(page)->getAlpha(), 0.0f);

    // The page hidden that way comes back when it is selected again.
    index = 2;
    // The shown index is still 2 although page 2 is transparent, so comparing the indices alone
    // would take this for the same page again and leave it hidden.
    tabs.showSelectedPage();
    ASSERT_TRUE(WindowTest::pumpUntil([&] { return tabs.getPage(2)->getAlpha() == 1.0f; }));

    // Resizing lays every page over the whole controller.
    tabs.setSize(300, 150);
    for (int page = 0; page < 3; ++page)
        EXPECT_EQ(tabs.getPage(page)->getBounds(), juce::Rectangle<int>(0, 0, 300, 150));
    window.content().removeChildComponent(&tabs);
}
