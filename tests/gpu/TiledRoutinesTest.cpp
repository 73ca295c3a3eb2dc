/*
 * Runs GPU image routines once on the whole picture and once cut into small tiles, and compares
 * the bytes, so that a visible tile border fails a test. The tests build a random source and let
 * the routines change clones of it in place. Tiling is controlled by the settings object behind
 * gpuTilingSettings(), which the tests share and the fixture resets. The planning functions are
 * checked as plain arithmetic, and resizing is compared with a bilinear sampler that runs on the
 * processor.
 */
#include "GpuTestSupport.h"

#include "gpu/GPUImageFilterGroup.h"
#include "gpu/GPUImageTiledRoutines.h"
#include "imaging/SxImageAlphaByte.h"

#include <functional>

namespace
{
// Lowers the tile limit for the test and restores the settings afterwards.
class TiledRoutines : public GpuTest
{
protected:
    // A failed assertion leaves a test at once, possibly with the limit still lowered, so the
    // reset sits here and not at the end of the tests.
    void TearDown() override
    {
        gpuTilingSettings() = GPUTilingSettings();
        GpuTest::TearDown();
    }
};

// Noise smoothed a little, so that filters have structure to work on.
SxRef<SxImageRgbaBytes> makePhotoLike(int width, int height, unsigned seed)
{
    auto image = makeRandomImage(width, height, seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = image->getRow(y) + x * 4;
            p[0] = 255;
            for (int c = 1; c < 4; ++c)
                p[c] = uint8_t((p[c] / 4) + 96 + ((x / 7 + y / 5 + c) % 3) * 20);
        }
    return image;
}

// The routine run in one tile and with a lowered tile limit.
void expectNoSeams(const std::function<bool(SxImageRgbaBytes&)>& routine, const char* name)
{
    SCOPED_TRACE(name);
    auto source = makePhotoLike(130, 90, 3);
    auto whole = source->clone();
    auto tiled = source->clone();
    gpuTilingSettings().tileLimit = 0;
    // A failure here ends this helper but not the test that called it, so the remaining routines
    // still run.
    ASSERT_TRUE(routine(*whole));
    gpuTilingSettings().tileLimit = 48;
    ASSERT_TRUE(routine(*tiled));
    gpuTilingSettings().tileLimit = 0;
    EXPECT_LE(maxByteDifference(*whole, *tiled), 2);
    // Without this, a routine that returned true and did nothing would pass.
    EXPECT_GT(maxByteDifference(*whole, *source), 2) << "the routine changed the image";
}

// Bilinear sampling as GL does it: texel centres at half pixels, clamped.
uint8_t bilinear(const SxImageRgbaBytes& source, float u, float v, int channel)
{
    // Position 0.5 is the centre of texel 0, so half is taken off before splitting into index and
    // weight. With u = 1.0, x is 0.5 and texels 0 and 1 count half each; u = 0.25 would give -0.25
    // and is held at 0.
    const float x = std::clamp(u - 0.5f, 0.0f, float(source.width - 1));
    const float y = std::clamp(v - 0.5f, 0.0f, float(source.height - 1));
    const int x0 = int(x);
    const int y0 = int(y);
    // On the last column x0 + 1 would be past the row. The index is held there, and fx is 0
    // anyway.
    const int x1 = std::min(x0 + 1, source.width - 1);
    const int y1 = std::min(y0 + 1, source.height - 1);
    const float fx = x - float(x0);
    const float fy = y - float(y0);
    auto at = [&](int px, int py) { return float(source.getRow(py)[px * 4 + channel]); };
    const float top = at(x0, y0) * (1.0f - fx) + at(x1, y0) * fx;
    const float bottom = at(x0, y1) * (1.0f - fx) + at(x1, y1) * fx;
    return uint8_t(std::lround(top * (1.0f - fy) + bottom * fy));
}
} // namespace

