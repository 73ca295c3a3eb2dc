/*
 * These tests cover two segment controls: one that divides its width among its segments, and one
 * that puts fixed-width segments in a scroller with arrows. In both, segments are added first and
 * turned into buttons by a rebuild, so buttons are fetched only after that. Clicks are expected to
 * change the selection and notify the owner, while selection from code stays silent. The drawing
 * is compared, within a small tolerance, with a picture composed by hand from the same artwork.
 */
#include "WidgetInput.h"
#include "WindowTestSupport.h"

#include "widgets/core/SegmentController.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/SxScroller.h"
#include "widgets/core/SxScrollingSegmentController.h"
#include "widgets/core/SxSegmentButton.h"

#include <gtest/gtest.h>

namespace
{
using namespace WindowTest;

// Stores the control with the index, so a test can check who reported as well as what was chosen.
class Chooser : public SegmentControllerCallback
{
public:
    void segmentSelected(int index, juce::Component* control) override { chosen.push_back({index, control}); }
    std::vector<std::pair<int, juce::Component*>> chosen;
};

TEST(Segments, splitTheWidthWithTheLastSegmentTakingTheRest)
{
    struct Case
    {
        bool fullWidth;
        int width;
        std::vector<int> expectedX, expectedWidths;
    };
    // At 310 pixels the first two segments take 100 each and the last one gets the remaining 110,
    // so no gap is left at the right edge.
    for (const Case& c :
         {Case{false, 310, {0, 100, 200}, {100, 100, 110}}, Case{true, 300, {0, 100, 200}, {100, 100, 100}}})
    {
        SegmentController control(c.fullWidth);
        control.setSize(c.width, 27);
        control.addSegments("", 3);
        control.rebuildButtons();
        std::vector<int> xs, widths;
        for (SxSegmentButton* button : control.getSegmentButtons())
        {
            xs.push_back(button->getX());
            widths.push_back(button->getWidth());
        }
        EXPECT_EQ(xs, c.expectedX);
        EXPECT_EQ(widths, c.expectedWidths);
        EXPECT_EQ(control.getSelectedSegment(), 0);
        ASSERT_EQ(control.getSegmentButtons().size(), 3);
        // The ends and the middle are different button types, and the position in the row decides
        // which one is built.
        EXPECT_NE(dynamic_cast<SxSegmentLeftButton*>(control.getSegmentButtons()[0]), nullptr);
        EXPECT_NE(dynamic_cast<SxSegmentCenterButton*>(control.getSegmentButtons()[1]), nullptr);
        EXPECT_NE(dynamic_cast<SxSegmentRightButton*>(control.getSegmentButtons()[2]), nullptr);
    }
}

TEST(Segments, emptyTitlesAreNumberedOnFromThoseAlreadyThere)
{
    SegmentController control(true);
    control.addSegments("", 3);
    EXPECT_EQ(control.getSegmentTitles(), juce::StringArray({"1", "2", "3"}));
    // Numbering goes on from the three titles already present, giving 4 and 5. The next call has a
    // count of 0, so its "x" adds nothing.
    control.addSegments("", 2);
    control.addSegments("x", 0);
    EXPECT_EQ(control.getSegmentTitles(), juce::StringArray({"1", "2", "3", "4", "5"}));
}

// What a segment button draws, on black.
juce::Image render(juce::Component& button)
{
    juce::Image image(juce::Image::RGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g(image);
    g.fillAll(juce::Colours::black);
    // The second argument ignores the component's own alpha, so a fade seen in the result comes
    // from what the button paints.
    button.paintEntireComponent(g, true);
    return image;
}

// A left-end segment drawn by hand from one artwork set, at an opacity, on
// black: what the button should look like.
juce::Image expectedLeftSegment(const juce::String& set, bool active, int width, int height, float opacity)
{
    juce::Image image(juce::Image::RGB, width, height, true);
    juce::Graphics g(image);
    g.fillAll(juce::Colours::black);
    // On a black background a lower opacity shows up as darker pixels, which is what the
    // brightness checks rely on.
    g.setOpacity(opacity);
    const auto draw = [&](const juce::String& name, int x, int w)
    {
        const juce::Image art = loadInterfaceImage(set + name);
        g.drawImage(art, x, 0, w, height, 0, 0, art.getWidth(), art.getHeight());
    };
    // The middle slice is stretched between two 6-pixel ends. At width 80 it covers x = 6 to 73,
    // and the right end starts at 74.
    draw(active ? "center_active" : "center", 6, width - 12);
    draw(active ? "L_left-active" : "L_left", 0, 6);
    draw(active ? "L_right-active" : "L_right", width - 6, 6);
    return image;
}

// The largest difference of any channel of any pixel.
int difference(const juce::Image& a, const juce::Image& b)
{
    // The loops use the first image's size, so both images must have the same dimensions.
    int most = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const juce::Colour p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
            most = juce::jmax(most, std::abs(p.getRed() - q.getRed()), std::abs(p.getGreen() - q.getGreen()),
                              std::abs(p.getBlue() - q.getBlue()));
        }
    return most;
}

TEST(Segments, drawTheArtworkOfTheirHeightAndFadeInADisabledControl)
{
    // The two sets must differ by more than 8, while a match allows only 2. A button drawn from
    // the wrong set therefore cannot pass for the right one.
    ASSERT_GT(difference(expectedLeftSegment("seg_small_", true, 80, 26, 1.0f),
                         expectedLeftSegment("seg_phone_", true, 80, 26, 1.0f)),
              8)
        << "the two sets must look different for this test to tell them apart";

    struct Case
    {
        int height;
        const char* set;
    };
    // The two heights lie next to each other on either side of the switch: 26 uses one artwork set
    // and 27 the other.
    for (const Case c : {Case{26, "seg_small_"}, Case{27, "seg_phone_"}})
    {
        SCOPED_TRACE(juce::String(c.height) + " high");
        juce::Component parent;
        auto* control = new SegmentController(true);
        parent.addAndMakeVisible(control);
        control->setSize(160, c.height);
        // Two segments in 160 pixels are 80 wide each, the width given to the hand-drawn picture.
        control->addSegments("", 1);
        control->addSegments("", 1);
        control->rebuildButtons();
        SxSegmentButton* first = control->getSegmentButtons()[0];
        SxSegmentButton* last = control->getSegmentButtons()[1];
        first->deleteAllChildren(); // the labels are not what is compared here
        last->deleteAllChildren();
        const juce::String set(c.set);
        EXPECT_LE(difference(render(*first), expectedLeftSegment(set, true, 80, c.height, 1.0f)), 2) << "selected";
        // Selecting the other segment must return the first one to its plain artwork. Selection
        // keeps the same button objects, so the pointers taken above remain usable.
        control->setSelectedSegment(1);
        EXPECT_LE(difference(render(*first), expectedLeftSegment(set, false, 80, c.height, 1.0f)), 2);

        // Disabled through its parent: a selected first segment fades to 0.4...
        control->setSelectedSegment(0);
        parent.setEnabled(false);
        EXPECT_LE(difference(render(*first), expectedLeftSegment(set, true, 80, c.height, 0.4f)), 2);
        // ...while a selected last one stays opaque, brighter than the first.
        control->setSelectedSegment(1);
        const juce::Image lastDrawn = render(*last);
        // This point is well inside the stretched middle slice, away from both end pieces.
        const juce::Point<int> mid(40, c.height / 2);
        EXPECT_GT(lastDrawn.getPixelAt(mid.x, mid.y).getBrightness(),
                  render(*first).getPixelAt(mid.x, mid.y).getBrightness());
        // The control was created with new and has no other owner, so the parent's children are
        // deleted in each round.
        parent.deleteAllChildren();
    }
}

TEST(Segments, clickOnAnotherSegmentSelectsItAndTellsTheOwnerOnce)
{
    Window window(400, 100);
    Chooser chooser;
    auto* control = new SegmentController(true);
    control->callback = &chooser;
    control->setBounds(10, 10, 300, 27);
    window.content().addAndMakeVisible(control);
    control->addSegments("", 3);
    control->rebuildButtons();
    control->rebuildButtons(); // a second build replaces the first
    // The buttons share a single holder. A build that left the old holder in place would give 2.
    EXPECT_EQ(control->getNumChildComponents(), 1);

    click(*control->getSegmentButtons()[2], {50, 10});
    EXPECT_EQ(control->getSelectedSegment(), 2);
    ASSERT_EQ(chooser.chosen.size(), 1u);
    EXPECT_EQ(chooser.chosen[0], std::make_pair(2, static_cast<juce::Component*>(control)));

    click(*control->getSegmentButtons()[2], {50, 10});
    EXPECT_EQ(chooser.chosen.size(), 1u) << "the selected segment tells nobody";

    // The control's own setEnabled() blocks clicks without changing what isEnabled() returns,
    // unlike disabling its parent.
    control->setEnabled(false);
    EXPECT_TRUE(control->isEnabled()) << "only the clicks are switched off";
    click(*control->getSegmentButtons()[0], {50, 10});
    EXPECT_EQ(control->getSelectedSegment(), 2);
    EXPECT_EQ(chooser.chosen.size(), 1u);
    control->setEnabled(true);

    // An index beyond the end is limited to the last segment here, whereas the scrolling control
    // ignores such an index.
    control->setSelectedSegment(7);
    EXPECT_EQ(control->getSelectedSegment(), 2) << "past the end: the last";
    control->setSelectedSegment(0);
    EXPECT_EQ(chooser.chosen.size(), 1u) << "selection from code tells nobody";
    EXPECT_EQ(control->getSegmentButtons()[1]->getChildComponent(0)->getName(), "SxSegmentButtonsLabel");
    window.content().deleteAllChildren();
}

struct ScrollingSegmentsTest : ::testing::Test
{
    Window window{500, 100};
    Chooser chooser;
    SxScrollingSegmentController* control = nullptr;

