/*
 * These tests cover the popover list, the labelled segment row, the tiled buttons and a name
 * lookup in a layout list. Popovers are opened from an anchor in a real window and closed by a row
 * click or the escape key, and each way out is expected to reach its own callback. The segment row
 * is tied to an int owned by the caller: a click writes the int and then notifies, while update()
 * reads the int back without notifying. Most widgets here are locals or fixture members, so they
 * are detached from their parents, not deleted by them.
 */
#include "WindowTestSupport.h"

#include "widgets/controls/SxPopoverAndSegments.h"
#include "widgets/controls/SxSlider.h"
#include "widgets/core/SxCallOutBox.h"
#include "widgets/core/SxLayoutController.h"
#include "widgets/core/SxScroller.h"
#include "widgets/core/SxSegmentButton.h"

#include <gtest/gtest.h>

namespace
{
using namespace WindowTest;

// Keeps choices and dismissals apart, so a test can tell that closing the list produced one kind
// of report and not both.
struct PopoverReports : SxPopoverComboBoxCallback
{
    void popoverItemChosen(SxPopoverComboBox*, int index) override { chosen.push_back(index); }
    void popoverControlChanged(SxPopoverComboBox*) override { ++dismissed; }
    std::vector<int> chosen;
    int dismissed = 0;
};

struct PopoverTest : ::testing::Test
{
    void SetUp() override
    {
        window = std::make_unique<Window>(600, 500);
        host.mainComponent = &window->content();
        window->content().addAndMakeVisible(anchor);
        anchor.setBounds(250, 20, 40, 20);
    }
    void TearDown() override
    {
        // The anchor is a member of the fixture, so it is only detached here. Deleting the
        // children would destroy it a second time later.
        window->content().removeAllChildren();
        window.reset();
    }
    // The maximum is a height in pixels, not a number of rows. Reports go to the fixture's shared
    // recorder, so a test that opens several lists has to clear it in between.
    std::unique_ptr<SxPopoverComboBox> make(int rows, int maximum)
    {
        auto box = std::make_unique<SxPopoverComboBox>("layerAdd", 150, maximum, false);
        for (int i = 0; i < rows; ++i)
            box->addItem("Row " + juce::String(i));
        box->callback = &reports;
        return box;
    }
    RecordingHost host;
    std::unique_ptr<Window> window;
    juce::Component anchor;
    PopoverReports reports;
};

TEST_F(PopoverTest, listHeightIsCappedAndARowClickReportsItsIndex)
{
    // Rows are 35 pixels high. Three rows need 105, which fits under 500, so nothing scrolls. Ten
    // rows need 350, so the scroller stops at its maximum of 200 while its content keeps the full
    // 350.
    struct Case
    {
        int rows, maximum, height;
        bool scrolls;
    } cases[] = {{3, 500, 105, false}, {10, 200, 200, true}};
    for (const Case& c : cases)
    {
        auto box = make(c.rows, c.maximum);
        ASSERT_TRUE(box->showPopover(&anchor));
        SxScroller* scroller = box->getScroller();
        EXPECT_EQ(scroller->getHeight(), c.height);
        EXPECT_EQ(scroller->getViewedComponent()->getHeight(), c.rows * 35);
        EXPECT_EQ(scroller->canScrollVertically(), c.scrolls);
        EXPECT_EQ(scroller->getParentComponent(), box->getCallOutBox());
        EXPECT_TRUE(box->getCallOutBox()->isCurrentlyModal());

        // Click the last row visible; with scrolling, after scrolling down,
        // the row still reports its own index.
        if (c.scrolls)
            scroller->setViewPosition(0, 10 * 35 - 200);
        // Each row carries its index as its name. Row 9 covers y 315 to 350 of the content, so it
        // is in view only after the scroll to 150.
        auto* content = scroller->getViewedComponent();
        juce::Component* last = nullptr;
        for (auto* child : content->getChildren())
            if (child->getName() == juce::String(c.rows - 1))
                last = child;
        ASSERT_NE(last, nullptr);
        click(*last, {20, 10});
        ASSERT_EQ(reports.chosen.size(), 1u);
        EXPECT_EQ(reports.chosen[0], c.rows - 1);
        EXPECT_EQ(box->getCallOutBox(), nullptr);
        // Choosing a row also closes the list, but that closing must not count as a dismissal.
        EXPECT_EQ(reports.dismissed, 0);
        reports.chosen.clear();
    }
}

TEST_F(PopoverTest, escapeReportsTheDismissalAndASecondShowingHasItsRows)
{
    auto box = make(3, 500);
    ASSERT_TRUE(box->showPopover(&anchor));
    box->getCallOutBox()->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_EQ(reports.dismissed, 1);
    EXPECT_TRUE(reports.chosen.empty());
    EXPECT_EQ(box->getCallOutBox(), nullptr);

    // The same object is opened again after its first call-out box has gone, so the rows must be
    // there for a second showing.
    ASSERT_TRUE(box->showPopover(&anchor));
    juce::Component* content = box->getScroller()->getViewedComponent();
    int rows = 0;
    // Only image buttons are counted, because the content may hold other children. Rows added
    // twice would give 6 instead of 3.
    for (auto* child : content->getChildren())
        rows += dynamic_cast<SxImageButton*>(child) != nullptr ? 1 : 0;
    EXPECT_EQ(rows, 3);
    click(*content->getChildComponent(0), {20, 10});
    EXPECT_EQ(reports.chosen, std::vector<int>{0});

    // Without a callback the list does not open.
    auto orphan = make(2, 500);
    // make() sets a callback, so it has to be taken away again before opening is tried.
    orphan->callback = nullptr;
    EXPECT_FALSE(orphan->showPopover(&anchor));
    EXPECT_EQ(orphan->getCallOutBox(), nullptr);
}

// Copies the watched int at the moment of each call. That makes the order visible: a notification
// sent before the write would record the old value.
struct ChangeReports : SxControlChangedCallback
{
    explicit ChangeReports(const int* model) : model(model) {}
    void controlChanged(juce::Component* source) override
    {
        sources.push_back(source);
        seen.push_back(*model);
    }
    const int* model;
    std::vector<juce::Component*> sources;
    std::vector<int> seen;
};

TEST(SxLabelSegmentController, titlesSplitAtCommaRuns)
{
    int style = 0;
    SxLabelSegmentController row("brushStyleSegment", "Brush Style", &style, false, false);
    // A run of commas splits once, so "a,,b" gives two titles, and a trailing comma adds none.
    // Spaces are kept, as in " y". A text without a comma is filled up to three segments with
    // single spaces, which is why "a" reads back as "a, , ".
    struct Case
    {
        const char* text;
        std::vector<juce::String> shown;
        const char* joined;
    } cases[] = {
        {"a,b", {"a", "b"}, "a,b"},     {"a", {"a", " ", " "}, "a, , "},
        {",a", {"1", "a"}, "1,a"}, // the segment control numbers an empty title when it is added
        {"a,,b", {"a", "b"}, "a,b"},    {"1,2,3", {"1", "2", "3"}, "1,2,3"},
        {"x, y,", {"x", " y"}, "x, y"},
    };
    for (const Case& c : cases)
    {
        // One row serves every case, so setting titles must replace the earlier ones. The button
        // list is fetched again afterwards.
        row.setSegmentTitles(c.text);
        const auto& buttons = row.getSegmentController()->getSegmentButtons();
        ASSERT_EQ(buttons.size(), int(c.shown.size())) << c.text;
        for (int i = 0; i < buttons.size(); ++i)
        {
            // The title label is expected as the first child of its segment button.
            auto* title = dynamic_cast<juce::Label*>(buttons[i]->getChildComponent(0));
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->getText(), c.shown[size_t(i)]) << c.text << " segment " << i;
        }
        EXPECT_EQ(row.getSegmentTitles(), c.joined) << c.text;
    }
}

