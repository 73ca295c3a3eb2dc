/*
 * Tests the reduction of images to a few levels, from the helper tables up to the complete
 * posterizer. A palette is a 256-entry table in which a level is stored at its own index; maps are
 * then built from it by distance on a gamma scale, and a refinement step moves levels to the mean
 * of the pixels they serve. The image tests check the number of levels, transparent pixels and the
 * pattern made by dithering.
 */
#include "algorithms/MedianCutPosterizer.h"

#include "imaging/SxImageRgbaBytes.h"
#include "tests/imaging/ImageTestHelpers.h"

#include <gtest/gtest.h>

#include <set>

using namespace ImageTestHelpers;

namespace
{
PaletteMarkerTable paletteOf(std::initializer_list<int> levels)
{
    // Entries that are not levels must be 0, so the table is cleared first. Level 0 therefore
    // looks the same as an empty entry.
    PaletteMarkerTable palette{};
    for (int v : levels)
        palette[size_t(v)] = v;
    return palette;
}
} // namespace

TEST(MedianCutPosterizer, MapsKeepLevelsAndLeanAsDocumented)
{
    const auto palette = paletteOf({0, 100, 255});
    PaletteLevelMap plain, lower, upper;
    nearestPaletteMap(palette, plain, false);
    nearestPaletteMap(palette, lower, true);
    nearestPaletteMapUpper(palette, upper);
    for (int level : {0, 100, 255})
    {
        EXPECT_EQ(plain[size_t(level)], level);
        EXPECT_EQ(lower[size_t(level)], level);
        EXPECT_EQ(upper[size_t(level)], level);
    }
    for (int v = 0; v < 256; ++v)
    {
        EXPECT_LE(lower[size_t(v)], plain[size_t(v)]) << v;
        EXPECT_GE(upper[size_t(v)], plain[size_t(v)]) << v;
    }
    auto g = [](int v) { return std::pow(v / 255.0, 2.2); };
    // On the gamma scale the change from 100 to 255 comes between 196 and 197, well above the
    // plain midpoint of 177.5.
    for (int v = 101; v < 255; ++v) // nearer level by gamma distance
        EXPECT_EQ(plain[size_t(v)], g(255) - g(v) > g(v) - g(100) ? 100 : 255) << v;
}

TEST(MedianCutPosterizer, RefinementMovesLevelsToTheirCentroids)
{
    std::array<double, 256> histogram{};
    histogram[40] = 1.0, histogram[60] = 3.0, histogram[200] = 2.0;
    auto palette = paletteOf({0, 50, 255});
    // Bin 200 is nearer to 255 and so does not pull on level 50. The end levels stay fixed, even
    // though bin 200 is all that 255 serves.
    refinePaletteCentroids(histogram, palette);
    EXPECT_EQ(palette[55], 55); // (40 + 180) / 4
    EXPECT_EQ(palette[50], 0);
    EXPECT_EQ(palette[0], 0);
    EXPECT_EQ(palette[255], 255);
}

TEST(MedianCutPosterizer, TransparentPixelsBecomeZeroAndLevelsAreFew)
{
    auto image = makeRandom(32, 24, 6);
    image->setPixel(argb(0, 200, 100, 50), 3, 3);
    posterizeMedianCut(*image, 4, false);
    EXPECT_EQ(image->getPixel(3, 3), 0u);
    // The set is filled from every byte, alpha included, so alpha values must also fit within the
    // four allowed.
    std::set<int> values(image->pixels, image->pixels + image->byteCount());
    EXPECT_LE(values.size(), 4u);
    EXPECT_GE(values.size(), 3u);
    EXPECT_TRUE(values.count(0) && values.count(255));
}

TEST(MedianCutPosterizer, DitherAtAMidpointIsACheckerboard)
{
    // 186 lies almost midway between 0 and 255 on the gamma scale.
    auto image = makeFilled(6, 4, argb(255, 186, 186, 186));
    SxImageRgbaBytes plain(*image);
    // (186 / 255)^2.2 is about 0.4995, just under one half, so without dithering every pixel falls
    // to 0.
    posterizeMedianCut(plain, 2, false);
    posterizeMedianCut(*image, 2, true);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
        {
            EXPECT_EQ(plain.getPixel(x, y), argb(255, 0, 0, 0));
            const int level = (x % 2) == (y % 2) ? 255 : 0;
            EXPECT_EQ(image->getPixel(x, y), argb(255, level, level, level)) << x << "," << y;
        }
}

TEST(MedianCutPosterizer, WithoutDitherThePositionDoesNotMatter)
{
    auto image = makeRandom(16, 16, 9);
    for (int y = 0; y < 16; ++y)
        for (int x = 8; x < 16; ++x)
            image->setPixel(image->getPixel(x - 8, y), x, y);
    // The right half repeats the left, so equal colours eight columns apart must map alike.
    posterizeMedianCut(*image, 6, false);
    for (int y = 0; y < 16; ++y)
        for (int x = 8; x < 16; ++x)
            ASSERT_EQ(image->getPixel(x, y), image->getPixel(x - 8, y));
}
