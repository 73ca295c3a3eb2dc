/*
 * Tests the integer colour conversions and the hue, saturation and lightness adjustment built on
 * them. An adjustment goes in two stages: percentages and degrees in a settings object are turned
 * into lookup tables for six hue sectors, and pixels are then passed through those tables, so the
 * tables must be computed again after a setting changes. Entry 0 of each setting applies to all
 * sectors and entry n + 1 to sector n. Comparisons after a trip through HSL allow a few steps for
 * rounding, while alpha must match exactly.
 */
#include "algorithms/HueSaturation.h"
#include "algorithms/HsvHsl.h"

#include "imaging/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace
{
using Triple = std::array<int, 3>;

// The conversions overwrite their three arguments, so the wrappers work on a copy and return it.
// Here saturation comes before value or lightness, unlike in the HLS pixel form, where it is last.
Triple hsv(Triple c)
{
    rgbToHsv(c[0], c[1], c[2]);
    return c;
}
Triple hsvBack(Triple c)
{
    hsvToRgb(c[0], c[1], c[2]);
    return c;
}
Triple hsl(Triple c)
{
    rgbToHsl(c[0], c[1], c[2]);
    return c;
}
Triple hslBack(Triple c)
{
    hslToRgb(c[0], c[1], c[2]);
    return c;
}
// Same as hsl except that hue runs to 255 instead of 360 degrees, which puts green at 85 and blue
// at 170.
Triple hsl255(Triple c)
{
    rgbToHsl255(c[0], c[1], c[2]);
    return c;
}

// Hue, saturation and lightness (0..255 form) of one adjusted pixel.
Triple adjustedHsl255(HueSaturationSettings& settings, Triple rgb)
{
    // Must come before the pixel call, which reads the tables; callers can therefore change the
    // settings freely between calls.
    computeHueSaturationTransfers(settings);
    uint8_t pixel[4] = {200, uint8_t(rgb[0]), uint8_t(rgb[1]), uint8_t(rgb[2])};
    applyHueSaturationPixel(settings, pixel);
    EXPECT_EQ(pixel[0], 200);
    return hsl255({pixel[1], pixel[2], pixel[3]});
}

// Hues 2 and 253 are 251 apart as numbers but only 4 apart round the circle, so tests near red
// would fail on a plain difference.
int circularDistance255(int a, int b)
{
    const int d = std::abs(a - b) % 255;
    return std::min(d, 255 - d);
}
} // namespace

TEST(IntegerColourModels, WorkedConversions)
{
    struct Case
    {
        const char* what;
        // A function pointer lets one table hold forward and back conversions in both models.
        Triple (*convert)(Triple);
        Triple in;
        Triple out;
    };
    // For (255, 0, 1) the hue is 360 - 60 / 255 = 359.8, which rounds to 360; the HSV form folds
    // that to 0 and the HSL form does not. Going back, HSV accepts 360 as red but leaves the
    // triple unchanged for hues outside 0 to 360. With saturation 0 the hue is ignored.
    const Case cases[] = {
        {"hue just below 360 rounds to 0", hsv, {255, 0, 1}, {0, 255, 255}},
        {"pure green", hsv, {0, 255, 0}, {120, 255, 255}},
        {"dark blue", hsv, {0, 0, 128}, {240, 255, 128}},
        {"grey", hsv, {100, 100, 100}, {0, 0, 100}},
        {"black", hsv, {0, 0, 0}, {0, 0, 0}},
        {"grey back", hsvBack, {123, 0, 77}, {77, 77, 77}},
        {"yellow back", hsvBack, {60, 255, 255}, {255, 255, 0}},
        {"hue 360 as 0", hsvBack, {360, 200, 150}, hsvBack({0, 200, 150})},
        {"hue 400 untouched", hsvBack, {400, 200, 150}, {400, 200, 150}},
        {"negative hue untouched", hsvBack, {-10, 200, 150}, {-10, 200, 150}},
        {"HSL keeps 360", hsl, {255, 0, 1}, {360, 255, 128}},
        {"HSL red", hsl, {255, 0, 0}, {0, 255, 128}},
        {"HSL dark cyan", hsl, {0, 100, 100}, {180, 255, 50}},
        {"HSL grey", hsl, {9, 9, 9}, {0, 0, 9}},
        {"HSL red back: lightness 128 is a shade above 127.5", hslBack, {0, 255, 128}, {255, 1, 1}},
        {"HSL red back", hslBack, {0, 255, 127}, {254, 0, 0}},
        {"HSL dark cyan back", hslBack, {180, 255, 50}, {0, 100, 100}},
        {"HSL grey back", hslBack, {250, 0, 31}, {31, 31, 31}},
        {"0..255 green", hsl255, {0, 255, 0}, {85, 255, 128}},
        {"0..255 blue", hsl255, {0, 0, 255}, {170, 255, 128}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.convert(c.in), c.out) << c.what;
}

TEST(IntegerColourModels, RoundTripsStayClose)
{
    // Steps of 17 hit 0 and 255 exactly and include the greys, where hue is undefined.
    for (int r = 0; r < 256; r += 17)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 17)
            {
                const Triple rgb{r, g, b};
                const Triple viaHsv = hsvBack(hsv(rgb));
                const Triple viaHsl = hslBack(hsl(rgb));
                for (int i = 0; i < 3; ++i)
                {
                    EXPECT_NEAR(viaHsv[i], rgb[i], 3) << r << " " << g << " " << b;
                    EXPECT_NEAR(viaHsl[i], rgb[i], 3) << r << " " << g << " " << b;
                }
            }
}

