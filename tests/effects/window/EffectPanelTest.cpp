/*
 * Opens real effects in a PanelWindow, reads the widgets of the "Adjust" page and the detail tool
 * bar, and works them with the mouse. A click goes through the widget to the effect, which writes
 * its settings and asks the frame for undo steps, renders or a tool; the tests then compare the
 * settings with what the window's FrameRecorder noted. show() has to come first: it builds the
 * page and clears the record at its end, so building leaves no counts behind. After show(false)
 * there is no tool bar, and findOnToolBar must not be used.
 */
#include "PanelTestSupport.h"

#include "imaging/ContentPack.h"
#include "imaging/SxPropertySet.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/SxScroller.h"
#include "widgets/core/SxTabSegmentController.h"
#include "widgets/core/SxTextButtons.h"

#include "WidgetInput.h"

// The effects' "Adjust" pages and the detail tool bar: real effects in a
// layer stack, real widgets in a real window, clicked with the mouse.
namespace
{
using PortraitWindow = PanelWindow<ZovuviruEffect>;
using LandscapeWindow = PanelWindow<GardenZovuviruEffect>;

juce::String captionOf(juce::Component& item)
{
    // Looks at direct children and takes the first label. A row without one gives an empty string,
    // which fails the comparison with a real caption.
    for (juce::Component* child : item.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            return label->getText();
    return {};
}

// The tooltip of the row's slider, or of its first segment button.
juce::String tooltipOf(juce::Component& item)
{
    if (auto* slider = dynamic_cast<SxSlider*>(&item))
        return slider->getSlider()->getTooltip();
    // Button 0 speaks for the whole segment row; the tooltips of the other segments are not
    // compared. A row that is neither a slider nor a segment row falls through to an empty string.
    if (auto* segments = dynamic_cast<SxLabelSegmentController*>(&item))
        return segments->getSegmentController()->getSegmentButtons()[0]->getTooltip();
    return {};
}

// What expectRows demands of one row. A null caption or tooltip means "do not check", while an
// empty string means the row must really have none.
struct Row
{
    const char* name;
    const char* caption;
    const char* tooltip;
    // Compared for segment rows alone, so the empty string of a slider row is never looked at.
    const char* segments; // titles joined by commas; empty for sliders
};

// Compares a page's rows with the table by position, so a row that is missing, added or moved
// fails, not just one whose text is wrong.
void expectRows(const std::vector<juce::Component*>& items, const std::vector<Row>& rows)
{
    // Both lists are indexed together below, so their sizes have to agree first. A failed ASSERT
    // returns from this helper only; the calling test carries on after it.
    ASSERT_EQ(items.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE(rows[i].name);
        juce::Component& item = *items[i];
        EXPECT_EQ(item.getName(), rows[i].name);
        if (rows[i].caption != nullptr)
        {
            EXPECT_EQ(captionOf(item), rows[i].caption);
        }
        if (rows[i].tooltip != nullptr)
        {
            EXPECT_EQ(tooltipOf(item), rows[i].tooltip);
        }
        if (auto* segments = dynamic_cast<SxLabelSegmentController*>(&item))
        {
            // The titles are joined in button order, so this one comparison covers the number of
            // segments, their text and their order.
            EXPECT_EQ(segments->getSegmentController()->getSegmentTitles().joinIntoString(","), rows[i].segments);
            EXPECT_EQ(item.getHeight(), 53);
        }
        // Laid out in order, each visible.
        EXPECT_TRUE(item.isVisible());
        if (i > 0)
        {
            // Compares top edges, not gaps: a row may start inside the margin of the one above it
            // as long as it starts lower.
            EXPECT_GT(item.getY(), items[i - 1]->getY());
        }
    }
}

// The landscape test reuses this table without its last entry, so the finish row has to stay last.
const std::vector<Row> portraitRows = {
    {"brushSizeSlider", "Brush Size", "Move left for small detailed strokes and right for large thick strokes.", ""},
    {"brushStyleSegment", "Brush Style", "Choose the brush style.", "1,2,3"},
    {"canvasSlider", "Canvas Strength", "Change the opacity of the canvas texture.", ""},
    {"canvasStyleSegment", "Canvas Style", "Choose between Canvas or Linen for the Canvas Texture.", "Canvas,Linen"},
    {"saturationSlider", "Color Enhance", "Increase to make the painting bright and colorful.", ""},
    {"bristleStrengthSlider", "Bristle Strength",
     "Increase the amount of bristle texture seen on the edges of the brush strokes.", ""},
    {"bristleDepthSlider", "Bristle Depth", "Increase to see more stroke thickness through-out the painting.", ""},
    {"artisticEdgeSlider", "Painted Edge",
     "Increase to see a painted edge around the painting or decrease to remove it.", ""},
    {"overlayTextureImageListSlider", "Artistic Finish",
     "Use a finish to add light, color and texture elements to the painting.", ""},
};

TEST(EffectPanel, portraitPageHoldsTheNineRowsInOrderBoundToTheirSettings)
{
    PortraitWindow w;
    w.show(false);
    EXPECT_EQ(w.page->getName(), "Adjust");
    EXPECT_TRUE(w.page->isVisible());
    EXPECT_TRUE(w.page->getScroller()->isVerticalScrollBarShown()) << "the portrait page scrolls to its last row";
    expectRows(w.items(), portraitRows);

    // A reference, not a copy: the addresses taken below must be those of the effect's own fields,
    // or the comparison with the bound pointers would fail.
    ZovuviruSettings& s = w.effect->settings;
    const std::pair<const char*, float*> sliders[] = {
        {"brushSizeSlider", &s.mBrushSize},
        {"canvasSlider", &s.canvasDepth},
        {"saturationSlider", &s.saturation},
        {"bristleStrengthSlider", &s.bristleStrength},
        {"bristleDepthSlider", &s.bristleDepth},
        {"artisticEdgeSlider", &s.artisticEdge},
        {"overlayTextureImageListSlider", &s.overlayStrength},
    };
    for (const auto& [name, bound] : sliders)
    {
        SCOPED_TRACE(name);
        auto* row = w.find<SxSlider>(name);
        ASSERT_NE(row, nullptr);
        // Compares addresses, because two settings may hold equal values and a slider bound to the
        // wrong one would then go unnoticed.
        EXPECT_EQ(row->getSlider()->getBoundFloat(), bound);
        // The slider is expected to hold the setting rounded to two decimals: a setting of 0.456
        // becomes 45.6, rounds to 46 and is expected as 0.46.
        EXPECT_FLOAT_EQ(float(row->getSlider()->getValue()), std::round(*bound * 100.0f) / 100.0f);
    }
    // The same row as in the table above, now looked up by its more exact type to reach the colour
    // chip that goes with the slider.
    auto* edge = w.find<SxColorChipSelectionSlider>("artisticEdgeSlider");
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->getChip()->getTooltip(), "");
    EXPECT_EQ(edge->getChip()->getColor(), s.artisticEdgeColor);

    // The finish list shows the pack's thumbnails with the current finish chosen.
    auto* finish = w.find<SxLabelImageListSlider>("overlayTextureImageListSlider");
    ASSERT_NE(finish, nullptr);
    GenericImageList* list = finish->getList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title, "Artistic Finish");
    EXPECT_GT(list->itemCount, 3);
    // Ties the selected index to the setting by name, so a list that shows the right images but
    // marks the wrong one fails.
    EXPECT_EQ(list->itemNames[list->getSelectedIndex()], s.overlayTextureFileName);

