/*
 * Runs GPU image passes on small images and judges them by relations between results, not by
 * stored pictures: a tiled run against a whole one, one seed against another, a changed image
 * against its source. The routines work in place, so a test clones or rebuilds its input before
 * each run that is to be compared. Tiling is a global setting that a test raises for one run and
 * sets back to 0; the fixture restores the defaults for the next test. Upper limits on a
 * difference allow for byte rounding, and lower limits prove that a pass did something at all.
 */
#include "GpuTestSupport.h"

#include "gpu/GPUImagePassRoutines.h"
#include "imaging/SxImageAlphaByte.h"

#include <set>

namespace
{
class PassRoutines : public GpuTest
{
protected:
    // A failed ASSERT leaves the test body at once, often with tileLimit still at 30 or 40.
    // Resetting here keeps that limit out of the next test, whose whole runs would otherwise be
    // tiled.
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
    // Byte 0 of a pixel is alpha; red, green and blue follow it.
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 130; ++x)
            source->getRow(y)[x * 4] = 255;
    auto whole = source->clone();
    ASSERT_TRUE(gpuRgbToLabTiled(*whole));
    EXPECT_GT(maxByteDifference(*whole, *source), 20) << "Lab bytes differ from colour bytes";
    // With a limit of 40, a 130 x 90 image has to be split both ways.
    gpuTilingSettings().tileLimit = 40;
    auto tiled = source->clone();
    ASSERT_TRUE(gpuRgbToLabTiled(*tiled));
    EXPECT_EQ(maxByteDifference(*whole, *tiled), 0) << "each pixel converts alone";
    // The limit is still 40, so the way back is tiled as well. The image has been rounded to bytes
    // twice by then, hence up to 2 levels of difference from the source.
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
    // A border of step pixels is left out so that y + dy and x + dx stay inside the image. An
    // image without such an interior passes unchecked. The step must be above 0, since the inner
    // loops advance by it.
    for (int y = step; y < before.height - step; ++y)
        for (int x = step; x < before.width - step; ++x)
        {
            bool found = false;
            // Nine candidates are tried: with step 3 the offsets are -3, 0 and 3 each way. Both
            // loops test found, so the first match ends the search for this pixel.
            for (int dy = -step; dy <= step && !found; dy += step)
                for (int dx = -step; dx <= step && !found; dx += step)
                {
                    const uint8_t* a = before.getRow(y + dy) + (x + dx) * 4;
                    const uint8_t* b = after.getRow(y) + x * 4;
                    // All four bytes must match the same candidate, so a blend of two neighbours
                    // does not pass as one of them.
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
    auto once = source->clone();
    ASSERT_TRUE(gpuDiffuseRgba(*once, 3.0f, 1, 7.0f));
    // The step of 3 is the distance given to the routine; the two must change together.
    EXPECT_TRUE(everyPixelFromItsNeighbourhood(*source, *once, 3));
    // Each pixel's colour comes from its own neighbourhood: the mean stays.
    double meanBefore = 0.0;
    double meanAfter = 0.0;
    // Starting at byte 1 and stepping by 4 sums the reds only.
    for (size_t i = 1; i < source->byteCount(); i += 4)
    {
        meanBefore += source->pixels[i];
        meanAfter += once->pixels[i];
    }
    EXPECT_NEAR(meanAfter / meanBefore, 1.0, 0.02);
    // An unmoved image would pass both checks above, because offset 0 counts as a neighbour and
    // the mean would be equal. This one shows that pixels really moved.
    EXPECT_GT(maxByteDifference(*once, *source), 100);
    auto again = source->clone();
    ASSERT_TRUE(gpuDiffuseRgba(*again, 3.0f, 1, 7.0f));
    EXPECT_EQ(maxByteDifference(*once, *again), 0) << "one seed, one result";
    auto otherSeed = source->clone();
    ASSERT_TRUE(gpuDiffuseRgba(*otherSeed, 3.0f, 1, 8.0f));
    EXPECT_GT(maxByteDifference(*once, *otherSeed), 100);
}

TEST_F(PassRoutines, NeighbourhoodAndMultiPassMeetAcrossTiles)
{
    auto source = opaqueNoise(130, 90, 6);
    auto once = source->clone();
    ASSERT_TRUE(gpuNeighbourhoodRgba(*once, 1));
    EXPECT_TRUE(everyPixelFromItsNeighbourhood(*source, *once, 1)) << "colours that were there";

    for (int passes : {1, 6})
    {
        SCOPED_TRACE(passes);
        // The table is built anew for each count, as its lambdas hold passes by reference.
        const std::pair<const char*, std::function<bool(SxImageRgbaBytes&)>> routines[] = {
            {"neighbourhood", [&](SxImageRgbaBytes& image) { return gpuNeighbourhoodRgba(image, passes); }},
            {"multi-pass", [&](SxImageRgbaBytes& image) { return gpuMultiPassRgba(image, passes); }}};
        for (const auto& [name, run] : routines)
        {
            SCOPED_TRACE(name);
            auto whole = source->clone();
            ASSERT_TRUE(run(*whole));
            gpuTilingSettings().tileLimit = 40;
            auto tiled = source->clone();
            ASSERT_TRUE(run(*tiled));
            // Back to 0 before the next routine, whose whole run must not be tiled.
            gpuTilingSettings().tileLimit = 0;
            EXPECT_LE(maxByteDifference(*whole, *tiled), 2);
            // If the routine left the image alone, the two runs would agree for nothing.
            EXPECT_GT(maxByteDifference(*whole, *source), 20);
        }
    }
}

TEST_F(PassRoutines, AlphaFormsWorkThroughTheirGreyTwin)
{
    SxImageAlphaByte full(50, 40);
    // In a mask of 255 throughout, each neighbour holds the same value, so neither smoothing nor
    // moving pixels may change a byte, at the borders included. The three routines run one after
    // another on the same mask.
    std::fill(full.pixels, full.pixels + full.byteCount(), uint8_t(255));
    ASSERT_TRUE(gpuMultiPassAlpha(full, 3));
    ASSERT_TRUE(gpuNeighbourhoodAlpha(full, 2));
    ASSERT_TRUE(gpuDiffuseAlpha(full, 2.0f, 2, 1.0f));
    EXPECT_TRUE(std::all_of(full.pixels, full.pixels + full.byteCount(), [](uint8_t v) { return v == 255; }));

    // A bright square on black spreads under the smoothing passes.
    SxImageAlphaByte square(50, 40);
    std::fill(square.pixels, square.pixels + square.byteCount(), uint8_t(0));
    // The square covers columns 20 to 29 and rows 15 to 24.
    for (int y = 15; y < 25; ++y)
        for (int x = 20; x < 30; ++x)
            square.getRow(y)[x] = 255;
    ASSERT_TRUE(gpuMultiPassAlpha(square, 4));
    // Column 17 lies three pixels outside the square and was black, so any light there has spread.
    // The pixel checked next is the square's corner, which has black on two sides and must lose
    // some.
    EXPECT_GT(square.getRow(20)[17], 0);
    EXPECT_LT(square.getRow(15)[20], 255);
}

namespace
{
// Left half reds, right half blues, each pixel a random shade; the edge map
// splits the halves (0 left, 200 right).
struct TwoRegions
{
    SxRef<SxImageRgbaBytes> image;
    SxImageAlphaByte edges;

    TwoRegions(int width, int height) : edges(width, height)
    {
        image = opaqueNoise(width, height, 11);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                uint8_t* p = image->getRow(y) + x * 4;
                const bool left = x < width / 2;
                // The shade lies between 60 and 249, so it cannot be mistaken for the 0 of the
                // other half: a random 200 becomes 60 + 200 % 190 = 70.
                p[1] = left ? uint8_t(60 + p[1] % 190) : 0;
                p[2] = 0;
                p[3] = left ? 0 : uint8_t(60 + p[3] % 190);
                // The step of 200 is 200 / 255 = 0.78 of the byte range, between the edge
                // differences of 0.1 and 1.0 that the tests pass in.
                edges.getRow(y)[x] = left ? 0 : 200;
            }
    }
};

// Pixels of one half that hold the other half's colour.
int crossedPixels(const SxImageRgbaBytes& image)
{
    int crossed = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const uint8_t* p = image.getRow(y) + x * 4;
            const bool left = x < image.width / 2;
            // The left half has no blue of its own and the right half no red, so either one there
            // came across. A level of 1 is let through as rounding.
            crossed += left ? (p[3] > 1) : (p[1] > 1);
        }
    return crossed;
}
} // namespace

