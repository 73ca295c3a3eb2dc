/*
 * Runs the tiled GPU tensor routines on noisy diagonal stripes and a sample photo, and measures
 * what they do to the pixels. The common path is wholeAndTiled, which runs a routine on two copies
 * of a source, in one tile and with a small tile limit; expectSeamless then looks for differences
 * gathered at tile borders, and roughnessAlong compares the noise along the stripes with the swing
 * across them. Tile and texture limits are changed through the global gpuTilingSettings(). The
 * routines overwrite the image they are given, so runs to be compared need their own copies.
 */
#include "GpuTestSupport.h"

#include "gpu/GPUImageFilterGroup.h"
#include "gpu/GPUImageTensorFilters.h"
#include "gpu/GPUImageTensorRoutines.h"
#include "gpu/GPUImageTiledRoutines.h"
#include "imaging/DiffusionTensors.h"
#include "imaging/ImageFileWriter.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageBridge.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImageRgbaFloat.h"
#include "imaging/SxImageSampling.h"
#include "support/TestEnvironment.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace
{
// Puts the global tiling settings back to their defaults after each test, also when an ASSERT
// ended it early, so that a lowered tile or texture limit can't reach the next one.
class TensorRoutines : public GpuTest
{
protected:
    void TearDown() override
    {
        gpuTilingSettings() = GPUTilingSettings();
        GpuTest::TearDown();
    }
};

SxRef<SxImageRgbaBytes> copyOf(const SxImageRgbaBytes& image)
{
    return image.clone();
}

// Diagonal colour stripes (period 12) with noise: structure to smooth along.
SxRef<SxImageRgbaBytes> makeNoisyStripes(int width, int height, unsigned seed)
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(width, height));
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // x + 2y is constant along (2, -1), since 2 + 2 x (-1) = 0, so the stripes run that
            // way. The tests use this vector for "along" and (1, 2) for "across".
            const double wave = 0.5 + 0.35 * std::sin((x + 2 * y) * 2.0 * 3.14159265 / 12.0);
            // Draws fresh noise from -20 to 20 for each channel. The cast to int has to come
            // before the subtraction, which would wrap round in unsigned arithmetic.
            auto channel = [&](double scale)
            { return uint8_t(std::clamp(int(wave * 255.0 * scale) + int(random() % 41) - 20, 0, 255)); };
            // C++ leaves the order of these three draws to the compiler, so the bytes may differ
            // between builds. The tests compare runs on the same image and don't rely on fixed
            // values.
            image->setPixel(ColourWord::make(255, channel(1.0), channel(0.8), channel(0.6)), x, y);
        }
    return image;
}

// The routine on a copy of the source, once in one tile and once with the
// tile limit lowered; both results.
std::pair<SxRef<SxImageRgbaBytes>, SxRef<SxImageRgbaBytes>>
wholeAndTiled(const SxImageRgbaBytes& source, int limit, const std::function<bool(SxImageRgbaBytes&)>& routine)
{
    auto whole = copyOf(source);
    auto tiled = copyOf(source);
    // 0 stands for no lowered limit. It's set again at the end, so later runs in the same test
    // start from one tile.
    gpuTilingSettings().tileLimit = 0;
    EXPECT_TRUE(routine(*whole));
    gpuTilingSettings().tileLimit = limit;
    EXPECT_TRUE(routine(*tiled));
    gpuTilingSettings().tileLimit = 0;
    return {whole, tiled};
}