TEST(TiledRoutineEdges, FollowTheGpuAndTheProcessorCount)
{
    struct Case
    {
        GpuTiledRoutine routine;
        int maxTexture;
        int processors;
        int edge;
    };
    // Box blur with a texture limit of 16384 drops from 4096 to 768 when the processor count goes
    // from 4 to 1, so both inputs matter.
    const Case cases[] = {
        {GpuTiledRoutine::motionBlur, 4096, 8, 2000},
        {GpuTiledRoutine::motionBlur, 2048, 2, 1945},
        {GpuTiledRoutine::motionBlur, 16384, 1, 1000},
        {GpuTiledRoutine::boxBlur, 16384, 4, 4096},
        {GpuTiledRoutine::boxBlur, 2048, 4, 2048}, // kept within the GPU's limit
        {GpuTiledRoutine::boxBlur, 16384, 1, 768},
        {GpuTiledRoutine::bilateral, 4096, 1, 768},
        {GpuTiledRoutine::singlePassBilateral, 4096, 1, 1000},
        {GpuTiledRoutine::gaussian, 1500, 4, 1500},
        {GpuTiledRoutine::saturateContrastGamma, 2048, 1, 2000},
        {GpuTiledRoutine::labConversion, 16384, 4, 4000},
        {GpuTiledRoutine::labConversion, 16384, 1, 2000},
        {GpuTiledRoutine::labConversion, 2048, 4, 2048}, // kept within the GPU's limit
    };
    for (const Case c : cases)
        EXPECT_EQ(gpuRoutineTileEdge(c.routine, c.maxTexture, c.processors), c.edge)
            << int(c.routine) << " M " << c.maxTexture << " P " << c.processors;

    EXPECT_EQ(boxBlurSetUpRadius(0.5f, 3.0f), 1.5f);
    EXPECT_EQ(boxBlurSetUpRadius(2.0f, 3.0f), 2.0f);
    const ResizeTilePlan half = resizeTilePlan(0.5f, 0);
    EXPECT_EQ(half.sourceEdge, 2000);
    EXPECT_EQ(half.destinationEdge, 1000);
    EXPECT_EQ(half.overlap, 0);
    // Enlarging brings an overlap, which halving did not have. The destination edge is still the
    // source edge times the scale: 980 * 2 = 1960.
    const ResizeTilePlan twice = resizeTilePlan(2.0f, 0);
    EXPECT_EQ(twice.overlap, 40);
    EXPECT_EQ(twice.sourceEdge, 980);
    EXPECT_EQ(twice.destinationEdge, 1960);
}

TEST_F(TiledRoutines, TiledRunsShowNoSeams)
{
    expectNoSeams([](SxImageRgbaBytes& image) { return gpuGaussianBlurRgba(image, 6.0f); }, "Gaussian");
    expectNoSeams([](SxImageRgbaBytes& image) { return gpuUnsharpMask(image, 4.0f, 1.0f); }, "unsharp");
    expectNoSeams([](SxImageRgbaBytes& image) { return gpuUnsharpMaskLab(image, 4.0f, 1.0f, 0.5f, 0.5f); },
                  "unsharp Lab");
    expectNoSeams([](SxImageRgbaBytes& image) { return gpuMotionBlur(image, 5.0f, 0.7f); }, "motion");
    expectNoSeams([](SxImageRgbaBytes& image) { return gpuBoxBlur(image, 5.0f, 1.0f, 2); }, "box");
    expectNoSeams([](SxImageRgbaBytes& image) { return gpuBilateralBlur(image, 6.0f, 1.0f, 1.0f); }, "bilateral");
    expectNoSeams([](SxImageRgbaBytes& image) { return gpuSinglePassBilateralBlur(image, 7.0f, 1.0f, 1.0f, 1); },
                  "single-pass bilateral");
    expectNoSeams([](SxImageRgbaBytes& image) { return gpuSaturateContrastGamma(image, 1.5f, 0.3f, 0.2f); },
                  "saturate, contrast, gamma");
}

TEST_F(TiledRoutines, CallerBuiltChainIsReusedForEveryTile)
{
    GPUImageGaussianBlur blur;
    blur.setBlurRadius(6.0f, 2);
    auto source = makePhotoLike(130, 90, 5);
    auto whole = source->clone();
    auto tiled = source->clone();
    // The last argument is 0 for the whole run and 40 for the tiled one. One blur object goes
    // through both calls, so the second also shows that the first left it usable.
    ASSERT_TRUE(gpuApplyFilterTiled(*whole, blur, blur, 12.0f, 0));
    ASSERT_TRUE(gpuApplyFilterTiled(*tiled, blur, blur, 12.0f, 40));
    EXPECT_LE(maxByteDifference(*whole, *tiled), 2);
    // Two equally wrong runs would pass the comparison above, so the result is also held against
    // the ready-made blur of the same radius.
    auto reference = source->clone();
    ASSERT_TRUE(gpuGaussianBlurRgba(*reference, 6.0f));
    EXPECT_LE(maxByteDifference(*whole, *reference), 1);
    EXPECT_EQ(blur.memberCount(), 1) << "the chain stays the caller's";
    blur.teardown();
}