    // The tab button: half the size of its image.
    const juce::Image tab = loadInterfaceImage("icon_Mtab_adjust");
    ASSERT_TRUE(tab.isValid());
    ASSERT_NE(w.page->getTabButton(), nullptr);
    // Integer division, so an image with an odd width is expected to give a button rounded down:
    // 51 pixels become 25.
    EXPECT_EQ(w.page->getTabButton()->getWidth(), tab.getWidth() / 2);
    EXPECT_EQ(w.page->getTabButton()->getHeight(), tab.getHeight() / 2);
}

TEST(EffectPanel, landscapePageDropsTheFinishAndAddsThePaletteRows)
{
    LandscapeWindow w;
    w.show(false);
    // Eight of the nine portrait rows are kept and five are added, so the page must hold thirteen.
    std::vector<Row> rows(portraitRows.begin(), portraitRows.end() - 1);
    rows.push_back({"effectStyleSegment", "Artist Palettes", "", "Limited,Full"});
    rows.push_back({"overlayStrengthSlider", "Strength",
                    "Use this with Artist Palettes to increase how much palette color is applied to the painting.",
                    ""});
    // The caption is left unchecked here because it changes with the palette mode; PalettePageTest
    // covers it.
    rows.push_back({"colorPaletteStyleSegment", nullptr, "Choose the Artist Palette style.", "0,1,2,3,4,5,6,7"});
    rows.push_back({"colorPickersComponent", "Palette Colors", nullptr, ""});
    // The last row has no name, so it cannot be looked up with find(). The search for the random
    // button below relies on it being the last item.
    rows.push_back({"", nullptr, nullptr, ""});
    expectRows(w.items(), rows);
    EXPECT_EQ(w.effect->finishControl, nullptr);
    EXPECT_TRUE(w.page->getScroller()->isVerticalScrollBarShown()) << "the landscape page scrolls";

    auto* strength = w.find<SxSlider>("overlayStrengthSlider");
    ASSERT_NE(strength, nullptr);
    // The portrait page binds overlayStrength to the finish slider; here the plain "Strength" row
    // takes that place.
    EXPECT_EQ(strength->getSlider()->getBoundFloat(), &w.effect->settings.overlayStrength);
    juce::Button* random = nullptr;
    for (juce::Component* child : w.items().back()->getChildren())
        if (child->getName() == "randomButton")
            random = dynamic_cast<juce::Button*>(child);
    ASSERT_NE(random, nullptr);
    // The dynamic_cast above proved no more than a juce::Button. The static_cast to the image
    // button is unchecked, so this line depends on the row really using that class.
    EXPECT_EQ(static_cast<SxThreeImageButton*>(random)->text, "Randomize Colors");
    EXPECT_EQ(random->getTooltip(), "Randomizes the six color boxes by choosing colors found in your image.");
}

