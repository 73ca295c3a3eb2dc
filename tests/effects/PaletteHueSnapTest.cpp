/*
 * Tests moving the hues of a picture towards those of a palette while saturation, lightness and,
 * at full strength, alpha stay put. The small picture checks the rule pixel by pixel, with hues
 * measured again after conversion and small tolerances for rounding. The two large generated
 * pictures compare exact bytes: one against the same rows processed singly, the other against a
 * blend worked out from the full-strength result. Their generators start from fixed seeds, so
 * every run sees the same pixels.
 */
#include "effects/painting/PaletteHueSnap.h"

#include "algorithms/HsvHsl.h"
#include "imaging/PixelBlend.h"
#include "imaging/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
struct Hsl
{
    int h, s, l;
};

Hsl hslOf(uint32_t word)
{
    int h = ColourWord::red(word), s = ColourWord::green(word), l = ColourWord::blue(word);
    // The conversion works in place: the variables enter as red, green and blue and leave as hue,
    // saturation and lightness. The remainder below makes a hue of 360 count as 0.
    rgbToHsl(h, s, l);
    return {h % 360, s, l};
}

int hueDistance(int a, int b)
{
    // Hues lie on a circle, so the shorter way round counts: 350 and 10 differ by 340 directly but
    // are 20 apart.
    const int d = std::abs(a - b) % 360;
    return std::min(d, 360 - d);
}

// The order matters to the tests: the first four pixels have a hue, while the grey and the black
// one come last, at (1, 1) and (2, 1). The alphas vary so that a change to them would be seen.
SxImageRgbaBytes makeTestImage()
{
    const uint32_t words[] = {ColourWord::make(255, 50, 100, 200),  ColourWord::make(128, 20, 180, 60),
                              ColourWord::make(255, 230, 210, 40),  ColourWord::make(40, 120, 30, 160),
                              ColourWord::make(255, 128, 128, 128), ColourWord::make(255, 0, 0, 0)};
    SxImageRgbaBytes image(3, 2);
    for (int i = 0; i < 6; ++i)
        image.setPixel(words[i], i % 3, i / 3);
    return image;
}
} // namespace

TEST(PaletteHueSnap, FullStrengthTakesThePaletteHueAndKeepsTheRest)
{
    SxImageRgbaBytes image = makeTestImage();
    SxImageRgbaBytes original(image);
    // The palette colour has hue 0, which is why results are measured against 0. Its own
    // saturation and lightness must not carry over.
    snapToPaletteHues(image, {SxArgbColor(255, 200, 20, 20)}, 1.0f);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            const uint32_t before = original.getPixel(x, y);
            const uint32_t after = image.getPixel(x, y);
            EXPECT_EQ(ColourWord::alpha(after), ColourWord::alpha(before));
            const Hsl a = hslOf(before);
            const Hsl b = hslOf(after);
            EXPECT_NEAR(b.s, a.s, 2);
            EXPECT_NEAR(b.l, a.l, 1);
            // A pixel with zero saturation has no meaningful hue, so it is left to the exact
            // comparisons after the loop.
            if (a.s > 0)
            {
                EXPECT_LE(hueDistance(b.h, 0), 1);
            }
        }
    // Greys have no hue to move.
    EXPECT_EQ(image.getPixel(1, 1), original.getPixel(1, 1));
    EXPECT_EQ(image.getPixel(2, 1), original.getPixel(2, 1));
}

TEST(PaletteHueSnap, EachPixelGoesToTheNearestPaletteHue)
{
    SxImageRgbaBytes image = makeTestImage();
    SxImageRgbaBytes original(image);
    // Hues 0 (red), 120 (green) and 240 (blue).
    snapToPaletteHues(image, {SxArgbColor(255, 255, 0, 0), SxArgbColor(255, 0, 255, 0), SxArgbColor(255, 0, 0, 255)},
                      1.0f);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const int before = hslOf(original.getPixel(i % 3, i / 3)).h;
        // Picks the palette hue by distance on the circle, independently of the tested code. The
        // yellow pixel (230, 210, 40) has a hue of about 54, which is 54 from red and 66 from
        // green, so it is expected to turn red.
        const int expected =
            std::min({0, 120, 240}, [&](int p, int q) { return hueDistance(before, p) < hueDistance(before, q); });
        EXPECT_LE(hueDistance(hslOf(image.getPixel(i % 3, i / 3)).h, expected), 1);
    }
}

