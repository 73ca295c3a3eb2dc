/*
 * Runs the grain, noise texture, mask roughening and jittered grid generators with fixed seeds and
 * checks the values they leave. Some tests compare two runs that must agree, such as threaded
 * against single-threaded or in place against separate; others use hand-picked values whose sums
 * can be followed on paper. Grain and texture values act as offsets around 127, so 127 changes
 * nothing. The tests share no state.
 */
#include "generators/NoiseGrain.h"

#include "tests/imaging/ImageTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace ImageTestHelpers;

namespace
{
// Both branches pass the same settings, so a difference between their bytes can come only from the
// threading. The origin of 0 makes the single-threaded form cover the same field.
SxRef<SxImageAlphaByte> grainOf(int w, int h, bool threaded, int seed = 77)
{
    auto grain = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(w, h));
    if (threaded)
        generateGrainThreaded(*grain, 4.0f, 2.0f, seed);
    else
        generateGrain(*grain, 4.0f, 2.0f, seed, 0.0f, 0.0f);
    return grain;
}

// Mean absolute difference between row y and the row above; y must be at least 1.
double meanAbsRowStep(const SxImageAlphaByte& image, int y)
{
    double sum = 0.0;
    for (int x = 0; x < image.width; ++x)
        sum += std::abs(int(image.getRow(y)[x]) - int(image.getRow(y - 1)[x]));
    return sum / image.width;
}
} // namespace

TEST(NoiseGrain, ThreadedGrainEqualsOneThreadWithoutASeam)
{
    for (const int h : {1, 2, 3, 97, 256})
    {
        SCOPED_TRACE(testing::Message() << h << " rows");
        const auto one = grainOf(130, h, false), two = grainOf(130, h, true);
        EXPECT_EQ(bytesOf(*one), bytesOf(*two));
        EXPECT_EQ(bytesOf(*two), bytesOf(*grainOf(130, h, true))); // the same in every run
    }
    // The step between the rows at h / 2 is no larger than elsewhere.
    const auto grain = grainOf(400, 256, true);
    double elsewhere = 0.0;
    // Rows 1 to 255 give 255 steps, and leaving out 128 makes the 254 divided by below. Counting
    // the suspect step would let a seam raise its own limit.
    for (int y = 1; y < 256; ++y)
        if (y != 128)
            elsewhere += meanAbsRowStep(*grain, y);
    elsewhere /= 254.0;
    EXPECT_LT(meanAbsRowStep(*grain, 128), elsewhere * 2.0);
    // A grain, not a flat field: it spans a good part of the byte range.
    const auto bytes = bytesOf(*grain);
    const auto [lo, hi] = std::minmax_element(bytes.begin(), bytes.end());
    EXPECT_GT(*hi - *lo, 60);
    // Another seed, another grain.
    EXPECT_NE(bytesOf(*grainOf(64, 64, true, 78)), bytesOf(*grainOf(64, 64, true, 77)));
}

TEST(NoiseGrain, BandsAtAnOriginContinueOneField)
{
    const auto whole = grainOf(50, 40, false);
    auto lower = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(50, 15));
    // Origin y 25 with 15 rows covers rows 25 to 39 of the whole image. The compare below reads
    // all 50 * 15 bytes in one go, so it also needs rows stored without padding.
    generateGrain(*lower, 4.0f, 2.0f, 77, 0.0f, 25.0f);
    EXPECT_EQ(std::memcmp(lower->pixels, whole->getRow(25), 50 * 15), 0);
    // Nothing to show at amount 0: zeros, not a division by zero.
    auto flat = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(8, 8));
    generateGrain(*flat, 0.0f, 2.0f, 77, 0.0f, 0.0f);
    EXPECT_EQ(bytesOf(*flat), std::vector<uint8_t>(64, 0));
}

