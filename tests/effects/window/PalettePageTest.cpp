/*
 * Follows the palette of the landscape effect between its settings and the controls that show it.
 * Clicks, chosen colours and loaded sets change paletteSettings, and the chips and the style row's
 * label must agree with it afterwards. Changes made through the controls must also leave one undo
 * step and one whole-image render in the frame's record. The palette may hold fewer than five
 * entries, and the chips without one show a mark instead.
 */
#include "PanelTestSupport.h"

#include "imaging/SxPropertySet.h"

// The landscape page's palette controls.
namespace
{
using LandscapeWindow = PanelWindow<GardenZovuviruEffect>;

std::vector<SxArgbColor> chipColoursOf(SxLabelFiveColorPickers& chips)
{
    std::vector<SxArgbColor> colours;
    for (int i = 0; i < chips.getNumChips(); ++i)
        colours.push_back(chips.getChip(i)->getColor());
    return colours;
}

// Whether chip i shows the mark of a missing palette entry.
bool showsEmpty(SxLabelFiveColorPickers& chips, int i)
{
    // A mark that exists but is hidden or has no width does not count as shown.
    for (juce::Component* child : chips.getChip(i)->getChildren())
        if (child->getName() == "emptyChipMark")
            return child->isVisible() && child->getWidth() > 0;
    return false;
}

juce::String paletteStyleLabel(LandscapeWindow& w)
{
    return w.find<SxLabelSegmentController>("colorPaletteStyleSegment")->getLabel()->getText();
}

TEST(PalettePage, aPaletteStyleGivesItsFiveColoursAndRendersOnce)
{
    LandscapeWindow w;
    w.show(false);
    auto* styles = w.find<SxLabelSegmentController>("colorPaletteStyleSegment");
    auto* chips = w.find<SxLabelFiveColorPickers>("colorPickersComponent");
    ASSERT_NE(styles, nullptr);
    ASSERT_NE(chips, nullptr);

    w.clickSegment(*styles, 2);
    // The last two entries are equal, yet the fifth is a real entry, so its chip must not show the
    // empty mark.
    const std::vector<SxArgbColor> expected = {
        {255, 84, 64, 39}, {255, 121, 36, 31}, {255, 179, 33, 33}, {255, 205, 157, 91}, {255, 205, 157, 91}};
    EXPECT_EQ(w.effect->paletteSettings.colorPalette, 2);
    EXPECT_EQ(w.effect->paletteSettings.palette, expected);
    EXPECT_EQ(chipColoursOf(*chips), expected);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(showsEmpty(*chips, i)) << i;
    EXPECT_EQ(w.frame.undoSteps, 1);
    EXPECT_EQ(w.frame.renders, std::vector<bool>{true});
}

TEST(PalettePage, thePaletteStyleRowIsNamedAfterThePaletteMode)
{
    LandscapeWindow w;
    // Set before show(), so that the label is right from the moment the page is built and not just
    // after a change.
    w.effect->paletteSettings.effectStyle = 0;
    w.show(false);
    EXPECT_EQ(paletteStyleLabel(w), "Limited Palette");

    // The mode segment, by mouse: relabelled and rendered.
    auto* mode = w.find<SxLabelSegmentController>("effectStyleSegment");
    ASSERT_NE(mode, nullptr);
    w.clickSegment(*mode, 1);
    EXPECT_EQ(w.effect->paletteSettings.effectStyle, 1);
    EXPECT_EQ(paletteStyleLabel(w), "Full Palette");
    EXPECT_EQ(w.frame.undoSteps, 1);
    EXPECT_EQ(w.frame.renders, std::vector<bool>{true});

    // A loaded set and the randomiser relabel it too.
    for (int style : {0, 1, 0})
    {
        SxPropertySet set;
        w.effect->saveSettings(set, {});
        set.setIntValue("effectStyle", style);
        w.effect->loadSettings(set, {});
        EXPECT_EQ(paletteStyleLabel(w), style == 1 ? "Full Palette" : "Limited Palette");
        EXPECT_EQ(mode->getSegmentController()->getSelectedSegment(), style);
    }
    // The outcome is random, so the label is compared with whatever mode the round produced.
    for (int round = 0; round < 4; ++round)
    {
        w.effect->randomize();
        EXPECT_EQ(paletteStyleLabel(w),
                  w.effect->paletteSettings.effectStyle == 1 ? "Full Palette" : "Limited Palette");
    }
}

TEST(PalettePage, chipsStayBoundWhileThePaletteShrinksAndGrows)
{
    LandscapeWindow w;
    const SxArgbColor a(255, 10, 20, 30), b(255, 40, 50, 60), c(255, 70, 80, 90);
    w.effect->paletteSettings.palette = {a, b, c};
    w.show(false);
    auto* chips = w.find<SxLabelFiveColorPickers>("colorPickersComponent");
    ASSERT_NE(chips, nullptr);
    EXPECT_EQ(chipColoursOf(*chips)[2], c);
    // Three colours fill chips 0 to 2, leaving 3 and 4 marked as empty.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(showsEmpty(*chips, i), i >= 3) << i;

    // A colour chosen in chip 5 becomes palette entry 5 (entry 4 stays
    // empty), with an undo step and a render.
    const SxArgbColor chosen(255, 200, 100, 50);
    chips->colorChanged(chips->getChip(4), chosen);
    // Writing index 4 grows the palette from three entries to five.
    ASSERT_EQ(w.effect->paletteSettings.palette.size(), 5u);
    EXPECT_EQ(w.effect->paletteSettings.palette[4], chosen);
    EXPECT_EQ(w.effect->paletteSettings.palette[2], c);
    EXPECT_FALSE(showsEmpty(*chips, 4));
    EXPECT_EQ(w.frame.undoSteps, 1);
    EXPECT_EQ(w.frame.renders, std::vector<bool>{true});

    // The palette shrinks under the chips (a set with two colours), then a
    // chip inside it changes: the chips still write the right entries.
    SxPropertySet set;
    w.effect->saveSettings(set, {});
    // The keys count from 1, so color3 to color5 are palette entries 2 to 4. Removing them leaves
    // a set of two colours.
    for (int k = 3; k <= 5; ++k)
        for (const char* channel : {"red", "green", "blue", "alpha"})
            set.removeValue("color" + juce::String(k) + "." + channel);
    w.effect->loadSettings(set, {});
    ASSERT_EQ(w.effect->paletteSettings.palette.size(), 2u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(showsEmpty(*chips, i), i >= 2) << i;
    chips->colorChanged(chips->getChip(1), chosen);
    // Entry 0 is untouched and the size stays 2: a change inside the palette must not grow it
    // again.
    EXPECT_EQ(w.effect->paletteSettings.palette, (std::vector<SxArgbColor>{a, chosen}));
}

TEST(PalettePage, randomizeColorsPicksANewPaletteFromThePhoto)
{
    LandscapeWindow w;
    w.show(false);
    // A single known colour, so that both the larger size and the new first entry show that the
    // palette was replaced.
    w.effect->paletteSettings.palette = {SxArgbColor(255, 1, 2, 3)};
    w.effect->updateControls();
    juce::Button* random = nullptr;
    for (juce::Component* child : w.items().back()->getChildren())
        if (child->getName() == "randomButton")
            random = dynamic_cast<juce::Button*>(child);
    ASSERT_NE(random, nullptr);
    w.clickCentre(*random);
    EXPECT_GE(w.effect->paletteSettings.palette.size(), 2u);
    EXPECT_NE(w.effect->paletteSettings.palette[0], SxArgbColor(255, 1, 2, 3));
    auto* chips = w.find<SxLabelFiveColorPickers>("colorPickersComponent");
    EXPECT_EQ(chipColoursOf(*chips)[0], w.effect->paletteSettings.palette[0]);
    EXPECT_EQ(w.frame.undoSteps, 1);
    EXPECT_EQ(w.frame.renders, std::vector<bool>{true});
}
} // namespace
