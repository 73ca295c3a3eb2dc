/*
 * Runs the perspective warp, texture shading, emboss and drop shadows on small images and compares
 * pixels before and after. The image effects write into the image they are given, so a test keeps
 * a copy, or makes the same patterned image again, to compare with. Expected values are an
 * untouched copy, a formula worked out beside the check, or a first run that later runs must
 * equal. ScopedProcessors sets the processor count for one pass, which checks that splitting the
 * work into bands leaves no seam.
 */
#include "LightingTestSupport.h"
#include "imaging/SxImageAlphaOps.h"
#include "imaging/SxImageSampling.h"
#include "painting/lighting/DropShadows.h"
#include "painting/lighting/ReliefWarp.h"
#include "painting/lighting/ShadeMap.h"
#include "painting/lighting/SxMaterial.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Neighbouring texels differ by large steps, so a shading that reads the wrong texel shows up. The
// sum wraps at 256: (3, 2) gives 111 + 22 + 6 = 139, while (7, 0) gives 259 and is stored as 3.
SxImageAlphaByte rampTexture(int w, int h)
{
    SxImageAlphaByte texture(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            texture.getRow(y)[x] = uint8_t((x * 37 + y * 11 + (x * y) % 23) & 255);
    return texture;
}
} // namespace

TEST(PerspectiveWarp, NoAmountOrNoReliefLeavesTheImage)
{
    const auto original = patternImage(21, 13);
    TestHeightMap bumpy(21, 13), flat(21, 13);
    bumpy.fill([](int x, int y) { return float((x * y) % 7); });
    struct Case
    {
        const TestHeightMap* map;
        float amount;
    };
    // Each case switches off one of the two factors: a bumpy map with amount 0, then a flat map
    // with amount 2. Either must be enough to leave all pixels as they were.
    for (const Case& c : {Case{&bumpy, 0.0f}, Case{&flat, 2.0f}})
    {
        SxMaterial material;
        material.warpAmount = c.amount;
        material.prepare(&c.map->image, true);
        auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(*original));
        perspectiveWarp(*image, c.map->image, material);
        EXPECT_TRUE(samePixels(*image, *original));
        perspectiveWarpBanded(*image, c.map->image, material, SxPoint(3.0f, 4.0f));
        EXPECT_TRUE(samePixels(*image, *original));
    }
}

