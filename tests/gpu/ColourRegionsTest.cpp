#include "GpuTestSupport.h"

#include "gpu/GPUImageColourRegions.h"
#include "imaging/SxImageAlphaByte.h"

#include <set>

namespace
{
class ColourRegions : public GpuTest
{
protected:
    void TearDown() override
    {
        gpuTilingSettings() = GPUTilingSettings();
        GpuTest::TearDown();
    }
};

const SxArgbColor red(255, 255, 0, 0);
const SxArgbColor blue(255, 0, 0, 255);

SxImageAlphaByte filled(int width, int height, uint8_t value)
{
    SxImageAlphaByte map(width, height);
    std::fill(map.pixels, map.pixels + map.byteCount(), value);
    return map;
}

// Index image: alpha 1 in the left third, 2 in the middle third, 0 in the right third.
SxRef<SxImageRgbaBytes> threeBands(int width, int height)
{
    auto index = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = index->getRow(y) + x * 4;
            p[0] = x < width / 3 ? 1 : (x < 2 * width / 3 ? 2 : 0);
            p[1] = p[2] = p[3] = 0;
        }
    return index;
}

uint8_t brightnessByte(const SxArgbColor& colour)
{
    return uint8_t(std::lround(perceivedBrightness(colour) * 255.0));
}
} // namespace