TEST(IntegerColourModels, LightnessAndCmyk)
{
    EXPECT_EQ(rgbLightness(255, 0, 0), 128); // 127.5 rounds away from zero
    EXPECT_EQ(rgbLightness(10, 20, 30), 20);

    struct Case
    {
        std::array<int, 4> in;
        std::array<int, 4> out;
    };
    // The fourth value goes in as the percentage of black to pull out and comes back as the black
    // itself. For (200, 100, 50) the complements are 55, 155 and 205; at 100 % the common 55
    // becomes black and the rest is stretched over the remaining 200, so (155 - 55) × 255 / 200 =
    // 127.5 is kept as 127.
    const Case cases[] = {
        {{10, 20, 30, 0}, {245, 235, 225, 0}},    // plain complements
        {{100, 100, 100, 100}, {0, 0, 0, 155}},   // grey goes wholly to black
        {{200, 100, 50, 100}, {0, 127, 191, 55}}, // black pulled out of a colour
        {{200, 100, 50, 250}, {0, 127, 191, 55}}, // pull-out limited to 100 %
        {{200, 100, 50, 50}, {31, 143, 198, 27}},
    };
    for (const Case& c : cases)
    {
        auto v = c.in;
        rgbToCmyk(v[0], v[1], v[2], v[3]);
        EXPECT_EQ(v, c.out) << c.in[0] << " " << c.in[3];
    }

    // Undoes the third case above: 255 - 55 = 200 is left for colour, and magenta takes 127 × 200
    // / 255 = 99 of it, leaving 101 instead of the original 100. The first three arguments are
    // overwritten with red, green and blue, and the value returned equals the new green in both
    // calls.
    int c = 0, m = 127, y = 191;
    EXPECT_EQ(cmykToRgb(c, m, y, 55), 101);
    EXPECT_EQ((Triple{c, m, y}), (Triple{200, 101, 51}));
    c = 245, m = 235, y = 225;
    EXPECT_EQ(cmykToRgb(c, m, y, 0), 20);
    EXPECT_EQ((Triple{c, m, y}), (Triple{10, 20, 30}));
}

TEST(HueSaturation, TransferTables)
{
    HueSaturationSettings settings;
    settings.hue[0] = 90.0;   // 63 steps
    settings.hue[2] = -180.0; // sector 1 in all: -90 degrees, -63 steps
    settings.lightness[0] = 50.0;
    settings.lightness[3] = -100.0; // sector 2 in all: -50 %
    settings.saturation[0] = 100.0;
    settings.saturation[6] = -300.0; // sector 5 in all: -200 %, limited to -255
    computeHueSaturationTransfers(settings);

    // 90 degrees are 90 × 255 / 360 = 63.75 steps, truncated to 63. Hue wraps at 255 here, so 200
    // + 63 gives 8 and, in sector 1, 10 - 63 gives 202.
    EXPECT_EQ(settings.hueTransfer[0][0], 63);
    EXPECT_EQ(settings.hueTransfer[0][200], 8); // 263 wraps
    EXPECT_EQ(settings.hueTransfer[1][10], 202);
    // Raising lightness moves a level towards 255 in proportion to the room left, so 0 gains the
    // full 63 and 255 gains nothing. Lowering it scales towards 0: 200 × (255 - 63) / 255 = 150.
    EXPECT_EQ(settings.lightnessTransfer[0][0], 63);
    EXPECT_EQ(settings.lightnessTransfer[0][255], 255);
    EXPECT_EQ(settings.lightnessTransfer[2][200], 150);
    // 100 % doubles the saturation, limited to 255. The -255 of sector 5 removes it completely.
    EXPECT_EQ(settings.saturationTransfer[0][100], 200);
    EXPECT_EQ(settings.saturationTransfer[0][200], 255);
    EXPECT_EQ(settings.saturationTransfer[5][200], 0);

    // Clears the settings alone, so pixels adjusted after a reset still see the old tables until
    // they are computed again.
    resetHueSaturation(settings);
    EXPECT_EQ(settings.hue[0], 0.0);
    EXPECT_EQ(settings.saturation[6], 0.0);
    EXPECT_EQ(settings.hueTransfer[0][0], 63); // the tables are kept
}