TEST(PerspectiveWarp, PointsMoveTowardsTheCentreByTheirHeight)
{
    TestHeightMap map(200, 100, 4.0f);
    const SxPoint centre(100.0f, 50.0f);
    float x = 199.0f, y = 50.0f;
    perspectiveDisplaceTowards(x, y, centre, map.image, 0.5f);
    // The point lies 99 / 100 of the half width out, so it moves 0.99 x 4 x 2.75 x 0.5 = 5.445
    // towards the centre and ends at 193.555.
    EXPECT_NEAR(x, 199.0f - 99.0f / 100.0f * 4.0f * 2.75f * 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(y, 50.0f); // on the centre's row: no vertical move

    float cx = 100.0f, cy = 10.0f;
    perspectiveDisplaceTowards(cx, cy, centre, map.image, 0.5f);
    EXPECT_FLOAT_EQ(cx, 100.0f); // on the centre's column: no sideways move
    EXPECT_GT(cy, 10.0f);

    float fx = 150.0f, fy = 50.0f; // exactly half the width right of the centre
    perspectiveDisplaceTowards(fx, fy, centre, map.image, 0.5f);
    EXPECT_NEAR(150.0f - fx, 2.75f * 4.0f * 0.5f * 0.5f, 1e-4f); // dx = 0.5 of the half width
}

TEST(PerspectiveWarp, BandedWarpIsTheSameOnAnyNumberOfProcessors)
{
    // Heights 1, 2 and 3 have fewer rows than the largest processor count of 4, so the split must
    // cope with more processors than rows.
    for (int height : {1, 2, 3, 6, 17})
    {
        TestHeightMap map(15, height);
        map.fill([](int x, int y) { return float((x + 2 * y) % 5); });
        SxMaterial material;
        material.warpAmount = 60.0f;
        SxRef<SxImageRgbaBytes> reference;
        for (int processors : {1, 2, 3, 4})
        {
            ScopedProcessors scoped(processors);
            auto image = patternImage(15, height);
            perspectiveWarpBanded(*image, map.image, material, SxPoint(7.0f, float(height) / 2.0f));
            if (!reference)
                reference = image;
            else
                EXPECT_TRUE(samePixels(*image, *reference)) << height << " rows, " << processors;
        }
        EXPECT_FALSE(samePixels(*reference, *patternImage(15, height))) << height;
    }
}

TEST(ShadeMap, FlatTextureMovesColoursByTheBrightnessOnly)
{
    SxImageAlphaByte flat(16, 12);
    std::memset(flat.pixels, 90, flat.byteCount());
    struct Case
    {
        float brightness;
        int expectedRed;
    };
    // Brightness is added in units of 255: 100 + 0.1 x 255 = 125.5 comes out as 125, and 100 - 0.5
    // x 255 = -27.5 stops at 0. A flat texture has no slope, so the light angles add nothing.
    for (const Case& c : {Case{0.0f, 100}, Case{0.1f, 125}, Case{-0.5f, 0}})
    {
        auto image = solidImage(16, 12, ColourWord::make(77, 100, 150, 250));
        shadeMap(*image, flat, nullptr, 1.0f, -45.0f, 55.0f, 20.0f, c.brightness, 0.35f, nullptr);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
            {
                const uint32_t p = image->getPixel(x, y);
                // Within one step of float rounding of the flat normal.
                ASSERT_NEAR(ColourWord::red(p), c.expectedRed, 1) << c.brightness;
                ASSERT_EQ(ColourWord::alpha(p), 77);
            }
    }
}

// A mask of 255 must cancel the relief entirely, and brightness 0 adds nothing. The same call
// without the mask then has to change the image, which shows that the texture and light do have an
// effect at these settings.
TEST(ShadeMap, FullMaskLeavesOnlyTheBrightness)
{
    const SxImageAlphaByte texture = rampTexture(16, 12);
    SxImageAlphaByte mask(16, 12);
    std::memset(mask.pixels, 255, mask.byteCount());
    auto image = patternImage(16, 12);
    const SxImageRgbaBytes before(*image);
    shadeMap(*image, texture, &mask, 1.0f, -45.0f, 55.0f, 20.0f, 0.0f, 0.35f, nullptr);
    EXPECT_TRUE(samePixels(*image, before));
    shadeMap(*image, texture, nullptr, 1.0f, -45.0f, 55.0f, 20.0f, 0.0f, 0.35f, nullptr);
    EXPECT_FALSE(samePixels(*image, before));
}

TEST(ShadeMap, TwoBandsEqualOneAndScaledTexturesTile)
{
    const SxImageAlphaByte texture = rampTexture(16, 13);
    SxRef<SxImageRgbaBytes> reference;
    for (int processors : {1, 2, 4})
    {
        ScopedProcessors scoped(processors);
        auto image = patternImage(16, 13);
        shadeMap(*image, texture, nullptr, 1.0f, 30.0f, 40.0f, 10.0f, 0.05f, 0.35f, nullptr);
        if (!reference)
            reference = image;
        else
            EXPECT_TRUE(samePixels(*image, *reference)) << processors;
    }
    // A small texture at half scale: tiled to the image's size first.
    const SxImageAlphaByte tile = rampTexture(5, 4);
    SxImageAlphaByte tiled(16, 13);
    // The tiling done inside shadeMap at scale 0.5 must match this call with a zero offset, since
    // the two results are compared pixel for pixel.
    fillTiledFrom(tiled, tile, 0.5f, juce::Point<float>(0.0f, 0.0f));
    auto viaTile = patternImage(16, 13), direct = patternImage(16, 13);
    shadeMap(*viaTile, tile, nullptr, 0.5f, 30.0f, 40.0f, 10.0f, 0.0f, 0.0f, nullptr);
    shadeMap(*direct, tiled, nullptr, 1.0f, 30.0f, 40.0f, 10.0f, 0.0f, 0.0f, nullptr);
    EXPECT_TRUE(samePixels(*viaTile, *direct));
}

TEST(Emboss, LeavesTheFirstRowAndTheLastTwoRowsAndColumns)
{
    const SxImageAlphaByte texture = rampTexture(9, 7);
    auto image = patternImage(20, 14);
    const SxImageRgbaBytes before(*image);
    embossWithTexture(*image, texture, 1.0f, 30.0f, 35.0f, 2.0f, 0.4f);
    int changed = 0;
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 20; ++x)
        {
            // Rows 1 to 11 and columns 0 to 17 may change, 198 pixels in all, and more than 50 of
            // them must. The border pixels have to keep their exact value.
            if (y == 0 || y >= 12 || x >= 18)
                ASSERT_EQ(image->getPixel(x, y), before.getPixel(x, y)) << x << "," << y;
            else if (image->getPixel(x, y) != before.getPixel(x, y))
                ++changed;
        }
    EXPECT_GT(changed, 50);
}

