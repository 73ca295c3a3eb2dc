#include "GpuTestSupport.h"

#include "gpu/BumpLighting.h"
#include "gpu/ShaderTexts.h"
#include "gpu/SxLight.h"
#include "imaging/Base64Cipher.h"
#include "imaging/SxImageAlphaByte.h"

#include <cmath>

namespace
{
// The lighting written out once more on the CPU: Sobel slopes of the height
// (0..1) one pixel apart, steepened four times, clamped at the map's edges (or wrapped and scaled
// for a height map of another size), the normal (slopes, normalizedHeight),
// and the colour raised or lowered by how far the normal turns towards or
// away from the light compared with a flat surface.
struct CpuLighting
{
    const SxImageAlphaByte& heightMap;
    BumpLightingPlan plan;
    bool scaled;
    float scale;

    float heightAt(int x, int y) const
    {
        if (scaled)
        {
            // mod as GLSL has it: never negative.
            auto wrap = [](float value, float size) { return std::floor(value - size * std::floor(value / size)); };
            const float u = wrap((float(x) + 0.5f) / scale, float(heightMap.width));
            const float v = wrap((float(y) + 0.5f) / scale, float(heightMap.height));
            return heightMap.getRow(int(v))[int(u)] / 255.0f;
        }
        x = std::clamp(x, 0, heightMap.width - 1);
        y = std::clamp(y, 0, heightMap.height - 1);
        return heightMap.getRow(y)[x] / 255.0f;
    }

    uint32_t light(uint32_t pixel, int x, int y) const
    {
        const float tl = heightAt(x - 1, y - 1), t = heightAt(x, y - 1), tr = heightAt(x + 1, y - 1);
        const float l = heightAt(x - 1, y), r = heightAt(x + 1, y);
        const float bl = heightAt(x - 1, y + 1), b = heightAt(x, y + 1), br = heightAt(x + 1, y + 1);
        const float gain = 4.0f;
        float n[3] = {gain * ((tl + 2 * l + bl) - (tr + 2 * r + br)), gain * ((tl + 2 * t + tr) - (bl + 2 * b + br)),
                      plan.normalizedHeight};
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        const float* light = plan.lightNormal;
        const float d = (n[0] * light[0] + n[1] * light[1] + n[2] * light[2]) / length;
        const float change = d - light[2]; // both adjusters 1
        uint32_t out = ColourWord::alpha(pixel);
        for (int shift = 8; shift < 32; shift += 8)
        {
            const float c = float((pixel >> shift) & 0xff) / 255.0f + change;
            out |= uint32_t(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)) << shift;
        }
        return out;
    }
};

// A smooth, canvas-like relief: crossing threads plus a slow swell.
SxImageAlphaByte makeWeave(int width, int height, float period)
{
    SxImageAlphaByte map(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const float a = std::sin(float(x) * 6.2831853f / period), b = std::sin(float(y) * 6.2831853f / period);
            const float swell = std::sin(float(x + 2 * y) * 0.01f);
            map.getRow(y)[x] = uint8_t(std::lround(127.5f + 60.0f * a * b + 60.0f * swell));
        }
    return map;
}

int worstDifference(const SxImageRgbaBytes& lit, const SxImageRgbaBytes& original, const CpuLighting& reference,
                    int step)
{
    int worst = 0;
    for (int y = 0; y < lit.height; y += step)
        for (int x = 0; x < lit.width; x += step)
        {
            const uint32_t expected = reference.light(original.getPixel(x, y), x, y);
            const uint32_t actual = lit.getPixel(x, y);
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(int((expected >> shift) & 0xff) - int((actual >> shift) & 0xff)));
        }
    return worst;
}

uint8_t redAt(const SxImageRgbaBytes& image, int x, int y)
{
    return ColourWord::red(image.getPixel(x, y));
}
} // namespace