// Walks and smoothing read their textures at sub-texel positions, which GPU
// filtering resolves only to a fraction of a texel (llvmpipe: 1/256); tiles
// of another size reach a position by other float steps, and a walk that
// reads one direction a hair differently can end a texel apart. So tiled and
// whole runs differ by a level or two here and there all over the image; a
// seam is difference gathered at the tile borders. Both are measured.
void expectSeamless(const SxImageRgbaBytes& whole, const SxImageRgbaBytes& tiled, int edge)
{
    double nearSum = 0.0;
    double farSum = 0.0;
    int nearCount = 0;
    int farCount = 0;
    for (int y = 0; y < whole.height; ++y)
        for (int x = 0; x < whole.width; ++x)
        {
            // Distance in pixels to the nearest tile border, counted from 0 on both sides: with an
            // edge of 48, columns 47 and 48 give 0, and 46 and 49 give 1. This relies on tiles
            // that start at the top left and advance by edge.
            const int dx = std::min(x % edge, edge - 1 - x % edge);
            const int dy = std::min(y % edge, edge - 1 - y % edge);
            // Marks a band four pixels wide around each inner border. The bounds on x and y leave
            // out the image's own edge, which is no seam.
            const bool nearBorder = (dx < 2 && x >= 2 && x < whole.width - 2) || (dy < 2 && y >= 2 && y < whole.height - 2);
            for (int c = 1; c < 4; ++c)
            {
                const int d = std::abs(int(whole.getRow(y)[x * 4 + c]) - int(tiled.getRow(y)[x * 4 + c]));
                (nearBorder ? nearSum : farSum) += d;
                ++(nearBorder ? nearCount : farCount);
            }
        }
    // The 1 avoids a division by zero when the image has no inner border; the mean is then 0.
    const double near = nearSum / std::max(nearCount, 1);
    const double far = farSum / std::max(farCount, 1);
    EXPECT_LT(far, 0.3) << "tiled and whole runs differ overall";
    // When both runs nearly agree, with far at 0.1 say, the floor of 0.3 applies; with far at 0.25
    // the border may reach 0.5.
    EXPECT_LT(near, std::max(0.3, 2.0 * far)) << "difference gathers at the tile borders: " << near << " vs " << far;
    EXPECT_LE(maxByteDifference(whole, tiled), 16);
}

// Mean absolute difference of the colour bytes of neighbours along (dx, dy).
double roughnessAlong(const SxImageRgbaBytes& image, int dx, int dy)
{
    double sum = 0.0;
    int count = 0;
    // The margin of 4 keeps the neighbour inside the image for steps of up to 4 pixels. An image
    // needs at least 9 pixels each way, or nothing is counted and the final division has no
    // meaning.
    for (int y = 4; y + 4 < image.height; ++y)
        for (int x = 4; x + 4 < image.width; ++x)
            for (int c = 1; c < 4; ++c)
            {
                sum += std::abs(int(image.getRow(y)[x * 4 + c]) - int(image.getRow(y + dy)[(x + dx) * 4 + c]));
                ++count;
            }
    return sum / count;
}

// Lays a tensor field out as the float image that gpuAnisotropicTile reads: channel 0 stays 0, and
// xx, xy and yy follow in channels 1 to 3.
SxRef<SxImageRgbaFloat> tensorImageOf(const TensorField& field)
{
    auto image = SxRef<SxImageRgbaFloat>::adopt(new SxImageRgbaFloat(field.width, field.height));
    for (int y = 0; y < field.height; ++y)
        for (int x = 0; x < field.width; ++x)
            image->setPixel({{0.0f, field.txx(x, y), field.txy(x, y), field.tyy(x, y)}}, x, y);
    return image;
}
} // namespace

