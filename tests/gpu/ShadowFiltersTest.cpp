/*
 * Checks shadows cast from a depth map and a list of lights, both the shadow a raised area throws
 * on paper and the drop shadow behind a cut-out image. Depths are first normalised to bytes, which
 * is tested alone; the other tests render small images and compare mean darkness or alpha in
 * blocks on either side of the object. The side the shadow should fall on is read from the light's
 * own direction.
 */
#include "GpuTestSupport.h"
#include "ShadowTestLight.h"

#include "gpu/GPUImageShadowFilters.h"
#include "gpu/SxLight.h"
#include "imaging/SxImageRgbaFloat.h"

#include <vector>

namespace
{
class ShadowFilters : public GpuTest
{
protected:
    void TearDown() override
    {
        // Restores the tile limit even when a failed ASSERT has left a test before it could do so.
        gpuTilingSettings() = GPUTilingSettings();
        GpuTest::TearDown();
    }
};

struct DepthMap
{
    std::vector<float> values;
    FloatGrayImage image;

    DepthMap(int width, int height, float value) : values(size_t(width) * size_t(height), value)
    {
        // The image is a view of values, not a second buffer: raise() writes to the vector and the
        // filters see it through image. The vector must not be resized, and a copied DepthMap
        // would still point at the first one's data.
        image = FloatGrayImage{values.data(), width, height};
    }
    void raise(int left, int top, int right, int bottom, float value)
    {
        // Both ends are included, so 65 to 94 raises 30 columns. Nothing is clipped; the block
        // must lie inside the map.
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                values[size_t(y) * size_t(image.width) + size_t(x)] = value;
    }
};

// Mean darkness (255 - red) of a block of the image.
double darknessIn(const SxImageRgbaBytes& image, int left, int top, int right, int bottom)
{
    double sum = 0.0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            sum += 255 - image.getRow(y)[x * 4 + 1];
    // The ends are included here too: columns 40 to 62 are 23. The block needs at least one pixel,
    // as the count is the divisor.
    return sum / double((right - left + 1) * (bottom - top + 1));
}

// Mean alpha of a block.
double alphaIn(const SxImageRgbaBytes& image, int left, int top, int right, int bottom)
{
    double sum = 0.0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            sum += image.getRow(y)[x * 4];
    return sum / double((right - left + 1) * (bottom - top + 1));
}
} // namespace

