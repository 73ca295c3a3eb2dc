#include "generators/ToneCurves.h"

#include "tests/imaging/ImageTestHelpers.h"

#include <gtest/gtest.h>

using namespace ImageTestHelpers;

namespace
{
// A grey image holding every byte value once.
SxRef<SxImageAlphaByte> allBytes()
{
    auto image = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(16, 16));
    for (int v = 0; v < 256; ++v)
        image->pixels[v] = uint8_t(v);
    return image;
}
} // namespace

TEST(ToneCurves, PosterizeLevels)
{
    struct Case
    {
        int levels;
        int value, expected;
    };
    const Case cases[] = {
        {2, 0, 0},     {2, 127, 0},   {2, 128, 255}, {2, 255, 255}, // split at 128
        {3, 84, 0},    {3, 85, 127},  {3, 170, 254}, {3, 255, 254}, // 255 lands on 2 * 127
        {4, 63, 0},    {4, 64, 85},   {4, 255, 255},                //
        {256, 0, 0},   {256, 77, 77}, {256, 255, 255},              // as many levels as bytes: unchanged
        {1000, 77, 77},                                             // taken as 256
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.levels << " levels, byte " << c.value);
        auto grey = makeAlpha(1, 1, {c.value});
        posterizeAlpha(*grey, c.levels);
        EXPECT_EQ(grey->pixels[0], c.expected);
        auto colour = makeImage(1, 1, {argb(c.value, c.value, c.value, c.value)});
        posterizeRgba(*colour, c.levels);
        EXPECT_EQ(colour->getPixel(0, 0), argb(c.value, c.expected, c.expected, c.expected)); // alpha kept
    }
}

TEST(ToneCurves, PosterizeWithTooFewLevelsLeavesTheImage)
{
    for (int levels : {1, 0, -3})
    {
        auto grey = allBytes();
        posterizeAlpha(*grey, levels);
        EXPECT_EQ(bytesOf(*grey), bytesOf(*allBytes()));
        auto colour = makeRandom(8, 8, 3);
        posterizeRgba(*colour, levels);
        EXPECT_EQ(bytesOf(*colour), bytesOf(*makeRandom(8, 8, 3)));
    }
}

TEST(ToneCurves, ThresholdBand)
{
    struct Case
    {
        int low, high, value;
        int byte, expected;
    };
    const Case cases[] = {
        {0, 256, 255, 0, 255},    {0, 256, 255, 255, 255}, // the whole range: every byte the value
        {100, 200, 255, 99, 0},   {100, 200, 255, 100, 255}, {100, 200, 255, 199, 255},
        {100, 200, 255, 200, 0},                            // high is outside
        {100, 200, 0, 150, 0},    {100, 200, 0, 50, 255},   // an inverted band
        {100, 200, 300, 150, 44}, {100, 200, 300, 50, 211}, // the low byte of value and 255 - value
        {200, 100, 255, 150, 0},                            // an empty band: nothing is inside
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "[" << c.low << ", " << c.high << ") value " << c.value << " byte "
                                        << c.byte);
        auto grey = makeAlpha(1, 1, {c.byte});
        thresholdAlphaBand(*grey, c.low, c.high, c.value);
        EXPECT_EQ(grey->pixels[0], c.expected);
    }
}

TEST(ToneCurves, FadeAlpha)
{
    auto grey = makeAlpha(4, 1, {0, 100, 201, 255});
    fadeAlpha(*grey, 0.5f);
    EXPECT_EQ(bytesOf(*grey), (std::vector<uint8_t>{0, 50, 100, 127}));
    fadeAlpha(*grey, -10.0f); // a gain beyond white stops at 255
    EXPECT_EQ(bytesOf(*grey), (std::vector<uint8_t>{0, 255, 255, 255}));
    fadeAlpha(*grey, 3.0f);
    EXPECT_EQ(bytesOf(*grey), (std::vector<uint8_t>{0, 0, 0, 0}));
}