TEST(HueSaturation, AdjustSaturationOfAnImage)
{
    SxImageRgbaBytes photo(3, 2);
    const uint32_t words[6] = {ColourWord::make(77, 150, 100, 100), ColourWord::make(0, 10, 200, 30),
                               ColourWord::make(255, 255, 0, 1),    ColourWord::make(128, 90, 90, 90),
                               ColourWord::make(9, 0, 0, 255),      ColourWord::make(250, 200, 180, 20)};
    for (int i = 0; i < 6; ++i)
        photo.setPixel(words[i], i % 3, i / 3);

    SxImageRgbaBytes grey(3, 2);
    // An amount of -1 removes all saturation, which leaves equal channels whatever the hue was.
    adjustSaturation(photo, grey, -1.0f);
    for (int i = 0; i < 6; ++i)
    {
        const uint32_t w = grey.getPixel(i % 3, i / 3);
        EXPECT_EQ(ColourWord::alpha(w), ColourWord::alpha(words[i]));
        EXPECT_EQ(ColourWord::red(w), ColourWord::green(w));
        EXPECT_EQ(ColourWord::green(w), ColourWord::blue(w));
    }

    SxImageRgbaBytes doubled(3, 2);
    adjustSaturation(photo, doubled, 1.0f);
    // Lightness stays at 125 while the spread between the channels doubles from 50 to 100, giving
    // 175 and 75.
    EXPECT_EQ(doubled.getPixel(0, 0), ColourWord::make(77, 175, 75, 75));

    SxImageRgbaBytes same(3, 2);
    // Amount 0 still goes through HSL and back, so colours may move by up to 2 steps.
    adjustSaturation(photo, same, 0.0f);
    for (int i = 0; i < 6; ++i)
    {
        const uint32_t a = same.getPixel(i % 3, i / 3);
        EXPECT_EQ(ColourWord::alpha(a), ColourWord::alpha(words[i]));
        EXPECT_NEAR(ColourWord::red(a), ColourWord::red(words[i]), 2);
        EXPECT_NEAR(ColourWord::green(a), ColourWord::green(words[i]), 2);
        EXPECT_NEAR(ColourWord::blue(a), ColourWord::blue(words[i]), 2);
    }

    // In place, and pixel by pixel with the cached transfers, give the same.
    SxImageRgbaBytes inPlace(photo);
    adjustSaturation(inPlace, inPlace, 0.6f);
    SxImageRgbaBytes expected(3, 2);
    adjustSaturation(photo, expected, 0.6f);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(inPlace.getPixel(i % 3, i / 3), expected.getPixel(i % 3, i / 3));
        uint32_t word = words[i];
        // The amount alternates between 0.6 and -1 within each round, so transfers left over from
        // the other amount would give a wrong colour at once.
        adjustSaturationPixels(reinterpret_cast<uint8_t*>(&word), 0.6f);
        EXPECT_EQ(word, expected.getPixel(i % 3, i / 3));
        word = words[i];
        adjustSaturationPixels(reinterpret_cast<uint8_t*>(&word), -1.0f); // rebuilds the cache
        EXPECT_EQ(word, grey.getPixel(i % 3, i / 3));
    }
}