TEST(TensorRoutinePlans, BlurSpreadsTileEdgesAndOverlaps)
{
    const TensorBlurSetting twelve = tensorBlurSetting(12.0f);
    EXPECT_FLOAT_EQ(twelve.spread, 1.5f);
    EXPECT_EQ(twelve.passCount, 1);
    const TensorBlurSetting wide = tensorBlurSetting(25.0f);
    EXPECT_FLOAT_EQ(wide.spread, 1.25f);
    EXPECT_EQ(wide.passCount, 3);

    // Smoothing: length 10 at document scale 1 pads by 20; a tensor image of
    // half the width is cut with half the edge and half the overlap.
    const TensorTilePlan smooth = anisotropicSmoothTilePlan(1900, 10.0f, 1.0f, 0.5f);
    EXPECT_EQ(smooth.overlap, 20);
    EXPECT_EQ(smooth.tensorOverlap, 10);
    EXPECT_EQ(smooth.tensorEdge, 950);

    // The walks: 25 s, or the longest walk's reach when it is farther.
    const TensorTilePlan shortWalk = anisotropicTilePlan(2000, 2048, 1024, 1.0f, 2.0f, 1.0f);
    EXPECT_EQ(shortWalk.overlap, 50);
    // The longest walk is sqrt(2 x 200) x 2 = 40, and a tenth more makes 44. The overlap has to
    // reach this far, or walks from pixels at a tile's border would leave what the tile holds.
    const TensorTilePlan longWalk = anisotropicTilePlan(2000, 512, 512, 0.5f, 200.0f, 2.0f);
    EXPECT_GE(longWalk.overlap, int(std::ceil(40.0 * 1.1)));
    EXPECT_EQ(longWalk.tensorOverlap, int(0.5f * float(longWalk.overlap)));
    EXPECT_EQ(longWalk.tensorEdge, 1000);

    EXPECT_EQ(gpuRoutineTileEdge(GpuTiledRoutine::anisotropic, 16384, 1), 1000);
    EXPECT_EQ(gpuRoutineTileEdge(GpuTiledRoutine::anisotropic, 4096, 8), 2000);
    // A limit of 1500 caps the edge at 1500, where 4096 leaves it at 2000 with the same last
    // argument.
    EXPECT_EQ(gpuRoutineTileEdge(GpuTiledRoutine::anisotropic, 1500, 8), 1500);
}

TEST_F(TensorRoutines, TensorAnglesGiveTheOrientationImageAtItsWorkingSize)
{
    for (const auto& [w, h] : {std::pair<int, int>{2000, 1000}, std::pair<int, int>{500, 250}})
    {
        auto image = makeNoisyStripes(w, h, 1);
        ASSERT_TRUE(gpuTensorAngles(*image, 2.0f, 12.0f, false));
        // The routine changes the size of the image as well as its content: 2000 x 1000 shrinks
        // and 500 x 250 grows to the same 1001 x 501. With true as the last argument, as below,
        // the image keeps its own size.
        EXPECT_EQ(image->width, 1001);
        EXPECT_EQ(image->height, 501);
    }

    // Stripes along (2, -1): the direction stored runs along them, clearly.
    auto stripes = makeNoisyStripes(160, 120, 2);
    auto [whole, tiled] =
        wholeAndTiled(*stripes, 48, [](SxImageRgbaBytes& image) { return gpuTensorAngles(image, 2.0f, 12.0f, true); });
    ASSERT_EQ(whole->width, 160);
    expectSeamless(*whole, *tiled, 48);
    const uint32_t p = whole->getPixel(80, 60);
    const float dx = (ColourWord::red(p) - 128) / 127.5f;
    const float dy = (ColourWord::green(p) - 128) / 127.5f;
    const float length = std::hypot(dx, dy);
    // A vector near length 0 carries no direction, and the division below would then mean nothing.
    ASSERT_GT(length, 0.3f);
    // This is the cosine of the angle between the stored vector and (2, -1), whose length is sqrt
    // 5. For (0.894, -0.447) it is (1.789 + 0.447) / 2.236 = 1, and 0.9 still passes, about 26
    // degrees off. fabs accepts either sign.
    EXPECT_NEAR(std::fabs(dx * 2.0f - dy) / (length * std::sqrt(5.0f)), 1.0f, 0.1f) << dx << ", " << dy;
}

TEST_F(TensorRoutines, SmoothingFollowsTheStructureWithoutSeams)
{
    auto stripes = makeNoisyStripes(200, 150, 3);
    auto orientation = copyOf(*stripes);
    ASSERT_TRUE(gpuTensorAngles(*orientation, 2.0f, 12.0f, true));
    // The orientation image at half size: tiles of it are scaled alike.
    resizeInPlace(*orientation, 100, 75, ResampleMode::bilinear);

    auto [whole, tiled] = wholeAndTiled(*stripes, 64,
                                        [&](SxImageRgbaBytes& image)
                                        { return gpuAnisotropicSmoothRgba(image, *orientation, 6.0f, 1.0f); });
    expectSeamless(*whole, *tiled, 64);
    // Noise along the stripes is gone; across them the stripes stay.
    EXPECT_LT(roughnessAlong(*whole, 2, -1), 0.6 * roughnessAlong(*stripes, 2, -1));
    // A step of (1, 2) moves the phase by 5 of the 12 units of a period, nearly from crest to
    // trough, so this roughness is mainly the swing of the stripes and not the noise.
    EXPECT_GT(roughnessAlong(*whole, 1, 2), 0.6 * roughnessAlong(*stripes, 1, 2));

    SxImageRgbaBytes empty;
    // An empty image counts as done, not as a failure.
    EXPECT_TRUE(gpuAnisotropicSmoothRgba(empty, *orientation, 6.0f, 1.0f));
}

