/*
 * Checks the byte-sized HLS conversions and the image operations declared beside them: hue shift,
 * gamma, solarizing, weighted desaturation, grey to alpha and the histogram percentile. Small
 * images are built from literal colour words and the results compared with values worked out by
 * hand. Pixels are four bytes with alpha first, and the conversions overwrite the three colour
 * bytes in place with hue, lightness and saturation, in that order. Many of the expected values
 * depend on fractions being truncated, so a change to rounding shows up here first.
 */
#include "algorithms/HlsPixels.h"
#include "algorithms/HsvHsl.h"

#include "imaging/PixelBox.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace
{
using Bytes = std::array<uint8_t, 4>;

// Takes the pixel by value because the conversion writes over its input; the caller's array stays
// usable for comparison.
Bytes toHls(Bytes p)
{
    rgbToHlsPixel(p.data());
    return p;
}
Bytes toRgb(Bytes p)
{
    hlsToRgbPixel(p.data());
    return p;
}

// Fills row by row from the top left. The number of words must be a multiple of the width, since
// the height is their quotient and a leftover word would be set below the last row. The image is
// newly allocated and the caller must take ownership, which the tests do through SxRef.
SxImageRgbaBytes* imageOf(std::initializer_list<uint32_t> words, int width)
{
    auto* image = new SxImageRgbaBytes(width, int(words.size()) / width);
    int i = 0;
    for (uint32_t w : words)
    {
        image->setPixel(w, i % width, i / width);
        ++i;
    }
    return image;
}
} // namespace

TEST(HlsPixels, WorkedConversions)
{
    struct Case
    {
        Bytes rgb;
        Bytes hls;
    };
    // Lightness is half of the largest plus the smallest channel, truncated, so full red gives 127
    // and not 128. The hue of (181, 0, 255) starts from blue at 170 and adds 181 × 42.5 / 255 =
    // 30.2, giving 200.
    const Case cases[] = {
        {{9, 255, 0, 0}, {9, 0, 127, 255}},                                            // alpha stays, red is hue 0
        {{0, 0, 255, 0}, {0, 85, 127, 255}},                                           // green
        {{0, 0, 0, 255}, {0, 170, 127, 255}},                                          // blue
        {{0, 181, 0, 255}, {0, 200, 127, 255}}, {{0, 200, 150, 150}, {0, 0, 175, 79}}, // light: 50 × 255 / (511 - 350)
        {{0, 255, 0, 1}, {0, 254, 127, 255}},                                          // just below the wrap
    };
    for (const Case& c : cases)
        EXPECT_EQ(toHls(c.rgb), c.hls) << int(c.rgb[1]) << " " << int(c.rgb[2]) << " " << int(c.rgb[3]);

    // The way back is not an exact inverse: lightness 127 doubles to 254, so a full 255 channel
    // returns one step darker.
    EXPECT_EQ(toRgb({1, 0, 127, 255}), (Bytes{1, 254, 0, 0}));
    EXPECT_EQ(toRgb({1, 85, 127, 255}), (Bytes{1, 0, 254, 0}));

    // Greys are the exception and must survive exactly at all 256 levels, with hue and saturation
    // 0 and the level itself as lightness.
    for (int v = 0; v < 256; ++v)
    {
        const Bytes grey{7, uint8_t(v), uint8_t(v), uint8_t(v)};
        EXPECT_EQ(toHls(grey), (Bytes{7, 0, uint8_t(v), 0})) << v;
        EXPECT_EQ(toRgb(toHls(grey)), grey) << v;
    }

    // (200 + 10) / 2 = 105; the alpha of 255 must not count as the largest channel.
    EXPECT_EQ(hlsLightness(ColourWord::make(255, 10, 200, 31)), 105);
    EXPECT_EQ(hlsLightness(ColourWord::make(0, 0, 0, 0)), 0);
}

TEST(HlsPixels, RoundTripStaysClose)
{
    // Only the worst deviation is kept, together with the first colour that reached it, so a
    // failure prints one line with the colour, its HLS form and the way back. Steps of 15 include
    // both 0 and 255.
    int worst = 0;
    Bytes worstPixel{};
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15)
            {
                const Bytes p{0, uint8_t(r), uint8_t(g), uint8_t(b)};
                const Bytes q = toRgb(toHls(p));
                // Starts at 1 because byte 0 is alpha, which the conversion does not touch.
                for (int i = 1; i < 4; ++i)
                    if (std::abs(int(p[i]) - int(q[i])) > worst)
                    {
                        worst = std::abs(int(p[i]) - int(q[i]));
                        worstPixel = p;
                    }
            }
    const Bytes hls = toHls(worstPixel), back = toRgb(hls);
    // One step of the 256-step hue circle moves a saturated channel by 6, and
    // both directions truncate.
    EXPECT_LE(worst, 7) << int(worstPixel[1]) << " " << int(worstPixel[2]) << " " << int(worstPixel[3]) << " -> "
                        << int(hls[1]) << " " << int(hls[2]) << " " << int(hls[3]) << " -> " << int(back[1]) << " "
                        << int(back[2]) << " " << int(back[3]);
}

