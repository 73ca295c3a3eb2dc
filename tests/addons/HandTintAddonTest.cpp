// The hand-tint add-ons on a small owner layer: the tool strip with its three
// tools and the tab pages, the keys, the strokes with a diameter per point,
// the colorize variant, the settings, and the alternate top-bar layout.
// Screenshots go to ./screenshots (the test's working folder).
#include "AddonMainWindow.h"
#include "AddonOwnerLayer.h"
#include "ToolOwners.h"

#include "addons/addons/HandTintBrushPointListAddon.h"
#include "addons/colour/SxLabelColorPickerWithColorHistory.h"
#include "addons/controls/SxBrushSizeSlider.h"
#include "addons/controls/SxLabelSliderPro.h"
#include "addons/tools/SxTabController.h"
#include "imaging/SxPropertySet.h"
#include "widgets/WindowTestSupport.h"
#include "widgets/core/SxLayoutComponent.h"
#include "widgets/core/SxTextButtons.h"

#include <gtest/gtest.h>

namespace
{
// Gives the fixture the one answer that selects the alternate layout. Passed as the Host parameter
// of HandTintPanel, it leaves the rest of the setup the same as in the other tests.
struct AlternateBarHost : RecordingLayerHost
{
    bool usesAlternateTopBar() const override { return true; }
};

// The add-on's panel as an effect builds it, in a window of the panel's width.
template <typename Addon = HandTintBrushPointListAddon, typename Host = RecordingLayerHost> struct HandTintPanel
{
    // Member order matters here: settings is built from settingsFile, so the file has to come
    // first, and members are destroyed in reverse, so the layer goes before the host declared
    // above it.
    WindowTest::RecordingHost widgetHost;
    juce::File settingsFile = TestEnvironment::makeTempFolder("hand-tint").getChildFile("Zovuviru.plist");
    juce::PropertiesFile settings{settingsFile, juce::PropertiesFile::Options()};
    Host host;
    NegativeOverlayLayer layer;
    Addon* addon = nullptr;
    WindowTest::Window window{256, 640, juce::Colour(0xff2b2b2b)};
    // Owned through a raw pointer and deleted in the destructor body, so it is gone before the
    // window member that shows it is destroyed.
    SxLayoutComponent* panel = new SxLayoutComponent(true, false);

    // With build false the add-on exists but has no strip, pages or picker, which is enough for
    // tests of stored values.
    explicit HandTintPanel(bool build = true)
    {
        // Has to happen before makeAddon: a new add-on takes its paint colour from these settings,
        // as the second add-on in the settings test shows.
        widgetHost.settings = &settings;
        // Brush size, opacity and selected tool are static, so they outlive each add-on and would
        // carry over from one test to the next. The start values are set before the add-on is
        // made.
        HandTintBrushPointListAddon::brushSize = 120.0f;
        HandTintBrushPointListAddon::brushOpacity = 1.0f;
        HandTintBrushPointListAddon::selectedTool = 0;
        addon = &layer.makeAddon<Addon>(false);
        window.content().addAndMakeVisible(panel);
        panel->setBounds(0, 0, 256, 640);
        layer.createToolOptions();
        if (build)
        {
            addon->buildToolStrip(*panel);
            panel->relayout();
        }
    }
    ~HandTintPanel()
    {
        // The effect UI is taken down while the panel and its window still exist; the layer and
        // the other members follow after this body has run.
        layer.deleteEffectUI();
        delete panel;
        // Tests here leave sizes such as 30 or 77 and tool 2 in the statics, so they are put back
        // for whatever runs next in the same process.
        HandTintBrushPointListAddon::brushSize = 120.0f;
        HandTintBrushPointListAddon::selectedTool = 0;
    }

    // Collects every descendant of the given type, depth first, a match before its own children.
    // The root itself is not tested. Callers rely on this order when they compare lists of names
    // or take front(). The pointers stay owned by the component tree.
    template <typename Type> std::vector<Type*> below(juce::Component& root)
    {
        std::vector<Type*> found;
        for (juce::Component* child : root.getChildren())
        {
            if (auto* match = dynamic_cast<Type*>(child))
                found.push_back(match);
            for (Type* deeper : below<Type>(*child))
                found.push_back(deeper);
        }
        return found;
    }
};

} // namespace

