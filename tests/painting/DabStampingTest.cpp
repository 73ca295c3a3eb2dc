/*
 * Checks brush painting from the bottom up: first the byte tables and the blends of one pixel,
 * then single dabs, then whole strokes. Flat tips, tiny canvases and plain colours keep the
 * expected pixels simple enough to work out by hand. Where a call must change nothing, the test
 * clones the image first and compares all its bytes afterwards. Canvases, brushes and strokes are
 * local to their test, so no test depends on what another has painted.
 */
#include "painting/strokes/DabStamping.h"
#include "BrushTestSupport.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "painting/strokes/CompositingTables.h"
#include "painting/strokes/StrokePainters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
// The bytes lie in the order alpha, red, green, blue, so a blended pixel can be compared in one go
// with a ColourWord::make value.
uint32_t word(const uint8_t* p)
{
    return ColourWord::load(p);
}

// The sizes are compared first: the byte count comes from the first image alone, so memcmp would
// read past the end of a smaller second one.
bool sameImages(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    return a.width == b.width && a.height == b.height && std::memcmp(a.pixels, b.pixels, a.byteCount()) == 0;
}

// Only the first byte of each pixel, its alpha, is looked at, so a pixel with colour but no alpha
// counts as unpainted.
int paintedPixels(const SxImageRgbaBytes& image)
{
    int n = 0;
    for (size_t i = 0; i < image.byteCount(); i += 4)
        n += image.pixels[i] != 0 ? 1 : 0;
    return n;
}
} // namespace