TEST_F(ColourRegions, JitterPassBudget)
{
    const struct
    {
        int paletteSize;
        float edgeAmount;
        int passes;
    } cases[] = {{4, 0.0f, 80}, {1, 0.0f, 319}, {6, 1.0f, 133}, {0, 0.0f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(wetJitterPassCount(c.paletteSize, c.edgeAmount), c.passes) << c.paletteSize << " " << c.edgeAmount;
}

TEST_F(ColourRegions, IndexAlphaNamesTheEntryAndEdgesComeOutRough)
{
    const int width = 150;
    const int height = 80;
    auto index = threeBands(width, height);
    for (int tileLimit : {0, 60})
    {
        SCOPED_TRACE(tileLimit);
        gpuTilingSettings().tileLimit = tileLimit;
        SxImageAlphaByte brightness = filled(width, height, 7);
        SxImageAlphaByte ids = filled(width, height, 7);
        ASSERT_TRUE(gpuAccumulateColourRegions(brightness, ids, filled(width, height, 0), *index, {red, blue}, 4.0f,
                                               1.0f, 3.0f, false, 1.0f));
        // Inside each band, away from its edges.
        for (int y = 10; y < height - 10; ++y)
        {
            EXPECT_EQ(ids.getRow(y)[25], 1);
            EXPECT_NEAR(brightness.getRow(y)[25], brightnessByte(red), 1);
            EXPECT_EQ(ids.getRow(y)[75], 2);
            EXPECT_NEAR(brightness.getRow(y)[75], brightnessByte(blue), 1);
            EXPECT_EQ(ids.getRow(y)[125], 0) << "alpha 0 belongs to no entry";
            EXPECT_EQ(brightness.getRow(y)[125], 255);
        }
        // Where the middle band's processed region ends, row by row: roughened, not straight.
        std::set<int> ends;
        for (int y = 0; y < height; ++y)
        {
            int x = 60;
            while (x < width && ids.getRow(y)[x] == 2)
                ++x;
            ends.insert(x);
        }
        EXPECT_GE(ends.size(), 3u);
        EXPECT_GT(*ends.begin(), 90);
        EXPECT_LT(*ends.rbegin(), 112);
    }
}

TEST_F(ColourRegions, DirectDrawMarksTheExactRegionOfLightAndDarkEntries)
{
    // A one-pixel line mostly vanishes under blurring; a mid grey takes the
    // direct draw at threshold 0 (low 0.575, high 0.57: always) and not at 1.
    const int width = 64;
    const int height = 48;
    auto index = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(width, height));
    std::memset(index->pixels, 0, index->byteCount());
    for (int y = 0; y < height; ++y)
        index->getRow(y)[30 * 4] = 1;
    const SxArgbColor grey(255, 128, 128, 128);
    int lost = 0;
    for (float threshold : {0.0f, 1.0f})
    {
        SCOPED_TRACE(threshold);
        SxImageAlphaByte brightness(width, height);
        SxImageAlphaByte ids(width, height);
        ASSERT_TRUE(gpuAccumulateColourRegions(brightness, ids, filled(width, height, 0), *index, {grey}, 4.0f,
                                               threshold, 1.0f, false, 1.0f));
        for (int y = 0; y < height; ++y)
        {
            const bool named = ids.getRow(y)[30] == 1;
            lost += !named;
            const int expected = (named || threshold == 0.0f) ? brightnessByte(grey) : 255;
            EXPECT_NEAR(brightness.getRow(y)[30], expected, 1) << y;
        }
    }
    EXPECT_GT(lost, 0) << "the line must lose some pixels for the test to see the direct draw";
}

TEST_F(ColourRegions, EmptyPaletteAndMapsOfTheWrongSize)
{
    auto index = threeBands(40, 30);
    SxImageAlphaByte brightness = filled(40, 30, 7);
    SxImageAlphaByte ids = filled(40, 30, 7);
    ASSERT_TRUE(gpuAccumulateColourRegions(brightness, ids, filled(40, 30, 0), *index, {}, 2.0f, 0.5f, 1.0f, false, 1.0f));
    EXPECT_TRUE(std::all_of(brightness.pixels, brightness.pixels + brightness.byteCount(), [](uint8_t v) { return v == 255; }));
    EXPECT_TRUE(std::all_of(ids.pixels, ids.pixels + ids.byteCount(), [](uint8_t v) { return v == 0; }));

    auto paper = makeRandomImage(40, 30, 2);
    ASSERT_TRUE(gpuPaintWetColourRegions(*paper, ids, ids, ids, {}, 0.0f, 0.5f, 1.0f, false, 1.0f));
    EXPECT_TRUE(std::all_of(paper->pixels, paper->pixels + paper->byteCount(), [](uint8_t v) { return v == 255; }))
        << "white paper";
    auto photo = makeRandomImage(40, 30, 3);
    auto kept = photo->clone();
    ASSERT_TRUE(gpuPaintWetColourRegions(*kept, ids, ids, ids, {}, 0.0f, 0.5f, 1.0f, true, 1.0f));
    EXPECT_LE(maxByteDifference(*kept, *photo), 1) << "started from the image, nothing painted";

    // Maps of another size: refused, nothing written.
    SxImageAlphaByte small = filled(39, 30, 7);
    EXPECT_FALSE(gpuAccumulateColourRegions(small, ids, filled(40, 30, 0), *index, {red}, 2.0f, 0.5f, 1.0f, false, 1.0f));
    EXPECT_FALSE(gpuAccumulateColourRegions(brightness, ids, filled(40, 29, 0), *index, {red}, 2.0f, 0.5f, 1.0f, false, 1.0f));
    EXPECT_TRUE(std::all_of(small.pixels, small.pixels + small.byteCount(), [](uint8_t v) { return v == 7; }));
    EXPECT_TRUE(std::all_of(ids.pixels, ids.pixels + ids.byteCount(), [](uint8_t v) { return v == 0; }));
    EXPECT_FALSE(gpuPaintWetColourRegions(*kept, ids, filled(40, 31, 1), ids, {red}, 0.0f, 0.5f, 1.0f, false, 1.0f));
    EXPECT_LE(maxByteDifference(*kept, *photo), 1);
}

TEST_F(ColourRegions, WetPaintGlazesEachRegionAndDarkensItsRim)
{
    const int width = 80;
    const int height = 40;
    // Left half entry 0 (red), right half entry 1 (blue); the brightness map matches.
    SxImageAlphaByte brightness(width, height);
    SxImageAlphaByte ids(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const bool left = x < width / 2;
            ids.getRow(y)[x] = left ? 1 : 2;
            brightness.getRow(y)[x] = brightnessByte(left ? red : blue);
        }
    const SxImageAlphaByte none = filled(width, height, 0);
    auto paint = [&](float outlineAlpha, float scale = 1.0f)
    {
        auto image = makeRandomImage(width, height, 9);
        EXPECT_TRUE(gpuPaintWetColourRegions(*image, brightness, ids, none, {red, blue}, 0.0f, outlineAlpha, 1.0f,
                                             false, scale));
        return image;
    };
    // At this size the jitter reaches less than half a pixel: only the glazes show.
    auto plain = paint(0.0f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            if (std::abs(x - width / 2) <= 3)
                continue; // the glazes blend at the edge
            const uint8_t* p = plain->getRow(y) + x * 4;
            const bool left = x < width / 2;
            // A glaze of the region's own colour over white paper; nothing crosses.
            // Inside, and at the image border, the glaze is whole.
            EXPECT_EQ(p[0], 255);
            EXPECT_GE(left ? p[1] : p[3], 254) << x << "," << y;
            EXPECT_LT(left ? p[3] : p[1], 100) << x << "," << y;
            EXPECT_NEAR(p[2], left ? p[3] : p[1], 1);
        }
    // At the edge both glazes meet, half and half.
    const uint8_t* left = plain->getRow(height / 2) + (width / 2 - 1) * 4;
    const uint8_t* right = plain->getRow(height / 2) + (width / 2) * 4;
    EXPECT_LT(left[1], 250);
    EXPECT_GT(left[3], 130);
    EXPECT_LT(right[3], 250);
    EXPECT_GT(right[1], 60);
    // A reach of a few pixels: the jitter carries the blended edge paint into
    // the region, but never paint of the other region beyond its edge.
    auto spread = paint(0.0f, 8.0f);
    int carried = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2 - 3; ++x)
            carried += std::abs(spread->getRow(y)[x * 4 + 3] - plain->getRow(y)[x * 4 + 3]) > 10;
    EXPECT_GT(carried, 10);
    EXPECT_EQ(spread->getRow(height / 2)[2 * 4 + 3], plain->getRow(height / 2)[2 * 4 + 3]);
    auto rimmed = paint(1.0f);
    const int y = height / 2;
    // The rim takes a second glaze: less white in it than inside the region.
    EXPECT_LT(rimmed->getRow(y)[(width / 2 - 2) * 4 + 2], plain->getRow(y)[(width / 2 - 2) * 4 + 2]);
    EXPECT_LT(rimmed->getRow(y)[(width / 2 + 1) * 4 + 2], plain->getRow(y)[(width / 2 + 1) * 4 + 2]);
    EXPECT_EQ(rimmed->getRow(y)[10 * 4 + 2], plain->getRow(y)[10 * 4 + 2]) << "inside, no rim";
}
