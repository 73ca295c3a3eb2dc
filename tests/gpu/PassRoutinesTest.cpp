#include "GpuTestSupport.h"

#include "gpu/GPUImagePassRoutines.h"
#include "imaging/SxImageAlphaByte.h"

#include <set>

namespace
{
class PassRoutines : public GpuTest
{
protected:
    void TearDown() override
    {
        gpuTilingSettings() = GPUTilingSettings();
        GpuTest::TearDown();
    }
};
} // namespace

TEST_F(PassRoutines, LabAndBackIsTheImageAgainTiledOrNot)
{
    auto source = makeRandomImage(130, 90, 4);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 130; ++x)
            source->getRow(y)[x * 4] = 255;
    auto whole = SxRef<SxImageRgbaBytes>::adopt(source->clone());
    ASSERT_TRUE(gpuRgbToLabTiled(*whole));
    EXPECT_GT(maxByteDifference(*whole, *source), 20) << "Lab bytes differ from colour bytes";
    gpuTilingSettings().tileLimit = 40;
    auto tiled = SxRef<SxImageRgbaBytes>::adopt(source->clone());
    ASSERT_TRUE(gpuRgbToLabTiled(*tiled));
    EXPECT_EQ(maxByteDifference(*whole, *tiled), 0) << "each pixel converts alone";
    ASSERT_TRUE(gpuLabToRgbTiled(*tiled));
    gpuTilingSettings().tileLimit = 0;
    EXPECT_LE(maxByteDifference(*tiled, *source), 2);
}

namespace
{
SxRef<SxImageRgbaBytes> opaqueNoise(int width, int height, unsigned seed)
{
    auto image = makeRandomImage(width, height, seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->getRow(y)[x * 4] = 255;
    return image;
}

// Whether every interior pixel of after is one of the pixels of before at
// the offsets (-step, 0, step) each way, within a level (GPU byte round trips).
bool everyPixelFromItsNeighbourhood(const SxImageRgbaBytes& before, const SxImageRgbaBytes& after, int step)
{
    for (int y = step; y < before.height - step; ++y)
        for (int x = step; x < before.width - step; ++x)
        {
            bool found = false;
            for (int dy = -step; dy <= step && !found; dy += step)
                for (int dx = -step; dx <= step && !found; dx += step)
                {
                    const uint8_t* a = before.getRow(y + dy) + (x + dx) * 4;
                    const uint8_t* b = after.getRow(y) + x * 4;
                    found = std::abs(a[0] - b[0]) <= 1 && std::abs(a[1] - b[1]) <= 1 && std::abs(a[2] - b[2]) <= 1 &&
                            std::abs(a[3] - b[3]) <= 1;
                }
            if (!found)
                return false;
        }
    return true;
}
} // namespace

TEST_F(PassRoutines, DiffusionMovesPixelsByTheDiffuseDistancePerSeed)
{
    auto source = opaqueNoise(90, 70, 5);
    auto once = SxRef<SxImageRgbaBytes>::adopt(source->clone());
    ASSERT_TRUE(gpuDiffuseRgba(*once, 3.0f, 1, 7.0f));
    EXPECT_TRUE(everyPixelFromItsNeighbourhood(*source, *once, 3));
    // Each pixel's colour comes from its own neighbourhood: the mean stays.
    double meanBefore = 0.0;
    double meanAfter = 0.0;
    for (size_t i = 1; i < source->byteCount(); i += 4)
    {
        meanBefore += source->pixels[i];
        meanAfter += once->pixels[i];
    }
    EXPECT_NEAR(meanAfter / meanBefore, 1.0, 0.02);
    EXPECT_GT(maxByteDifference(*once, *source), 100);
    auto again = SxRef<SxImageRgbaBytes>::adopt(source->clone());
    ASSERT_TRUE(gpuDiffuseRgba(*again, 3.0f, 1, 7.0f));
    EXPECT_EQ(maxByteDifference(*once, *again), 0) << "one seed, one result";
    auto otherSeed = SxRef<SxImageRgbaBytes>::adopt(source->clone());
    ASSERT_TRUE(gpuDiffuseRgba(*otherSeed, 3.0f, 1, 8.0f));
    EXPECT_GT(maxByteDifference(*once, *otherSeed), 100);
}

TEST_F(PassRoutines, NeighbourhoodAndMultiPassMeetAcrossTiles)
{
    auto source = opaqueNoise(130, 90, 6);
    auto once = SxRef<SxImageRgbaBytes>::adopt(source->clone());
    ASSERT_TRUE(gpuNeighbourhoodRgba(*once, 1));
    EXPECT_TRUE(everyPixelFromItsNeighbourhood(*source, *once, 1)) << "colours that were there";

    for (int passes : {1, 6})
    {
        SCOPED_TRACE(passes);
        const std::pair<const char*, std::function<bool(SxImageRgbaBytes&)>> routines[] = {
            {"neighbourhood", [&](SxImageRgbaBytes& image) { return gpuNeighbourhoodRgba(image, passes); }},
            {"multi-pass", [&](SxImageRgbaBytes& image) { return gpuMultiPassRgba(image, passes); }}};
        for (const auto& [name, run] : routines)
        {
            SCOPED_TRACE(name);
            auto whole = SxRef<SxImageRgbaBytes>::adopt(source->clone());
            ASSERT_TRUE(run(*whole));
            gpuTilingSettings().tileLimit = 40;
            auto tiled = SxRef<SxImageRgbaBytes>::adopt(source->clone());
            ASSERT_TRUE(run(*tiled));
            gpuTilingSettings().tileLimit = 0;
            EXPECT_LE(maxByteDifference(*whole, *tiled), 2);
            EXPECT_GT(maxByteDifference(*whole, *source), 20);
        }
    }
}

TEST_F(PassRoutines, AlphaFormsWorkThroughTheirGreyTwin)
{
    SxImageAlphaByte full(50, 40);
    std::fill(full.pixels, full.pixels + full.byteCount(), uint8_t(255));
    ASSERT_TRUE(gpuMultiPassAlpha(full, 3));
    ASSERT_TRUE(gpuNeighbourhoodAlpha(full, 2));
    ASSERT_TRUE(gpuDiffuseAlpha(full, 2.0f, 2, 1.0f));
    EXPECT_TRUE(std::all_of(full.pixels, full.pixels + full.byteCount(), [](uint8_t v) { return v == 255; }));

    // A bright square on black spreads under the smoothing passes.
    SxImageAlphaByte square(50, 40);
    std::fill(square.pixels, square.pixels + square.byteCount(), uint8_t(0));
    for (int y = 15; y < 25; ++y)
        for (int x = 20; x < 30; ++x)
            square.getRow(y)[x] = 255;
    ASSERT_TRUE(gpuMultiPassAlpha(square, 4));
    EXPECT_GT(square.getRow(20)[17], 0);
    EXPECT_LT(square.getRow(15)[20], 255);
}
