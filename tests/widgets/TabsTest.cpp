/*
 * Checks tab pages, their strip, the floating tab title and the tool strip against exact
 * positions, colours and recorded calls. TabsTest joins a strip and a page controller in a real
 * window, sends clicks through the window's peer and reads back bounds, alpha values and snapshot
 * pixels. LayerProbe and ToolSource take the place of the layer and of the tool supplier,
 * recording what the widgets ask of them. The tool strip tests need no window, since they look at
 * parents and positions alone.
 */
#include "WindowTestSupport.h"

#include "widgets/core/SxImages.h"
#include "widgets/core/SxMainTabComponent.h"
#include "widgets/core/SxMainTabController.h"
#include "widgets/core/SxTabSegmentController.h"
#include "widgets/core/SxTabTextAnimationComponent.h"
#include "widgets/core/SxToolTabController.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using namespace WindowTest;

// Keeps the page indexes it is told to remember, in call order, so a test can tell a user's choice
// from one made automatically.
class LayerProbe : public SxTabLayer
{
public:
    void rememberSelectedTab(int index) override { remembered.push_back(index); }
    std::vector<int> remembered;
};

// The image is filled edge to edge with one colour, which makes any pixel inside it a fair sample.
juce::Image plainImage(int width, int height, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), colour);
    return image;
}

// A page with a 52 x 26 tab (artwork 104 x 52) in a colour of its own.
SxMainTabComponent* makePage(const juce::String& title, juce::Colour colour)
{
    auto* page = new SxMainTabComponent(false, true);
    const juce::Image art = plainImage(104, 52, colour);
    // The same artwork serves all three button images, so a tab's colour does not depend on its
    // state.
    page->setHomeButtonImages(art, art, art);
    page->setName(title);
    return page;
}

// The strip and the controller belong to the window's content once added, while the layer is a
// member the controller merely points to. Pages are tracked apart, because clearPages can leave
// them without a parent.
struct TabsTest : ::testing::Test
{
    Window window{500, 300};
    RecordingHost host;
    SxTabSegmentController* strip = new SxTabSegmentController();
    SxMainTabController* tabs = new SxMainTabController();
    LayerProbe layer;

    TabsTest()
    {
        host.mainComponent = &window.content();
        strip->setBounds(50, 100, 300, 30);
        tabs->setBounds(0, 140, 500, 160);
        window.content().addAndMakeVisible(strip);
        window.content().addAndMakeVisible(tabs);
        tabs->tabStrip = strip;
        strip->owner = tabs;
        // The probe is destroyed before the window, as it is declared later, so the controller
        // must be gone by then; the destructor sees to that by deleting the children first.
        tabs->currentLayer = &layer;
    }
    ~TabsTest() override
    {
        window.content().deleteAllChildren();
        // Pages taken off the controller belong to nobody else (a layer owns them in the program).
        for (auto& page : madePages)
            delete page.getComponent();
        pump(20);
    }

    // SafePointers turn null when a page is deleted elsewhere, so the destructor's delete cannot
    // hit the same page twice.
    std::vector<juce::Component::SafePointer<juce::Component>> madePages;

    // Replaces the current pages with new ones, so pointers returned by an earlier call no longer
    // name pages on the controller. The count may be at most 3, the number of colours.
    std::vector<SxMainTabComponent*> addPages(int count)
    {
        std::vector<SxMainTabComponent*> pages;
        const juce::Colour colours[] = {juce::Colours::darkred, juce::Colours::darkgreen, juce::Colours::darkblue};
        tabs->clearPages();
        for (int i = 0; i < count; ++i)
        {
            pages.push_back(makePage("Page " + juce::String(i + 1), colours[i]));
            madePages.emplace_back(pages.back());
            tabs->addPage(pages.back());
        }
        // Runs once, after the last page is in, because the strip's width and centring depend on
        // the number of tabs.
        tabs->layoutTabs();
        pump(30);
        return pages;
    }

