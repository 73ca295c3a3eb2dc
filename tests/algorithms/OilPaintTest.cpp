/*
 * Checks the oil paint filters: applyOilify, applyWeightedMask with its threaded form, and the
 * histogram average weightedHistogramAverage. The filters change their image in place, so the
 * tests keep a copy or the bytes from before the call. Expected values come from uniform images,
 * from tiny cases worked out by hand, and from comparing the threaded result with the single one.
 */
#include "algorithms/OilPaint.h"

#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "tests/imaging/ImageTestHelpers.h"

#include <gtest/gtest.h>

using namespace ImageTestHelpers;

namespace
{
// Builds a mask of 255 inside a circle of diameter size and 0 outside. Distances run from the
// middle of the pixel grid: for size 7 the centre is 3 and the limit 3.5 squared = 12.25, so the
// edge pixel at (3, 0) is in (9) and the corner is out (18).
SxRef<SxImageAlphaByte> disc(int size)
{
    auto mask = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(size, size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float dx = x - (size - 1) / 2.0f, dy = y - (size - 1) / 2.0f;
            mask->getRow(y)[x] = dx * dx + dy * dy <= (size / 2.0f) * (size / 2.0f) ? 255 : 0;
        }
    return mask;
}
} // namespace

TEST(OilPaint, UniformImagesStayAsTheyWere)
{
    const auto uniform = makeFilled(9, 8, argb(77, 1, 128, 255));
    for (float size : {0.0f, 1.0f, 5.0f})
    {
        SxImageRgbaBytes oil(*uniform);
        applyOilify(oil, size);
        EXPECT_EQ(bytesOf(oil), bytesOf(*uniform)) << size;
    }
    for (float size : {5.0f, 8.0f}) // (the disc scaled to one pixel would be its empty corner)
    {
        SxImageRgbaBytes masked(*uniform);
        applyWeightedMask(masked, *disc(7), size);
        EXPECT_EQ(bytesOf(masked), bytesOf(*uniform)) << size;
    }
}

TEST(OilPaint, DominantLuminanceWinsAndAlphaStays)
{
    // A 3 x 3 block: eight dark red pixels and one bright one in the middle.
    auto image = makeFilled(3, 3, argb(10, 90, 0, 0));
    image->setPixel(argb(200, 250, 250, 250), 1, 1);
    applyOilify(*image, 3.0f); // r = 1: the cross of five
    // The cross holds four dark pixels and the bright one, so the dark colour wins, yet the pixel
    // keeps its own alpha of 200.
    EXPECT_EQ(image->getPixel(1, 1), argb(200, 90, 0, 0));
    EXPECT_EQ(image->getPixel(0, 0), argb(10, 90, 0, 0));

    // An all-zero mask counts nothing: colour 0, alpha kept.
    auto random = makeRandom(6, 5, 2);
    const auto before = bytesOf(*random);
    // The mask is used as constructed, so this case relies on a new image being filled with zeros.
    auto empty = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(4, 4));
    applyWeightedMask(*random, *empty, 4.0f);
    for (size_t i = 0; i < before.size(); ++i)
        ASSERT_EQ(random->pixels[i], i % 4 == 0 ? before[i] : 0);
}

TEST(OilPaint, WeightedHistogramAverageWeighsBinsByTheirShare)
{
    // Each bin holds a pixel count and the sums of its three colours, so sum / count is the bin's
    // mean. A bin's weight is its count divided by the largest count, raised to the exponent.
    uint32_t counts[256] = {};
    uint32_t sums[256][3] = {};
    counts[10] = 2, sums[10][0] = 20, sums[10][1] = 40, sums[10][2] = 0;      // mean (10, 20, 0)
    counts[200] = 1, sums[200][0] = 250, sums[200][1] = 0, sums[200][2] = 90; // weight 0.5^e
    uint8_t pixel[4] = {42, 0, 0, 0};
    weightedHistogramAverage(counts, sums, 1.0f, pixel);
    // (10 * 1 + 250 * 0.5) / 1.5 = 90, (20 + 0) / 1.5 = 13.3, 45 / 1.5 = 30
    EXPECT_EQ(pixel[0], 42);
    EXPECT_EQ(pixel[1], 90);
    EXPECT_EQ(pixel[2], 13);
    EXPECT_EQ(pixel[3], 30);
    weightedHistogramAverage(counts, sums, 8.0f, pixel); // 0.5^8: almost only the bigger bin
    // 0.5^8 is about 0.0039, so (10 + 0.98) / 1.0039 = 10.93, which rounds to 11.
    EXPECT_EQ(pixel[1], 11);
    weightedHistogramAverage(counts, sums, 1.5f, pixel); // the general power
    // 0.5^1.5 is about 0.354, which gives 98.39 / 1.354 = 72.7 and so 73.
    EXPECT_EQ(pixel[1], int((10.0 + 250.0 * std::pow(0.5, 1.5)) / (1.0 + std::pow(0.5, 1.5)) + 0.5));
}

TEST(OilPaint, ThreadedBandsGiveTheSingleBandResult)
{
    const auto mask = disc(9);
    struct Case
    {
        int height;
        float size;
    };
    // Tall enough for two bands, and too low for them (s = 6 > h / 2).
    for (const Case& c : {Case{40, 5.0f}, Case{17, 8.0f}, Case{9, 6.0f}, Case{1, 3.0f}})
    {
        // The height is also the seed, so a failure can be repeated from the height it prints.
        const auto image = makeRandom(23, c.height, uint32_t(c.height));
        SxImageRgbaBytes single(*image), threaded(*image);
        applyWeightedMask(single, *mask, c.size);
        applyWeightedMaskThreaded(threaded, *mask, c.size);
        EXPECT_EQ(bytesOf(threaded), bytesOf(single)) << c.height;
    }
}