TEST(BumpLightingPlan, TilesTextsAndUniforms)
{
    // One tile: the plain text, no offset, the image drawn whole.
    auto plan = planBumpLighting(1500, 1000, 1500, 1000, 4096, -45.0f, 55.0f, 1.0f);
    EXPECT_FALSE(plan.scaledText);
    EXPECT_TRUE(plan.oneTile);
    ASSERT_EQ(plan.tiles.size(), 1u);
    EXPECT_EQ(plan.tiles[0].padded, PixelBox(0, 0, 1499, 999));
    EXPECT_EQ(plan.tiles[0].bumpMapOffset, GPUVec2(0.0f, 0.0f));

    // 4100 wide: three tiles across; the middle one is drawn from 1980 to 4019
    // and pastes 2000 to 3999; the height map is cut with it.
    plan = planBumpLighting(4100, 1000, 4100, 1000, 4096, -45.0f, 55.0f, 1.0f);
    ASSERT_EQ(plan.tiles.size(), 3u);
    const auto& middle = plan.tiles[1];
    EXPECT_EQ(middle.padded, PixelBox(1980, 0, 4019, 999));
    EXPECT_FLOAT_EQ(middle.padded.left + middle.margins.left, 2000.0f);
    EXPECT_FLOAT_EQ(middle.padded.right - middle.margins.right, 3999.0f);
    EXPECT_EQ(middle.heightSize, GPUImageSize(2040.0f, 1000.0f));
    EXPECT_EQ(middle.bumpMapOffset, GPUVec2(0.0f, 0.0f));

    // A height map of half the size: the scaled text, the whole map for every
    // tile, and each padded tile's top-left as the offset.
    plan = planBumpLighting(4100, 1000, 2050, 500, 4096, -45.0f, 55.0f, 1.0f);
    EXPECT_TRUE(plan.scaledText);
    for (const auto& tile : plan.tiles)
    {
        EXPECT_EQ(tile.heightSize, GPUImageSize(2050.0f, 500.0f));
        EXPECT_EQ(tile.bumpMapOffset, GPUVec2(tile.padded.left, tile.padded.top));
    }
    EXPECT_FLOAT_EQ(plan.tiles[2].bumpMapOffset.x, 3980.0f);

    // A small texture limit still leaves room for the overlap.
    plan = planBumpLighting(3000, 100, 3000, 100, 2048, -45.0f, 55.0f, 1.0f);
    for (const auto& tile : plan.tiles)
        EXPECT_LE(tile.padded.right - tile.padded.left + 1.0f, 2048.0f);

    // Depth 1 on 1024 x 768: d0 = 1, d = 0.4, normalizedHeight 25; a depth of
    // 0 counts as 0.001.
    plan = planBumpLighting(1024, 768, 1024, 768, 4096, -45.0f, 55.0f, 1.0f);
    EXPECT_FLOAT_EQ(plan.depth, 0.4f);
    EXPECT_FLOAT_EQ(plan.normalizedHeight, 25.0f);
    EXPECT_NEAR(planBumpLighting(1024, 768, 1024, 768, 4096, -45.0f, 55.0f, 0.0f).normalizedHeight, 10000.0f, 0.01f);

    EXPECT_NEAR(plan.lightNormal[0], -0.686843f, 1e-5f);
    EXPECT_NEAR(plan.lightNormal[1], -0.686843f, 1e-5f);
    EXPECT_NEAR(plan.lightNormal[2], 0.237686f, 1e-5f);
}

TEST(BumpLightingTexts, AreStoredEncipheredAndDecipherToGlsl)
{
    for (const juce::String* stored :
         {&kGPUImageBumpLightingFragmentShaderString, &kGPUImageBumpLightingScaledFragmentShaderString})
    {
        EXPECT_FALSE(stored->contains("gl_FragColor"));
        const juce::String plain = decipherText(shaderCipherKey(), *stored);
        EXPECT_TRUE(plain.startsWith("precision highp float;")) << plain.substring(0, 40);
        EXPECT_TRUE(plain.contains("bumpMapTexture"));
        EXPECT_FALSE(plain.containsChar('\n'));
    }
}

