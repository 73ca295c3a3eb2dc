#include "effects/painting/ZovuviruStrokes.h"

#include "effects/layers/TensorBridge.h"
#include "effects/painting/ZovuviruRender.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageAlphaOps.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxRandom.h"
#include "painting/sprites/Sprite.h"
#include "painting/sprites/SpriteSheet.h"

#include "StrokeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
// A field as a flat region gives it: Txx = Tyy > 0, Txy = 0.
TensorField flatField(int32_t w, int32_t h)
{
    return StrokeTestSupport::uniformField(w, h, 0.5f, 0.0f, 0.5f);
}

struct ListFixture
{
    std::unique_ptr<SpriteSheet> sheet = StrokeTestSupport::makeTwoFrameSheet();
    SxImageRgbaBytes sampling{50, 40};
    TensorField field = flatField(20, 16);
    SxImageAlphaByte mask{200, 160};
    StrokeListInput input;

    ListFixture()
    {
        fill(sampling, ColourWord::make(255, 10, 20, 30));
        input.strokeSize = 30.0f;
        input.extent = sheet->smallestFittedExtent({30.0f, 30.0f});
        input.gridFactor = 1.0f;
        input.textureFactor = 0.5f;
        input.variation = 0.25f;
        input.outputWidth = 200;
        input.outputHeight = 160;
        input.sheet = sheet.get();
        input.samplingCopy = &sampling;
        input.tensors = &field;
        input.detailMask = &mask;
    }

    std::vector<Sprite> build(StrokeListKind kind)
    {
        input.kind = kind;
        setRandomSeed(0);
        return buildStrokeList(input);
    }
};

bool sameStroke(const Sprite& a, const Sprite& b)
{
    return a.frameIndex == b.frameIndex && a.size[0] == b.size[0] && a.size[1] == b.size[1] &&
           a.translation[0] == b.translation[0] && a.translation[1] == b.translation[1] &&
           a.orientation == b.orientation && a.colour == b.colour && a.strength == b.strength && a.opacity == b.opacity;
}
} // namespace

TEST(ZovuviruStrokes, GridKeepsAtLeastOneRowAndColumn)
{
    struct Case
    {
        int32_t w, h;
        float extent, factor;
        int32_t rows, columns;
    };
    const Case cases[] = {
        {1000, 500, 50.0f, 1.0f, 10, 20}, {1000, 500, 50.0f, 1.5f, 15, 30},
        {10, 10, 50.0f, 1.0f, 1, 1},  // smaller than one stroke: one cell, no division by zero
        {300, 5, 50.0f, 1.06f, 1, 6}, // a thin strip
        {0, 10, 50.0f, 1.0f, 0, 0},   // no pixels: no grid
        {10, 10, 0.0f, 1.0f, 0, 0},   // no extent: no grid
    };
    for (const Case& c : cases)
    {
        const StrokeGrid grid = makeStrokeGrid(c.w, c.h, c.extent, c.factor);
        EXPECT_EQ(grid.rows, c.rows) << c.w << " x " << c.h;
        EXPECT_EQ(grid.columns, c.columns) << c.w << " x " << c.h;
        if (grid.rows > 0)
        {
            EXPECT_FLOAT_EQ(grid.rowStep, float(c.h) / float(c.rows));
            EXPECT_FLOAT_EQ(grid.columnStep, float(c.w) / float(c.columns));
        }
    }
}

TEST(ZovuviruStrokes, BaseAndMediumListsFillTheWholeGrid)
{
    ListFixture f;
    const StrokeGrid grid = makeStrokeGrid(200, 160, f.input.extent, 1.0f);
    for (StrokeListKind kind : {StrokeListKind::base, StrokeListKind::medium})
    {
        std::vector<Sprite> list = f.build(kind);
        ASSERT_EQ(list.size(), size_t(grid.rows + 2) * size_t(grid.columns + 2));
        for (const Sprite& s : list)
        {
            // A flat field turns every stroke upright; the colour is the sampling copy's.
            EXPECT_FLOAT_EQ(s.orientation, float(M_PI / 2));
            EXPECT_EQ(s.colour, ColourWord::make(255, 10, 20, 30));
            EXPECT_EQ(s.opacity, 1.0f);
            if (kind == StrokeListKind::base)
                EXPECT_EQ(s.textureStrength(), 0.0f);
            else
                EXPECT_TRUE(s.textureStrength() >= 0.15f * 0.5f && s.textureStrength() < 0.9f * 0.5f);
            // The size is the fitted frame grown by at most 0.2 x variation, centred on its point.
            const float longSide = std::max(s.size[0], s.size[1]);
            EXPECT_GE(longSide, 30.0f);
            EXPECT_LE(longSide, 30.0f * 1.05f + 1e-3f);
        }
    }
}