    // Draws the whole content anew for each call, so the colour reflects the state at that moment.
    juce::Colour pixel(int x, int y) { return window.snapshot().getPixelAt(x, y); }
    // Nothing painted there: the window's own black.
    bool isEmpty(int x, int y)
    {
        const juce::Colour c = pixel(x, y);
        // Either a transparent or a black pixel counts as empty, so nothing these tests look for
        // may be painted black.
        return c.getAlpha() == 0 || c == juce::Colours::black;
    }
    juce::Point<int> inContent(juce::Component& c, juce::Point<int> p) { return window.content().getLocalPoint(&c, p); }
};

TEST_F(TabsTest, singlePageShowsNoStripAndTwoPagesAreCentredWithTheSelectedOneHighlighted)
{
    std::vector<SxMainTabComponent*> pages = addPages(1);
    EXPECT_FALSE(strip->getTabHolder()->isVisible());
    // (200, 115) is the middle of the strip, 50 + 300 / 2 and 100 + 30 / 2, where a lone centred
    // tab would be highlighted.
    EXPECT_TRUE(isEmpty(200, 115)) << "no highlight with a single page";
    EXPECT_EQ(tabs->getShownIndex(), 0);
    EXPECT_EQ(pages[0]->getAlpha(), 1.0f);
    EXPECT_TRUE(layer.remembered.empty()) << "the automatic first choice is not remembered";

    pages = addPages(2);
    juce::Component& holder = *strip->getTabHolder();
    EXPECT_TRUE(holder.isVisible());
    // 2 tabs x (52 + 14) = 132 wide, centred in 300.
    EXPECT_EQ(holder.getBounds(), juce::Rectangle<int>(84, 0, 132, 30));
    juce::Button* first = strip->getTabButtons()[0];
    juce::Button* second = strip->getTabButtons()[1];
    // Each tab has a slot of 52 + 14 = 66 with 7 pixels free on either side: the first starts at
    // 7, the second at 66 + 7 = 73. The height leaves (30 - 26) / 2 = 2 above.
    EXPECT_EQ(first->getBounds(), juce::Rectangle<int>(7, 2, 52, 26));
    EXPECT_EQ(second->getBounds(), juce::Rectangle<int>(73, 2, 52, 26));
    EXPECT_EQ(first->getName(), "0");
    EXPECT_EQ(second->getName(), "1");

    // The highlight reaches 7 pixels past the selected tab on either side.
    const juce::Point<int> tabLeft = inContent(*first, {0, 13});
    const juce::Colour highlight(52, 52, 52);
    // The first tab starts at 50 + 84 + 7 = 141 in the content, so the highlight covers columns
    // 134 to 199, 66 in all. Each edge is checked by its last painted column and the empty one
    // beside it.
    EXPECT_EQ(pixel(tabLeft.x - 7, tabLeft.y), highlight);
    EXPECT_TRUE(isEmpty(tabLeft.x - 8, tabLeft.y));
    EXPECT_EQ(pixel(tabLeft.x + 52 + 6, tabLeft.y), highlight);
    EXPECT_TRUE(isEmpty(tabLeft.x + 52 + 7, tabLeft.y));
    EXPECT_EQ(pages[0]->getAlpha(), 1.0f);
    EXPECT_EQ(pages[1]->getAlpha(), 0.0f);
}