TEST_F(TensorRoutines, SmoothSharpenRunsTheWholeChainIntoTheDestination)
{
    auto source = makeNoisyStripes(180, 140, 4);
    auto orientation = copyOf(*source);
    ASSERT_TRUE(gpuTensorAngles(*orientation, 2.0f, 12.0f, true));
    // Source and destination are separate here, so the runs below can start from a blank image and
    // whatever they hold afterwards was written by the chain.
    auto run = [&](SxImageRgbaBytes& destination)
    {
        return gpuSmoothSharpenRgba(destination, *source, *orientation, 6.0f, 3.0f, 0.5f, 2.0f, 0.5f, 3.0f, 0.5f,
                                    1.0f);
    };
    auto blank = makeConstantImage(180, 140, 0);
    auto [whole, tiled] = wholeAndTiled(*blank, 56, run);
    expectSeamless(*whole, *tiled, 56);
    EXPECT_GT(maxByteDifference(*whole, *source), 10) << "the chain changed the colours";
    EXPECT_LT(roughnessAlong(*whole, 2, -1), roughnessAlong(*source, 2, -1));

    // A smaller destination takes the top-left part of the result.
    SxImageRgbaBytes smaller(100, 60);
    ASSERT_TRUE(run(smaller));
    // The tile limit is back at 0, so both results come from one-tile runs. The loop compares all
    // four bytes of a pixel, alpha included.
    int worst = 0;
    for (int y = 0; y < smaller.height; ++y)
        for (int x = 0; x < smaller.width * 4; ++x)
            worst = std::max(worst, std::abs(int(smaller.getRow(y)[x]) - int(whole->getRow(y)[x])));
    EXPECT_LE(worst, 2);
}

TEST_F(TensorRoutines, AnisotropicWalksKeepMaskedPixelsAndMeetWithoutSeams)
{
    auto source = makeNoisyStripes(150, 110, 5);
    // Mask 0 holds a pixel and 255 lets it be smoothed: columns 0 to 59 should come out nearly as
    // they went in, the rest with less noise along the stripes.
    SxImageAlphaByte mask(150, 110);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            mask.getRow(y)[x] = x < 60 ? 0 : 255;

    auto [whole, tiled] =
        wholeAndTiled(*source, 48, [&](SxImageRgbaBytes& image)
                      { return gpuAnisotropicRgba(image, 30.0f, 1.0f, 45.0f, 1.5f, nullptr, &mask); });
    expectSeamless(*whole, *tiled, 48);
    int keptWorst = 0;
    for (int y = 0; y < 110; ++y)
        for (int x = 0; x < 60; ++x)
        {
            EXPECT_EQ(whole->getRow(y)[x * 4], 255);
            for (int c = 1; c < 4; ++c)
                keptWorst = std::max(keptWorst, std::abs(int(whole->getRow(y)[x * 4 + c]) -
                                                         int(source->getRow(y)[x * 4 + c])));
        }
    EXPECT_LE(keptWorst, 4) << "where the mask is 0 each pass adds the pixel's own colour (8 roundings)";
    SxImageRgbaBytes right(90, 110);
    SxImageRgbaBytes rightSource(90, 110);
    // PixelBox includes its last column and row: 60 to 149 is 90 columns and 0 to 109 is 110 rows.
    // Measuring the whole image would mix the held columns into the ratio.
    copyRectFrom(right, *whole, PixelBox(60, 0, 149, 109), juce::Point<float>(0, 0));
    copyRectFrom(rightSource, *source, PixelBox(60, 0, 149, 109), juce::Point<float>(0, 0));
    EXPECT_LT(roughnessAlong(right, 2, -1), 0.6 * roughnessAlong(rightSource, 2, -1));

    // Refused or empty work leaves the image as it was.
    for (float step : {0.0f, -5.0f, 400.0f})
    {
        auto image = copyOf(*source);
        // A step of 0, below 0 or beyond a full turn is refused with false. The first amount at 0,
        // further down, is a success with nothing to do; the image stays untouched in both cases.
        EXPECT_FALSE(gpuAnisotropicRgba(*image, 30.0f, 1.0f, step, 1.5f, nullptr, nullptr)) << step;
        EXPECT_EQ(maxByteDifference(*image, *source), 0) << step;
    }
    auto unchanged = copyOf(*source);
    EXPECT_TRUE(gpuAnisotropicRgba(*unchanged, 0.0f, 1.0f, 45.0f, 1.5f, nullptr, nullptr));
    EXPECT_EQ(maxByteDifference(*unchanged, *source), 0);
}