TEST(Emboss, FlatTextureFromOverheadKeepsTheColours)
{
    SxImageAlphaByte flat(4, 4);
    std::memset(flat.pixels, 128, flat.byteCount());
    auto image = patternImage(10, 10);
    const SxImageRgbaBytes before(*image);
    embossWithTexture(*image, flat, 1.0f, 0.0f, 90.0f, 1.0f, 0.5f);
    EXPECT_TRUE(samePixels(*image, before));
    // A lower light darkens by Lz / (sin el x 255), just below 1.
    embossWithTexture(*image, flat, 1.0f, 0.0f, 30.0f, 1.0f, 0.5f);
    // sin 30 degrees x 255.9 is 127.95, cut to 127, and 127 / 127.5 is about 0.996: a red of 200
    // becomes 199.
    const int lz = int(std::sin(30.0 * 3.141592653589793 / 180.0) * 255.9);
    const float factor = float(lz) / (float(std::sin(30.0 * 3.141592653589793 / 180.0)) * 255.0f);
    const uint32_t p = before.getPixel(4, 4);
    EXPECT_NEAR(ColourWord::red(image->getPixel(4, 4)), int(float(ColourWord::red(p)) * factor), 1);
}

TEST(DropShadows, HardShadowAtTheOffsetAndNothingWithoutAlpha)
{
    SxImageAlphaByte mask(30, 30);
    // Both ends of a PixelBox belong to it, so the shape covers 5 to 9 both ways. Moved by (12, 3)
    // with no blur, its shadow covers columns 17 to 21 and rows 8 to 12: (17, 8) is its corner and
    // (16, 8) is just outside.
    fillRect(mask, PixelBox(5.0f, 5.0f, 9.0f, 9.0f), 255);
    const uint32_t white = ColourWord::make(255, 255, 255, 255);
    auto image = solidImage(30, 30, white);
    dropShadowFromMask(*image, mask, SxArgbColor(255, 0, 0, 0), 0.0f, 12.0f, 3.0f, nullptr);
    EXPECT_EQ(image->getPixel(17, 8), ColourWord::make(255, 0, 0, 0));
    EXPECT_EQ(image->getPixel(16, 8), white);
    EXPECT_EQ(image->getPixel(7, 7), white);

    // A box around the shape and an offset longer than the blur: the whole
    // shape still casts its shadow.
    auto boxed = solidImage(30, 30, white);
    const PixelBox box(5.0f, 5.0f, 9.0f, 9.0f);
    dropShadowFromMask(*boxed, mask, SxArgbColor(255, 0, 0, 0), 0.0f, 12.0f, 3.0f, &box);
    EXPECT_TRUE(samePixels(*boxed, *image));

    const SxArgbColor clear(0, 0, 0, 0);
    auto untouched = patternImage(30, 30);
    const SxImageRgbaBytes before(*untouched);
    dropShadowFromMask(*untouched, mask, clear, 4.0f, 2.0f, 2.0f, nullptr);
    dropShadowAtPoint(*untouched, mask, clear, 4.0f, 2.0f, 2.0f, SxPoint(1.0f, 1.0f));
    dropShadowBehind(*untouched, clear, 4.0f, 2.0f, 2.0f);
    EXPECT_TRUE(samePixels(*untouched, before));

    // An offset of 500 carries the shadow off the 30 x 30 image, and a box whose right and bottom
    // lie before its left and top is empty. Neither may touch a pixel.
    dropShadowFromMask(*untouched, mask, SxArgbColor(255, 0, 0, 0), 2.0f, 500.0f, -500.0f, nullptr);
    EXPECT_TRUE(samePixels(*untouched, before));
    const PixelBox backwards(9.0f, 9.0f, 5.0f, 5.0f);
    dropShadowFromMask(*untouched, mask, SxArgbColor(255, 0, 0, 0), 2.0f, 1.0f, 1.0f, &backwards);
    EXPECT_TRUE(samePixels(*untouched, before));
}