TEST_F(TabsTest, clickingAnotherTabShowsItsPageAndFloatsItsTitleAboveTheTabForAWhile)
{
    std::vector<SxMainTabComponent*> pages = addPages(3);
    // The floating title is a child of the content, so this count shows when one appears and when
    // it has gone.
    const int childrenBefore = window.content().getNumChildComponents();
    juce::Button* second = strip->getTabButtons()[1];

    click(*strip->getTabButtons()[0], {20, 10});
    EXPECT_EQ(window.content().getNumChildComponents(), childrenBefore) << "the selected tab takes no click";
    EXPECT_TRUE(layer.remembered.empty());

    click(*second, {20, 10});
    EXPECT_EQ(tabs->getShownIndex(), 1);
    EXPECT_EQ(pages[0]->getAlpha(), 0.0f);
    EXPECT_EQ(pages[1]->getAlpha(), 1.0f);
    EXPECT_EQ(pages[2]->getAlpha(), 0.0f);
    EXPECT_EQ(layer.remembered, std::vector<int>{1});
    EXPECT_EQ(strip->getSelectedTab(), second);

    ASSERT_EQ(window.content().getNumChildComponents(), childrenBefore + 1) << "the floating title";
    // Children are numbered from 0, so the old count is the index of the one child added since.
    juce::Component* message = window.content().getChildComponent(childrenBefore);
    const juce::Rectangle<int> tab = window.content().getLocalArea(second->getParentComponent(), second->getBounds());
    EXPECT_EQ(message->getY(), tab.getY() - 29);
    // One pixel of tolerance allows for rounding when widths are halved.
    EXPECT_NEAR(message->getBounds().getCentreX(), tab.getCentreX(), 1);
    EXPECT_EQ(message->getHeight(), 20);
    ASSERT_TRUE(pumpUntil([&] { return message->getAlpha() == 1.0f; }));
    saveScreenshot(window.snapshot(), "tabs-second-page-title");

    // It fades out later and goes with its backdrop.
    EXPECT_TRUE(pumpUntil([&] { return window.content().getNumChildComponents() == childrenBefore; }));

    // A page already shown is not selected again: the strip is left alone.
    strip->selectTab(2, false, false);
    // The strip was moved to tab 2 on its own while the controller still shows page 1. If
    // selectPage acted on a page already shown, the strip would jump back to tab 1 or the layer
    // would record a second entry.
    tabs->selectPage(1, true);
    EXPECT_EQ(strip->getSelectedTab(), strip->getTabButtons()[2]);
    EXPECT_EQ(layer.remembered, std::vector<int>{1});
}

TEST_F(TabsTest, floatingTitleStaysInsideTheMainComponent)
{
    // An expectedX of -1 asks for a centred title, and alignRight takes precedence over expectedX.
    struct Case
    {
        juce::Rectangle<int> anchor;
        int expectedX;
        bool alignRight;
    };
    // The window is 500 wide. The first anchor touches its right edge and the second its left, so
    // a centred title would stick out; the third has room and its centre is 200 + 100 / 2 = 250.
    for (const Case c :
         {Case{{480, 200, 20, 20}, 0, true}, Case{{0, 200, 20, 20}, 0, false}, Case{{200, 200, 100, 20}, -1, false}})
    {
        juce::Component anchor;
        anchor.setBounds(c.anchor);
        window.content().addAndMakeVisible(anchor);
        auto* message = new SxTabTextAnimationComponent();
        message->setMessageText("Adjust");
        message->placeMessageNear(&anchor, -5);
        juce::Component& backdrop = *message->getMessageImage();
        EXPECT_EQ(backdrop.getY(), 200 - 29);
        if (c.alignRight)
            EXPECT_EQ(backdrop.getRight(), 500);
        else if (c.expectedX >= 0)
            EXPECT_EQ(backdrop.getX(), c.expectedX);
        else
            EXPECT_NEAR(backdrop.getBounds().getCentreX(), 250, 1);
        // Makes sure the edge cases bite: a title wider than 30 centred on x = 490 would pass 505,
        // and centred on x = 10 it would start below -5.
        EXPECT_GT(backdrop.getWidth(), 30);
        delete message;
        // The backdrop is already deleted here; its address is merely compared with those of the
        // remaining children.
        EXPECT_EQ(window.content().getIndexOfChildComponent(&backdrop), -1) << "deleted with the message";
        window.content().removeChildComponent(&anchor);
    }
}