TEST(HueSaturation, SmallerDestinationIsNotOverrun)
{
    SxImageRgbaBytes photo(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            photo.setPixel(ColourWord::make(255, uint8_t(60 * x), 100, uint8_t(60 * y)), x, y);
    SxImageRgbaBytes small(2, 2);
    adjustSaturation(photo, small, -1.0f);
    // The last pixel of the small image; its alpha shows that the copy reached the far corner.
    EXPECT_EQ(ColourWord::alpha(small.getPixel(1, 1)), 255);
}

TEST(HueSaturation, SectorsAndOverlap)
{
    // Sector 0 (reds) loses all saturation; nothing else changes.
    HueSaturationSettings settings;
    // Entry 1 is sector 0, because entry 0 is the setting shared by all sectors.
    settings.saturation[1] = -100.0;

    struct Case
    {
        const char* what;
        double overlap;
        Triple rgb;
        int expectedSaturation;
    };
    // Sectors are centred on multiples of 42.5, so sector 0 also takes in the hues just below the
    // wrap, such as 240. Hue 21 lies midway between the centres of reds and yellows: full overlap
    // averages saturation 0 and 255 to 127.
    const Case cases[] = {
        {"hue 0 is red", 0.0, {255, 0, 0}, 0},
        {"hue 21 belongs to yellows without overlap", 0.0, {255, 126, 0}, 255},
        {"hue 21 is halfway with full overlap", 100.0, {255, 126, 0}, 127},
        {"hue 240 is in the last sector, red again", 0.0, {255, 0, 90}, 0},
        {"hue 200 is a magenta", 0.0, {200, 0, 255}, 255},
    };
    for (const Case& c : cases)
    {
        settings.overlap = c.overlap;
        const Triple in = hsl255(c.rgb);
        const Triple out = adjustedHsl255(settings, c.rgb);
        EXPECT_NEAR(out[1], c.expectedSaturation, 2) << c.what;
        // A pixel without saturation is grey and has no hue to compare.
        if (c.expectedSaturation > 0)
        {
            EXPECT_LE(circularDistance255(out[0], in[0]), 2) << c.what;
        }
        EXPECT_NEAR(out[2], in[2], 2) << c.what;
    }
}

TEST(HueSaturation, BlendedHueTakesTheShortWayRound)
{
    // Hue 10 with full overlap is weighted 10/42 towards sector 1. The two
    // sectors turn the hue in opposite directions by 63 steps, so their results
    // lie on either side of the wrap; the blend must stay between them.
    const Triple hue10{255, 60, 0};
    // The weights and expected hues below hold only for hue 10, so a different conversion result
    // ends the test here.
    ASSERT_EQ(hsl255(hue10)[0], 10);

    struct Case
    {
        double sector0, sector1;
        int expectedHue;
    };
    // The first case ends at -53 + 30 = -23, which is 232 on the circle. Blending the stored bytes
    // 202 and 73 directly would go the long way and give about 171.
    const Case cases[] = {
        {-90.0, 90.0, 232}, // 202 (= -53) towards 73: -53 + 126 × 10/42
        {90.0, -90.0, 43},  // 73 towards 202 (= -53): 73 - 126 × 10/42
    };
    for (const Case& c : cases)
    {
        HueSaturationSettings settings;
        settings.overlap = 100.0;
        settings.hue[1] = c.sector0;
        settings.hue[2] = c.sector1;
        const Triple out = adjustedHsl255(settings, hue10);
        EXPECT_LE(circularDistance255(out[0], c.expectedHue), 2) << c.sector0 << " gave " << out[0];
    }
}

TEST(HueSaturation, WholeImageOnAllCoresMatchesEachPixelAlone)
{
    // Colours repeat (a cache serves them) and collide in the cache, with
    // alphas that differ for the same colour: every pixel must still be what
    // the pixel alone gives, saturation only and with hues, lightness and an
    // overlap set.
    const int32_t w = 1024, h = 600;
    SxImageRgbaBytes photo(w, h);
    // A fixed seed makes the picture, and so any failing position, the same on every run; the
    // unsigned multiplication may overflow and simply wraps.
    uint32_t state = 99;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            state = state * 1664525u + 1013904223u;
            // The largest product is 69 999 × 239 = 16 729 761, just under 2^24, so no two of the
            // colours merge when cut to three bytes. With 614 400 pixels each colour turns up
            // about nine times on average.
            const uint32_t colour = (state >> 8) % 70000u * 239u; // 70 000 colours spread over 24 bits
            photo.setPixel(ColourWord::make(uint8_t(state >> 3), uint8_t(colour >> 16), uint8_t(colour >> 8),
                                            uint8_t(colour)),
                           x, y);
        }
    HueSaturationSettings saturationOnly;
    resetHueSaturation(saturationOnly);
    saturationOnly.saturation[0] = 60.0;
    HueSaturationSettings mixed;
    resetHueSaturation(mixed);
    mixed.hue[0] = 40.0;
    mixed.hue[3] = -90.0;
    mixed.lightness[2] = 30.0;
    mixed.saturation[5] = -45.0;
    mixed.overlap = 60.0;
    for (HueSaturationSettings* settings : {&saturationOnly, &mixed})
    {
        SxImageRgbaBytes whole(w, h);
        // The pixel loop below uses the same settings object with no table computation in between,
        // so the two routes are compared on the same tables.
        applyHueSaturation(*settings, photo, whole);
        int mismatches = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
            {
                uint32_t word = photo.getPixel(x, y);
                applyHueSaturationPixel(*settings, reinterpret_cast<uint8_t*>(&word));
                // The count rises only on a mismatch, and just the first three positions are
                // reported, so a general failure does not flood the log.
                if (word != whole.getPixel(x, y) && ++mismatches <= 3)
                    ADD_FAILURE() << "(" << x << ", " << y << ")";
            }
        EXPECT_EQ(mismatches, 0);
    }
}