TEST(SxLabelSegmentController, choosingWritesBeforeTellingAndUpdateTellsNobody)
{
    Window window(300, 100);
    RecordingHost host;
    host.mainComponent = &window.content();
    int style = 0;
    SxLabelSegmentController row("brushStyleSegment", "Brush Style", &style, false, false);
    window.content().addAndMakeVisible(row);
    row.setBounds(0, 0, 270, 50);
    row.setSegmentTooltip("Brush style");
    for (const char* title : {"1", "2", "3"})
        row.addSegments(title, 1);
    // Adding segments only records them; the buttons clicked below are taken from the list after
    // this rebuild.
    row.rebuildSegments();
    ChangeReports listener(&style);
    row.listener = &listener;
    pump(50);

    SxSegmentButton* third = row.getSegmentController()->getSegmentButtons()[2];
    click(*third, third->getLocalBounds().getCentre());
    EXPECT_EQ(style, 2);
    ASSERT_EQ(listener.seen.size(), 1u);
    EXPECT_EQ(listener.seen[0], 2) << "the model was written before the listener ran";
    EXPECT_EQ(listener.sources[0], &row);

    // The value is changed behind the control's back, as other code sharing the model could do.
    // Index 7 is beyond the three segments, so the display falls back to index 2.
    style = 7; // past the last segment: the last one is shown
    row.update();
    EXPECT_EQ(row.getSegmentController()->getSelectedSegment(), 2);
    style = 0;
    row.update();
    EXPECT_EQ(row.getSegmentController()->getSelectedSegment(), 0);
    // The count is still the one from the click, so neither update() was reported as a user's
    // choice.
    EXPECT_EQ(listener.seen.size(), 1u);
    window.content().removeAllChildren();
}