TEST_F(TabsTest, pageMakesItsHomeButtonAndReplacesItWithoutLeavingTheOldOne)
{
    auto page = std::make_unique<SxMainTabComponent>(false, true);
    // Watches the button itself, so its deletion shows while the page lives on.
    juce::Component::SafePointer<juce::Component> defaultButton(page->getTabButton());
    ASSERT_NE(defaultButton, nullptr);
    const juce::Image home = loadInterfaceImage("icon_tab_home");
    ASSERT_TRUE(home.isValid());
    EXPECT_EQ(defaultButton->getName(), "SxHomeTabButton");
    // Artwork is drawn at twice the button's size, so the 80 by 40 images below give a button of
    // 40 by 20.
    EXPECT_EQ(defaultButton->getWidth(), home.getWidth() / 2);
    EXPECT_EQ(defaultButton->getHeight(), home.getHeight() / 2);

    page->setHomeButtonImages(plainImage(80, 40, juce::Colours::red), plainImage(80, 40, juce::Colours::blue),
                              plainImage(80, 40, juce::Colours::green));
    EXPECT_EQ(defaultButton, nullptr) << "the replaced button is deleted";
    EXPECT_EQ(page->getTabButton()->getBounds(), juce::Rectangle<int>(0, 0, 40, 20));
    // Named after the button was replaced, which shows that the name reaches the new button's
    // title.
    page->setName("Adjust");
    EXPECT_EQ(page->getTabButton()->title, "Adjust");
    EXPECT_EQ(page->getTitle(), "Adjust");
}

// Tools are opaque to the strip: these stand in for them.
class ToolSource : public SxToolStripSource
{
public:
    // Holds the parts the strip asks for. The strip takes the button and options as children
    // without owning them; both live as long as the source.
    struct Tool
    {
        juce::Component button;
        juce::Component options;
        bool selected = false;
        SxToolCallback* callback = nullptr;
    };
    // The tool's own address serves as its identifier. The cast pointer is a key to hand back, not
    // an SxTool to call into.
    SxTool* make()
    {
        auto tool = std::make_unique<Tool>();
        SxTool* id = reinterpret_cast<SxTool*>(tool.get());
        tools[id] = std::move(tool);
        return id;
    }
    // An unknown identifier makes at throw, so a wrong pointer from the strip ends the test at
    // once.
    Tool& of(SxTool* id) { return *tools.at(id); }

    std::vector<SxTool*> getApplicationTools() override { return appTools; }
    // The first application tool doubles as the pan tool; without application tools there is none
    // and the strip must choose otherwise.
    SxTool* getPanTool() override { return appTools.empty() ? nullptr : appTools.front(); }
    bool hasSingleSelectedLayer() override { return layer; }
    std::vector<SxTool*> getSelectedLayerTools() override { return layerTools; }
    SxTool* getSelectedLayerActiveTool() override { return nullptr; }
    // Records the request and nothing more: the tool's selected flag stays as it was.
    void activateTool(SxTool* tool) override { activated.push_back(tool); }
    juce::Component* getToolButton(SxTool* tool) override { return &of(tool).button; }
    bool isToolSelected(SxTool* tool) override { return of(tool).selected; }
    juce::Component* getToolOptions(SxTool* tool) override { return &of(tool).options; }
    void setToolCallback(SxTool* tool, SxToolCallback* callback) override { of(tool).callback = callback; }

    // The map owns the tools through pointers, so their addresses, and with them the identifiers,
    // hold while others are added.
    std::map<SxTool*, std::unique_ptr<Tool>> tools;
    std::vector<SxTool*> appTools, layerTools, activated;
    bool layer = true;
};