TEST(EffectPanel, aSegmentClickWritesItsSettingThenOneUndoStepAndOneWholeImageRender)
{
    PortraitWindow w;
    w.show();
    auto* style = w.find<SxLabelSegmentController>("brushStyleSegment");
    ASSERT_NE(style, nullptr);
    // Starts from a known segment so that the click on segment 2 is a real change. The field is
    // written behind the widget's back, and updateControls brings the widget in line with it.
    w.effect->settings.brushStyle = 0;
    w.effect->updateControls();
    w.clickSegment(*style, 2);
    EXPECT_EQ(w.effect->settings.brushStyle, 2);
    EXPECT_EQ(w.frame.undoSteps, 1);
    // The recorder stores true for a render without a region. Comparing the whole vector therefore
    // checks two things: one request was made, and it was for the whole image.
    EXPECT_EQ(w.frame.renders, std::vector<bool>{true});
    EXPECT_TRUE(w.effect->needsRender());

    w.frame.clear();
    auto* canvas = w.find<SxLabelSegmentController>("canvasStyleSegment");
    ASSERT_NE(canvas, nullptr);
    // With two styles, 1 minus the current one is the other: 0 gives 1 and 1 gives 0. The click is
    // a change whatever style the effect starts with.
    w.clickSegment(*canvas, 1 - w.effect->settings.canvasStyle);
    EXPECT_EQ(w.frame.undoSteps, 1);
    // Counts whole-image requests alone, so unlike the vector comparison above it would not notice
    // an extra render of a region.
    EXPECT_EQ(w.frame.wholeImageRenders(), 1);
}

