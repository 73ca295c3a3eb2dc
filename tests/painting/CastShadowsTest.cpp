#include "LightingTestSupport.h"
#include "painting/lighting/SxShading.h"

#include <gtest/gtest.h>

namespace
{
constexpr uint32_t grey = ColourWord::make(255, 200, 200, 200);
constexpr uint32_t clearGrey = ColourWord::make(0, 200, 200, 200);

// A raised block on a transparent layer, masked to the block: the shadow
// shows as the alpha laid behind it.
struct BlockScene
{
    TestHeightMap map{48, 48};
    SxImageAlphaByte mask{48, 48};
    SxRef<SxImageRgbaBytes> image = solidImage(48, 48, clearGrey);

    BlockScene()
    {
        for (int y = 18; y < 30; ++y)
            for (int x = 18; x < 30; ++x)
            {
                map.at(x, y) = 1.0f;
                mask.getRow(y)[x] = 255;
                image->setPixel(ColourWord::make(255, 40, 90, 200), x, y);
            }
    }
};

// A low light from +x (azimuth 0) with a short, sharp black shadow.
SxShading lowLightFromTheRight(float shadowStrength = 1.0f)
{
    SxShading shading;
    shading.clearLights();
    auto light = std::make_unique<SxLight>(0.0f, 0.3f, SxArgbColor(255, 255, 255, 255));
    light->shadowStrength = shadowStrength;
    light->shadowHeight = 1.0f;
    light->shadowRadius = 0.0f;
    shading.addLight(std::move(light));
    shading.prepare(48, 48, true);
    return shading;
}

// The shadow's alpha on the layer, or how much a grey pixel was darkened.
int darkness(const SxImageRgbaBytes& image, int x, int y)
{
    const uint32_t p = image.getPixel(x, y);
    return ColourWord::alpha(p) == 255 ? 200 - ColourWord::red(p) : ColourWord::alpha(p);
}
} // namespace

TEST(CastShadows, NoLightOrNoStrengthLeavesTheImage)
{
    for (bool noLights : {true, false})
    {
        BlockScene scene;
        SxShading shading = lowLightFromTheRight(0.0f);
        if (noLights)
            shading.clearLights();
        const SxImageRgbaBytes before(*scene.image);
        shading.renderCastShadows(*scene.image, &scene.mask, scene.map.image, nullptr, 1.0f, 1.0f, true);
        EXPECT_TRUE(samePixels(*scene.image, before)) << noLights;
    }
}

TEST(CastShadows, ProjectedShadowFallsAwayFromTheLightAndNeverOnTheObject)
{
    BlockScene scene;
    const SxShading shading = lowLightFromTheRight();
    const SxImageRgbaBytes before(*scene.image);
    shading.renderCastShadows(*scene.image, &scene.mask, scene.map.image, nullptr, 1.0f, 0.5f, false);
    for (int y = 18; y < 30; ++y)
        for (int x = 18; x < 30; ++x)
            ASSERT_EQ(scene.image->getPixel(x, y), before.getPixel(x, y));
    EXPECT_GT(darkness(*scene.image, 14, 24), 60); // left of the block: in shadow
    EXPECT_EQ(darkness(*scene.image, 40, 24), 0);  // right, towards the light: lit
    EXPECT_EQ(darkness(*scene.image, 24, 8), 0);   // far above
}

TEST(CastShadows, TwoLightsDarkenEachOtherButNotTheObject)
{
    BlockScene one, two;
    const SxShading single = lowLightFromTheRight(0.5f);
    SxShading pair(single);
    pair.addLight(std::make_unique<SxLight>(*single.lights[0]));
    pair.prepare(48, 48, true);
    single.renderCastShadows(*one.image, &one.mask, one.map.image, nullptr, 1.0f, 0.5f, false);
    pair.renderCastShadows(*two.image, &two.mask, two.map.image, nullptr, 1.0f, 0.5f, false);
    EXPECT_GT(darkness(*two.image, 14, 24), darkness(*one.image, 14, 24));
    EXPECT_EQ(two.image->getPixel(24, 24), one.image->getPixel(24, 24));
}

TEST(CastShadows, UnmaskedShadowsComeFromTheImageAlpha)
{
    BlockScene scene;
    // Only the block is opaque: its alpha stands in for the mask.
    const SxShading shading = lowLightFromTheRight();
    shading.renderCastShadowsUnmasked(*scene.image, scene.map.image, nullptr, 1.0f, 0.5f);
    EXPECT_GT(ColourWord::alpha(scene.image->getPixel(14, 24)), 60);
    EXPECT_EQ(ColourWord::alpha(scene.image->getPixel(40, 24)), 0);
}

TEST(CastShadows, BoundsReachTheShadowSide)
{
    BlockScene scene;
    const SxShading shading = lowLightFromTheRight();
    PixelBox result, box(18.0f, 18.0f, 29.0f, 29.0f);
    shading.shadowBounds(result, box, scene.map.image, 1.0f, 0.5f);
    EXPECT_LT(result.left, 18.0f - 3.0f);
    EXPECT_GE(result.left, 0.0f);
    EXPECT_LE(result.right, 47.0f);
    PixelBox outside(-20.0f, 10.0f, 100.0f, 12.0f);
    shading.shadowBounds(result, outside, scene.map.image, 1.0f, 0.5f);
    EXPECT_EQ(outside, PixelBox(0.0f, 10.0f, 47.0f, 12.0f));
}

TEST(CastShadows, MarchingOnAFlatMapShadowsEveryPoint)
{
    SxShading shading = lowLightFromTheRight(1.0f);
    TestHeightMap flat(20, 16, 0.5f);
    auto image = solidImage(20, 16, grey);
    shading.marchShadows(*image, nullptr, flat.image, 1.0f);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(image->getPixel(x, y), ColourWord::make(255, 0, 0, 0)) << x << "," << y;

    auto masked = solidImage(20, 16, grey);
    SxImageAlphaByte zero(20, 16);
    shading.marchShadows(*masked, &zero, flat.image, 1.0f);
    EXPECT_EQ(masked->getPixel(5, 5), grey);
}

TEST(CastShadows, MarchingShadowsLieBehindARidge)
{
    // A ridge across the sheet at x = 30; the light comes from +x.
    SxShading shading = lowLightFromTheRight(1.0f);
    shading.lights[0]->shadowRadius = 0.0f;
    TestHeightMap map(48, 8);
    map.fill([](int x, int) { return x >= 30 && x < 33 ? 40.0f : 0.0f; });
    auto image = solidImage(48, 8, grey);
    shading.marchShadows(*image, nullptr, map.image, 4.0f);
    EXPECT_GT(darkness(*image, 26, 4), 100); // just behind the ridge
    EXPECT_EQ(darkness(*image, 40, 4), 0);   // in front of it
}

TEST(CastShadows, ContourMarchingSkipsTheFlatGround)
{
    SxShading shading = lowLightFromTheRight(1.0f);
    TestHeightMap flat(12, 12, 2.0f);
    auto image = solidImage(12, 12, grey);
    shading.marchContourShadows(*image, nullptr, flat.image, 1.0f);
    // Every height lies within the band of the lowest height: no contour.
    EXPECT_EQ(image->getPixel(6, 6), grey);
}
