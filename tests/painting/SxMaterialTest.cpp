#include "painting/lighting/SxMaterial.h"

#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaFloat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
struct HeightMap
{
    std::vector<float> values;
    FloatGrayImage image;

    HeightMap(int width, int height, float value) : values(size_t(width) * size_t(height), value)
    {
        image.pixels = values.data();
        image.width = width;
        image.height = height;
    }
};
} // namespace

TEST(SxMaterial, PrepareDerivesSpecularValuesAndScale)
{
    SxMaterial material;
    HeightMap map(2048, 512, 0.0f);
    material.prepare(&map.image, true);
    EXPECT_FLOAT_EQ(material.specularExponent, 6.25f);
    EXPECT_FLOAT_EQ(material.specularScale, 1.5f);
    EXPECT_FLOAT_EQ(material.scale, 2.0f);
    EXPECT_EQ(material.textureFactorFlag, 1);
    EXPECT_EQ(material.heightMap, &map.image);

    material.gloss = 0.0f;
    material.prepare(nullptr, false);
    EXPECT_FLOAT_EQ(material.specularExponent, 81.0f); // (0.9 x 10)^2
    EXPECT_FLOAT_EQ(material.specularScale, 3.0f);
    EXPECT_FLOAT_EQ(material.scale, 1.0f);
}

TEST(SxMaterial, TextureHeightFromTheBumpTexture)
{
    SxMaterial material;
    material.tile = true;
    material.warpAmount = 0.5f;
    EXPECT_EQ(material.textureHeight(10.0f, 10.0f, 100.0f, 100.0f), 0.0f); // no texture, whatever else is set

    // Left half 0, right half 200: stretched, the image's right half reads 200.
    SxImageAlphaByte texture(4, 4);
    for (int y = 0; y < 4; ++y)
        std::memset(texture.getRow(y) + 2, 200, 2);
    material.bumpTexture = &texture;
    material.tile = false;
    material.warpAmount = 0.0f;
    EXPECT_NEAR(material.textureHeight(90.0f, 50.0f, 100.0f, 100.0f), 1.35f * 0.03f * 200.0f * 0.3f * 0.1f, 1e-5f);
    EXPECT_EQ(material.textureHeight(10.0f, 50.0f, 100.0f, 100.0f), 0.0f);
    material.textureFactorFlag = 1;
    EXPECT_NEAR(material.textureHeight(90.0f, 50.0f, 100.0f, 100.0f), 0.03f * 200.0f * 0.3f * 0.1f, 1e-5f);

    // Tiled: one texel per 0.5 pixels, repeating every 2 pixels; the offset
    // shifts the pattern.
    material.tile = true;
    EXPECT_EQ(material.textureHeight(0.25f, 0.0f, 100.0f, 100.0f), 0.0f);
    EXPECT_GT(material.textureHeight(1.5f, 0.0f, 100.0f, 100.0f), 0.0f);
    EXPECT_GT(material.textureHeight(3.5f, 0.0f, 100.0f, 100.0f), 0.0f);
    material.textureOffsetX = 1.0f;
    EXPECT_EQ(material.textureHeight(1.1f, 0.0f, 100.0f, 100.0f), 0.0f);
    EXPECT_GT(material.textureHeight(0.25f, 0.0f, 100.0f, 100.0f), 0.0f);

    // A zero texture scale gives no position and no height, not a fault.
    material.textureScale = 0.0f;
    EXPECT_EQ(material.textureHeight(1.0f, 1.0f, 100.0f, 100.0f), 0.0f);
}

TEST(PerspectiveDisplace, PullsTowardsTheCentreAndStaysInside)
{
    HeightMap map(100, 50, 1.0f);
    float x = 50.0f, y = 25.0f;
    perspectiveDisplace(x, y, map.image, 3.0f);
    EXPECT_FLOAT_EQ(x, 50.0f);
    EXPECT_FLOAT_EQ(y, 25.0f);

    // A positive height pulls towards the centre by (x - cx) / cx x h x 2.75 x amount.
    x = 75.0f;
    y = 0.0f;
    perspectiveDisplace(x, y, map.image, 2.0f);
    EXPECT_NEAR(x, 75.0f - 0.5f * 2.75f * 2.0f, 1e-4f);
    EXPECT_NEAR(y, 2.75f * 2.0f, 1e-4f);

    // Large amounts and heights, either sign, never leave the map.
    for (float height : {-5.0f, 5.0f})
    {
        HeightMap steep(100, 50, height);
        for (float px : {0.0f, 10.0f, 99.0f, 250.0f, -40.0f})
        {
            float dx = px, dy = px / 2.0f;
            perspectiveDisplace(dx, dy, steep.image, 4.0f);
            EXPECT_GE(dx, 0.0f);
            EXPECT_LE(dx, 99.0f);
            EXPECT_GE(dy, 0.0f);
            EXPECT_LE(dy, 49.0f);
        }
    }
}