TEST(DropShadows, BehindAnOpaqueImageNothingShows)
{
    auto image = patternImage(25, 18);
    const SxImageRgbaBytes before(*image);
    dropShadowBehind(*image, SxArgbColor(255, 0, 0, 0), 6.0f, 4.0f, 3.0f);
    EXPECT_TRUE(samePixels(*image, before));

    // A transparent margin shows the soft shadow of the opaque middle.
    auto cut = solidImage(25, 18, ColourWord::make(0, 0, 0, 0));
    for (int y = 5; y < 12; ++y)
        for (int x = 5; x < 15; ++x)
            cut->setPixel(ColourWord::make(255, 250, 250, 250), x, y);
    dropShadowBehind(*cut, SxArgbColor(200, 0, 0, 0), 2.0f, 4.0f, 3.0f);
    // The opaque block covers columns 5 to 14 and rows 5 to 11, so its shadow lies at 9 to 18 and
    // 8 to 14 before the blur. (17, 13) is inside the shadow and clear of the block; (8, 8) is
    // part of the block and keeps its colour.
    EXPECT_GT(ColourWord::alpha(cut->getPixel(17, 13)), 50);
    EXPECT_EQ(cut->getPixel(8, 8), ColourWord::make(255, 250, 250, 250));
}

TEST(DropShadows, AtPointReadsTheMaskAroundThePoint)
{
    SxImageAlphaByte mask(10, 10);
    fillRect(mask, PixelBox(0.0f, 0.0f, 9.0f, 9.0f), 255);
    // The mask is input and must come back unchanged, so a copy is kept for the memcmp at the end.
    const SxImageAlphaByte maskBefore(mask);
    const uint32_t white = ColourWord::make(255, 255, 255, 255);
    auto image = solidImage(40, 40, white);
    // Pixel (x, y) reads the mask at (x + 5 - 25, y + 5 - 25).
    dropShadowAtPoint(*image, mask, SxArgbColor(255, 0, 0, 0), 0.0f, 25.0f, 25.0f, SxPoint(5.0f, 5.0f));
    EXPECT_EQ(image->getPixel(22, 22), ColourWord::make(255, 0, 0, 0)); // 22 + 5 - 25 = 2
    EXPECT_EQ(image->getPixel(19, 22), white);                          // -1: outside
    EXPECT_EQ(image->getPixel(30, 30), white);                          // 10: outside
    EXPECT_EQ(std::memcmp(mask.pixels, maskBefore.pixels, mask.byteCount()), 0);
}
