/*
 * Checks how strokes are laid out from a photo and how short strokes are scattered by a density
 * mask. The generator replaces the caller's stroke list and also prepares the caller's brush, so
 * the tests look at both after each call. Plain grey photos make the colours predictable. Pattern
 * types, counts, colour alpha and density are varied one call at a time, and the scatter test
 * reads painted pixels directly.
 */
#include "painting/strokes/PatternStrokes.h"
#include "BrushTestSupport.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

namespace
{
SxImageRgbaBytes greyPhoto(int w, int h)
{
    SxImageRgbaBytes photo(w, h);
    fill(photo, ColourWord::make(255, 120, 120, 120));
    return photo;
}

const SxArgbColor opaque(255, 10, 20, 30);
} // namespace

TEST(PatternStrokes, GridOfTwentyByFiveCellsAndTheBrushSetUp)
{
    const SxImageRgbaBytes photo = greyPhoto(1000, 500);
    SxBrush brush(4.0f, 0.3f, 0.5f);
    // Starts with one stroke, so a count of exactly 100 shows that old entries are dropped.
    std::vector<SxStroke> strokes{strokeOf({{1, 1}}, 1.0f)};
    // Diameter 0 and size 0: no jitter, strokes start on the grid points.
    generatePatternStrokes(photo, nullptr, 0, 100, 1, 0.0f, 0.5f, 0.0f, 0.0f, brush, strokes, 360.0f, false, true,
                           opaque);
    // Cells are 1000 / 20 = 50 wide and 500 / 5 = 100 high, filled column by column. Index 1 is
    // therefore one row down at (0, 100), and index 5 starts the next column at (50, 0).
    ASSERT_EQ(strokes.size(), 100u);
    EXPECT_EQ(strokes[0].mLine.points[0], SxPoint(0, 0));
    EXPECT_EQ(strokes[1].mLine.points[0], SxPoint(0, 100));
    EXPECT_EQ(strokes[5].mLine.points[0], SxPoint(50, 0));
    EXPECT_EQ(strokes[0].getColour(), photo.getPixel(0, 0));
    EXPECT_EQ(brush.softness, 1.0f);
    EXPECT_EQ(brush.level, 1.0f);
    ASSERT_NE(brush.getTip(), nullptr);

    std::vector<SxStroke> again;
    generatePatternStrokes(photo, nullptr, 0, 100, 1, 30.0f, 0.5f, 8.0f, 0.0f, brush, again, 360.0f, false, true,
                           opaque);
    std::vector<SxStroke> same;
    generatePatternStrokes(photo, nullptr, 0, 100, 1, 30.0f, 0.5f, 8.0f, 0.0f, brush, same, 360.0f, false, true,
                           opaque);
    ASSERT_EQ(again.size(), same.size());
    EXPECT_EQ(again[7].mLine.points, same[7].mLine.points) << "the same inputs give the same strokes";
}

TEST(PatternStrokes, TypesCountsColoursAndDensity)
{
    const SxImageRgbaBytes photo = greyPhoto(200, 100);
    SxBrush untouched(4.0f, 0.3f, 0.5f);
    // An unsupported type or a count of 0 still empties the list, but returns before the brush is
    // touched: its softness stays 0.3 and it has no tip.
    std::vector<SxStroke> strokes{strokeOf({{1, 1}}, 1.0f)};
    generatePatternStrokes(photo, nullptr, 3, 100, 1, 10.0f, 0.5f, 3.0f, 0.0f, untouched, strokes, 360.0f, false, true,
                           opaque);
    EXPECT_TRUE(strokes.empty());
    generatePatternStrokes(photo, nullptr, 1, 0, 1, 10.0f, 0.5f, 3.0f, 0.0f, untouched, strokes, 360.0f, false, true,
                           opaque);
    EXPECT_TRUE(strokes.empty());
    EXPECT_EQ(untouched.softness, 0.3f);
    EXPECT_EQ(untouched.getTip(), nullptr);

    // A colour that is too transparent is rejected later than a bad type or count, after the brush
    // has already been prepared.
    SxBrush brush(4.0f, 0.3f, 0.5f);
    generatePatternStrokes(photo, nullptr, 1, 50, 1, 10.0f, 0.5f, 3.0f, 0.0f, brush, strokes, 360.0f, false, false,
                           SxArgbColor(10, 255, 255, 255));
    EXPECT_TRUE(strokes.empty()) << "a colour alpha of 10 keeps nothing";
    EXPECT_EQ(brush.softness, 1.0f) << "but the brush is set up";

    SxImageAlphaByte density(200, 100);
    std::fill(density.pixels, density.pixels + density.byteCount(), uint8_t(128));
    generatePatternStrokes(photo, &density, 0, 50, 1, 10.0f, 0.5f, 3.0f, 0.0f, brush, strokes, 360.0f, true, true,
                           opaque);
    ASSERT_FALSE(strokes.empty());
    // The density byte becomes the stroke's opacity: 128 / 255 is about 0.502.
    EXPECT_FLOAT_EQ(strokes[0].getOpacity(), 128.0f / 255.0f);

    for (int type : {7, 9})
    {
        generatePatternStrokes(photo, nullptr, type, 20, 1, 40.0f, 0.5f, 3.0f, 0.0f, brush, strokes, 360.0f, false,
                               true, opaque);
        ASSERT_FALSE(strokes.empty()) << "type " << type;
        EXPECT_GT(strokes[0].mLine.points.size(), 20u) << "a flattened curve, type " << type;
    }
}

TEST(PatternStrokes, ScatterFollowsTheDensityMask)
{
    SxImageRgbaBytes canvas(40, 40);
    SxImageAlphaByte none(40, 40);
    scatterShortStrokes(canvas, nullptr, none, 1.0f, 6.0f, false, ColourWord::make(255, 0, 0, 0), 1.0f, 1.0f);
    for (size_t i = 0; i < canvas.byteCount(); i += 4)
        ASSERT_EQ(canvas.pixels[i], 0);

    // Despite its name, this mask is set at one pixel only, x = 10 and y = 20. Pixel (35, 5),
    // checked last, lies 25 columns and 15 rows away.
    SxImageAlphaByte full(40, 40);
    full.getRow(20)[10] = 255;
    scatterShortStrokes(canvas, nullptr, full, 1.0f, 6.0f, false, ColourWord::make(255, 0, 0, 0), 1.5f, 1.0f);
    int painted = 0;
    // The strokes are black, so alpha is the one byte of a pixel that painting can make nonzero.
    // Stepping by 4 reads that byte for each pixel.
    for (size_t i = 0; i < canvas.byteCount(); i += 4)
        painted += canvas.pixels[i] != 0 ? 1 : 0;
    EXPECT_GT(painted, 0) << "m = 255 at spacing 1 always draws";
    EXPECT_EQ(canvas.getPixel(35, 5), 0u);
}
