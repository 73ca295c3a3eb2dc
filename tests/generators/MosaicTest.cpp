#include "generators/Mosaic.h"

#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
MosaicPolygon square(float left, float top, float right, float bottom)
{
    MosaicPolygon p;
    p.add(left, top);
    p.add(right, top);
    p.add(right, bottom);
    p.add(left, bottom);
    return p;
}

// A context over the whole image with the current settings.
MosaicContext contextFor(SxImageRgbaBytes& image)
{
    MosaicContext c(mosaicSettings);
    c.image = &image;
    c.x2 = image.width;
    c.y2 = image.height;
    findMosaicGradients(c, image);
    return c;
}

class MosaicTest : public testing::Test
{
protected:
    void SetUp() override { saved = mosaicSettings; }
    void TearDown() override { mosaicSettings = saved; }
    MosaicSettings saved;
};
} // namespace

TEST_F(MosaicTest, GradientTapsAndNormalisers)
{
    const MosaicKernels k = makeMosaicKernels(1.0f);
    EXPECT_EQ(k.smooth, (std::array<int32_t, 7>{2, 34, 154, 255, 154, 34, 2}));
    EXPECT_EQ(k.derivative, (std::array<int32_t, 7>{-8, -69, -154, 0, 154, 69, 8}));
    EXPECT_EQ(k.smoothSum, 635);
    EXPECT_EQ(k.derivativeSum, 462);
}

TEST_F(MosaicTest, TileSizeFloorAndSpacingScale)
{
    SxImageRgbaBytes image(16, 16);
    renderMosaic(image, nullptr, 3, 1, 0, 0.65f, 0, false);
    EXPECT_EQ(mosaicSettings.tileSize, 4.0f);
    EXPECT_EQ(mosaicSettings.gridType, int32_t(squareGrid));
    EXPECT_FALSE(mosaicSettings.antialiasing);
    EXPECT_EQ(mosaicSettings.colourVariation, 0.0f);

    struct Case
    {
        float size, spacing, scale;
    };
    const Case cases[] = {
        {15.0f, 1.0f, 1.0f - 1.0f / 15.0f}, {15.0f, 7.5f, 0.5f}, {15.0f, 7.6f, 0.5f}, {10.0f, 9.0f, 0.5f}};
    for (const Case& c : cases)
    {
        MosaicSettings s;
        s.tileSize = c.size;
        s.tileSpacing = c.spacing;
        EXPECT_FLOAT_EQ(MosaicContext(s).scale, c.scale) << c.spacing;
    }
}

TEST_F(MosaicTest, FlatImageHasNoSplitAndEveryTileTakesTheFlatColour)
{
    const uint32_t flat = ColourWord::make(255, 90, 140, 200);
    SxImageRgbaBytes image(60, 45);
    fill(image, flat);
    MosaicContext c = contextFor(image);
    for (size_t i = 0; i < c.magnitude.size(); ++i)
    {
        const int32_t x = int32_t(i) % 60, y = int32_t(i) / 60;
        const bool border = x == 0 || y == 0 || x == 59 || y == 44;
        ASSERT_EQ(c.magnitude[i], border ? 5 : 0) << x << ", " << y;
    }
    // Inside and across the border alike: no strong pixel, no direction.
    for (const MosaicPolygon& p : {square(10, 10, 25, 25), square(-5, -5, 8, 8)})
    {
        findTileDirection(c, p);
        EXPECT_EQ(c.directionX, 128.0f);
        EXPECT_EQ(c.directionY, 128.0f);
        c.variation = 0.0f;
        c.tileColour = {0, 0, 0, 0};
        findTileColour(c, p);
        EXPECT_EQ(ColourWord::load(c.tileColour.data()), flat);
    }

    // The whole mosaic: tile middles keep the flat colour, the shading
    // only lightens or darkens it along the bevels.
    renderMosaic(image, nullptr, 15, 1, 0, 0.65f, 0, false);
    size_t unchanged = 0;
    for (int32_t y = 0; y < 45; ++y)
        for (int32_t x = 0; x < 60; ++x)
            unchanged += image.getPixel(x, y) == flat ? 1 : 0;
    EXPECT_GT(unchanged, size_t(60 * 45 / 4));
}