TEST(HandTintAddon, StripWithThreeToolsAndOnePageOfOptionsPerTool)
{
    HandTintPanel<> p;
    HandTintBrushPointListAddon& addon = *p.addon;
    ASSERT_TRUE(addon.isReady());
    SxBrushLineTool* paint = addon.getPaintTool();
    SxBrushLineTool* erase = addon.getEraseTool();
    SxEyeDropperTool* dropper = addon.getColourSelectionTool();
    ASSERT_NE(dropper, nullptr);
    // The order is part of the contract: paint, erase and dropper are 0, 1 and 2, and the same
    // index is used for selectedTool and for the tab page, as the last checks of this test show.
    EXPECT_EQ(p.layer.getTools(), (std::vector<SxTool*>{paint, erase, dropper}));
    // The whole list is compared, so a second activation while the strip is being built would fail
    // as well.
    EXPECT_EQ(p.host.activations, std::vector<SxTool*>{paint}) << "the selected tool, the paint tool, is activated";
    EXPECT_EQ(paint->getTooltip(), "Paint using a custom color : keyboard ( B )");
    EXPECT_EQ(erase->getTooltip(), "Erase the paint : keyboard ( E )");
    EXPECT_TRUE(erase->isEraseMode());
    EXPECT_EQ(paint->getBrushSize(), 120.0f);

    // The strip: the divider picture holding the three tools and the reset button.
    juce::Component* strip = paint->getParentComponent();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(erase->getParentComponent(), strip);
    EXPECT_EQ(dropper->getParentComponent(), strip);
    // The four parts are left, top, right and bottom, so the tool covers x 140 to 164 and y 3 to
    // 27, a square of 24.
    EXPECT_EQ(dropper->getBoundsExpression(), "140, 3, left + 24, top + 24");
    bool hasReset = false;
    for (juce::Component* child : strip->getChildren())
        hasReset |= child->getName() == "resetToolButton";
    EXPECT_TRUE(hasReset);

    SxTabController* tabs = addon.getTabController();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->getName(), "toolEffectTabController");
    ASSERT_EQ(tabs->getPageCount(), 3);
    // Lists the names of the sliders on a page in tree order. The comparison with a StringArray
    // depends on order, so swapped rows fail too.
    auto names = [&p](juce::Component& page) {
        juce::StringArray list;
        for (SxSlider* row : p.template below<SxSlider>(page))
            list.add(row->getName());
        return list;
    };
    // The two brush pages have sliders of their own for the same shared values, told apart by the
    // suffix 01 or 02.
    EXPECT_EQ(names(*tabs->getPage(0)), juce::StringArray("manualBrushSizeSlider01", "manualBrushOpacitySlider01"));
    // The front slider is the size row, as the name check just above proves; the cast then checks
    // that it is the special size control and not a plain slider.
    EXPECT_NE(dynamic_cast<SxBrushSizeSlider*>(p.template below<SxSlider>(*tabs->getPage(0)).front()), nullptr);
    EXPECT_EQ(names(*tabs->getPage(1)), juce::StringArray("manualBrushSizeSlider02", "manualBrushOpacitySlider02"));
    EXPECT_EQ(names(*tabs->getPage(2)), juce::StringArray("hueVarianceSlider"));
    // Page 0 also holds the paint colour's picker with the colour history.
    SxLabelColorPickerWithColorHistory* picker = addon.getColourPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->getName(), "HandTintBrushColorPicker");
    // isParentOf accepts an ancestor at any depth, so the picker may sit inside further layout
    // components of the page.
    EXPECT_TRUE(tabs->getPage(0)->isParentOf(picker));
    EXPECT_EQ(picker->getNameLabel()->getText(), "Color Palette : ");
    EXPECT_EQ(picker->getPicker()->getTooltip(), "Click to choose a color to paint on your image");
    ASSERT_NE(addon.getClearSelectionButton(), nullptr);
    // Nothing has been picked yet, so there is no selection to clear.
    EXPECT_FALSE(addon.getClearSelectionButton()->isEnabled());
    EXPECT_TRUE(tabs->getPage(2)->isParentOf(addon.getClearSelectionButton()));

    // Showing the window and settling the pages need the message loop, so the shown index is read
    // after it has run for a while.
    p.window.waitUntilShown();
    AppTest::pump(400);
    EXPECT_EQ(tabs->getShownIndex(), 0);
    // As the frame shows it: the paint tool selected, the panel on the dark
    // background of the effect panel.
    paint->setSelected(true);
    AppTest::pump(100);
    const juce::Image panelPicture = p.window.snapshot();
    // An RGB image has no alpha. Drawing the snapshot over a filled background gives its
    // see-through parts the panel's colour in the saved picture.
    juce::Image shown(juce::Image::RGB, panelPicture.getWidth(), panelPicture.getHeight(), true);
    {
        juce::Graphics g(shown);
        g.fillAll(juce::Colour(0xff2b2b2b));
        g.drawImageAt(panelPicture, 0, 0);
    }
    AddonMainWindow::saveScreenshot(shown, "hand-tint-strip-page0");
    paint->setSelected(false);

    // Choosing the colour selection shows its page.
    dropper->setSelected(true);
    EXPECT_EQ(HandTintBrushPointListAddon::selectedTool, 2);
    // Waits for the page instead of reading it at once, because the change may need the message
    // loop, while selectedTool is already set when setSelected returns.
    EXPECT_TRUE(WaitFor::state("the colour selection's page shown", [tabs] { return tabs->getShownIndex() == 2; }));
    dropper->setSelected(false);
}