TEST(HlsPixels, ShiftHueWrapsRoundTheByte)
{
    struct Case
    {
        float amount;
        int hue;
    };
    // The starting colour has hue 200 and an amount of 1 is 100 steps, taken modulo 256: 200 + 100
    // = 300 becomes 44, and 200 - 250 = -50 becomes 206.
    const Case cases[] = {{0.0f, 200}, {0.5f, 250}, {1.0f, 44}, {-0.5f, 150}, {-2.5f, 206}};
    for (const Case& c : cases)
    {
        SxRef<SxImageRgbaBytes> image = SxRef<SxImageRgbaBytes>::adopt(imageOf({ColourWord::make(33, 181, 0, 255)}, 1));
        shiftHue(*image, c.amount);
        // The expected colour comes from the same back conversion, so this test isolates the hue
        // arithmetic from the conversion's rounding.
        Bytes expected{33, uint8_t(c.hue), 127, 255};
        hlsToRgbPixel(expected.data());
        Bytes got;
        std::memcpy(got.data(), image->pixels, 4);
        EXPECT_EQ(got, expected) << c.amount;
    }
}

TEST(HlsPixels, GammaAndSolarize)
{
    SxImageRgbaBytes image(256, 1);
    SxImageAlphaByte alpha(256, 1);
    // Column x holds level x, so a column number doubles as the input value below. Alpha runs the
    // opposite way, which exposes an operation that treats it as a colour.
    for (int x = 0; x < 256; ++x)
    {
        image.setPixel(ColourWord::make(uint8_t(255 - x), uint8_t(x), uint8_t(x), uint8_t(x)), x, 0);
        alpha.getRow(0)[x] = uint8_t(x);
    }
    SxImageRgbaBytes same(image);
    applyGammaRgba(same, 1.0f);
    SxImageAlphaByte sameAlpha(alpha);
    applyGammaAlpha(sameAlpha, 1.0f);
    for (int x = 0; x < 256; ++x)
    {
        EXPECT_EQ(same.getPixel(x, 0), image.getPixel(x, 0)) << x;
        EXPECT_EQ(sameAlpha.getRow(0)[x], x);
    }

    SxImageRgbaBytes squared(image);
    applyGammaRgba(squared, 2.0f);
    EXPECT_EQ(squared.getPixel(128, 0), ColourWord::make(127, 64, 64, 64)); // 64.25, alpha untouched
    EXPECT_EQ(squared.getPixel(255, 0), ColourWord::make(0, 255, 255, 255));
    applyGammaAlpha(alpha, 0.5f);
    EXPECT_EQ(alpha.getRow(0)[64], 127); // 127.75
    EXPECT_EQ(alpha.getRow(0)[0], 0);

    SxImageRgbaBytes solar(256, 1);
    solarizeRgba(solar, image);
    struct Case
    {
        int in, out;
    };
    // Levels up to 127 stay and those above are inverted, so 128 becomes 127 and 200 becomes 55.
    // The alpha is that of the source pixel.
    for (const Case c : {Case{0, 0}, Case{127, 127}, Case{128, 127}, Case{200, 55}, Case{255, 0}})
        EXPECT_EQ(solar.getPixel(c.in, 0),
                  ColourWord::make(uint8_t(255 - c.in), uint8_t(c.out), uint8_t(c.out), uint8_t(c.out)))
            << c.in;
}

TEST(HlsPixels, WeightedDesaturation)
{
    // Four different alphas, so that one taken from a neighbouring pixel would be noticed.
    auto source =
        SxRef<SxImageRgbaBytes>::adopt(imageOf({ColourWord::make(255, 255, 255, 255), ColourWord::make(77, 200, 100, 0),
                                                ColourWord::make(3, 10, 20, 30), ColourWord::make(254, 0, 0, 255)},
                                               2));

    // Full amount: the weighted grey; white stays white with weights summing to 1.
    SxImageRgbaBytes grey(2, 2);
    desaturateWeighted(grey, *source, 0.33f, 0.34f, 0.33f, 1.0f);
    EXPECT_EQ(grey.getPixel(0, 0), ColourWord::make(255, 255, 255, 255));
    EXPECT_EQ(grey.getPixel(1, 0), ColourWord::make(77, 100, 100, 100)); // 66 + 34
    EXPECT_EQ(grey.getPixel(1, 1), ColourWord::make(254, 84, 84, 84));

    // Alpha is the pixel's own at every amount; amount 0 is the source.
    for (float amount : {0.0f, 0.1f, 0.3f, 0.7f, 0.99f})
    {
        SxImageRgbaBytes mixed(2, 2);
        desaturateWeighted(mixed, *source, 0.3f, 0.59f, 0.11f, amount);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(ColourWord::alpha(mixed.getPixel(i % 2, i / 2)),
                      ColourWord::alpha(source->getPixel(i % 2, i / 2)))
                << amount;
        if (amount == 0.0f)
        {
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(mixed.getPixel(i % 2, i / 2), source->getPixel(i % 2, i / 2));
        }
    }
    SxImageRgbaBytes half(2, 2);
    desaturateWeighted(half, *source, 0.33f, 0.34f, 0.33f, 0.5f);
    // Halfway from each channel to the grey of 100: 200 falls to 150, 100 stays, 0 rises to 50.
    EXPECT_EQ(half.getPixel(1, 0), ColourWord::make(77, 150, 100, 50));
}