TEST(ZovuviruStrokes, DetailListFollowsTheMask)
{
    ListFixture f;
    std::vector<Sprite> none = f.build(StrokeListKind::detail);
    EXPECT_TRUE(none.empty());

    fillRect(f.mask, PixelBox(0.0f, 0.0f, 199.0f, 159.0f), 255);
    std::vector<Sprite> all = f.build(StrokeListKind::detail);
    // Every grid point inside the output beats its draw under a full mask.
    const StrokeGrid grid = makeStrokeGrid(200, 160, f.input.extent, 1.0f);
    size_t inside = 0;
    for (int32_t i = 0; i <= grid.rows + 1; ++i)
        for (int32_t j = 0; j <= grid.columns + 1; ++j)
            if (int32_t(float(i) * grid.rowStep) < 160 && int32_t(float(j) * grid.columnStep) < 200)
                ++inside;
    EXPECT_EQ(all.size(), inside);

    // A mask of the wrong size draws nothing rather than reading outside it.
    SxImageAlphaByte small(10, 10);
    f.input.detailMask = &small;
    std::vector<Sprite> wrong = f.build(StrokeListKind::detail);
    EXPECT_TRUE(wrong.empty());
}

TEST(ZovuviruStrokes, SameSeedGivesTheSameStrokes)
{
    ListFixture f;
    f.field = flatField(20, 16);
    // A field that varies, so that orientations differ from stroke to stroke.
    for (size_t i = 0; i < f.field.planeSize(); ++i)
        f.field.values[f.field.planeSize() + i] = float(i % 7) * 0.1f - 0.3f;
    std::vector<Sprite> a = f.build(StrokeListKind::medium);
    std::vector<Sprite> b = f.build(StrokeListKind::medium);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_TRUE(sameStroke(a[i], b[i])) << i;
}

TEST(ZovuviruStrokes, TinyOutputGivesFiniteStrokes)
{
    ListFixture f;
    f.input.outputWidth = 3;
    f.input.outputHeight = 2;
    std::vector<Sprite> list = f.build(StrokeListKind::base);
    EXPECT_EQ(list.size(), 9u);
    for (const Sprite& s : list)
    {
        EXPECT_TRUE(std::isfinite(s.translation[0]) && std::isfinite(s.translation[1]));
        EXPECT_TRUE(std::isfinite(s.orientation));
    }
}

TEST(ZovuviruStrokes, OrientationFollowsTheField)
{
    TensorField field = flatField(4, 4);
    field.values[field.planeSize() + 5] = 0.5f; // column 1, row 1: Txy = Txx
    EXPECT_NEAR(strokeOrientationAt(&field, 1.0f * 2.0f, 1.0f * 2.0f, 8, 8), M_PI / 4 + M_PI / 2, 1e-6);
    EXPECT_NEAR(strokeOrientationAt(&field, -50.0f, 900.0f, 8, 8), M_PI / 2, 1e-6); // clamped into the field
    TensorField empty;
    EXPECT_NEAR(strokeOrientationAt(&empty, 1.0f, 1.0f, 8, 8), M_PI / 2, 1e-6);
}

TEST(ZovuviruRenderSteps, PaintedEdgeFramesThePicture)
{
    SxImageRgbaBytes image(100, 80);
    fill(image, ColourWord::make(255, 0, 0, 0));
    const SxArgbColor red(255, 255, 0, 0);
    paintArtisticEdge(image, 0.0f, red, 1.0f);
    EXPECT_EQ(image.getPixel(0, 0), ColourWord::make(255, 0, 0, 0));

    paintArtisticEdge(image, 1.0f, red, 1.0f); // a 35-pixel frame
    EXPECT_EQ(image.getPixel(0, 0), red.toWord());
    EXPECT_EQ(image.getPixel(34, 40), red.toWord());
    EXPECT_EQ(image.getPixel(65, 40), red.toWord());
    EXPECT_EQ(image.getPixel(50, 45), red.toWord());
    EXPECT_EQ(image.getPixel(35, 35), ColourWord::make(255, 0, 0, 0));
    EXPECT_EQ(image.getPixel(64, 44), ColourWord::make(255, 0, 0, 0));
}