TEST(HandTintAddon, KeysChooseToolsAndStepTheSizeBySixBelowFiftyAndTwelveFromFifty)
{
    HandTintPanel<> p;
    HandTintBrushPointListAddon& addon = *p.addon;
    // The step depends on the size before the key: 56 is at least 50 and drops by 12 to 44, while
    // 44 drops by 6 to 38. Results are held within 5 and 250: 8 - 6 would be 2 and becomes 5, 245
    // + 12 would be 257 and becomes 250. From 44 the step up is 6 and lands on 50, and from there
    // it is 12.
    const struct
    {
        int key;
        float from, to;
    } steps[] = {{'[', 56, 44}, {'[', 44, 38}, {'[', 8, 5}, {'[', 5, 5},
                 {']', 44, 50}, {']', 50, 62}, {']', 245, 250}, {']', 250, 250}};
    for (const auto& step : steps)
    {
        HandTintBrushPointListAddon::brushSize = step.from;
        // A size key is consumed when it changes the size. At either limit keyPressed returns
        // false and leaves the value alone.
        EXPECT_EQ(addon.keyPressed(step.key), step.from != step.to) << char(step.key) << step.from;
        EXPECT_EQ(HandTintBrushPointListAddon::brushSize, step.to) << char(step.key) << step.from;
        // Paint and erase share one size, so a change has to reach both tools, whichever of them
        // is selected.
        if (step.from != step.to)
        {
            EXPECT_EQ(addon.getPaintTool()->getBrushSize(), step.to);
            EXPECT_EQ(addon.getEraseTool()->getBrushSize(), step.to);
        }
    }

    // Tool keys are never consumed; one for the tool already selected does nothing.
    addon.getPaintTool()->setSelected(true);
    // Selecting the tool directly adds no entry to the host's list: the full comparison below
    // still finds a single paint activation, the one from building the strip.
    const size_t before = p.host.activations.size();
    EXPECT_FALSE(addon.keyPressed('B'));
    EXPECT_EQ(p.host.activations.size(), before);
    EXPECT_FALSE(addon.keyPressed('E'));
    EXPECT_FALSE(addon.keyPressed('I'));
    EXPECT_EQ(p.host.activations, (std::vector<SxTool*>{addon.getPaintTool(), addon.getEraseTool(),
                                                         addon.getColourSelectionTool()}));
    EXPECT_FALSE(addon.keyPressed('Q'));
    addon.getPaintTool()->setSelected(false);
}

