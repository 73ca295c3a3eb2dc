/*
 * Builds one window of tab, list, segment and call-out widgets and works it with an external
 * program's pointer and key events. The fixture owns the window, and Harness fills its content
 * component and wires the widgets together. The input program runs as a child process while the
 * message loop keeps turning, so every step is followed by a wait for the widget state it should
 * bring about. A closing call-out comes back through controlChanged, which counts and deletes it,
 * so the null SafePointer is what tells the test it has closed.
 */
#include "WindowTestSupport.h"

#include "widgets/core/SegmentController.h"
#include "widgets/core/SxCallOutBox.h"
#include "widgets/core/SxLayoutController.h"
#include "widgets/core/SxMainTabComponent.h"
#include "widgets/core/SxMainTabController.h"
#include "widgets/core/SxScroller.h"
#include "widgets/core/SxScrollingSegmentController.h"
#include "widgets/core/SxTabSegmentController.h"

#include <gtest/gtest.h>

// The harness of this family of widgets, driven by real X input (xdotool):
// a three-tab panel whose first page is a list longer than its view, a
// segment row, a scrolling segment strip and a button that opens a call-out.
namespace
{
using namespace WindowTest;

// A program counts as present only when it is a file directly in /usr/bin; PATH is not searched.
bool haveProgram(const char* name)
{
    return juce::File("/usr/bin").getChildFile(name).existsAsFile();
}

// The widgets are plain pointers handed to the main component as children, and the destructor
// deletes them through it. The call-out's label is a member instead, lent to each box in turn, so
// a box must not outlive the harness.
class Harness : public SxControlChangedCallback
{
public:
    explicit Harness(juce::Component& main) : main(main)
    {
        // Room above the strip for the floating title.
        strip->setBounds(10, 44, 300, 30);
        // The strip ends at 44 + 30 = 74, 8 pixels above the pages. A title 29 pixels above a tab
        // at the strip's top would start at 44 - 29 = 15, still inside the content.
        tabs->setBounds(10, 82, 300, 300);
        main.addAndMakeVisible(strip);
        main.addAndMakeVisible(tabs);
        // Each side reaches the other through these pointers, so both are set before the first
        // page is added.
        tabs->tabStrip = strip;
        strip->owner = tabs;

        const char* titles[] = {"Adjust", "Detail", "Canvas"};
        for (int p = 0; p < 3; ++p)
        {
            auto* page = new SxMainTabComponent(false, true);
            page->setName(titles[p]);
            // 14 rows of 30 pixels make at least 420, more than the 300 pixels of the tab area, so
            // the first page can scroll; 3 rows make 90 and fit.
            const int rows = p == 0 ? 14 : 3;
            for (int i = 0; i < rows; ++i)
            {
                auto* row = new juce::TextButton(juce::String(titles[p]) + " row " + juce::String(i + 1));
                row->setSize(100, 30);
                page->addItem(row, false);
            }
            pages.push_back(page);
            tabs->addPage(page);
        }
        tabs->layoutTabs();
        for (SxMainTabComponent* page : pages)
            page->relayout();

        segments->setBounds(330, 60, 180, 27);
        main.addAndMakeVisible(segments);
        segments->addSegments("", 3);
        segments->rebuildButtons();

        strip2->setBounds(330, 110, 180, 30);
        main.addAndMakeVisible(strip2);
        // Seven segments sharing 180 pixels would get under 26 each, which gives the strip a
        // reason to scroll.
        for (const char* aspect : {"1:1", "4:3", "3:2", "16:9", "5:4", "2:1", "7:5"})
            strip2->addSegment(aspect);
        strip2->rebuildSegments();
        // The bounds were set while the strip had no segments, and the framework calls resized by
        // itself only when the size changes.
        strip2->resized();

        opener->setBounds(330, 170, 120, 26);
        opener->onClick = [this] { openCallOut(); };
        main.addAndMakeVisible(opener);

        calloutContent.setSize(140, 50);
        calloutContent.setColour(juce::Label::textColourId, juce::Colours::white);
        calloutContent.setJustificationType(juce::Justification::centred);
    }
    ~Harness()
    {
        // Covers a test that ends with the call-out still open. After a normal close the pointer
        // is null and the delete does nothing.
        delete box.getComponent();
        main.deleteAllChildren();
    }

    // Makes a new box for each click. The button is a direct child of main, so its bounds are
    // already in the coordinates of the parent passed along with them.
    void openCallOut()
    {
        box = new SxCallOutBox(calloutContent, opener->getBounds(), &main, false);
        // Set before the box becomes modal, so that a close at any later moment is reported to
        // this harness.
        box->owner = this;
        WidgetHost::current().enterModalComponent(box, false);
    }
    // The box is the one control given this harness as owner, so the source is the box. Deleting
    // it here also clears the SafePointer the test waits on.
    void controlChanged(juce::Component* source) override
    {
        ++closed;
        delete source;
    }

    juce::Component& main;
    SxTabSegmentController* strip = new SxTabSegmentController();
    SxMainTabController* tabs = new SxMainTabController();
    std::vector<SxMainTabComponent*> pages;
    SegmentController* segments = new SegmentController(true);
    SxScrollingSegmentController* strip2 = new SxScrollingSegmentController(false);
    juce::TextButton* opener = new juce::TextButton("Open call-out");
    juce::Label calloutContent{"calloutText", "Call-out"};
    juce::Component::SafePointer<SxCallOutBox> box;
    int closed = 0;
};

// Members are destroyed in reverse order, so the host, which points at the window's content, goes
// before the window.
struct TabsHarnessTest : ::testing::Test
{
    Window window{520, 400};
    RecordingHost host;
    juce::String shots = juce::SystemStats::getEnvironmentVariable("ZOV_SCREENSHOT_DIR", {});