    void build(int count, bool centre, int width = 400)
    {
        control = new SxScrollingSegmentController(centre);
        control->callback = &chooser;
        // The bounds are set while there are no segments yet, so the layout has to be run again
        // once they have been built.
        control->setBounds(0, 10, width, 30);
        window.content().addAndMakeVisible(control);
        for (int i = 0; i < count; ++i)
            control->addSegment(juce::String(i + 1) + ":1");
        control->rebuildSegments();
        control->resized();
        pump(20);
    }
    // The control is deleted while the chooser it points to and the window are both still alive,
    // because members are destroyed only after this body.
    ~ScrollingSegmentsTest() override { window.content().deleteAllChildren(); }
};

TEST_F(ScrollingSegmentsTest, fewSegmentsAreCentredWithoutArrows)
{
    build(2, true);
    SxScroller& scroller = *control->getScroller();
    // Two segments of 50 pixels make a strip of 100, centred in 400 at (400 - 100) / 2 = 150.
    EXPECT_EQ(scroller.getBounds(), juce::Rectangle<int>(150, 0, 100, 30));
    EXPECT_EQ(scroller.getName(), "SxScrollingSegementControllerScroller");
    EXPECT_EQ(scroller.getComponentID(), "PresetScrollerComponent");
    EXPECT_FALSE(control->getLeftArrow()->isVisible());
    EXPECT_FALSE(control->getRightArrow()->isVisible());
    EXPECT_EQ(control->getSegmentButtons()[0]->getWidth(), 50);
}

TEST_F(ScrollingSegmentsTest, arrowsPageTheStripReportNothingAndFollowTheScrolling)
{
    build(20, false);
    SxScroller& scroller = *control->getScroller();
    // Twenty segments need 1000 pixels, more than the 400 available. The arrows take 30 at each
    // side and leave 400 - 60 = 340 for the scroller.
    EXPECT_EQ(scroller.getBounds(), juce::Rectangle<int>(30, 0, 340, 30));
    EXPECT_FALSE(control->getLeftArrow()->isVisible());
    ASSERT_TRUE(control->getRightArrow()->isVisible());

    click(*control->getRightArrow(), {15, 15});
    // Paging is animated, so the position is read only after the animation timer has stopped.
    ASSERT_TRUE(pumpUntil([&] { return !scroller.isTimerRunning(SxScroller::scrollAnimationTimer); }));
    EXPECT_EQ(scroller.getViewPositionX(), 340) << "one visible width";
    EXPECT_TRUE(chooser.chosen.empty()) << "arrows are not segments";
    EXPECT_EQ(control->getSelectedSegment(), 0);
    EXPECT_TRUE(control->getLeftArrow()->isVisible()) << "the arrows follow the scrolling";

    click(*control->getLeftArrow(), {15, 15});
    ASSERT_TRUE(pumpUntil([&] { return !scroller.isTimerRunning(SxScroller::scrollAnimationTimer); }));
    EXPECT_EQ(scroller.getViewPositionX(), 0);
    EXPECT_FALSE(control->getLeftArrow()->isVisible());

    // The strip is 1000 long and 340 of it is visible, so 660 is the furthest position.
    scroller.setViewPosition(1000 - 340, 0);
    EXPECT_FALSE(control->getRightArrow()->isVisible()) << "at the end";

    // A segment click is reported; an index past the end selects nothing.
    juce::Component& segment = *control->getSegmentButtons()[15];
    // Segment 15 covers x = 750 to 800 of the strip, which is in view from 660 onwards, so the
    // click can reach it.
    click(segment, {25, 15});
    EXPECT_EQ(control->getSelectedSegment(), 15);
    ASSERT_EQ(chooser.chosen.size(), 1u);
    EXPECT_EQ(chooser.chosen[0].first, 15);
    EXPECT_EQ(chooser.chosen[0].second, control);
    // The indices run from 0 to 19, so 20 is just past the end and the earlier selection stays.
    control->setSelectedSegment(20);
    EXPECT_EQ(control->getSelectedSegment(), 15);

    // Rebuilding replaces the strip instead of stacking another one on it.
    control->rebuildSegments();
    EXPECT_EQ(control->getNumChildComponents(), 1);
    // A rebuild also puts the selection back on the first segment.
    EXPECT_EQ(control->getSelectedSegment(), 0);
}
} // namespace