TEST(EffectPanel, applyButtonAsksForOneRender)
{
    PortraitWindow w;
    w.show();
    auto* apply = w.findOnToolBar<juce::Button>("fillButton1");
    ASSERT_NE(apply, nullptr);
    EXPECT_EQ(apply->getBounds(), juce::Rectangle<int>(520, 5, 75, 20));
    w.clickCentre(*apply);
    // No setting was changed before the click, so the request comes from the button itself and not
    // from a pending edit.
    EXPECT_EQ(w.frame.renders, std::vector<bool>{true});
    EXPECT_EQ(w.frame.undoSteps, 1);
}

TEST(EffectPanel, choosingAFinishThumbnailSetsThatFinishAndRendersOnce)
{
    PortraitWindow w;
    w.show(false);
    auto* finish = w.find<SxLabelImageListSlider>("overlayTextureImageListSlider");
    ASSERT_NE(finish, nullptr);
    GenericImageList* list = finish->getList();
    const juce::StringArray names = getContentPackImageNames("Artistic_Overlay", false);
    // The test goes up to names[3], so the pack needs at least four images.
    ASSERT_GT(names.size(), 3);
    // Thumbnail i stands for finish i: the two packs list the same images.
    EXPECT_EQ(list->itemNames, names);
    // Starts on another finish, so that choosing index 2 below counts as a change.
    w.effect->settings.overlayTextureFileName = names[0];

    // As the list does when the third thumbnail is chosen.
    list->setSelectedIndex(2);
    // Calls the effect's handler directly, which tests its decision apart from the list widget.
    // The mouse path follows further down.
    w.effect->imageListItemChosen(list, 2);
    EXPECT_EQ(w.effect->settings.overlayTextureFileName, names[2]);
    EXPECT_EQ(w.frame.undoSteps, 1);
    EXPECT_EQ(w.frame.renders, std::vector<bool>{true});

    // Reports that change nothing (the finish already chosen, as a list
    // reports when it merely opens or closes, or an index outside the pack)
    // add no undo step and ask for no render.
    for (int index : {2, -1, names.size(), 100000})
    {
        SCOPED_TRACE(index);
        w.frame.clear();
        w.effect->imageListItemChosen(list, index);
        EXPECT_EQ(w.effect->settings.overlayTextureFileName, names[2]);
        EXPECT_EQ(w.frame.undoSteps, 0);
        EXPECT_TRUE(w.frame.renders.empty());
    }

    // Opening and closing the list with the mouse changes nothing either;
    // choosing the fourth thumbnail with the mouse does.
    w.frame.clear();
    SxImageButton* opener = list->getOpenerButton();
    ASSERT_NE(opener, nullptr);
    // Two rounds, so that opening the list again after it has been closed is covered as well.
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        w.clickCentre(*opener);
        ASSERT_TRUE(WindowTest::pumpUntil([&] { return list->isListOpen() && !list->isPanelAnimating(); }));
        WidgetInput::pressKey(*list->getSlidingPanel(), juce::KeyPress(juce::KeyPress::escapeKey));
        // Escape may already have closed the list. If it is still open it is dismissed directly,
        // so the wait below has a closing to wait for either way.
        if (list->isListOpen())
            list->dismissList();
        ASSERT_TRUE(WindowTest::pumpUntil([&] { return !list->isListOpen() && !list->isPanelAnimating(); }));
        // A report of the closing would have come by the time the list rests.
        ASSERT_TRUE(WindowTest::waitUntilAtRest(*list));
    }
    EXPECT_EQ(w.effect->settings.overlayTextureFileName, names[2]);
    EXPECT_EQ(w.frame.undoSteps, 0);
    EXPECT_TRUE(w.frame.renders.empty());

    w.clickCentre(*opener);
    // A thumbnail of a panel that is still sliding in would not yet be where the click aims, so
    // the animation has to end first.
    ASSERT_TRUE(WindowTest::pumpUntil([&] { return list->isListOpen() && !list->isPanelAnimating(); }));
    ASSERT_GT(list->getThumbnails().size(), 3u);
    w.clickCentre(*list->getThumbnails()[3]);
    // The choice may reach the effect some time after the click, so the undo step is awaited
    // rather than read at once.
    ASSERT_TRUE(WaitFor::state("the chosen finish's undo step", [&] { return w.frame.undoSteps > 0; }));
    // Lets the list settle before counting, so that a second report sent while it closes would
    // show up as an extra undo step or render.
    ASSERT_TRUE(WindowTest::waitUntilAtRest(*list));
    EXPECT_EQ(w.effect->settings.overlayTextureFileName, names[3]);
    EXPECT_EQ(w.frame.undoSteps, 1);
    EXPECT_EQ(w.frame.renders, std::vector<bool>{true});
    list->closeList();
}