TEST(ZovuviruRenderSteps, PaintedEdgeEqualsTheColourThroughAFrameMask)
{
    // The frame as a full-size mask, 255 outside the inner box: a
    // half-transparent colour over noise, with frames that leave an inner box
    // and frames that cover everything (35, 70 and 108 pixels on 141 x 70).
    struct Case
    {
        int32_t w, h;
        float edge;
    };
    const SxArgbColor colour(140, 30, 200, 90);
    for (const Case& c : {Case{141, 97, 0.4f}, Case{141, 97, 1.0f}, Case{141, 70, 1.0f}, Case{141, 97, 2.0f},
                          Case{141, 70, 3.1f}, Case{1, 1, 1.0f}})
    {
        SxImageRgbaBytes image(c.w, c.h);
        uint32_t state = 12345;
        for (size_t i = 0; i < image.byteCount(); ++i)
        {
            state = state * 1103515245u + 12345u;
            image.pixels[i] = uint8_t(state >> 24);
        }
        SxRef<SxImageRgbaBytes> expected = image.clone();
        const int32_t b = int32_t(c.edge * 35.0f);
        SxImageAlphaByte mask(c.w, c.h);
        fillRect(mask, PixelBox(float(b), float(b), float(c.w - b - 1), float(c.h - b - 1)), 255);
        mask.invert();
        fillColourThroughMask(*expected, colour.toWord(), mask);

        paintArtisticEdge(image, c.edge, colour, 1.0f);
        EXPECT_EQ(std::memcmp(image.pixels, expected->pixels, image.byteCount()), 0)
            << c.w << " x " << c.h << ", edge " << c.edge;
    }
}

// The sampling copy fits the working box, except that a strip keeps 16
// pixels across (or its own, when it has fewer) for the colours across it:
// fitted, a 20000 x 20 strip would keep 2.
TEST(ZovuviruRenderSteps, SamplingCopyFitsTheWorkingBox)
{
    const PixelBox working(0.0f, 0.0f, 1500.0f, 1500.0f);
    struct Case
    {
        int32_t w, h, copyW, copyH;
    };
    const Case cases[] = {{3000, 2000, 1501, 1000}, {2000, 3000, 1000, 1501}, {100, 50, 1501, 743},
                          {20000, 20, 15789, 16},   {20, 20000, 16, 15789},   {4000, 20, 3158, 16},
                          {4000, 60, 1501, 23},     {3000, 12, 3000, 12}};
    for (const Case& c : cases)
    {
        SxImageRgbaBytes image(c.w, c.h);
        SxRef<SxImageRgbaBytes> copy = makeSamplingCopy(image, working);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->width, c.copyW) << c.w << " x " << c.h;
        EXPECT_EQ(copy->height, c.copyH) << c.w << " x " << c.h;
    }
}

// A sampling copy whose buffer cannot be had (here one larger than the
// address space) is no copy at all: the render gives up instead of drawing
// into an image without pixels.
TEST(ZovuviruRenderSteps, SamplingCopyWithoutMemoryIsNoCopy)
{
    SxImageRgbaBytes image(120, 90);
    fill(image, ColourWord::make(255, 90, 120, 200));
    EXPECT_FALSE(makeSamplingCopy(image, PixelBox(0.0f, 0.0f, 8.0e6f, 8.0e6f)));
    EXPECT_TRUE(makeSamplingCopy(image, PixelBox(0.0f, 0.0f, 1500.0f, 1500.0f)));
}

