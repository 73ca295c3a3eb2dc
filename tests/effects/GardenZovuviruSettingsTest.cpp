/*
 * Checks the palette settings on their own, without an effect or a render. The built-in styles,
 * the stored keys and the loading of incomplete sets are compared with exact values. Picking from
 * a photo and randomizing vary from run to run, so those tests use images with known colours and
 * check ranges, counts and distinctness instead.
 */
#include "effects/painting/GardenZovuviruSettings.h"

#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxPropertySet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{
using Palette = std::vector<SxArgbColor>;

SxArgbColor rgb(int r, int g, int b)
{
    return SxArgbColor(255, uint8_t(r), uint8_t(g), uint8_t(b));
}

GardenZovuviruSettings roundTrip(const GardenZovuviruSettings& settings)
{
    SxPropertySet set;
    settings.saveSettings(set);
    // Through the stored text form, as undo snapshots and presets keep it.
    SxPropertySet restored;
    // The set is written to XML and read back into a second set, so a value that the text form
    // can't hold would be lost here.
    restoreFromPlistXml(restored, *createPlistXml(set));
    GardenZovuviruSettings loaded;
    // The target starts with values unlike the defaults, so a field that loading skips shows up.
    // For a saved empty palette, the single colour placed here has to disappear.
    loaded.colorPalette = 6;
    loaded.effectStyle = 1;
    loaded.palette = {rgb(1, 2, 3)};
    loaded.loadSettings(restored);
    return loaded;
}
} // namespace

TEST(GardenZovuviruSettings, PaletteStylesGiveTheirBuiltInColours)
{
    GardenZovuviruSettings settings;
    settings.choosePaletteStyle(2);
    EXPECT_EQ(settings.colorPalette, 2);
    EXPECT_EQ(settings.palette,
              Palette({rgb(84, 64, 39), rgb(121, 36, 31), rgb(179, 33, 33), rgb(205, 157, 91), rgb(205, 157, 91)}));

    settings.choosePaletteStyle(7);
    EXPECT_EQ(settings.palette, Palette({rgb(145, 109, 109), rgb(222, 168, 168), rgb(159, 108, 87), rgb(159, 87, 137),
                                         rgb(222, 189, 208)}));

    // Palettes 0 to 2 repeat their fourth colour; the others have five.
    for (int style = 0; style < GardenZovuviruSettings::artistPaletteCount; ++style)
    {
        SCOPED_TRACE(style);
        const auto colours = GardenZovuviruSettings::artistPalette(style);
        // Colours are reduced to their packed words, so the set's size is the number of different
        // ones.
        const std::set<uint32_t> distinct = {colours[0].toWord(), colours[1].toWord(), colours[2].toWord(),
                                             colours[3].toWord(), colours[4].toWord()};
        EXPECT_EQ(distinct.size(), style < 3 ? 4u : 5u);
        for (const SxArgbColor& c : colours)
            EXPECT_EQ(c.alpha, 255);
    }

    settings.choosePaletteStyle(12);
    // A style beyond the built-in ones is stored as 7, not as the 12 that was asked for.
    EXPECT_EQ(settings.colorPalette, 7);
}

TEST(GardenZovuviruSettings, PaletteStyleLabelFollowsTheMode)
{
    GardenZovuviruSettings settings;
    EXPECT_STREQ(settings.paletteStyleLabel(), "Limited Palette");
    settings.effectStyle = GardenZovuviruSettings::fullPalette;
    EXPECT_STREQ(settings.paletteStyleLabel(), "Full Palette");
}

TEST(GardenZovuviruSettings, SavedKeysAndRoundTrips)
{
    GardenZovuviruSettings settings;
    settings.choosePaletteStyle(4);
    // Three different channel values and an alpha other than 255 make swapped channels or a
    // dropped alpha visible.
    settings.palette[1] = SxArgbColor(128, 1, 2, 3);
    settings.effectStyle = 1;

    SxPropertySet set;
    settings.saveSettings(set);
    EXPECT_EQ(set.getStringValue("colorPalette"), "4");
    EXPECT_EQ(set.getStringValue("effectStyle"), "1");
    // Keys count colours from 1, so palette[1] is stored under color2 and the fifth colour under
    // color5.
    EXPECT_EQ(set.getStringValue("color2.red"), "1");
    EXPECT_EQ(set.getStringValue("color2.green"), "2");
    EXPECT_EQ(set.getStringValue("color2.blue"), "3");
    EXPECT_EQ(set.getStringValue("color2.alpha"), "128");
    EXPECT_EQ(set.getStringValue("color5.blue"), "140");

    const GardenZovuviruSettings full = roundTrip(settings);
    EXPECT_EQ(full.colorPalette, 4);
    EXPECT_EQ(full.effectStyle, 1);
    EXPECT_EQ(full.palette, settings.palette);

    // Shorter palettes, including none at all, come back as they were.
    for (size_t length : {3u, 1u, 0u})
    {
        SCOPED_TRACE(length);
        // Each length starts from a fresh copy of the five colours; resizing the shared settings
        // would leave later passes with what the earlier ones cut.
        GardenZovuviruSettings shorter = settings;
        shorter.palette.resize(length);
        EXPECT_EQ(roundTrip(shorter).palette, shorter.palette);
    }
}