TEST_F(PassRoutines, JitterMovesColourOnlyWithinTheEdgeMapsAreas)
{
    const TwoRegions regions(80, 60);
    struct Case
    {
        const char* name;
        // Only the edge difference is left open, so each style can be run once with the edge
        // closed and once with it open.
        std::function<bool(SxImageRgbaBytes&, float edgeDifference)> run;
    };
    const Case cases[] = {
        {"style 0", [&](SxImageRgbaBytes& i, float d) { return gpuEdgeJitterStyledRgba(i, regions.edges, 3.0f, d, 2.0f, 4, 0); }},
        {"style 1", [&](SxImageRgbaBytes& i, float d) { return gpuEdgeJitterStyledRgba(i, regions.edges, 3.0f, d, 2.0f, 4, 1); }},
        {"style 2", [&](SxImageRgbaBytes& i, float d) { return gpuEdgeJitterStyledRgba(i, regions.edges, 3.0f, d, 2.0f, 4, 2); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto kept = regions.image->clone();
        ASSERT_TRUE(c.run(*kept, 0.1f));
        // Without this check a routine that moved nothing would pass the next one, since the
        // source has no crossed pixels.
        EXPECT_GT(maxByteDifference(*kept, *regions.image), 60) << "colour moved";
        EXPECT_EQ(crossedPixels(*kept), 0) << "nothing crossed the edge";
        auto open = regions.image->clone();
        ASSERT_TRUE(c.run(*open, 1.0f));
        EXPECT_GT(crossedPixels(*open), 20) << "an edge difference of 1 lets colour cross";
    }
    auto plain = regions.image->clone();
    // This form takes no edge difference and no style, yet must keep the halves apart by itself.
    ASSERT_TRUE(gpuEdgeJitterRgba(*plain, regions.edges, 3.0f, 2.0f, 4));
    EXPECT_GT(maxByteDifference(*plain, *regions.image), 60);
    EXPECT_EQ(crossedPixels(*plain), 0);

    // Tiled, the halves still keep to themselves.
    gpuTilingSettings().tileLimit = 30;
    auto tiled = regions.image->clone();
    ASSERT_TRUE(gpuEdgeJitterStyledRgba(*tiled, regions.edges, 3.0f, 0.1f, 2.0f, 4, 0));
    EXPECT_EQ(crossedPixels(*tiled), 0);
    EXPECT_GT(maxByteDifference(*tiled, *regions.image), 60);
}

TEST_F(PassRoutines, JitterStylesAndSeeds)
{
    const TwoRegions regions(60, 40);
    auto run = [&](int style, float seed)
    {
        auto image = regions.image->clone();
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda returns
        // the image.
        EXPECT_TRUE(gpuEdgeJitterStyledRgba(*image, regions.edges, 2.0f, 0.1f, seed, 2, style));
        return image;
    };
    EXPECT_EQ(maxByteDifference(*run(5, 1.0f), *run(2, 1.0f)), 0) << "an unknown style is style 2";
    EXPECT_EQ(maxByteDifference(*run(0, 1.0f), *run(0, 1.0f)), 0) << "one seed, one result";
    EXPECT_GT(maxByteDifference(*run(0, 1.0f), *run(0, 2.0f)), 60);
    EXPECT_GT(maxByteDifference(*run(0, 1.0f), *run(1, 1.0f)), 60);
    EXPECT_GT(maxByteDifference(*run(0, 1.0f), *run(2, 1.0f)), 60);

    SxImageAlphaByte full(40, 30);
    std::fill(full.pixels, full.pixels + full.byteCount(), uint8_t(255));
    SxImageAlphaByte flat(40, 30);
    std::fill(flat.pixels, flat.pixels + flat.byteCount(), uint8_t(0));
    // The flat edge map has no step to stop at, and the full mask has only one value to move. The
    // second routine works on the result of the first.
    ASSERT_TRUE(gpuEdgeJitterStyledAlpha(full, flat, 3.0f, 0.1f, 1.0f, 3, 1));
    ASSERT_TRUE(gpuEdgeJitterAlpha(full, flat, 3.0f, 1.0f, 3));
    EXPECT_TRUE(std::all_of(full.pixels, full.pixels + full.byteCount(), [](uint8_t v) { return v == 255; }));
}

namespace
{
SxImageAlphaByte noiseMask(int width, int height, unsigned seed)
{
    SxImageAlphaByte noise(width, height);
    std::mt19937 random(seed);
    // Blocks of 4 pixels, so that the roughening has features to follow.
    std::vector<uint8_t> blocks(size_t((width + 3) / 4) * size_t((height + 3) / 4));
    for (auto& b : blocks)
        b = uint8_t(random() & 0xff);
    // In a mask 120 wide, which has 30 blocks to a row, pixel (9, 5) reads block 1 * 30 + 2 = 32.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            noise.getRow(y)[x] = blocks[size_t(y / 4) * size_t((width + 3) / 4) + size_t(x / 4)];
    return noise;
}

SxImageAlphaByte discMask(int width, int height, float radius)
{
    SxImageAlphaByte disc(width, height);
    // A hard edge without soft values. The comparison is strict: in a 120 x 100 mask with radius
    // 30, pixel (89, 50) is inside and (90, 50), exactly 30 from the middle, is outside.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            disc.getRow(y)[x] = std::hypot(x - width / 2.0f, y - height / 2.0f) < radius ? 255 : 0;
    return disc;
}

int differingBytes(const SxImageAlphaByte& a, const SxImageAlphaByte& b, int tolerance)
{
    int count = 0;
    // Both masks must have the same size, as only a's length bounds the loop. A difference equal
    // to the tolerance does not count; with 128, a flip between 0 and 255 counts and a slight
    // softening does not.
    for (size_t i = 0; i < a.byteCount(); ++i)
        count += std::abs(int(a.pixels[i]) - int(b.pixels[i])) > tolerance;
    return count;
}
} // namespace

TEST_F(PassRoutines, RougheningMovesTheEdgeAlongTheSourceAndTilesMeet)
{
    const SxImageAlphaByte noise = noiseMask(120, 100, 3);
    const SxImageAlphaByte disc = discMask(120, 100, 30.0f);
    auto roughen = [&](float scale, float seed, bool alternative)
    {
        SxImageAlphaByte mask(disc);
        EXPECT_TRUE(gpuRoughenEdgesAlpha(mask, noise, scale, seed, 4.0f, alternative));
        return mask;
    };
    // This is the baseline for the rough masks, so that what blurring and sharpening do by
    // themselves is not taken for roughening.
    const SxImageAlphaByte smooth = roughen(0.0f, 1.0f, false);
    // Scale 0: the blurred disc sharpened again, close to the disc itself.
    EXPECT_LT(differingBytes(smooth, disc, 128), 40);
    // (60, 50) is the disc's middle; (5, 5) is about 71 pixels from it, far beyond the radius of
    // 30.
    EXPECT_EQ(smooth.getRow(50)[60], 255);
    EXPECT_EQ(smooth.getRow(5)[5], 0);
    for (bool alternative : {false, true})
    {
        SCOPED_TRACE(alternative);
        const SxImageAlphaByte rough = roughen(1.0f, 1.0f, alternative);
        EXPECT_GT(differingBytes(rough, smooth, 128), 60) << "the edge moved";
        EXPECT_EQ(rough.getRow(50)[60], 255) << "the middle stays";
        EXPECT_EQ(rough.getRow(5)[5], 0) << "far outside stays";
        EXPECT_GT(differingBytes(rough, roughen(1.0f, 2.0f, alternative), 128), 30) << "another seed, another edge";
        // Only this one run is tiled; the limit must be 0 again before the loop makes the other
        // form's whole masks.
        gpuTilingSettings().tileLimit = 40;
        const SxImageAlphaByte tiled = roughen(1.0f, 1.0f, alternative);
        gpuTilingSettings().tileLimit = 0;
        EXPECT_EQ(differingBytes(rough, tiled, 2), 0) << "tiles meet without seams";
    }

    SxImageAlphaByte full(50, 40);
    std::fill(full.pixels, full.pixels + full.byteCount(), uint8_t(255));
    // A mask that is full everywhere has no edge to move, whatever the noise says.
    ASSERT_TRUE(gpuRoughenEdgesAlpha(full, noiseMask(50, 40, 4), 0.5f, 1.0f, 3.0f, false));
    EXPECT_TRUE(std::all_of(full.pixels, full.pixels + full.byteCount(), [](uint8_t v) { return v == 255; }));
}

TEST_F(PassRoutines, TwoStageRougheningUsesBothSources)
{
    const SxImageAlphaByte disc = discMask(100, 90, 28.0f);
    const SxImageAlphaByte first = noiseMask(100, 90, 5);
    const SxImageAlphaByte second = noiseMask(100, 90, 6);
    SxImageAlphaByte flat(100, 90);
    // One constant value gives a stage no features to follow. Putting it in place of either source
    // shows whether that source matters: a stage that ignored its source would return the same
    // mask.
    std::fill(flat.pixels, flat.pixels + flat.byteCount(), uint8_t(128));
    auto roughen = [&](const SxImageAlphaByte& a, const SxImageAlphaByte& b, float scale)
    {
        SxImageAlphaByte mask(disc);
        EXPECT_TRUE(gpuRoughenEdgesTwoStageAlpha(mask, a, b, scale, 1.0f, 3.0f, 2.0f));
        return mask;
    };
    const SxImageAlphaByte both = roughen(first, second, 1.0f);
    // Scale 0 with the same sources is the unroughened baseline.
    EXPECT_GT(differingBytes(both, roughen(first, second, 0.0f), 128), 60);
    EXPECT_GT(differingBytes(both, roughen(flat, second, 1.0f), 128), 30) << "the first source counts";
    EXPECT_GT(differingBytes(both, roughen(first, flat, 1.0f), 128), 30) << "the second source counts";
    // The disc's middle, and a corner about 64 pixels from it with a radius of 28.
    EXPECT_EQ(both.getRow(45)[50], 255);
    EXPECT_EQ(both.getRow(2)[2], 0);
    gpuTilingSettings().tileLimit = 40;
    const SxImageAlphaByte tiled = roughen(first, second, 1.0f);
    gpuTilingSettings().tileLimit = 0;
    // The second stage reads its tile's own size; the seam test holds for the pixel-local texts used here.
    EXPECT_EQ(differingBytes(both, tiled, 2), 0);
}