    TabsHarnessTest() { host.mainComponent = &window.content(); }

    juce::Point<int> onScreen(juce::Component& c, juce::Point<int> p) { return c.localPointToGlobal(p); }
    // Takes screen coordinates. True means the command ended with exit code 0, not that a widget
    // has reacted yet, so callers wait for the state they expect.
    bool clickAt(juce::Point<int> p)
    {
        return runWhilePumping("xdotool mousemove --sync " + juce::String(p.x) + " " + juce::String(p.y) + " click 1");
    }
    // A real screenshot of the window's part of the X screen.
    void shoot(const juce::String& name)
    {
        // Pictures are optional: without the folder variable or the import program the test runs
        // on unchanged.
        if (shots.isEmpty() || !haveProgram("import"))
            return;
        const juce::Rectangle<int> area = window.content().getScreenBounds();
        juce::File(shots).createDirectory();
        // The crop is written as width x height + x + y: an area of 520 by 400 at (20, 30) gives
        // 520x400+20+30.
        runWhilePumping("import -window root -crop " + juce::String(area.getWidth()) + "x" +
                        juce::String(area.getHeight()) + "+" + juce::String(area.getX()) + "+" +
                        juce::String(area.getY()) + " +repage " +
                        juce::File(shots).getChildFile(name + ".png").getFullPathName());
    }
};

TEST_F(TabsHarnessTest, realInputSwitchesTabsDragsTheListAndClosesTheCallOutBothWays)
{
    ASSERT_TRUE(haveProgram("xdotool")) << "xdotool is not installed (scripts/install-deps installs it)";
    Harness harness(window.content());
    pump(200);
    shoot("harness-start");

    // Second tab: its page shows and its title floats 29 pixels above the tab.
    juce::Button& second = *harness.strip->getTabButtons()[1];
    ASSERT_TRUE(clickAt(onScreen(second, second.getLocalBounds().getCentre())));
    ASSERT_TRUE(WaitFor::state("the second tab shown", [&] { return harness.tabs->getShownIndex() == 1; }));
    EXPECT_EQ(harness.pages[1]->getAlpha(), 1.0f);
    // The title is the child added last, hence the last index. The lookup relies on nothing else
    // being added to the content in between.
    juce::Component* title = window.content().getChildComponent(window.content().getNumChildComponents() - 1);
    const juce::Rectangle<int> tab = window.content().getLocalArea(second.getParentComponent(), second.getBounds());
    EXPECT_EQ(title->getY(), tab.getY() - 29);
    EXPECT_TRUE(WaitFor::state("the tab title faded in", [&] { return title->getAlpha() == 1.0f; }));
    shoot("harness-second-tab");

    // Back to the list and drag it up.
    juce::Button& first = *harness.strip->getTabButtons()[0];
    ASSERT_TRUE(clickAt(onScreen(first, first.getLocalBounds().getCentre())));
    ASSERT_TRUE(WaitFor::state("the first tab shown", [&] { return harness.tabs->getShownIndex() == 0; }));
    SxScroller& listScroller = *harness.pages[0]->getScroller();
    // The drag climbs 8 steps of 20 pixels, from y = 250 to y = 90 in the scroller, 160 in all.
    const juce::Point<int> grab = onScreen(listScroller, {120, 250});
    // Press, moves and release go into one command, so the button is not left down between
    // processes and the pauses set the drag's pace.
    juce::String drag =
        "xdotool mousemove --sync " + juce::String(grab.x) + " " + juce::String(grab.y) + " mousedown 1";
    for (int step = 1; step <= 8; ++step)
        drag += " sleep 0.02 mousemove " + juce::String(grab.x) + " " + juce::String(grab.y - 20 * step);
    drag += " mouseup 1";
    ASSERT_TRUE(runWhilePumping(drag));
    // Waiting for the glide timer as well keeps a list still coasting from passing for one at
    // rest.
    EXPECT_TRUE(WaitFor::state(
        "the list moved with the drag, beyond 100, and at rest",
        [&] { return listScroller.getViewPositionY() > 100 && !listScroller.isTimerRunning(SxScroller::glideTimer); }))
        << listScroller.getViewPositionY();
    shoot("harness-list-dragged");

    // The call-out: once closed by Escape, once by a click outside it.
    ASSERT_TRUE(clickAt(onScreen(*harness.opener, {60, 13})));
    ASSERT_TRUE(WaitFor::state("the call-out open", [&] { return harness.box.getComponent() != nullptr; }));
    EXPECT_TRUE(harness.box->isVisible());
    shoot("harness-callout-open");
    ASSERT_TRUE(runWhilePumping("xdotool key Escape"));
    EXPECT_TRUE(WaitFor::state("the call-out closed by Escape", [&] { return harness.box.getComponent() == nullptr; }));
    EXPECT_EQ(harness.closed, 1);

    ASSERT_TRUE(clickAt(onScreen(*harness.opener, {60, 13})));
    ASSERT_TRUE(WaitFor::state("the call-out open again", [&] { return harness.box.getComponent() != nullptr; }));
    // This point is clear of the harness's own widgets: the tab area ends at x = 310 and the
    // opener at y = 196.
    ASSERT_TRUE(clickAt(onScreen(window.content(), {470, 360})));
    EXPECT_TRUE(WaitFor::state("the call-out closed by the outside click",
                               [&] { return harness.box.getComponent() == nullptr; }));
    EXPECT_EQ(harness.closed, 2);
    EXPECT_EQ(harness.tabs->getShownIndex(), 0) << "the outside click reached nothing else";
    shoot("harness-callout-closed");
}
} // namespace