TEST(GardenZovuviruSettings, EmptySetLoadsTheDefaults)
{
    GardenZovuviruSettings settings;
    settings.choosePaletteStyle(5);
    settings.effectStyle = 1;
    // The earlier choices must be replaced: a missing key means the default, not the value already
    // held.
    settings.loadSettings(SxPropertySet());
    EXPECT_EQ(settings.colorPalette, 0);
    EXPECT_EQ(settings.effectStyle, 0);
    EXPECT_TRUE(settings.palette.empty());
}

TEST(GardenZovuviruSettings, MissingColourInsideThePaletteLoadsAsTransparentBlack)
{
    GardenZovuviruSettings source;
    source.choosePaletteStyle(3);
    SxPropertySet set;
    source.saveSettings(set);
    // Removes the third colour entirely while color4 and color5 stay in the set.
    for (const char* channel : {"red", "green", "blue", "alpha"})
        set.removeValue(juce::String("color3.") + channel);

    GardenZovuviruSettings loaded;
    loaded.loadSettings(set);
    // The gap must not shorten the palette or move later colours forward, so source.palette[3] is
    // still found at index 3. Missing colours at the end, by contrast, give a shorter palette.
    ASSERT_EQ(loaded.palette.size(), 5u);
    EXPECT_EQ(loaded.palette[2], SxArgbColor(0, 0, 0, 0));
    EXPECT_EQ(loaded.palette[1], source.palette[1]);
    EXPECT_EQ(loaded.palette[3], source.palette[3]);
}

TEST(GardenZovuviruSettings, PickedPaletteComesFromThePhotoColours)
{
    GardenZovuviruSettings settings;
    settings.choosePaletteStyle(1);
    const Palette before = settings.palette;
    // A null image is accepted and leaves the current palette as it was.
    settings.pickPaletteFromImage(nullptr);
    EXPECT_EQ(settings.palette, before);

    // A grey photo gives one colour: the photo's grey, a little brighter and
    // perhaps faintly tinted, never darker.
    SxImageRgbaBytes grey(320, 240);
    fill(grey, ColourWord::make(255, 128, 128, 128));
    // Picking may brighten and tint differently each time, so the bounds are tried on several
    // draws.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        settings.pickPaletteFromImage(&grey);
        ASSERT_EQ(settings.palette.size(), 1u);
        const SxArgbColor c = settings.palette[0];
        const int high = std::max({c.red, c.green, c.blue});
        const int low = std::min({c.red, c.green, c.blue});
        EXPECT_GE(high, 128);
        EXPECT_LT(high, 128 + 25);
        // The spread may reach 45/255 of the largest channel, plus 1 for rounding. For high = 128
        // that is 128 * 45 / 255 = 22 in whole numbers, so low may lie 23 below.
        EXPECT_LE(high - low, high * 45 / 255 + 1);
        EXPECT_EQ(c.alpha, 255);
    }

    // Eight well separated colours: five are picked, all different.
    SxImageRgbaBytes stripes(400, 200);
    // Eight stripes of 50 columns fill the 400 wide image, so x / 50 runs from 0 to 7 and stays
    // inside the array.
    const uint32_t colours[8] = {ColourWord::make(255, 200, 30, 30),  ColourWord::make(255, 30, 200, 30),
                                 ColourWord::make(255, 30, 30, 200),  ColourWord::make(255, 200, 200, 30),
                                 ColourWord::make(255, 30, 200, 200), ColourWord::make(255, 200, 30, 200),
                                 ColourWord::make(255, 40, 40, 40),   ColourWord::make(255, 210, 210, 210)};
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x)
            stripes.setPixel(colours[x / 50], x, y);
    settings.pickPaletteFromImage(&stripes);
    ASSERT_EQ(settings.palette.size(), 5u);
    std::set<uint32_t> distinct;
    for (const SxArgbColor& c : settings.palette)
        distinct.insert(c.toWord());
    // No stripe may be picked twice, although eight candidates compete for five places.
    EXPECT_EQ(distinct.size(), 5u);
}

TEST(GardenZovuviruSettings, RandomizerDrawsModeAndStrengthInRange)
{
    SxImageRgbaBytes photo(64, 64);
    fill(photo, ColourWord::make(255, 90, 140, 200));
    // Collects the modes seen over the 64 draws; the final check needs both to have turned up.
    // With even odds, missing one would be vanishingly rare.
    std::set<int> styles;
    for (int i = 0; i < 64; ++i)
    {
        GardenZovuviruSettings settings;
        settings.randomize(&photo);
        styles.insert(settings.effectStyle);
        // The photo has a single colour, so one entry is expected however the draw turns out.
        EXPECT_EQ(settings.palette.size(), 1u);
        // The strength is drawn by a static function and isn't read from the settings object, so
        // it is checked separately from randomize.
        const float strength = GardenZovuviruSettings::randomPaletteStrength();
        EXPECT_GE(strength, 0.25f);
        EXPECT_LT(strength, 0.75f);
    }
    EXPECT_EQ(styles, std::set<int>({0, 1}));
}