using BumpLighting = GpuTest;

TEST_F(BumpLighting, FlatHeightMapLeavesTheImage)
{
    const auto original = makeRandomImage(50, 40, 11);
    auto image = original->clone();
    SxImageAlphaByte flat(50, 40);
    std::memset(flat.pixels, 90, flat.byteCount());
    ASSERT_TRUE(applyGpuLighting(*image, flat, 1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_LE(maxByteDifference(*image, *original), 1);
}

TEST_F(BumpLighting, SlopesFacingTheUpperLeftLightBrightenAndOthersDarken)
{
    // Ramps of 10 levels a pixel, lit deep, over a grey image; the light is
    // low over the upper left, and image rows grow downwards.
    struct Case
    {
        const char* name;
        int dx, dy; // the direction in which the height rises
        bool brighter;
    };
    const Case cases[] = {{"rising to the right", 1, 0, true},
                          {"rising to the left", -1, 0, false},
                          {"rising downwards", 0, 1, true},
                          {"rising upwards", 0, -1, false}};
    for (const auto& c : cases)
    {
        SxImageRgbaBytes image(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                image.setPixel(ColourWord::make(200, 128, 128, 128), x, y);
        SxImageAlphaByte ramp(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ramp.getRow(y)[x] = uint8_t(std::clamp(128 + 10 * (c.dx * (x - 8) + c.dy * (y - 8)), 0, 255));
        ASSERT_TRUE(applyGpuLighting(image, ramp, 1.0f, 2.0f, 1.0f, 1.0f)) << c.name;
        const int red = redAt(image, 8, 8);
        if (c.brighter)
            EXPECT_GT(red, 136) << c.name;
        else
            EXPECT_LT(red, 120) << c.name;
        EXPECT_EQ(ColourWord::alpha(image.getPixel(8, 8)), 200) << c.name; // alpha kept
    }
}

TEST_F(BumpLighting, MatchesTheCpuLightingInOneTileAndInSeveral)
{
    // One pass, then three tiles across with the height map cut per tile:
    // every pixel, those beside the seams at 2000 and 4000 included.
    for (int width : {300, 4100})
    {
        const int height = 64;
        const auto original = makeRandomImage(width, height, 12);
        const SxImageAlphaByte weave = makeWeave(width, height, 9.0f);
        auto image = original->clone();
        ASSERT_TRUE(renderBumpLighting(*image, weave, 1.0f, -45.0f, 55.0f, 2.0f, 1.0f, 1.0f));

        CpuLighting reference{weave, planBumpLighting(width, height, width, height, 4096, -45.0f, 55.0f, 2.0f), false,
                              1.0f};
        EXPECT_LE(worstDifference(*image, *original, reference, 1), 2) << width;
        // ... and it is a relief, not a copy.
        EXPECT_GT(maxByteDifference(*image, *original), 20) << width;
    }
}

TEST_F(BumpLighting, SmallerHeightMapRepeatsAcrossTheImageAtItsScale)
{
    // A 40 x 30 canvas at a quarter pixel per texel over an image drawn in two
    // tiles: the relief must run on across the tile seam.
    const int width = 2100, height = 48;
    const auto original = makeRandomImage(width, height, 13);
    const SxImageAlphaByte canvas = makeWeave(40, 30, 10.0f);
    auto image = original->clone();
    ASSERT_TRUE(applyGpuLighting(*image, canvas, 0.25f, 1.5f, 1.0f, 1.0f));

    CpuLighting reference{canvas, planBumpLighting(width, height, 40, 30, 4096, -45.0f, 55.0f, 1.5f), true, 0.25f};
    EXPECT_LE(worstDifference(*image, *original, reference, 1), 2);
    EXPECT_GT(maxByteDifference(*image, *original), 20);
}