TEST_F(TensorRoutines, AnisotropicTakesTheCpuPathBelow2000PixelTextures)
{
    auto source = makeNoisyStripes(90, 70, 6);
    const TensorField field = computeDiffusionTensors(SxImageAlphaByte(*source));
    // A mask of zeros would hold the pixels on the GPU path, so a result that clearly differs from
    // the source shows that the other path ran.
    SxImageAlphaByte zeroMask(90, 70);
    std::fill(zeroMask.pixels, zeroMask.pixels + zeroMask.byteCount(), uint8_t(0));

    // One below the 2000 of the test's name. The setting also holds for the half-size field
    // further down, until TearDown resets it.
    gpuTilingSettings().maxTextureSize = 1999;
    auto image = copyOf(*source);
    ASSERT_TRUE(gpuAnisotropicRgba(*image, 20.0f, 1.0f, 60.0f, 1.0f, &field, &zeroMask));
    auto reference = copyOf(*source);
    reference->smoothAlongMask(20.0f, 1.0f, 60.0f, 1.0f, &field);
    EXPECT_EQ(maxByteDifference(*image, *reference), 0) << "the streamline smoothing, the mask ignored";
    EXPECT_GT(maxByteDifference(*image, *source), 10);

    // A field at half size is enlarged to the image first.
    TensorField half;
    half.width = 45;
    half.height = 35;
    // The values are stored one component after another, each row by row, so c has to be the
    // outermost loop. Taking every second pixel reads up to column 88 and row 68, inside 90 x 70.
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < 35; ++y)
            for (int x = 0; x < 45; ++x)
                half.values.push_back(field.at(c, x * 2, y * 2));
    auto fromHalf = copyOf(*source);
    ASSERT_TRUE(gpuAnisotropicRgba(*fromHalf, 20.0f, 1.0f, 60.0f, 1.0f, &half, nullptr));
    EXPECT_GT(maxByteDifference(*fromHalf, *source), 10);
}

TEST_F(TensorRoutines, SinglePassAndOneTileRoutinesMatchTheWholeImageRuns)
{
    auto source = makeNoisyStripes(140, 100, 7);
    auto [whole, tiled] =
        wholeAndTiled(*source, 40, [&](SxImageRgbaBytes& image)
                      { return gpuAnisotropicSinglePassRgba(image, 30.0f, 1.0f, 1.5f, nullptr, nullptr, 0.0f); });
    expectSeamless(*whole, *tiled, 40);
    EXPECT_LT(roughnessAlong(*whole, 2, -1), 0.8 * roughnessAlong(*source, 2, -1));

    // One tile through gpuAnisotropicTile is the whole routine with that field.
    const TensorField field = computeDiffusionTensors(SxImageAlphaByte(*source));
    auto tensors = tensorImageOf(field);
    auto viaTile = copyOf(*source);
    int i = 0;
    int j = 0;
    // An edge of 2000 covers the 140 x 100 image, so there is only the tile at (0, 0). Both runs
    // get the same tensors, which is why the bytes have to match exactly.
    ASSERT_TRUE(gpuAnisotropicTile(*viaTile, 25.0f, 1.0f, 90.0f, 1.5f, *tensors, nullptr, i, j, 2000));
    auto viaRoutine = copyOf(*source);
    ASSERT_TRUE(gpuAnisotropicRgba(*viaRoutine, 25.0f, 1.0f, 90.0f, 1.5f, &field, nullptr));
    EXPECT_EQ(maxByteDifference(*viaTile, *viaRoutine), 0);
    EXPECT_GT(maxByteDifference(*viaTile, *source), 10);
}

