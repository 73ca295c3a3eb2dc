/*
 * Pins down the lookup tables behind levels and curves with values worked out by hand, then checks
 * what happens when such tables are applied to pixels. Levels are tested first as bare 256-entry
 * tables, next on colour and alpha images, and last through the automatic variant, which takes its
 * black and white points from a histogram. The curve tests go from spline coefficients to finished
 * tables and to single evaluated points. Curve building may rewrite the point list passed in, so
 * those tests also look at the list afterwards.
 */
#include "algorithms/Curves.h"
#include "algorithms/Levels.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Levels, TableCases)
{
    const auto identity = levelsTable(0, 255, 0.5f, 1.0f);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(identity[size_t(i)], i);

    // Equal black and white points leave no range to divide by, so the table becomes a hard step:
    // 99 gives 0 and 100 already gives 255.
    const auto step = levelsTable(100, 100, 0.5f, 1.0f);
    EXPECT_EQ(step[99], 0);
    EXPECT_EQ(step[100], 255);
    EXPECT_EQ(step[0], 0);
    EXPECT_EQ(step[255], 255);

    // Gamma 0.51 is exponent 1.3, 0.5 exponent 1: the mapping jumps at 0.5.
    const auto steep = levelsTable(0, 255, 0.51f, 1.0f);
    EXPECT_EQ(steep[128], int(std::pow(128.0f / 255.0f, 1.3f) * 255.0f));
    EXPECT_EQ(levelsTable(0, 255, 0.0f, 1.0f)[64], int(std::pow(64.0f / 255.0f, 0.5f) * 255.0f));

    // An amount of 0 must cancel even strong settings, so every entry maps to itself.
    const auto none = levelsTable(40, 90, 0.9f, 0.0f);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(none[size_t(i)], i) << "amount 0";

    // 100 lies halfway between 50 and 150, so it maps to 127.5, cut to 127. At amount 0.5 the
    // result lies halfway between 100 and that value, cut to 113.
    const auto stretched = levelsTable(50, 150, 0.5f, 1.0f);
    EXPECT_EQ(stretched[100], 127);
    EXPECT_EQ(levelsTable(50, 150, 0.5f, 0.5f)[100], 113);
}

TEST(Levels, ImagesSkipTransparentPixelsAndZeroBytesAndClipTheBox)
{
    SxImageRgbaBytes colour(3, 1);
    colour.setPixel(ColourWord::make(255, 99, 100, 200), 0, 0);
    colour.setPixel(ColourWord::make(0, 99, 100, 200), 1, 0);
    colour.setPixel(ColourWord::make(10, 99, 100, 200), 2, 0);
    levelsRgba(colour, 100, 100, 0.5f, 1.0f);
    EXPECT_EQ(colour.getPixel(0, 0), ColourWord::make(255, 0, 255, 255));
    EXPECT_EQ(colour.getPixel(1, 0), ColourWord::make(0, 99, 100, 200)) << "fully transparent: unchanged";
    EXPECT_EQ(colour.getPixel(2, 0), ColourWord::make(10, 0, 255, 255));

    // The bytes run 0, 30, 60, 90 in the first row and 120, 150, 180, 210 in the second. After
    // clipping, the box covers columns 2 and 3 of both rows, so 60 and 90 fall to 0 while 180 and
    // 210 rise to 255.
    SxImageAlphaByte alpha(4, 2);
    for (size_t i = 0; i < alpha.byteCount(); ++i)
        alpha.pixels[i] = uint8_t(i * 30);
    const PixelBox box(2.0f, -5.0f, 90.0f, 90.0f); // reaches outside: clipped
    levelsAlpha(alpha, 100, 100, 0.5f, 1.0f, &box);
    const uint8_t expected[8] = {0, 30, 0, 0, 120, 150, 255, 255};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(alpha.pixels[i], expected[i]) << i;
}