TEST(HandTintAddon, StrokesKeepADiameterPerPointAndPaintOrEraseTheMask)
{
    HandTintPanel<> p;
    HandTintBrushPointListAddon& addon = *p.addon;
    addon.paintColour = SxArgbColor(255, 10, 200, 30);
    {
        // A press and release without moving: one point, one diameter.
        ToolOnView board(*addon.getPaintTool(), 400, 300);
        board.press({100.0f, 100.0f});
        EXPECT_TRUE(addon.isStrokeInProgress());
        board.release({100.0f, 100.0f}, false);
        addon.getPaintTool()->setSelected(false);
    }
    std::vector<SxHandTintStroke> strokes = addon.copyStrokes();
    ASSERT_EQ(strokes.size(), 1u);
    // The release on the same spot adds no second point, which keeps points and diameters at one
    // each.
    EXPECT_EQ(strokes[0].mLine.points, (std::vector<SxPoint>{{100.0f, 100.0f}}));
    EXPECT_EQ(strokes[0].diameters, std::vector<float>{120.0f});
    EXPECT_EQ(strokes[0].mColor, addon.paintColour);
    EXPECT_EQ(strokes[0].strokeStyle, 0);
    EXPECT_EQ(strokes[0].hueVariance, HandTintBrushPointListAddon::hueVariance);
    // On release the stroke moves to the finished list and the current one is left empty for the
    // next press.
    EXPECT_TRUE(addon.copyCurrentStroke().diameters.empty());

    {
        // A drag with the eraser, its size changed half way.
        ToolOnView board(*addon.getEraseTool(), 400, 300);
        board.press({60.0f, 100.0f});
        for (int x = 70; x <= 140; x += 10)
        {
            // Each point takes the value brushSize has when the point is added, so the points up
            // to x 100 keep 120 and those from 110 on get 30.
            if (x == 110)
                HandTintBrushPointListAddon::brushSize = 30.0f;
            board.drag({float(x), 100.0f});
        }
        board.release({140.0f, 100.0f});
        addon.getEraseTool()->setSelected(false);
    }
    // The earlier vector is a copy and does not follow the add-on, so it has to be fetched again
    // after the second stroke.
    strokes = addon.copyStrokes();
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[1].strokeStyle, SxStroke::eraseStyle);
    // Diameters run parallel to the points, one for each; code that walks both by the same index
    // depends on equal lengths.
    ASSERT_EQ(strokes[1].diameters.size(), strokes[1].mLine.points.size());
    EXPECT_EQ(strokes[1].diameters.front(), 120.0f);
    EXPECT_EQ(strokes[1].diameters.back(), 30.0f);

    // The mask: painted around the first point, then erased along the drag
    // with the stroke's final size (30).
    SxImageAlphaByte mask(400, 300);
    addon.renderStrokes(mask, 0);
    // The point (100, 100) is the centre of the painted dot and also lies on the erased line from
    // x 60 to 140, so the later stroke wins.
    EXPECT_EQ(mask.getRow(100)[100], 0) << "erased";
    // The eraser at 30 reaches 15 pixels to each side, and this pixel is 25 below the line, yet
    // well inside the dot's radius of 60. Had the eraser been drawn at its first size of 120, the
    // paint here would be gone.
    EXPECT_GT(mask.getRow(100 + 25)[100], 100) << "painted below the eraser's reach";
    // 200 pixels from the dot's centre and 160 from the end of the drag, beyond the reach of
    // either stroke.
    EXPECT_EQ(mask.getRow(100)[300], 0) << "outside the brush";
}