TEST(EffectPanel, aLoadedPresetShowsItsFinishAndValues)
{
    PortraitWindow w;
    w.show(false);
    const juce::StringArray names = getContentPackImageNames("Artistic_Overlay", false);
    ASSERT_GT(names.size(), 4);
    SxPropertySet preset;
    // Saving first fills the set with the effect's current values. Three of them are then
    // replaced, and the rest load back unchanged.
    w.effect->saveSettings(preset, {});
    // The preset gives the file name with its extension while the list holds names without one, so
    // loading has to match the two.
    preset.setStringValue("overlayTextureFileName", names[4] + ".jpg");
    preset.setFloatValue("mBrushSize", 0.83f);
    preset.setIntValue("brushStyle", 0);
    w.effect->loadSettings(preset, {});

    auto* finish = w.find<SxLabelImageListSlider>("overlayTextureImageListSlider");
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(finish->getList()->itemNames[finish->getList()->getSelectedIndex()], names[4]);
    // 0.83 already has two decimals, so the rounding of the slider leaves it as it is.
    EXPECT_FLOAT_EQ(float(w.find<SxSlider>("brushSizeSlider")->getSlider()->getValue()), 0.83f);
    EXPECT_EQ(w.find<SxLabelSegmentController>("brushStyleSegment")->getSegmentController()->getSelectedSegment(), 0);
}