TEST(ShadowDepth, NormalisedInSinglePrecisionIntoByteOne)
{
    struct Case
    {
        std::vector<float> depths;
        std::vector<int> bytes;
    };
    // The highest depth need not reach 255: 2 to 6 ends at 254, while 10 to 265 ends at 255.
    // Halves are cut down, as 137.5 lies 127.5 above 10 and gives 127. Equal depths have a range
    // of 0 and must give 0 throughout.
    const Case cases[] = {
        {{2.0f, 4.0f, 6.0f}, {0, 127, 254}},
        {{10.0f, 265.0f, 137.5f}, {0, 255, 127}},
        {{3.0f, 3.0f, 3.0f}, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        std::vector<float> values = c.depths;
        const FloatGrayImage depth{values.data(), int(values.size()), 1};
        float range = -1.0f;
        const auto bytes = GPUImageShadowFilter::normaliseDepth(depth, range);
        for (size_t i = 0; i < c.bytes.size(); ++i)
        {
            EXPECT_EQ(bytes->pixels[i * 4 + 1], c.bytes[i]) << c.depths[i];
            // Joined with OR, the other three bytes give 0 only if each of them is 0.
            EXPECT_EQ(bytes->pixels[i * 4] | bytes->pixels[i * 4 + 2] | bytes->pixels[i * 4 + 3], 0);
        }
    }
    EXPECT_EQ(shadowStrengthByte(1.0f), 255);
    EXPECT_EQ(shadowStrengthByte(0.5f), 127);
}

TEST_F(ShadowFilters, FlatDepthCastsNoShadowAndTurnsNothing)
{
    SxLightList lights;
    lights.addLight(lightFrom(0.0f, 0));
    DepthMap flat(40, 30, 7.0f);
    GPUImageRenderShadowPaper filter;
    // The filter is driven directly here, so the test holds the context itself. The filter is
    // declared first and outlives this scope, which is why teardown() is called at the end while
    // the scope still stands.
    ScopedSharedGLContext scope;
    ASSERT_TRUE(filter.setupShadow(flat.image, lights, 0, 1.0f));
    EXPECT_EQ(filter.displacementX(), 0.0f);
    EXPECT_EQ(filter.displacementY(), 0.0f);
    // ASSERT stops at the first wrong byte instead of reporting up to 4800 of them.
    for (size_t i = 0; i < filter.depthImage()->byteCount(); ++i)
        ASSERT_EQ(filter.depthImage()->pixels[i], 0);
    auto image = makeConstantImage(40, 30, ColourWord::make(255, 255, 255, 255));
    auto before = image->clone();
    ASSERT_TRUE(gpuRenderShadowPaper(*image, flat.image, lights, 0, 1.0f));
    EXPECT_LE(maxByteDifference(*image, *before), 1);
    filter.teardown();
}

TEST_F(ShadowFilters, PaperShadowFallsAwayFromTheLightAndTilesMeet)
{
    // A raised block in the middle; lights from +x and from -x.
    DepthMap depth(160, 120, 0.0f);
    depth.raise(65, 45, 94, 74, 40.0f);
    for (float azimuth : {0.0f, 0.5f})
    {
        SCOPED_TRACE(azimuth);
        SxLightList lights;
        lights.addLight(lightFrom(azimuth, 0));
        const float towardsLight = lights.lightAt(0)->direction().x;
        auto white = makeConstantImage(160, 120, ColourWord::make(255, 255, 255, 255));
        auto whole = white->clone();
        ASSERT_TRUE(gpuRenderShadowPaper(*whole, depth.image, lights, 0, 1.0f));
        // The two blocks are equal in size and each leaves a gap of two columns to the raised
        // block at 65 to 94, so their means can be compared directly.
        const double left = darknessIn(*whole, 40, 50, 62, 70);
        const double right = darknessIn(*whole, 97, 50, 119, 70);
        if (towardsLight > 0.0f)
            EXPECT_GT(left, right + 20.0) << "the light stands at +x, the shadow at -x";
        else
            EXPECT_GT(right, left + 20.0) << "the light stands at -x, the shadow at +x";
        EXPECT_LT(darknessIn(*whole, 0, 0, 20, 20), 2.0) << "open ground stays lit";

        gpuTilingSettings().tileLimit = 48;
        auto tiled = white->clone();
        ASSERT_TRUE(gpuRenderShadowPaper(*tiled, depth.image, lights, 0, 1.0f));
        gpuTilingSettings().tileLimit = 0;
        EXPECT_LE(maxByteDifference(*whole, *tiled), 2);
    }
}

TEST_F(ShadowFilters, DropShadowsLieBehindTheImageOneLightOrSeveral)
{
    // An opaque square on a transparent image, over flat ground: lifted by
    // 3.5, its shadow lies 3.5 x 0.1 x 300 x 140 / 1024 = 14 pixels away.
    auto image = makeConstantImage(140, 100, 0);
    // The square covers columns 55 to 84 and rows 35 to 64. Everything else starts with alpha 0,
    // so alpha found there can only be shadow.
    for (int y = 35; y < 65; ++y)
        for (int x = 55; x < 85; ++x)
            image->setPixel(ColourWord::make(255, 10, 200, 30), x, y);
    DepthMap depth(140, 100, 0.0f);

    SxLightList one;
    one.addLight(lightFrom(0.0f, 0));
    auto single = image->clone();
    ASSERT_TRUE(gpuDropShadow(*single, depth.image, one, 300.0f, 1.0f));
    const bool lightAtPlusX = one.lightAt(0)->direction().x > 0.0f;
    // Moved 14 pixels west, the shadow covers columns 41 to 70 and so only about half of this
    // block, 41 to 52. That is why the mean is asked to pass 40 and not to come near 255.
    const double westShadow = alphaIn(*single, 30, 40, 52, 60);
    const double eastShadow = alphaIn(*single, 88, 40, 110, 60);
    EXPECT_GT(lightAtPlusX ? westShadow : eastShadow, 40.0) << "the shadow lies away from the light";
    EXPECT_LT(lightAtPlusX ? eastShadow : westShadow, 5.0);
    EXPECT_EQ(single->getPixel(70, 50), ColourWord::make(255, 10, 200, 30)) << "the image lies over its shadow";

    // Two lights from opposite sides: a shadow on each side, the image over both.
    SxLightList two;
    two.addLight(lightFrom(0.0f, 0));
    two.addLight(lightFrom(0.5f, 200));
    auto both = image->clone();
    ASSERT_TRUE(gpuDropShadow(*both, depth.image, two, 300.0f, 1.0f));
    EXPECT_GT(alphaIn(*both, 30, 40, 52, 60), 40.0);
    EXPECT_GT(alphaIn(*both, 88, 40, 110, 60), 40.0);
    EXPECT_EQ(both->getPixel(70, 50), ColourWord::make(255, 10, 200, 30));
    // The second light's shadow is red, the first one's black.
    const uint32_t secondSide = both->getPixel(lightAtPlusX ? 95 : 45, 50);
    const uint32_t firstSide = both->getPixel(lightAtPlusX ? 45 : 95, 50);
    EXPECT_GT(ColourWord::red(secondSide), 150);
    EXPECT_LT(ColourWord::red(firstSide), 20);
}

TEST_F(ShadowFilters, MissingLightsLeaveTheImageAlone)
{
    DepthMap depth(30, 20, 0.0f);
    // Raised ground, so that a light wrongly found would have something to cast a shadow from.
    depth.raise(10, 5, 15, 10, 9.0f);
    auto image = makeConstantImage(30, 20, ColourWord::make(255, 255, 255, 255));
    auto before = image->clone();
    SxLightList none;
    EXPECT_FALSE(gpuRenderShadowPaper(*image, depth.image, none, 0, 1.0f));
    EXPECT_FALSE(gpuDropShadow(*image, depth.image, none, 1.0f, 1.0f));
    SxLightList one;
    one.addLight(lightFrom(0.0f, 0));
    // With one light only index 0 is valid: 1 is just past the end, -1 below the start, 7 far
    // outside.
    for (int index : {1, -1, 7})
        EXPECT_FALSE(gpuRenderShadowPaper(*image, depth.image, one, index, 1.0f)) << index;
    // The failed calls all worked on the same image, so one comparison covers them together.
    EXPECT_EQ(maxByteDifference(*image, *before), 0);
}