TEST(HlsPixels, BoxesAreClippedAndWrittenBack)
{
    auto source =
        SxRef<SxImageRgbaBytes>::adopt(imageOf({ColourWord::make(255, 90, 90, 90), ColourWord::make(255, 90, 90, 90),
                                                ColourWord::make(255, 90, 90, 90), ColourWord::make(255, 90, 90, 90)},
                                               2));
    // A colour the operation cannot produce from this grey source, so its survival proves that a
    // pixel was not written.
    const uint32_t marker = ColourWord::make(1, 2, 3, 4);

    // A box reaching past the destination: clipped, written back, only the inside changes.
    SxImageRgbaBytes destination(3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            destination.setPixel(marker, x, y);
    // Both corners of a box are inclusive: on a 3 by 3 image the columns 1 to 9 are cut to 1 to 2,
    // and the rows -5 to 0 to row 0 alone.
    PixelBox box(1.0f, -5.0f, 9.0f, 0.0f);
    desaturateWeighted(destination, *source, 0.3f, 0.3f, 0.4f, 1.0f, &box);
    EXPECT_EQ(box, PixelBox(1.0f, 0.0f, 2.0f, 0.0f));
    EXPECT_EQ(destination.getPixel(0, 0), marker);
    EXPECT_EQ(destination.getPixel(1, 0), ColourWord::make(255, 90, 90, 90));
    EXPECT_EQ(destination.getPixel(2, 0), 0u); // outside the source: transparent black
    EXPECT_EQ(destination.getPixel(1, 1), marker);

    // A box wholly outside changes nothing (clipping alone would collapse it onto the last column).
    PixelBox outside(5.0f, 0.0f, 8.0f, 2.0f);
    desaturateWeighted(destination, *source, 0.3f, 0.3f, 0.4f, 1.0f, &outside);
    EXPECT_EQ(destination.getPixel(2, 1), marker);

    // An empty box is the whole destination.
    SxImageAlphaByte grey(3, 2);
    PixelBox empty;
    // The weights need not sum to 1: 90 × 1.5 = 135. Column 2 lies beyond the two-column source
    // and becomes 0.
    weightedGreyToAlpha(grey, *source, 0.5f, 0.5f, 0.5f, &empty);
    EXPECT_EQ(empty, PixelBox(0.0f, 0.0f, 2.0f, 1.0f));
    EXPECT_EQ(grey.getRow(1)[1], 135);
    EXPECT_EQ(grey.getRow(1)[2], 0);

    PixelBox corner(1.0f, 1.0f, 1.0f, 1.0f);
    SxImageAlphaByte grey2(2, 2);
    weightedGreyToAlpha(grey2, *source, 1.0f, 1.0f, 1.0f, &corner);
    EXPECT_EQ(grey2.getRow(1)[1], 255); // 270 limited
    EXPECT_EQ(grey2.getRow(0)[0], 0);
    // Misses the image entirely, so the 255 written through the previous box must remain.
    PixelBox far(3.0f, 3.0f, 4.0f, 4.0f);
    weightedGreyToAlpha(grey2, *source, 1.0f, 1.0f, 1.0f, &far);
    EXPECT_EQ(grey2.getRow(1)[1], 255);
    EXPECT_EQ(grey2.getRow(0)[1], 0);
}

TEST(HlsPixels, HistogramPercentile)
{
    int counts[256] = {};
    counts[3] = 10;
    counts[100] = 5;
    counts[255] = 1;
    struct Case
    {
        int count, bin;
    };
    // The answer is the first bin where the running total reaches the count. Bin 3 covers counts
    // up to 10, so 11 moves on to bin 100; a count of 17 exceeds the total of 16 and gives 0.
    for (const Case c : {Case{0, 0}, Case{1, 3}, Case{10, 3}, Case{11, 100}, Case{15, 100}, Case{16, 255}, Case{17, 0}})
        EXPECT_EQ(histogramPercentile(counts, c.count), c.bin) << c.count;
}