TEST(EffectPanel, detailToolBarHoldsItsItemsAtTheirPlaces)
{
    PortraitWindow w;
    w.show();
    EXPECT_EQ(w.toolBar->getWidth(), 620);
    EXPECT_EQ(w.toolBar->getHeight(), 28);
    struct Item
    {
        const char* name;
        juce::Rectangle<int> bounds;
        const char* text; // label text or tooltip
    };
    // The boxes overlap on purpose of the layout: the "Add Detail" label runs from 108 to 198
    // while its button starts at 160. The size slider reaches from -2 to 48, past the bar's height
    // of 28.
    const Item items[] = {
        {"Detail Tool", {0, 2, 92, 23}, "Detail Tool:"},
        {"Add Detail", {108, 2, 90, 23}, "Add Detail:"},
        {"addEllipseTool",
         {160, 0, 50, 27},
         "Add a detail tool ellipse or several. Move and resize each ellipse to the area where fine detail or focus "
         "is needed."},
        {"Delete Detail", {211, 2, 99, 23}, "Delete Detail:"},
        {"removeEllipseTool", {275, 0, 50, 27}, "Use this to delete the detail tool ellipse(s)."},
        {"detailBrushSizeSlider", {320, -2, 190, 50}, "Change the brush size on the area inside the ellipse."},
        {"fillButton1",
         {520, 5, 75, 20},
         "Apply your ellipse changes to the image. You can also see the changes by changing any other control in the "
         "adjust area."},
    };
    for (const Item& item : items)
    {
        SCOPED_TRACE(item.name);
        // Looked up as a plain Component, since the table mixes labels, buttons and a slider. The
        // casts below then pick the check that fits the kind found.
        juce::Component* c = w.findOnToolBar<juce::Component>(item.name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->getBounds(), item.bounds);
        if (auto* label = dynamic_cast<juce::Label*>(c))
        {
            EXPECT_EQ(label->getText(), item.text);
            EXPECT_EQ(label->getFont().getHeight(), 12.0f);
            EXPECT_EQ(label->findColour(juce::Label::textColourId), juce::Colour(250, 250, 250));
        }
        else if (auto* button = dynamic_cast<juce::Button*>(c))
        {
            EXPECT_EQ(button->getTooltip(), item.text);
        }
        else if (auto* slider = dynamic_cast<SxLabelSlider*>(c))
        {
            EXPECT_EQ(slider->getSlider()->getTooltip(), item.text);
            EXPECT_EQ(slider->getLabel()->getText(), "Detail Size:");
            // The size slider writes straight into the effect's settings, so the address is
            // compared here as it is for the sliders of the page.
            EXPECT_EQ(slider->getSlider()->getBoundFloat(), &w.effect->settings.detailBrushSize);
        }
    }
}
} // namespace

namespace
{
// Every caption of a page fits its label, and the rows do not overlap.
void expectReadable(SxMainTabComponent& page)
{
    const auto items = page.getController()->getItems();
    for (int i = 0; i < items.size(); ++i)
    {
        juce::Component& item = *items[i];
        SCOPED_TRACE(item.getName());
        EXPECT_LE(item.getRight(), page.getController()->getWidth());
        // Negative gaps let a row's empty margin run under the next one.
        if (i + 1 < items.size())
        {
            // Up to 12 pixels of overlap are allowed: with the next row at 100, a bottom edge of
            // 112 passes and 113 fails.
            EXPECT_LE(item.getBottom(), items[i + 1]->getY() + 12) << "overlaps the next row";
        }
        for (juce::Component* child : item.getChildren())
        {
            if (auto* label = dynamic_cast<juce::Label*>(child))
            {
                // Measures the text in the label's own font, so a longer caption or a larger font
                // that would be cut off fails here.
                EXPECT_LE(label->getFont().getStringWidth(label->getText()), label->getWidth()) << label->getText();
            }
        }
    }
}

TEST(EffectPanel, pagesAndToolBarAsShown)
{
    PortraitWindow portrait;
    portrait.show();
    expectReadable(*portrait.page);
    WindowTest::pump(300);
    // The pictures are saved for looking at and are not compared with anything; the checks of this
    // test are those in expectReadable.
    WindowTest::saveScreenshot(portrait.window.snapshot(), "portrait-adjust-page");

    // Constructing the second window installs its own frame as the LayerHost, so the work on the
    // portrait page is finished before this point.
    LandscapeWindow landscape;
    landscape.show();
    expectReadable(*landscape.page);
    WindowTest::pump(300);
    WindowTest::saveScreenshot(landscape.window.snapshot(), "landscape-adjust-page");
}
} // namespace