TEST_F(MosaicTest, TileAcrossAStrongEdgeIsSplitAlongIt)
{
    mosaicSettings.tileSize = 20.0f;
    mosaicSettings.tileSpacing = 1.0f;
    mosaicSettings.antialiasing = false;
    mosaicSettings.colourAveraging = true;
    mosaicSettings.blackTiles = false;
    mosaicSettings.tileHeight = 0.0f; // no bevel, so the colours show plainly
    for (bool allowSplit : {true, false})
    {
        SxImageRgbaBytes image(40, 40);
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 40; ++x)
                image.setPixel(x < 20 ? ColourWord::make(255, 20, 20, 20) : ColourWord::make(255, 230, 230, 230), x, y);
        MosaicContext c = contextFor(image);
        processTile(c, square(10, 10, 30, 30), allowSplit, false);
        const uint8_t left = ColourWord::red(image.getPixel(14, 20));
        const uint8_t right = ColourWord::red(image.getPixel(26, 20));
        if (allowSplit)
        {
            EXPECT_LT(left, 60);
            EXPECT_GT(right, 190);
        }
        else
        {
            EXPECT_EQ(left, right);
            EXPECT_NEAR(left, 125, 15);
        }
    }
}

TEST_F(MosaicTest, MaskMarksTheTilesAndNothingOutsideTheImageIsTouched)
{
    const int32_t w = 61, h = 47;
    // The image wraps the middle of a larger buffer whose guard bytes must survive.
    std::vector<uint8_t> buffer(size_t(w) * size_t(h) * 4 + 2 * 256, 0xA5);
    SxImageRgbaBytes image(w, h, buffer.data() + 256);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            image.setPixel(ColourWord::make(255, uint8_t(x * 4), uint8_t(y * 5), uint8_t((x * y) % 256)), x, y);
    const SxImageRgbaBytes before(image);
    SxImageAlphaByte mask(w, h);
    std::fill(mask.pixels, mask.pixels + mask.byteCount(), uint8_t(77));

    renderMosaic(image, &mask, 10, 2, 0, 0.65f, 0, true);
    // The mask is filled by the polygon fill and the tiles by their own scan
    // conversion, which may end a span one pixel apart: mask pixels lie on
    // or right beside drawn tiles, and untouched grout keeps mask 0.
    auto black = [&](int32_t x, int32_t y) { return image.isInside(x, y) && image.getPixel(x, y) == 255u; };
    size_t tiles = 0, onTile = 0, grout = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            const uint8_t m = mask.getRow(y)[x];
            ASSERT_TRUE(m == 0 || m == 255) << x << ", " << y;
            bool nearTile = false;
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx)
                    nearTile = nearTile || black(x + dx, y + dy);
            if (m == 255)
            {
                ++tiles;
                onTile += black(x, y) ? 1 : 0;
                EXPECT_TRUE(nearTile) << "mask pixel away from every tile at " << x << ", " << y;
            }
            else if (!nearTile)
            {
                EXPECT_EQ(image.getPixel(x, y), before.getPixel(x, y)) << x << ", " << y;
                ++grout;
            }
        }
    EXPECT_GT(tiles, size_t(w * h / 2));
    EXPECT_GT(onTile, tiles * 4 / 5);
    EXPECT_GT(grout, size_t(w * h / 50));
    for (size_t i = 0; i < 256; ++i)
    {
        EXPECT_EQ(buffer[i], 0xA5);
        EXPECT_EQ(buffer[buffer.size() - 1 - i], 0xA5);
    }
}

TEST_F(MosaicTest, ClipAndScanConversion)
{
    // The upper half of a square centred on the origin, cut along the x axis.
    const MosaicPolygon cut = clipPolygonByLine(square(-4, -4, 4, 4), {-1.0f, 0.0f}, {0.0f, 0.0f});
    float minX, minY, maxX, maxY;
    cut.extents(minX, minY, maxX, maxY);
    EXPECT_EQ(cut.count, 4);
    EXPECT_FLOAT_EQ(minX, -4.0f);
    EXPECT_FLOAT_EQ(maxX, 4.0f);
    EXPECT_FLOAT_EQ(minY, -4.0f);
    EXPECT_FLOAT_EQ(maxY, 0.0f);
    // A line that misses the polygon keeps all of it on one side and nothing on the other.
    EXPECT_EQ(clipPolygonByLine(square(0, 0, 2, 2), {1.0f, 0.0f}, {0.0f, 5.0f}).count, 0);
    EXPECT_EQ(clipPolygonByLine(square(0, 0, 2, 2), {-1.0f, 0.0f}, {0.0f, 5.0f}).count, 4);

    std::vector<int32_t> lo(4, 100), hi(4, 0);
    scanConvertEdge(0, 0, 8, 4, lo, hi); // half a pixel in: 1, 3, 5, 7
    EXPECT_EQ(lo, (std::vector<int32_t>{1, 3, 5, 7}));
    EXPECT_EQ(hi, (std::vector<int32_t>{1, 3, 5, 7}));
    scanConvertEdge(2, 2, 9, 2, lo, hi); // horizontal: nothing
    EXPECT_EQ(lo, (std::vector<int32_t>{1, 3, 5, 7}));

    MosaicPolygon full;
    for (int i = 0; i < 14; ++i)
        full.add(float(i), 0.0f);
    EXPECT_EQ(full.count, MosaicPolygon::maxPoints);
}