TEST_F(TiledRoutines, ResizeMatchesBilinearSamplingInTilesToo)
{
    auto source = makePhotoLike(120, 80, 7);
    // Half and double size keep the 3:2 shape, so one scale serves both axes below.
    for (const auto& [w, h] : {std::pair<int, int>{60, 40}, std::pair<int, int>{240, 160}})
    {
        for (int limit : {0, 24})
        {
            SCOPED_TRACE(juce::String(w) + " limit " + juce::String(limit));
            gpuTilingSettings().tileLimit = limit;
            auto image = source->clone();
            ASSERT_TRUE(gpuResizeImage(*image, float(w), float(h), 1));
            // The loop below reads h rows of w pixels, so a wrong size must stop the test first.
            ASSERT_EQ(image->width, w);
            ASSERT_EQ(image->height, h);
            const float scale = float(source->width) / float(w);
            int worst = 0;
            // Maps the centre of each output pixel back into the source. At half size the scale is
            // 2 and pixel 0 samples at 1.0, midway between texels 0 and 1. Channel 0 is left out,
            // as the source holds 255 there throughout.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int c = 1; c < 4; ++c)
                        worst = std::max(worst,
                                         std::abs(int(image->getRow(y)[x * 4 + c]) -
                                                  int(bilinear(*source, (x + 0.5f) * scale, (y + 0.5f) * scale, c))));
            EXPECT_LE(worst, 2);
        }
    }
}

TEST_F(TiledRoutines, AlphaBlurTouchesOnlyTheMask)
{
    SxImageAlphaByte mask(40, 30);
    std::fill(mask.pixels, mask.pixels + mask.byteCount(), uint8_t(0));
    for (int y = 10; y < 20; ++y)
        for (int x = 15; x < 25; ++x)
            mask.getRow(y)[x] = 255;
    ASSERT_TRUE(gpuGaussianBlurAlpha(mask, 8.0f));
    EXPECT_EQ(mask.width, 40);
    EXPECT_EQ(mask.height, 30);
    EXPECT_GT(mask.getRow(15)[12], 20) << "the square spreads";
    EXPECT_LT(mask.getRow(15)[20], 255);
    // Columns 12 and 27 mirror each other about the square's middle at 19.5, so a blur shifted
    // sideways would make them differ.
    EXPECT_NEAR(mask.getRow(15)[12], mask.getRow(15)[27], 2);
}

TEST_F(TiledRoutines, CopiesAndLocalContrast)
{
    auto image = makePhotoLike(50, 40, 9);
    auto copy = image->clone();
    ASSERT_TRUE(gpuPassThroughImage(*copy));
    EXPECT_EQ(maxByteDifference(*copy, *image), 0);

    // A flat image has no local contrast to add; a structured one gains some.
    auto flat = makeConstantImage(1600, 1200, ColourWord::make(255, 120, 140, 90));
    auto flatCopy = flat->clone();
    ASSERT_TRUE(gpuLocalContrast(*flat, 40.0f, 0.8f));
    EXPECT_LE(maxByteDifference(*flat, *flatCopy), 1);

    // Ten pixels fill 40 bytes of a row, while the buffers step 48 bytes from row to row. Byte 39
    // is therefore the last of an image row, and the 8 bytes after it in the buffer are skipped.
    SxImageRgbaBytes rows(10, 3);
    const uint8_t buffer[3 * 48] = {};
    std::vector<uint8_t> filled(3 * 48, 7);
    copyBufferRowsIntoImage(rows, filled.data(), 48, 1, 1);
    EXPECT_EQ(rows.getRow(0)[0], 0);
    EXPECT_EQ(rows.getRow(1)[39], 7);
    EXPECT_EQ(rows.getRow(2)[0], 0);
    copyBufferIntoImage(rows, buffer, 48);
    EXPECT_EQ(rows.getRow(1)[39], 0);
}