TEST(PaletteHueSnap, StrengthMixesAndEmptyPaletteChangesNothing)
{
    SxImageRgbaBytes image = makeTestImage();
    SxImageRgbaBytes original(image);
    snapToPaletteHues(image, {}, 1.0f);
    EXPECT_TRUE(std::equal(image.pixels, image.pixels + image.byteCount(), original.pixels));
    // The picture can be reused because the empty palette changed nothing. Zero strength must
    // leave it intact too, as the half-strength run below starts from it.
    snapToPaletteHues(image, {SxArgbColor(255, 200, 20, 20)}, 0.0f);
    EXPECT_TRUE(std::equal(image.pixels, image.pixels + image.byteCount(), original.pixels));

    SxImageRgbaBytes full(original);
    snapToPaletteHues(full, {SxArgbColor(255, 200, 20, 20)}, 1.0f);
    snapToPaletteHues(image, {SxArgbColor(255, 200, 20, 20)}, 0.5f);
    for (size_t i = 0; i < image.byteCount(); ++i)
    {
        const int low = std::min(original.pixels[i], full.pixels[i]);
        const int high = std::max(original.pixels[i], full.pixels[i]);
        EXPECT_GE(image.pixels[i], low);
        EXPECT_LE(image.pixels[i], high);
        // Half strength should land midway between the two versions; the allowance of 1 covers
        // rounding to whole bytes.
        EXPECT_NEAR(image.pixels[i], (original.pixels[i] + full.pixels[i]) / 2.0, 1.0);
    }
}

// A picture large enough to be snapped in bands on several cores gives the
// bytes each of its rows gives alone (one row stays on one thread), however
// its colours repeat.
TEST(PaletteHueSnap, BandsOfRowsGiveTheSameBytesAsEachRowAlone)
{
    const int32_t width = 1000;
    const int32_t height = 1100;
    SxImageRgbaBytes image(width, height);
    // Colours repeat (with other alphas) and collide in the colour cache.
    uint32_t state = 12345;
    for (size_t i = 0; i < image.byteCount(); i += 4)
    {
        state = state * 1664525u + 1013904223u;
        // The largest value is 49999 * 331 = 16549669, which fits in 24 bits and so fills the
        // three colour bytes without loss. At most 50000 colours are spread over 1100000 pixels,
        // so they repeat about 22 times on average.
        const uint32_t colour = (state >> 8) % 50000u * 331u;
        image.pixels[i] = uint8_t(state >> 2);
        image.pixels[i + 1] = uint8_t(colour >> 16);
        image.pixels[i + 2] = uint8_t(colour >> 8);
        image.pixels[i + 3] = uint8_t(colour);
    }
    const std::vector<SxArgbColor> palette = {SxArgbColor(255, 200, 20, 20), SxArgbColor(255, 30, 160, 90),
                                              SxArgbColor(255, 40, 60, 220)};
    SxImageRgbaBytes whole(image);
    snapToPaletteHues(whole, palette, 0.7f);
    for (int32_t y = 0; y < height; ++y)
    {
        SxImageRgbaBytes row(width, 1);
        // The row is copied from the untouched image, not from the snapped one, which would be
        // processed twice.
        std::copy(image.getRow(y), image.getRow(y) + size_t(width) * 4, row.pixels);
        snapToPaletteHues(row, palette, 0.7f);
        // Stops at the first differing row and names it, instead of reporting up to 1100 failures.
        ASSERT_TRUE(std::equal(row.pixels, row.pixels + row.byteCount(), whole.getRow(y))) << "row " << y;
    }
}

// A partial strength moves each byte of the pixel, alpha too, towards the
// pixel snapped at full strength, as blendPixelBytes does: for every alpha,
// and strengths whose float blends lose a unit.
TEST(PaletteHueSnap, PartialStrengthBlendsEachByteTowardsTheFullSnap)
{
    const int32_t width = 640;
    const int32_t height = 512;
    SxImageRgbaBytes image(width, height);
    uint32_t state = 777;
    for (size_t i = 0; i < image.byteCount(); i += 4)
    {
        state = state * 1664525u + 1013904223u;
        // The pixel number is cut to a byte, so alpha runs through 0 to 255 again and again:
        // 327680 pixels give 1280 full rounds.
        image.pixels[i] = uint8_t(i / 4);
        image.pixels[i + 1] = uint8_t(state >> 8);
        image.pixels[i + 2] = uint8_t(state >> 16);
        image.pixels[i + 3] = uint8_t((i / 4) % 7 == 0 ? state >> 8 : state >> 24); // some greys
    }
    const std::vector<SxArgbColor> palette = {SxArgbColor(255, 200, 20, 20), SxArgbColor(255, 40, 60, 220)};
    SxImageRgbaBytes full(image);
    snapToPaletteHues(full, palette, 1.0f);
    for (const float strength : {0.1f, 0.35f, 0.55f, 0.7f}) // the first two lose a unit of some alphas
    {
        // Each strength starts from a fresh copy, so the effects do not add up from one pass to
        // the next.
        SxImageRgbaBytes partial(image);
        snapToPaletteHues(partial, palette, strength);
        for (size_t i = 0; i < image.byteCount(); i += 4)
        {
            uint8_t expected[4];
            std::copy(image.pixels + i, image.pixels + i + 4, expected);
            // The expected bytes start as the original pixel and are blended in place towards the
            // fully snapped one. The match must be exact, so a different rounding in the tested
            // code shows up at once.
            blendPixelBytes(expected, ColourWord::load(full.pixels + i), strength);
            ASSERT_TRUE(std::equal(expected, expected + 4, partial.pixels + i))
                << "strength " << strength << " pixel " << i / 4;
        }
    }
}