// Strokes take the colour of the photo where they stand, along both sides of
// the photo: the sampling copy of a strip is not scaled alike on both axes (a
// 100 x 12000 one is 16 x 1819), so that one scale for both would carry the
// bands of a tall strip up its length. Twelve bands across the long side;
// strokes within reach of the area average at a band's edge are not judged.
TEST(ZovuviruRenderSteps, StrokesTakeTheColourUnderThemAlongEachSide)
{
    const PixelBox working(0.0f, 0.0f, 1500.0f, 1500.0f);
    struct Case
    {
        int32_t w, h;
    };
    const Case cases[] = {{100, 12000}, {60, 4000}, {12000, 100}, {20, 20000}, {3000, 2000}};
    constexpr int32_t kBands = 12;
    auto bandColour = [](int32_t band)
    { return ColourWord::make(255, uint8_t(20 * band), uint8_t(240 - 20 * band), uint8_t(band % 2 == 0 ? 40 : 200)); };
    std::unique_ptr<SpriteSheet> sheet = StrokeTestSupport::makeTwoFrameSheet();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const bool tall = c.h > c.w;
        const int32_t length = tall ? c.h : c.w;
        auto bandAt = [&](int32_t x, int32_t y) { return int32_t(int64_t(tall ? y : x) * kBands / length); };
        SxImageRgbaBytes image(c.w, c.h);
        for (int32_t y = 0; y < c.h; ++y)
            for (int32_t x = 0; x < c.w; ++x)
                image.setPixel(bandColour(bandAt(x, y)), x, y);
        SxRef<SxImageRgbaBytes> copy = makeSamplingCopy(image, working);
        ASSERT_TRUE(copy);

        TensorField field = flatField(16, 16);
        StrokeListInput input;
        input.kind = StrokeListKind::base;
        input.strokeSize = 8.0f;
        input.extent = sheet->smallestFittedExtent({8.0f, 8.0f});
        input.outputWidth = c.w;
        input.outputHeight = c.h;
        input.sheet = sheet.get();
        input.samplingCopy = copy.get();
        input.tensors = &field;
        setRandomSeed(0);
        const std::vector<Sprite> list = buildStrokeList(input);
        ASSERT_FALSE(list.empty());

        // Two copy pixels along the length, in photo pixels.
        const int32_t reach = 2 * length / (tall ? copy->height : copy->width) + 2;
        int judged = 0, wrong = 0;
        for (const Sprite& sprite : list)
        {
            const int32_t x = std::clamp(int32_t(std::lround(sprite.translation[0] + sprite.size[0] / 2)), 0, c.w - 1);
            const int32_t y = std::clamp(int32_t(std::lround(sprite.translation[1] + sprite.size[1] / 2)), 0, c.h - 1);
            const int32_t along = tall ? y : x;
            const int32_t band = bandAt(x, y);
            if (bandAt(tall ? x : along - reach, tall ? along - reach : y) != band ||
                bandAt(tall ? x : std::min(length - 1, along + reach),
                       tall ? std::min(length - 1, along + reach) : y) != band)
                continue;
            ++judged;
            if (sprite.colour != bandColour(band) && wrong++ == 0)
                ADD_FAILURE() << "the stroke at " << x << "," << y << " in band " << band << " has another colour";
        }
        EXPECT_EQ(wrong, 0) << "of " << judged;
        EXPECT_GT(judged, int(list.size()) / 2);
    }
}

TEST(ZovuviruRenderSteps, DetailMaskScreensEllipses)
{
    EXPECT_EQ(getBoundsAbove(*renderDetailMask(40, 30, {}), 0).left, 40.0f); // all 0

    DetailEllipse a;
    a.centerX = 10.0f;
    a.centerY = 15.0f;
    a.radiusX = a.radiusY = 6.0f;
    a.hardness = 0.9;
    DetailEllipse b = a;
    b.centerX = 30.0f;
    SxRef<SxImageAlphaByte> one = renderDetailMask(40, 30, {a});
    SxRef<SxImageAlphaByte> two = renderDetailMask(40, 30, {a, b});
    EXPECT_GT(one->getRow(15)[10], 240);
    EXPECT_LE(one->getRow(15)[30], 1); // the dither may lift 0 by one level
    EXPECT_GT(two->getRow(15)[10], 240);
    EXPECT_GT(two->getRow(15)[30], 240);
    EXPECT_LE(two->getRow(0)[20], 1);

    // The same ellipses give the same bytes at every render, and the
    // process's generator is left alone: a detail test that flipped with the
    // dither would shift every stroke drawn after it.
    const juce::int64 systemSeed = systemRandom().getSeed();
    const SxRef<SxImageAlphaByte> twice = renderDetailMask(40, 30, {a, b});
    EXPECT_EQ(std::memcmp(two->pixels, twice->pixels, size_t(40 * 30)), 0);
    EXPECT_EQ(systemRandom().getSeed(), systemSeed);
    int dithered = 0;
    for (int x = 0; x < 40; ++x)
        dithered += two->getRow(15)[x] != 0 && two->getRow(15)[x] != 255;
    EXPECT_GT(dithered, 0) << "the soft edge is still dithered";
}