TEST(SxTiledButtons, tilesAtHalfTheImageWidthWithTheirTexts)
{
    juce::Image art(juce::Image::ARGB, 120, 60, true);
    art.clear(art.getBounds(), juce::Colours::red);
    juce::Component parent;
    parent.setSize(400, 60);
    SxTiledButtons tiles(true);
    parent.addAndMakeVisible(tiles);
    tiles.setBounds(0, 0, 400, 60);
    tiles.addButton(art, art, art, "One");
    tiles.addButton(art, art, art, "Two");
    tiles.layoutButtons();
    tiles.layoutButtons(); // again: nothing doubles
    // Each tile is half the 120 x 60 image, so 60 x 30. Two tiles make a holder 120 wide, centred
    // in 400 at (400 - 120) / 2 = 140, and the second tile starts at 60 inside it.
    EXPECT_EQ(tiles.getHolder()->getBounds(), juce::Rectangle<int>(140, 0, 120, 60));
    EXPECT_EQ(tiles.getButton(1)->getBounds(), juce::Rectangle<int>(60, 0, 60, 30));
    EXPECT_EQ(tiles.getButton(1)->getName(), "1");
    // The single child is the text. A second layout that added its parts again would leave two
    // here, and a second holder on the line below.
    EXPECT_EQ(tiles.getButton(1)->getNumChildComponents(), 1);
    EXPECT_EQ(tiles.getNumChildComponents(), 1);
    parent.removeAllChildren();
}

TEST(SxLayoutController, findSliderByNamePassesOverItemsThatAreNotSliders)
{
    SxLayoutController list(5);
    // This component has the wanted name and comes first in the list. A lookup that stopped at the
    // first matching name would miss the slider behind it.
    juce::Component notASlider("brushSize");
    SxSlider slider("brushSize", nullptr);
    list.appendItem(&notASlider);
    list.appendItem(&slider);
    EXPECT_EQ(list.findSliderByName("brushSize"), &slider);
    EXPECT_EQ(list.findSliderByName("other"), nullptr);
    // The items are locals, so they are detached without being deleted.
    list.removeAllChildren();
}
} // namespace