TEST(Levels, AutoLevelsFromTheSwatchHistogram)
{
    SxImageRgbaBytes image(200, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
        {
            const uint8_t v = uint8_t(x < 100 ? 60 : 180);
            image.setPixel(ColourWord::make(255, v, v, v), x, y);
        }
    // The image has 10000 pixels of each grey, yet each bin holds 5000: the counts come from a
    // reduced swatch, not from every pixel.
    const auto bins = swatchLuminanceHistogram(image);
    EXPECT_EQ(bins[60], 5000);
    EXPECT_EQ(bins[180], 5000);
    EXPECT_EQ(bins[100], 0);

    autoLevelsRgba(image, 1.0f);
    // black 59, white 181, gamma 122 / 510 (exponent 0.739): 60 → 2 → 7.
    EXPECT_EQ(ColourWord::red(image.getPixel(0, 0)), 7);
    EXPECT_GT(ColourWord::red(image.getPixel(150, 0)), 245);
}

TEST(Curves, SplineAndTables)
{
    std::vector<SxPoint> diagonal{{0, 0}, {1, 1}};
    // A natural spline has no curvature at its two ends, so two points give two zeros, one per
    // point.
    EXPECT_EQ(naturalCubicSpline(diagonal), (std::vector<float>{0.0f, 0.0f}));
    const auto identity = buildCurveTable(diagonal);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(identity[size_t(i)], i);

    std::vector<SxPoint> single{{0.5f, 0.3f}};
    // The single point is extended to a flat line, and 0.3 × 255 = 76.5 is cut to 76.
    const auto flat = buildCurveTable(single);
    EXPECT_EQ(single.size(), size_t(3)) << "end points added";
    for (int v : flat)
        EXPECT_EQ(v, 76);

    // Outside x is pulled onto the square's edge; outputs are clamped.
    std::vector<SxPoint> wild{{-0.5f, 0.0f}, {0.5f, 1.5f}, {2.0f, 1.0f}};
    const auto clamped = buildCurveTable(wild);
    EXPECT_EQ(wild.front().x, 0.0f);
    EXPECT_EQ(wild.back().x, 1.0f);
    EXPECT_EQ(clamped[128], 255);
    EXPECT_EQ(clamped[0], 0);

    // A bend through (0.5, 0.8) lifts the middle.
    std::vector<SxPoint> bend{{0, 0}, {0.5f, 0.8f}, {1, 1}};
    const auto lifted = buildCurveTable(bend);
    EXPECT_NEAR(lifted[128], 204, 2);
    EXPECT_GT(lifted[64], 64);
    // The curve's slope at x = 1 is still 0.4 − 0.3 = 0.1, so the table never falls.
    for (int i = 1; i < 256; ++i)
        EXPECT_GE(lifted[size_t(i)], lifted[size_t(i - 1)]);
}

TEST(Curves, EqualXIsRefusedAndLeavesTheIdentity)
{
    // Two points at x = 0.5 make a segment of zero width. The spline answers with an empty list,
    // and both the table and the single evaluation then return their input.
    std::vector<SxPoint> equal{{0, 0}, {0.5f, 0.2f}, {0.5f, 0.9f}, {1, 1}};
    EXPECT_TRUE(naturalCubicSpline(equal).empty());
    const auto table = buildCurveTable(equal);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(table[size_t(i)], i);
    EXPECT_FLOAT_EQ(evaluateCurve(0.25f, equal), 0.25f);
}

TEST(Curves, FourPointsUseTheSegmentStartingAtAnInnerPoint)
{
    const SxPoint p0{0, 0}, p1{0.25f, 0.5f}, p2{0.5f, 0.5f}, p3{1, 1};
    std::vector<SxPoint> list{p0, p1, p2, p3};
    EXPECT_NEAR(evaluateCurveFourPoints(0.25f, p0, p1, p2, p3), 0.5f, 1e-5f);
    EXPECT_NEAR(evaluateCurve(0.25f, list), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(evaluateCurveFourPoints(1.0f, p0, p1, p2, p3), 1.0f) << "x in no segment: p3's y";
    EXPECT_FLOAT_EQ(evaluateCurveFourPoints(0.0f, {0.2f, 0.4f}, {0.4f, 0.5f}, {0.6f, 0.6f}, {0.8f, 0.7f}), 0.4f)
        << "an end point (0, p0.y) is put in front";
}