TEST(NoiseGrain, OtherNoiseRowsAndTextures)
{
    auto rows = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(64, 64));
    auto again = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(64, 64));
    renderValueNoiseRows(*rows, 30.0f, 2.0f, 3, 0.5f, 5);
    renderValueNoiseRows(*again, 30.0f, 2.0f, 3, 0.5f, 5);
    EXPECT_EQ(bytesOf(*rows), bytesOf(*again));
    EXPECT_NE(bytesOf(*rows), bytesOf(*grainOf(64, 64, false)));
    // The image still holds the noise from above, so the zeros expected next show that the call
    // clears it rather than returning early.
    renderValueNoiseRows(*again, 30.0f, 2.0f, 0, 0.5f, 5); // no octaves: flat, nothing read past the tables
    EXPECT_EQ(bytesOf(*again), std::vector<uint8_t>(64 * 64, 0));

    auto texture = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(64, 64));
    renderNoiseTexture(*texture, 9, 1.0f, 16.0f, 3.0f, 1.0f);
    const auto bytes = bytesOf(*texture);
    const auto [lo, hi] = std::minmax_element(bytes.begin(), bytes.end());
    EXPECT_GT(*hi - *lo, 40);
    auto sameTexture = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(64, 64));
    renderNoiseTexture(*sameTexture, 9, 1.0f, 16.0f, 3.0f, 1.0f);
    EXPECT_EQ(bytesOf(*sameTexture), bytes);
    renderNoiseTexture(*sameTexture, 10, 1.0f, 16.0f, 3.0f, 1.0f);
    EXPECT_NE(bytesOf(*sameTexture), bytes);
}

TEST(NoiseGrain, GrainOnColour)
{
    const auto photo = makeRandom(32, 32, 11);
    auto unchanged = makeRandom(32, 32, 11);
    applyGrainRgba(*unchanged, nullptr, 4.0f, 2.0f, 3, 0.0f); // strength 0
    EXPECT_EQ(bytesOf(*unchanged), bytesOf(*photo));

    auto neutral = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(32, 32));
    std::memset(neutral->pixels, 127, 32 * 32);
    auto still = makeRandom(32, 32, 11);
    applyGrainRgba(*still, neutral.get(), 4.0f, 2.0f, 3, 5.0f); // grain 127: nothing at any strength
    EXPECT_EQ(bytesOf(*still), bytesOf(*photo));

    // A given grain, inside a box: red, green and blue move by (g - 127) * s.
    auto grain = makeAlpha(2, 1, {137, 100});
    // At strength 1.5, grain 137 adds 15: 100 becomes 115 and 250 stops at 255. Grain 100 takes
    // away 40.5: 100 becomes 59.5, cut to 59, and 20 stops at 0. Alpha stays 9.
    auto image = makeImage(3, 1, {argb(9, 100, 100, 250), argb(9, 100, 20, 100), argb(9, 100, 100, 100)});
    const PixelBox box(0, 0, 5, 0); // clipped to the image; column 2 lies beyond the grain: neutral
    applyGrainRgba(*image, grain.get(), 0.0f, 0.0f, 0, 1.5f, &box);
    EXPECT_EQ(image->getPixel(0, 0), argb(9, 115, 115, 255));
    EXPECT_EQ(image->getPixel(1, 0), argb(9, 59, 0, 59));
    EXPECT_EQ(image->getPixel(2, 0), argb(9, 100, 100, 100));

    // Made here: the same seed gives the same grained picture.
    auto first = makeRandom(32, 32, 11), second = makeRandom(32, 32, 11);
    applyGrainRgba(*first, nullptr, 4.0f, 2.0f, 3, 1.0f);
    applyGrainRgba(*second, nullptr, 4.0f, 2.0f, 3, 1.0f);
    EXPECT_EQ(bytesOf(*first), bytesOf(*second));
    EXPECT_NE(bytesOf(*first), bytesOf(*photo));
}

TEST(NoiseGrain, GrainOnGrey)
{
    // Against a grey of 100, grain 167 adds 40, grain 27 takes away 100 and 127 adds nothing,
    // which gives the 140, 0 and 100 at full strength.
    auto grain = makeAlpha(3, 1, {167, 27, 127});
    struct Case
    {
        float strength;
        std::vector<uint8_t> expected;
    };
    // Strength 1 writes the grained value, 0 the original, .5 halfway.
    for (const Case& c : {Case{1.0f, {140, 0, 100}}, Case{0.0f, {100, 100, 100}}, Case{0.5f, {120, 50, 100}}})
    {
        SCOPED_TRACE(testing::Message() << "strength " << c.strength);
        auto image = makeAlpha(3, 1, {100, 100, 100});
        applyGrainAlpha(*image, grain.get(), 0.0f, 0.0f, 0, c.strength);
        EXPECT_EQ(bytesOf(*image), c.expected);
    }
    auto grained = makeAlphaRandom(40, 30, 2);
    applyGrainAlpha(*grained, nullptr, 4.0f, 2.0f, 8, 1.0f);
    EXPECT_NE(bytesOf(*grained), bytesOf(*makeAlphaRandom(40, 30, 2)));
}