// Angles are in radians. -0.1 is about -5.73 degrees, and 355 is what cutting to -5 and then
// adding 360 gives; wrapping before cutting would give 354. 7.0 is about 401 degrees, less one
// turn 41. -20 is about -1146 degrees, still negative after one added turn, and must give 0 so
// that it stays a valid index.
TEST(DabStamping, AngleIndexWrapsOnceIntoWholeDegrees)
{
    const struct
    {
        float angle;
        int index;
    } cases[] = {{-0.1f, 355}, {float(2.0 * M_PI), 0}, {7.0f, 41}, {0.0f, 0}, {float(M_PI), 180}, {-20.0f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(rotatedTipIndex(c.angle), c.index) << c.angle;
}

TEST(CompositingTables, EdgesOfTheThreeTables)
{
    const CompositingTables& t = buildCompositingTables();
    EXPECT_EQ(&t, &buildCompositingTables()) << "built once";
    for (int i = 0; i < 256; ++i)
    {
        EXPECT_EQ(t.divide[i][0], 0);
        EXPECT_EQ(t.alphaOver[255][i], 255);
        EXPECT_EQ(t.alphaOver[i][0], i);
        EXPECT_EQ(t.multiply[255][i], i);
        EXPECT_EQ(t.multiply[i][0], 0);
    }
    // 128 × 128 / 255 is 64.25, cut to 64. The divide table takes the dividend first: 100 × 255 /
    // 200 is 127.5, rounded up to 128, while 200 over 100 would be 510 and is held at 255. Alpha
    // over is 128 + 128 - 64.25 = 191.75, cut to 191.
    EXPECT_EQ(t.multiply[128][128], 64);
    EXPECT_EQ(t.divide[100][200], 128);
    EXPECT_EQ(t.divide[200][100], 255);
    EXPECT_EQ(t.alphaOver[128][128], 191);
}

TEST(CompositingTables, PickUpAndDepositBlends)
{
    const uint8_t opaque[4] = {255, 200, 100, 50};
    uint8_t d[4] = {0, 0, 0, 0};
    // The expected alpha fits 255 × 255 = 65025 divided by 256, which is 254 and not 255. The
    // colour comes through undimmed although the target was empty, so colours are not stored
    // multiplied by alpha.
    pickUpColour(d, opaque, 255);
    EXPECT_EQ(word(d), ColourWord::make(254, 200, 100, 50)) << "a = 254: blended, not copied";

    uint8_t unchanged[4] = {10, 20, 30, 40};
    const uint8_t clear[4] = {0, 255, 255, 255};
    for (int w : {0, 1})
        pickUpColour(unchanged, opaque, w); // w × b <= 255
    pickUpColour(unchanged, clear, 255);
    depositColour(unchanged, opaque, 257); // w × b <= 65535
    EXPECT_EQ(word(unchanged), ColourWord::make(10, 20, 30, 40));

    uint8_t grey[4] = {255, 0, 0, 0};
    // Deposit weights run to 65025, so this one is about half: 32712 × 255 / 65536 is 127. Over an
    // opaque pixel the alpha stays 255 and red goes halfway from 0 to 200.
    depositColour(grey, opaque, 65025 / 2 + 200);
    EXPECT_EQ(grey[0], 255);
    EXPECT_NEAR(grey[1], 100, 2);

    uint8_t copy[4] = {0, 0, 0, 0};
    // The weight has to be limited before it is multiplied, since 2^30 × 255 does not fit in an
    // int. At the limit, 65025 × 255 / 65536 gives 253.
    depositColour(copy, opaque, 1 << 30); // beyond the largest weight: the largest
    EXPECT_EQ(copy[0], 253);
}

TEST(DabStamping, TexturedDabWeighsTipTextureAndOpacity)
{
    FlatBrush brush(2, 1, 255);
    SxImageAlphaByte texture(2, 1);
    texture.getRow(0)[0] = 255;
    texture.getRow(0)[1] = 100;
    SxImageRgbaBytes canvas(4, 2);
    // A tip of 2 x 1 centred on (1, 0.5) covers exactly pixels 0 and 1 of the top row, one under
    // each texel, so pixel 2 must stay empty.
    stampTexturedDab(canvas, {1.0f, 0.5f}, ColourWord::make(255, 9, 8, 7), brush, 1.0f, 0.0f, 0.85f, &texture);
    EXPECT_EQ(canvas.getPixel(0, 0), ColourWord::make(255, 9, 8, 7)) << "texel 255 at strength 0.85: K = 255";
    EXPECT_NEAR(ColourWord::alpha(canvas.getPixel(1, 0)), 100, 1) << "texel 100: K = 100";
    EXPECT_EQ(canvas.getPixel(2, 0), 0u);

    SxImageRgbaBytes plain(4, 1);
    stampTexturedDab(plain, {3.0f, 0.5f}, ColourWord::make(255, 9, 8, 7), brush, 0.5f, 0.0f, 0.0f, nullptr);
    EXPECT_NEAR(ColourWord::alpha(plain.getPixel(2, 0)), 127, 1);
    // Taken after the half-strength dab, so the comparison also shows that the paint already there
    // survives.
    const SxRef<SxImageRgbaBytes> before = plain.clone();
    stampTexturedDab(plain, {-5.0f, 0.5f}, 0xffffffffu, brush, 1.0f, 0.0f, 0.0f, nullptr);
    stampRotatedDab(plain, {10.0f, 10.0f}, 0xffffffffu, brush, 0.0f, 1.0f, nullptr);
    EXPECT_TRUE(sameImages(plain, *before)) << "dabs wholly outside change nothing";
}

TEST(DabStamping, RotatedDabReadsTheCacheEntryOfItsAngle)
{
    FlatBrush brush(3, 3, 0);
    brush.getTip()->getRow(1)[1] = 255;
    RotatedTipCache cache;
    cache.buildFrom(brush);
    for (int a = 0; a < 360; ++a)
        ASSERT_EQ(cache.tips[size_t(a)]->getRow(1)[1], 255) << "the base brush gives the same tip at every angle";
    // Mark one entry so that the angle's choice shows.
    cache.tips[355]->getRow(0)[0] = 255;
    // All entries were alike, so a wrong index would go unseen. The corner at (0, 0) exists only
    // in entry 355, the one for -0.1 radians; the centre is common to all entries, and the
    // opposite corner is in none.
    SxImageRgbaBytes canvas(3, 3);
    stampRotatedDab(canvas, {1.5f, 1.5f}, ColourWord::make(255, 1, 2, 3), brush, -0.1f, 1.0f, &cache);
    EXPECT_EQ(canvas.getPixel(0, 0), ColourWord::make(255, 1, 2, 3));
    EXPECT_EQ(canvas.getPixel(1, 1), ColourWord::make(255, 1, 2, 3));
    EXPECT_EQ(canvas.getPixel(2, 2), 0u);
}

TEST(DabStamping, SmudgeDabMovesColourBetweenCanvasAndPickup)
{
    FlatBrush brush(2, 2, 255);
    // The pickup buffer is one pixel larger each way than the 2 x 2 tip, which leaves a row and a
    // column to show that a dab touches only the part under the tip.
    SxImageRgbaBytes canvas(4, 4), pickup(3, 3);
    fill(canvas, ColourWord::make(255, 0, 0, 200));
    fill(pickup, ColourWord::make(255, 250, 0, 0));
    stampSmudgeDab(canvas, pickup, {1.0f, 1.0f}, brush, 1.0f, 0.0f, 0.0f, nullptr);
    // With no pickup the buffer's red is laid on: a = 253 of 255.
    EXPECT_GT(ColourWord::red(canvas.getPixel(0, 0)), 240);
    EXPECT_EQ(canvas.getPixel(3, 3), ColourWord::make(255, 0, 0, 200));
    EXPECT_EQ(pickup.getPixel(2, 2), ColourWord::make(255, 250, 0, 0)) << "beyond the tip";

    // Both images are filled again because the first dab has changed the canvas. The canvas has no
    // red and the buffer 250, so a low red in the buffer can only mean that it took up the canvas
    // colour.
    fill(pickup, ColourWord::make(255, 250, 0, 0));
    fill(canvas, ColourWord::make(255, 0, 0, 200));
    stampSmudgeDab(canvas, pickup, {1.0f, 1.0f}, brush, 0.0f, 0.0f, 1.0f, nullptr);
    EXPECT_LT(ColourWord::red(pickup.getPixel(0, 0)), 10) << "full pickup strength takes the canvas up";
    EXPECT_EQ(canvas.getPixel(0, 0), ColourWord::make(255, 0, 0, 200)) << "opacity 0 lays nothing down";
}

TEST(DabStamping, TaperedSegment)
{
    SxImageRgbaBytes canvas(40, 20);
    drawTaperedSegment(canvas, ColourWord::make(255, 10, 20, 30), {10, 10}, 4.0f, 1.0f, {10, 10}, 4.0f, 1.0f, 1.0f);
    EXPECT_EQ(paintedPixels(canvas), 0) << "coinciding ends draw nothing";

    // The first call left the canvas blank, so it can be used again. At x = 33 the segment is 28
    // of its 30 pixels along and nearly down to width 1, so two rows off the axis, painted at x =
    // 6, must be empty there.
    drawTaperedSegment(canvas, ColourWord::make(255, 10, 20, 30), {5, 10}, 4.0f, 1.0f, {35, 10}, 1.0f, 0.5f, 1.0f);
    EXPECT_EQ(ColourWord::red(canvas.getPixel(6, 10)), 10);
    EXPECT_GT(ColourWord::alpha(canvas.getPixel(6, 10)), ColourWord::alpha(canvas.getPixel(30, 10)))
        << "opacity tapers";
    EXPECT_GT(ColourWord::alpha(canvas.getPixel(6, 12)), 0) << "width 4 at the start";
    EXPECT_EQ(ColourWord::alpha(canvas.getPixel(33, 12)), 0) << "width 1 at the end";
    EXPECT_EQ(ColourWord::alpha(canvas.getPixel(20, 16)), 0);
    EXPECT_EQ(ColourWord::alpha(canvas.getPixel(39, 10)), 0) << "beyond the end cap";
}

TEST(StrokePainters, ColourDabsFadeOutAndSkipOnlyPointsThatDidNotMove)
{
    std::vector<SxPoint> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back({float(i), float(2 * i)});
    const auto dabs = colourStrokeDabs(strokeOf(ten, 0.5f));
    ASSERT_EQ(dabs.size(), size_t(9)) << "the first point is never drawn";
    // The last points fade by the square of their distance from the end in fifths: point 6 of 10
    // gives (4/5)² = 0.64 and point 9 gives (1/5)² = 0.04. The stroke's own opacity of 0.5
    // multiplies this, so point 6 is drawn at 0.32.
    const float fades[] = {1, 1, 1, 1, 1, 0.64f, 0.36f, 0.16f, 0.04f}; // points 1..9
    for (size_t i = 0; i < dabs.size(); ++i)
    {
        EXPECT_EQ(dabs[i].point, ten[i + 1]);
        EXPECT_NEAR(dabs[i].opacity, 0.5f * fades[i], 1e-6f) << "point " << i + 1;
    }

    struct Case
    {
        const char* name;
        std::vector<SxPoint> points;
        size_t dabs;
    };
    // A lone point does get its dab, unlike the first point of a longer stroke. Moving along one
    // axis is enough to count as moving. In the case standing still midway, the first point and
    // the repeated one drop out, which leaves 2 of 4.
    const Case cases[] = {
        {"one point", {{3, 3}}, 1},
        {"two equal points", {{3, 3}, {3, 3}}, 0},
        {"two points", {{3, 3}, {4, 5}}, 1},
        {"horizontal", {{0, 3}, {1, 3}, {2, 3}, {3, 3}}, 3},
        {"vertical", {{3, 0}, {3, 1}, {3, 2}}, 2},
        {"standing still midway", {{0, 0}, {1, 0}, {1, 0}, {2, 0}}, 2},
        {"none", {}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(colourStrokeDabs(strokeOf(c.points, 1.0f)).size(), c.dabs) << c.name;
}

TEST(StrokePainters, ColourPaintersDrawHorizontalStrokesAndConsumeTheList)
{
    for (bool rotated : {false, true})
    {
        SxImageRgbaBytes canvas(40, 10);
        // The list is made anew in each round because painting with the last argument true empties
        // it.
        std::vector<SxStroke> strokes{strokeOf({{5, 5}, {35, 5}}, 1.0f, 10.0f, 0, ColourWord::make(255, 0, 0, 255))};
        SxBrush brush(4.0f, 0.5f, 1.0f);
        brush.buildTip();
        if (rotated)
            paintStrokesWithRotatedTips(canvas, strokes, brush, true);
        else
            paintStrokesWithBrush(canvas, strokes, brush, 0.0f, nullptr, 1.0f, true);
        EXPECT_TRUE(strokes.empty());
        EXPECT_EQ(ColourWord::blue(canvas.getPixel(15, 5)), 255) << "rotated " << rotated;
        EXPECT_GT(ColourWord::alpha(canvas.getPixel(15, 5)), 200) << "rotated " << rotated;
        EXPECT_EQ(ColourWord::alpha(canvas.getPixel(15, 0)), 0);
    }

    // A texture takes alpha away where its texels are low.
    SxImageRgbaBytes canvas(20, 10);
    // The texture repeats across the canvas every two pixels: x = 10 falls on texel 0 and x = 11
    // on texel 1, the one set to 255.
    SxImageAlphaByte texture(2, 1);
    texture.getRow(0)[1] = 255;
    std::vector<SxStroke> strokes{strokeOf({{2, 5}, {18, 5}}, 1.0f)};
    SxBrush brush(6.0f, 0.0f, 1.0f);
    paintStrokesWithBrush(canvas, strokes, brush, 1.0f, &texture, 1.0f, true);
    EXPECT_EQ(ColourWord::alpha(canvas.getPixel(10, 5)), 0);
    EXPECT_GT(ColourWord::alpha(canvas.getPixel(11, 5)), 200);
}

TEST(StrokePainters, SmudgeNeedsMoreThanFivePointsAndKeepsTheList)
{
    SxImageRgbaBytes canvas(30, 12);
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 12; ++y)
            canvas.setPixel(x < 15 ? ColourWord::make(255, 255, 0, 0) : ColourWord::make(255, 0, 0, 255), x, y);
    const SxRef<SxImageRgbaBytes> before = canvas.clone();
    SxBrush brush(6.0f, 0.5f, 1.0f);
    brush.buildTip();

    // Five points is the longest stroke that must do nothing. Since the canvas is left as it was,
    // the earlier clone still serves as the reference for the stroke of six.
    std::vector<SxStroke> five{strokeOf({{5, 6}, {8, 6}, {11, 6}, {14, 6}, {17, 6}}, 1.0f)};
    paintSmudgeStrokes(canvas, five, brush, 1.0f, 7, false, 0.5f);
    EXPECT_TRUE(sameImages(canvas, *before));
    EXPECT_EQ(five.size(), size_t(1));

    std::vector<SxStroke> six{strokeOf({{5, 6}, {8, 6}, {11, 6}, {14, 6}, {17, 6}, {20, 6}}, 1.0f, 10.0f, 0,
                                       ColourWord::make(255, 255, 0, 0))};
    paintSmudgeStrokes(canvas, six, brush, 1.0f, 7, false, 0.5f);
    EXPECT_EQ(six.size(), size_t(1));
    EXPECT_GT(ColourWord::red(canvas.getPixel(18, 6)), 60) << "red dragged into the blue half";
    EXPECT_EQ(canvas.getPixel(28, 1), before->getPixel(28, 1));
}