// The spread (standard deviation) of a bright bar blurred along a row.
double spreadAcross(const SxImageRgbaBytes& image)
{
    // Treats the red bytes of the middle row as weights and takes the root of the mean square less
    // the squared mean. The row needs at least one red byte above 0, or weight is 0.
    double sum = 0.0;
    double squares = 0.0;
    double weight = 0.0;
    const uint8_t* row = image.getRow(image.height / 2);
    for (int x = 0; x < image.width; ++x)
    {
        const double v = row[x * 4 + 1];
        sum += v * x;
        squares += v * x * x;
        weight += v;
    }
    const double mean = sum / weight;
    return std::sqrt(squares / weight - mean * mean);
}

TEST_F(TensorRoutines, WideGaussiansOnBlockMeansKeepTheGroupsSpread)
{
    // Wide radii run on block means and are enlarged back; the blur keeps the
    // width the group gives at full size.
    for (float radius : {10.0f, 24.0f, 25.0f, 40.0f, 60.0f, 88.0f, 89.0f, 177.0f, 400.0f})
    {
        SCOPED_TRACE(radius);
        // Six radii on each side and a margin keep the blurred tails inside the row; a cut tail
        // would make the spread come out too small. Radius 10 gives 184 pixels, radius 400 gives
        // 4864.
        const int width = int(radius * 12.0f) + 64;
        auto bar = makeConstantImage(width, 16, 0);
        for (int y = 0; y < 16; ++y)
            for (int x = width / 2 - 8; x <= width / 2 + 8; ++x)
                bar->getRow(y)[x * 4 + 1] = 255;
        auto reference = applyFilterTiled(*bar,
                                          [&](const PixelBox&)
                                          {
                                              auto blur = std::make_unique<GPUImageGaussianBlur>();
                                              blur->setBlurRadius(radius, 2);
                                              return blur;
                                          },
                                          8000);
        ASSERT_TRUE(reference);
        auto blurred = copyOf(*bar);
        ASSERT_TRUE(gpuGaussianBlurRgba(*blurred, radius));
        // Variances add when one profile is blurred by another. The bar is 8 + 1 + 8 = 17 pixels
        // wide, with a variance of 289 / 12 = 24.1, so taking that off leaves the share of the
        // blur.
        const double barVariance = 17.0 * 17.0 / 12.0;
        const double expected = std::sqrt(std::pow(spreadAcross(*reference), 2.0) - barVariance);
        const double got = std::sqrt(std::pow(spreadAcross(*blurred), 2.0) - barVariance);
        EXPECT_NEAR(got / expected, 1.0, 0.1) << got << " vs " << expected;
    }

    auto source = makeNoisyStripes(240, 180, 8);
    for (float radius : {20.0f, 120.0f})
    {
        SCOPED_TRACE(radius);
        auto [whole, tiled] =
            wholeAndTiled(*source, 24, [&](SxImageRgbaBytes& image) { return gpuGaussianBlurRgba(image, radius); });
        // Radius 120 is five times the tile limit of 24, and the tiled result still has to stay
        // within 2 levels of the whole one.
        EXPECT_LE(maxByteDifference(*whole, *tiled), 2);
    }
}