namespace
{
// The number of ellipses together with the enabled flags of the three controls that depend on it,
// so that one call can check them as a set.
struct DetailState
{
    int ellipses;
    bool add, remove, size;
};

DetailState detailState(PortraitWindow& w)
{
    // The ellipses come from a shared list, not from the window. The three controls are read
    // through the effect's pointers, which are null after deleteEffectUI, so this needs a tool bar
    // that is still in use.
    return {int(copyDetailEllipses().size()), w.effect->detailAddButton->isEnabled(),
            w.effect->detailRemoveButton->isEnabled(), w.effect->detailSizeSlider->isEnabled()};
}

void expectState(PortraitWindow& w, DetailState expected)
{
    const DetailState s = detailState(w);
    EXPECT_EQ(s.ellipses, expected.ellipses);
    EXPECT_EQ(s.add, expected.add);
    EXPECT_EQ(s.remove, expected.remove);
    EXPECT_EQ(s.size, expected.size);
}

TEST(EffectPanel, detailButtonsAddUpToFourEllipsesWithoutRenderingAndRemoveThemRendering)
{
    PortraitWindow w;
    w.show();
    auto* tool = w.findOnToolBar<SxEllipseTool>("ellipseTool");
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(w.effect->ellipseTool, tool);
    EXPECT_EQ(tool->callback, w.effect);
    EXPECT_EQ(tool->getBounds(), juce::Rectangle<int>(53, 0, 50, 27));
    EXPECT_TRUE(tool->isSelected()) << "the bar makes its tool the active one";
    EXPECT_EQ(w.frame.active, tool);
    auto* add = w.findOnToolBar<juce::Button>("addEllipseTool");
    auto* remove = w.findOnToolBar<juce::Button>("removeEllipseTool");
    ASSERT_NE(add, nullptr);
    ASSERT_NE(remove, nullptr);
    expectState(w, {1, true, true, true}); // the photo brought one ellipse
    // Kept for the end of the test, where loading it plays the part of an undo back to a single
    // ellipse.
    SxPropertySet oneEllipse;
    w.effect->saveSettings(oneEllipse, {});

    // Add: one undo step each, the outlines shown, no render.
    w.frame.activateTool(nullptr, false);
    tool->setHidden(true);
    for (int count = 2; count <= 4; ++count)
    {
        SCOPED_TRACE(count);
        w.frame.clear();
        w.clickCentre(*add);
        // Add stays enabled at two and three ellipses and goes off at four, the limit.
        expectState(w, {count, count < 4, true, true});
        EXPECT_EQ(w.frame.undoSteps, 1);
        EXPECT_TRUE(w.frame.renders.empty());
        EXPECT_TRUE(tool->isSelected());
        EXPECT_FALSE(tool->isHidden());
        const auto list = copyDetailEllipses();
        EXPECT_TRUE(list.back().isSelected);
        // The new ellipse takes the selection over: the last one is selected and the earlier ones
        // have lost it.
        EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const DetailEllipse& e) { return e.isSelected; }), 1);
    }
    // At four the button is disabled; a report anyway adds nothing.
    w.frame.clear();
    w.clickCentre(*add);
    // A disabled button swallows the click, so the effect is also called directly to prove that it
    // keeps the limit of four itself.
    w.effect->controlChanged(add);
    expectState(w, {4, false, true, true});
    EXPECT_EQ(w.frame.undoSteps, 0);
    EXPECT_TRUE(w.frame.renders.empty());
    SxPropertySet fourEllipses;
    w.effect->saveSettings(fourEllipses, {});

    // "Apply" paints them.
    w.clickCentre(*w.findOnToolBar<juce::Button>("fillButton1"));
    // The record was last cleared before the refused fifth ellipse, which asked for no render, so
    // this one request belongs to "Apply".
    EXPECT_EQ(w.frame.renders, std::vector<bool>{true});

    // Remove: a render each; the last one goes too.
    for (int count = 3; count >= 0; --count)
    {
        SCOPED_TRACE(count);
        w.frame.clear();
        w.clickCentre(*remove);
        // Add is available again from three ellipses down. Remove and the size slider need an
        // ellipse to act on, so they go off at zero.
        expectState(w, {count, true, count > 0, count > 0});
        EXPECT_EQ(w.frame.undoSteps, 1);
        EXPECT_EQ(w.frame.renders, std::vector<bool>{true});
        EXPECT_TRUE(w.effect->needsRender());
    }

    // Undo steps bring the buttons back in line with the ellipses they load.
    w.effect->loadSettings(fourEllipses, {});
    expectState(w, {4, false, true, true});
    w.effect->loadSettings(oneEllipse, {});
    expectState(w, {1, true, true, true});
}
} // namespace