TEST(HandTintAddon, TheColorizeVariantPaintsInStyleTwoAndInvertsIntoIt)
{
    HandTintPanel<HandTintColorizeBrushPointListAddon> p;
    HandTintColorizeBrushPointListAddon& addon = *p.addon;
    EXPECT_EQ(addon.getPaintStyle(), 2);
    EXPECT_EQ(addon.getColourPicker(), nullptr) << "it paints with the image's colours";
    EXPECT_EQ(addon.getPaintTool()->getTooltip(), "Paint using the original color : keyboard ( B )");
    // One dot with each tool, paint first, so the list of styles has a known order to compare
    // before and after the inversion.
    for (SxBrushLineTool* tool : {addon.getPaintTool(), addon.getEraseTool()})
    {
        ToolOnView board(*tool, 400, 300);
        board.press({50.0f, 50.0f});
        board.release({50.0f, 50.0f}, false);
        tool->setSelected(false);
    }
    // Asks for a new copy of the strokes on each call, so the same lambda shows the state before
    // and after invertMasks.
    auto styles = [&addon] {
        std::vector<int> list;
        for (const auto& stroke : addon.copyStrokes())
            list.push_back(stroke.strokeStyle);
        return list;
    };
    EXPECT_EQ(styles(), (std::vector<int>{2, 1}));
    EXPECT_FALSE(addon.getFill());
    // Inverting exchanges the two roles stroke by stroke and flips the fill. The erase stroke has
    // to become style 2, this variant's own paint style, and not the 0 of the plain brush.
    addon.invertMasks();
    EXPECT_EQ(styles(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(addon.getFill());
}

TEST(HandTintAddon, BrushValuesAndColourLiveInTheEffectAndTheApplicationSettings)
{
    HandTintPanel<> p(false);
    HandTintBrushPointListAddon& addon = *p.addon;
    EXPECT_EQ(addon.paintColour, SxArgbColor(255, 255, 128, 128)) << "nothing stored yet";

    // Red and opacity are left out on purpose and blue is out of range, to show how loading deals
    // with missing and excessive values.
    SxPropertySet set;
    set.setFloatValue("brushColor.green", 40.0f);
    set.setFloatValue("brushColor.blue", 300.0f);
    set.setFloatValue("HandTintBrushBrushSize", 77.0f);
    set.setIntValue("HandTintBrushSelectedTool", 2);
    addon.loadSettings(set, {});
    // The first argument is alpha. Green is taken as 40, blue is cut from 300 to 255, and the
    // missing red becomes 120, not the 255 the add-on held before loading.
    EXPECT_EQ(addon.paintColour, SxArgbColor(255, 120, 40, 255));
    EXPECT_EQ(HandTintBrushPointListAddon::brushSize, 77.0f);
    EXPECT_EQ(HandTintBrushPointListAddon::brushOpacity, 1.0f);
    EXPECT_EQ(HandTintBrushPointListAddon::selectedTool, 2);
    EXPECT_EQ(addon.paletteName, "Color Palette : ");

    SxPropertySet saved;
    addon.saveSettings(saved, {});
    // The value filled in for the missing red is saved like a loaded one, so a round trip makes it
    // explicit.
    EXPECT_EQ(saved.getFloatValue("brushColor.red"), 120.0f);
    EXPECT_EQ(saved.getFloatValue("HandTintBrushBrushSize"), 77.0f);
    EXPECT_EQ(saved.getIntValue("HandTintBrushSelectedTool"), 2);
    EXPECT_EQ(saved.getStringValue("SxLabelColorPickerWithColorHistoryPaletteName"), "Color Palette : ");

    // A colour change is written to the application's settings, and the next
    // add-on starts with it.
    addon.colorChanged(nullptr, SxArgbColor(255, 1, 2, 3));
    EXPECT_EQ(p.settings.getIntValue("BrushAddonColor.red"), 1);
    EXPECT_EQ(p.settings.getIntValue("BrushAddonColor.blue"), 3);
    // A second add-on on the same layer reads the settings when it is made, without any call to
    // loadSettings.
    auto* second = &p.layer.makeAddon<HandTintBrushPointListAddon>(false);
    EXPECT_EQ(second->paintColour, SxArgbColor(255, 1, 2, 3));
    p.layer.removeAddon(second); // handed back and deleted
}

TEST(HandTintAddon, APickedColourBecomesThePaintColourAndIsStored)
{
    HandTintPanel<> p;
    HandTintBrushPointListAddon& addon = *p.addon;
    SxLabelColorPickerWithColorHistory* picker = addon.getColourPicker();
    ASSERT_NE(picker, nullptr);
    // Calls the picker's own listener method with its inner picker as the source, so the colour
    // travels the path of a real choice to the add-on without mouse events.
    picker->colorChanged(picker->getPicker(), SxArgbColor(255, 20, 90, 160));
    EXPECT_EQ(addon.paintColour, SxArgbColor(255, 20, 90, 160));
    EXPECT_EQ(p.settings.getIntValue("BrushAddonColor.red"), 20);
    EXPECT_EQ(p.settings.getIntValue("BrushAddonColor.blue"), 160);

    // The next stroke takes it.
    ToolOnView board(*addon.getPaintTool(), 400, 300);
    board.press({10.0f, 10.0f});
    board.release({10.0f, 10.0f}, false);
    addon.getPaintTool()->setSelected(false);
    // Checked with an assertion because the next line indexes the list and would read past the end
    // of an empty one.
    ASSERT_EQ(addon.copyStrokes().size(), 1u);
    EXPECT_EQ(addon.copyStrokes()[0].mColor, SxArgbColor(255, 20, 90, 160));
}

TEST(HandTintAddon, TheAlternateTopBarBuildsOnlyTheTabControllerAndThePicker)
{
    HandTintPanel<HandTintBrushPointListAddon, AlternateBarHost> p;
    HandTintBrushPointListAddon& addon = *p.addon;
    ASSERT_TRUE(addon.isReady());
    SxTabController* tabs = addon.getTabController();
    ASSERT_NE(tabs, nullptr);
    EXPECT_TRUE(p.panel->isParentOf(tabs));
    EXPECT_EQ(addon.getPaintTool()->getParentComponent(), nullptr) << "no strip holds the tools";
    // The three pages are still created, so page indices stay valid in this layout, but they hold
    // no slider rows.
    for (int page = 0; page < 3; ++page)
        EXPECT_TRUE(p.template below<SxSlider>(*tabs->getPage(page)).empty()) << page;
    EXPECT_EQ(addon.getClearSelectionButton(), nullptr);
    ASSERT_NE(addon.getColourPicker(), nullptr) << "the picker stays";
    EXPECT_TRUE(tabs->getPage(0)->isParentOf(addon.getColourPicker()));
    // The options rows of the top bar instead, on each brush tool.
    for (SxBrushLineTool* tool : {addon.getPaintTool(), addon.getEraseTool()})
    {
        // Looks at direct children only, in contrast to the fixture's recursive search. The rows
        // carry no 01 or 02 here, since each tool has its own options component.
        juce::StringArray names;
        for (juce::Component* child : tool->getToolUIComponent()->getChildren())
            names.add(child->getName());
        EXPECT_TRUE(names.contains("resetToolButton") && names.contains("manualBrushSizeSlider") &&
                    names.contains("manualBrushOpacitySlider"))
            << names.joinIntoString(",");
    }
}