// The routines over the sample portrait, each in one tile and in tiles of
// 128, on a contact sheet in the build folder for a person to judge.
TEST_F(TensorRoutines, PortraitContactSheet)
{
    juce::String reason;
    auto photo = loadSxImageFromFile(TestEnvironment::sourceDir().getChildFile("samples/astronaut.png"), &reason);
    ASSERT_TRUE(photo) << reason;
    const float scale = tensorScaleOf(photo->width, photo->height);
    auto orientation = copyOf(*photo);
    // With false as the last argument the orientation image gets the routine's working size and
    // not the photo's, so it's resized for display below.
    ASSERT_TRUE(gpuTensorAngles(*orientation, 3.0f, 12.0f, false));

    struct Cell
    {
        juce::String label;
        std::function<bool(SxImageRgbaBytes&)> run;
    };
    const std::vector<Cell> cells = {
        {"smooth along orientation",
         [&](SxImageRgbaBytes& image) { return gpuAnisotropicSmoothRgba(image, *orientation, 30.0f, scale); }},
        {"smooth + motion + sharpen",
         [&](SxImageRgbaBytes& image)
         {
             // The destination is overwritten, so the source is a copy and not the same image
             // passed twice.
             auto source = copyOf(image);
             return gpuSmoothSharpenRgba(image, *source, *orientation, 30.0f, 2.0f, 0.0f, 2.0f, 0.6f, 4.0f, 0.6f,
                                         scale);
         }},
        {"anisotropic 45 deg steps",
         [&](SxImageRgbaBytes& image) { return gpuAnisotropicRgba(image, 40.0f, 1.0f, 45.0f, 1.5f, nullptr, nullptr); }},
    };

    std::vector<std::pair<juce::String, SxRef<SxImageRgbaBytes>>> shown = {{"photo", photo}};
    {
        // The orientation image as colours, at the photo's size.
        auto view = copyOf(*orientation);
        resizeInPlace(*view, photo->width, photo->height, ResampleMode::bilinear);
        // Makes alpha opaque, so that the other three bytes show as plain colours on the sheet.
        for (int y = 0; y < view->height; ++y)
            for (int x = 0; x < view->width; ++x)
                view->getRow(y)[x * 4] = 255;
        shown.push_back({"tensor angles", view});
    }
    for (const Cell& cell : cells)
    {
        SCOPED_TRACE(cell.label);
        auto [whole, tiled] = wholeAndTiled(*photo, 128, cell.run);
        expectSeamless(*whole, *tiled, 128);
        EXPECT_GT(maxByteDifference(*whole, *photo), 20);
        shown.push_back({cell.label + ", one tile", whole});
        shown.push_back({cell.label + ", tiles of 128", tiled});
    }

    const int w = photo->width;
    const int h = photo->height;
    const int columns = 4;
    const int strip = 22;
    // Rounds up: the photo, the orientation view and two images for each of three cells make 8,
    // and (8 + 3) / 4 = 2 rows.
    const int rows = int(shown.size() + columns - 1) / columns;
    juce::Image sheet(juce::Image::RGB, columns * w, rows * (h + strip), true);
    {
        // The inner block ends the Graphics object before the sheet is read, since drawing may be
        // completed only when it's destroyed.
        juce::Graphics g(sheet);
        g.fillAll(juce::Colour(0xff202020));
        for (size_t n = 0; n < shown.size(); ++n)
        {
            // Pictures fill the sheet row by row: n = 5 lands in column 1 of row 1, with its label
            // in the strip above it.
            const int x = int(n % size_t(columns)) * w;
            const int y = int(n / size_t(columns)) * (h + strip);
            g.drawImageAt(toJuceImage(*shown[n].second).convertedToFormat(juce::Image::RGB), x, y + strip);
            g.setColour(juce::Colours::white);
            g.setFont(15.0f);
            g.drawText(shown[n].first, x + 6, y, w - 12, strip, juce::Justification::centredLeft);
        }
    }
    const juce::File out = juce::File(ZOV_BUILD_DIR).getChildFile("tensor_routines_sheet.png");
    // With the old sheet removed first, a failed write can't leave an earlier one behind to be
    // judged.
    out.deleteFile();
    EXPECT_TRUE(writeImageFile(SxImageRgbaBytes(sheet), out));
}