namespace
{
TEST(EffectPanel, theBarsEllipseToolButtonSwitchesTheToolOnAndOff)
{
    PortraitWindow w;
    w.show();
    SxEllipseTool* tool = w.effect->ellipseTool;
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(tool->isSelected());
    w.clickCentre(*tool);
    EXPECT_FALSE(tool->isSelected());
    // The frame's record is checked beside the tool's own flag, since both have to change
    // together.
    EXPECT_EQ(w.frame.active, nullptr);
    w.clickCentre(*tool);
    EXPECT_TRUE(tool->isSelected());
    EXPECT_EQ(w.frame.active, tool);
}

// The frame shows another effect: it deletes the outgoing effect's pages
// through deleteEffectUI, then the tool bar. Nothing may point at them after.
TEST(EffectPanel, switchingEffectsDeletesThePagesAndLetsGoOfTheTool)
{
    PortraitWindow w;
    w.show();
    // A SafePointer turns null when its component is deleted, which a raw pointer such as w.page
    // does not. That is how the deletions below can be seen.
    juce::Component::SafePointer<juce::Component> page(w.page);
    juce::Component::SafePointer<juce::Component> tool(w.effect->ellipseTool.getComponent());
    ASSERT_NE(tool, nullptr);
    w.frame.clear();

    w.effect->deleteEffectUI();
    EXPECT_EQ(page, nullptr);
    EXPECT_TRUE(w.effect->getTabComponents().empty());
    // One activation, of no tool. It has to happen while the bar still exists, because the frame
    // calls setSelected(false) on the tool it lets go of.
    EXPECT_EQ(w.frame.activations, std::vector<SxTool*>{nullptr});
    EXPECT_EQ(w.frame.active, nullptr);
    EXPECT_EQ(w.effect->finishControl, nullptr);
    EXPECT_EQ(w.effect->detailAddButton, nullptr);
    EXPECT_EQ(w.effect->detailRemoveButton, nullptr);
    EXPECT_EQ(w.effect->detailSizeSlider, nullptr);
    // The bar owns the tool, so the tool dies here and not in deleteEffectUI; the effect's own
    // pointer must turn null with it.
    w.toolBar.reset();
    EXPECT_EQ(tool, nullptr);
    EXPECT_EQ(w.effect->ellipseTool, nullptr);

    // Everything that refreshes or reports goes on without the controls.
    w.frame.clear();
    w.effect->updateControls();
    w.effect->randomize();
    SxPropertySet set;
    w.effect->saveSettings(set, {});
    w.effect->loadSettings(set, {});
    // Plain components with the names of the deleted buttons, enough to send the effect the same
    // reports.
    juce::Component add("addEllipseTool"), remove("removeEllipseTool");
    w.effect->controlChanged(&add);
    w.effect->controlChanged(&remove);
    // The two steps come from the two controlChanged calls; refreshing, randomizing, saving and
    // loading add none.
    EXPECT_EQ(w.frame.undoSteps, 2) << "without the tool the buttons act as any control";
    EXPECT_EQ(w.frame.wholeImageRenders(), 2);

    // The other effect builds its own page and bar in the same window.
    LandscapeWindow other;
    other.show();
    EXPECT_NE(other.effect->ellipseTool, nullptr);
    other.effect->deleteEffectUI();
    other.toolBar.reset();
    other.effect->updateControls();
    other.effect->controlChanged(&add);
    // The page was deleted above, so the pointer is dropped. The destructor of PanelWindow calls
    // deleteEffectUI once more, which therefore has to bear a second call.
    w.page = nullptr;
}
} // namespace