TEST(NoiseGrain, TextureOffsetsOnAPixel)
{
    // The bytes run alpha, red, green, blue. Texture 147 adds 20 to the three colours, 250 stops
    // at 255, and alpha keeps its 50.
    uint8_t p[4] = {50, 100, 250, 5};
    addTextureToPixel(p, 147, 1.0f);
    EXPECT_EQ(ColourWord::load(p), argb(50, 120, 255, 25));
    uint8_t q[4] = {50, 100, 250, 5};
    addTextureToPixel(q, 0, 0.0f); // amount 0 restores the pixel
    EXPECT_EQ(ColourWord::load(q), argb(50, 100, 250, 5));
    uint8_t r[4] = {50, 100, 100, 100};
    // One texture value per colour: 137 adds 10 to red, 117 takes 10 from green, 255 adds 128 to
    // blue. Amount .5 below halves these to 5, -5 and 64.
    addChannelTexturesToPixel(r, 137, 117, 255, 1.0f);
    EXPECT_EQ(ColourWord::load(r), argb(50, 110, 90, 228));
    uint8_t s[4] = {50, 100, 100, 100};
    addChannelTexturesToPixel(s, 137, 117, 255, 0.5f);
    EXPECT_EQ(ColourWord::load(s), argb(50, 105, 95, 164));
}

TEST(NoiseGrain, RoughenedMaskEdges)
{
    // A square shape inside a field of 0.
    auto shape = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(80, 80));
    // The square covers 20 to 59 both ways, so the band that may be eaten is nine pixels deep on
    // each side: 20 to 28 and 51 to 59.
    for (int y = 20; y < 60; ++y)
        std::memset(shape->getRow(y) + 20, 255, 40);
    auto same = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(*shape));
    roughenMaskEdges(*shape, *same, 8, 3, 0.0); // depth 0: nothing
    EXPECT_EQ(bytesOf(*same), bytesOf(*shape));

    auto rough = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(*shape));
    roughenMaskEdges(*rough, *rough, 8, 3, 16.0); // in place
    // Only pixels taken right down to 0 count as cleared; partly lowered ones do not.
    int cleared = 0, outside = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
        {
            const bool inShape = shape->getRow(y)[x] == 255;
            if (inShape && rough->getRow(y)[x] == 0)
            {
                ++cleared;
                // Only a band along the edges is eaten, never the middle.
                EXPECT_TRUE(x < 29 || x >= 51 || y < 29 || y >= 51) << x << "," << y;
            }
            if (!inShape && rough->getRow(y)[x] != 0)
                ++outside;
        }
    EXPECT_GT(cleared, 40);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(rough->getRow(40)[40], 255);
    // The same seed erodes the same way.
    auto again = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(*shape));
    // This run writes to a separate image, so its equality with rough also shows that working in
    // place changes nothing.
    roughenMaskEdges(*shape, *again, 8, 3, 16.0);
    EXPECT_EQ(bytesOf(*again), bytesOf(*rough));
}

TEST(NoiseGrain, JitteredGrid)
{
    const std::vector<SxPoint> points = jitteredGridPoints(100, 50, 10, 4);
    // Cells of 10 over 100 by 50 make 10 by 5; the grid has two more each way, around positions 0
    // to 110 and 0 to 60.
    ASSERT_EQ(points.size(), 84u); // 12 columns by 7 rows
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 12; ++j)
        {
            const SxPoint p = points[size_t(i * 12 + j)]; // row by row
            // For j = 3 the grid position is 30 and x must lie from 24 to 35: half a cell either
            // way, with 1 more on the low side.
            EXPECT_GE(p.x, j * 10 - 5 - 1);
            EXPECT_LE(p.x, j * 10 + 5);
            EXPECT_GE(p.y, i * 10 - 5 - 1);
            EXPECT_LE(p.y, i * 10 + 5);
            EXPECT_EQ(p.x, std::trunc(p.x));
        }
    EXPECT_EQ(jitteredGridPoints(100, 50, 10, 4), points);
    EXPECT_NE(jitteredGridPoints(100, 50, 10, 5), points);
    EXPECT_TRUE(jitteredGridPoints(100, 50, 0, 4).empty());
}