TEST(ToolStrip, placesApplicationThenLayerToolsThenTheDividerAndTheOptionsHolder)
{
    struct Case
    {
        int appTools, layerTools;
        bool includeLayerTools;
        std::vector<int> expectedX;
        int dividerX, holderX;
    };
    // Tools stand 39 pixels apart. The divider comes 3 pixels after the last slot and the holder
    // 20 after the divider: five tools give 5 * 39 + 3 = 198 and 218, two give 81 and 101, one
    // gives 42 and 62.
    const Case cases[] = {
        {2, 3, true, {0, 39, 78, 117, 156}, 198, 218},
        {2, 3, false, {0, 39}, 81, 101},
        {0, 1, true, {0}, 42, 62},
    };
    for (const Case& c : cases)
    {
        ToolSource source;
        for (int i = 0; i < c.appTools; ++i)
            source.appTools.push_back(source.make());
        for (int i = 0; i < c.layerTools; ++i)
            source.layerTools.push_back(source.make());
        // Declared after the source, so the strip is destroyed first, while the tools it refers to
        // still exist.
        SxToolTabController strip(&source);
        strip.setSize(600, 30);
        strip.rebuildToolStrip(c.includeLayerTools, true);

        std::vector<int> xs;
        // A tool left out of the strip has another parent or none, so the check keeps it from
        // adding a position. In the second case the three layer tools drop out this way.
        for (SxTool* tool : source.appTools)
            if (source.of(tool).button.getParentComponent() == &strip)
                xs.push_back(source.of(tool).button.getX());
        for (SxTool* tool : source.layerTools)
            if (source.of(tool).button.getParentComponent() == &strip)
                xs.push_back(source.of(tool).button.getX());
        EXPECT_EQ(xs, c.expectedX);
        juce::Component* holder = strip.getToolOptionsHolder();
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->getX(), c.holderX);
        EXPECT_EQ(holder->getName(), "toolInsideUIComponent");
        int dividerX = -1;
        // The divider is recognised by its width of 2 pixels; -1 remains if no child has it.
        for (juce::Component* child : strip.getChildren())
            if (child->getWidth() == 2)
                dividerX = child->getX();
        EXPECT_EQ(dividerX, c.dividerX);

        // The pan tool, else the layer's first tool, is chosen and shows its options.
        SxTool* chosen = c.appTools > 0 ? source.appTools.front() : source.layerTools.front();
        EXPECT_EQ(strip.getCurrentTool(), chosen);
        EXPECT_EQ(source.activated, std::vector<SxTool*>{chosen});
        EXPECT_EQ(source.of(chosen).options.getParentComponent(), holder);
        EXPECT_EQ(source.of(chosen).callback, &strip);
    }
}

TEST(ToolStrip, showsTheSelectedToolsOptionsAndIsCoveredWhileDisabled)
{
    ToolSource source;
    source.appTools = {source.make(), source.make()};
    auto strip = std::make_unique<SxToolTabController>(&source);
    strip->setSize(400, 30);
    strip->rebuildToolStrip(true, true);
    SxTool* other = source.appTools[1];
    // Called directly, as a tool would through its callback. Selecting puts this tool's options in
    // the holder in place of the previous ones, and false takes them out again.
    strip->toolSelected(other, true);
    EXPECT_EQ(strip->getCurrentTool(), other);
    EXPECT_EQ(source.of(other).options.getParentComponent(), strip->getToolOptionsHolder());
    EXPECT_EQ(source.of(source.appTools[0]).options.getParentComponent(), nullptr);
    strip->toolSelected(other, false);
    EXPECT_EQ(strip->getToolOptionsHolder()->getNumChildComponents(), 0);

    strip->setEnabled(false);
    ASSERT_NE(strip->getBlockingComponent(), nullptr);
    EXPECT_EQ(strip->getBlockingComponent()->getBounds(), strip->getLocalBounds());
    // A rebuild replaces the strip's children, and the cover has to remain among them.
    strip->rebuildToolStrip(true, true);
    EXPECT_EQ(strip->getBlockingComponent()->getParentComponent(), strip.get()) << "still covered after a rebuild";
    strip->setEnabled(true);
    EXPECT_EQ(strip->getBlockingComponent(), nullptr);

    // With no tools at all the strip stays empty; the tools outlive it.
    source.appTools.clear();
    source.layer = false;
    strip->rebuildToolStrip(true, true);
    EXPECT_EQ(strip->getNumChildComponents(), 0);
    strip.reset();
    // The strip is gone but both tools are still in the map, since they belong to the source.
    EXPECT_EQ(source.tools.size(), 2u);
}
} // namespace
