/*
 * Runs the line, edge, blur-division and threshold filters on small made-up images whose right
 * answer follows from the formula that draws them, such as a step, a bar or one dark column.
 * makeGrey draws the input, the filter fills a second image or the input itself, and the test
 * reads chosen pixels or compares whole images with sameBytes. buildLineMask also rewrites its
 * source, so tests that need the picture again hand it a copy. Where an in-place result is
 * compared, the other side is made before the call.
 */
#include "generators/EdgeDetection.h"

#include "algorithms/MedianFilters.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Calls value once per pixel, with the column first and the row second.
SxImageAlphaByte makeGrey(int32_t w, int32_t h, const std::function<uint8_t(int32_t, int32_t)>& value)
{
    SxImageAlphaByte image(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            image.getRow(y)[x] = value(x, y);
    return image;
}

bool sameBytes(const SxImageAlphaByte& a, const SxImageAlphaByte& b)
{
    // The sizes come first because std::equal reads as many bytes from b as a holds; the && stops
    // before that read when they differ.
    return a.width == b.width && a.height == b.height && std::equal(a.pixels, a.pixels + a.byteCount(), b.pixels);
}
} // namespace

TEST(DetectLines, FlatIsZeroAndAStepLightsBothColumnsBesideIt)
{
    const SxImageAlphaByte flat = makeGrey(8, 6, [](int32_t, int32_t) { return uint8_t(90); });
    SxImageAlphaByte out(8, 6);
    detectLines3x3(flat, out);
    for (size_t i = 0; i < out.byteCount(); ++i)
        ASSERT_EQ(out.pixels[i], 0);

    // The step lies between columns 3 and 4. A 3x3 window centred on either column reaches the
    // other, so both light up, while columns 2 and 5 see one flat level.
    SxImageAlphaByte step = makeGrey(8, 6, [](int32_t x, int32_t) { return uint8_t(x < 4 ? 0 : 255); });
    detectLines3x3(step, out);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x)
        {
            // The outermost ring is expected to stay 0 even on the step: (3, 0) is 0 and (3, 1) is
            // 255.
            const bool inner = y > 0 && y < 5 && x > 0 && x < 7;
            const uint8_t expected = inner && (x == 3 || x == 4) ? 255 : 0;
            EXPECT_EQ(out.getRow(y)[x], expected) << x << ", " << y;
        }

    // In place gives the same as into another image.
    detectLines3x3(step, step);
    EXPECT_TRUE(sameBytes(step, out));
}

TEST(DetectLines, ColourFormWorksPerChannelAndKeepsDestinationAlpha)
{
    SxImageRgbaBytes image(8, 6);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x)
            image.setPixel(ColourWord::make(255, 40, x < 4 ? 0 : 255, 200), x, y);
    SxImageRgbaBytes out(8, 6);
    // The 1, 2 and 3 in the colour bytes must be overwritten as well, even in the border ring,
    // where 0 is expected.
    fill(out, ColourWord::make(77, 1, 2, 3));
    detectLinesRgba3x3(image, out);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x)
        {
            const uint32_t p = out.getPixel(x, y);
            const bool inner = y > 0 && y < 5 && x > 0 && x < 7;
            EXPECT_EQ(ColourWord::alpha(p), 77);
            EXPECT_EQ(ColourWord::red(p), 0);
            EXPECT_EQ(ColourWord::blue(p), 0);
            EXPECT_EQ(ColourWord::green(p), inner && (x == 3 || x == 4) ? 255 : 0) << x << ", " << y;
        }
}

TEST(ThinAlphaMask, ThreePixelBarBecomesOneLine)
{
    // The bar covers 18 columns and rows 4 to 6, so its middle is row 5.
    SxImageAlphaByte bar =
        makeGrey(24, 11, [](int32_t x, int32_t y) { return uint8_t(y >= 4 && y <= 6 && x >= 3 && x <= 20 ? 230 : 0); });
    thinAlphaMask(bar);
    int32_t set = 0;
    for (int32_t x = 0; x < 24; ++x)
    {
        int32_t inColumn = 0;
        for (int32_t y = 0; y < 11; ++y)
            if (bar.getRow(y)[x] >= 200)
            {
                ++inColumn;
                EXPECT_EQ(y, 5) << "column " << x;
            }
        // A column may end up empty, since thinning can shorten the ends; the total below allows a
        // loss of 6 of the 18 columns.
        EXPECT_LE(inColumn, 1) << "column " << x;
        set += inColumn;
    }
    // The line keeps most of the bar's length.
    EXPECT_GE(set, 12);
}

TEST(ThinAlphaMask, NothingAt200OrAboveChangesNothing)
{
    // The remainder keeps each value at 199 or less, just under the level that counts as set.
    SxImageAlphaByte image = makeGrey(9, 7, [](int32_t x, int32_t y) { return uint8_t((x * 37 + y * 11) % 200); });
    const SxImageAlphaByte before(image);
    thinAlphaMask(image);
    EXPECT_TRUE(sameBytes(image, before));
}

TEST(BuildLineMask, SourceEndsAsTheMedianImageInvertedUnlessKept)
{
    const SxImageAlphaByte photo =
        makeGrey(40, 30, [](int32_t x, int32_t y) { return uint8_t((x * 53 + y * 97 + (x * y) % 17 * 9) % 256); });
    const float detail = 0.4f, scale = 1.0f;
    SxImageAlphaByte median(40, 30);
    // The same size that buildLineMask must derive from detail and scale: (0.4 * 9 + 3) * 1 = 6.6,
    // cut to 6.
    medianFilterAlpha(photo, median, int32_t((detail * 9.0f + 3.0f) * scale));

    for (bool keep : {false, true})
    {
        SxImageAlphaByte source(photo);
        SxImageAlphaByte lines(40, 30);
        buildLineMask(source, lines, 1.0f, detail, 0.0f, keep, scale);
        // Without keep, a median of 40 has to end as 255 - 40 = 215.
        for (size_t i = 0; i < source.byteCount(); ++i)
            ASSERT_EQ(source.pixels[i], keep ? median.pixels[i] : 255 - median.pixels[i]) << "keep " << keep;
    }
}

TEST(BuildLineMask, LinesFollowAnEdgeAndFlatAreasStayEmpty)
{
    SxImageAlphaByte source = makeGrey(60, 40, [](int32_t x, int32_t) { return uint8_t(x < 30 ? 40 : 220); });
    SxImageAlphaByte lines(60, 40);
    buildLineMask(source, lines, 1.0f, 0.2f, 0.0f, true, 1.0f);
    // Columns 29 and 30 are the two sides of the step. Columns 5 and 55 lie 24 and 25 columns away
    // from it, where no line may appear.
    EXPECT_GT(lines.getRow(20)[29], 100);
    EXPECT_GT(lines.getRow(20)[30], 100);
    EXPECT_EQ(lines.getRow(20)[5], 0);
    EXPECT_EQ(lines.getRow(20)[55], 0);
}

#if !JUCE_DEBUG
// Unlike detectLines3x3, this call needs two separate images; given one for both, it must return
// with the pixels untouched. Built only when JUCE_DEBUG is off.
TEST(BuildLineMask, OneImageAsSourceAndDestinationIsRefused)
{
    SxImageAlphaByte image = makeGrey(20, 20, [](int32_t x, int32_t y) { return uint8_t(x * 9 + y); });
    const SxImageAlphaByte before(image);
    buildLineMask(image, image, 1.0f, 0.5f, 0.0f, false, 1.0f);
    EXPECT_TRUE(sameBytes(image, before));
}
#endif

TEST(BuildLineMask, DarknessCountsDarkAreasAsLines)
{
    // A dark blob in flat grey has edges only at its rim; with darkness its
    // middle counts as line too.
    const SxImageAlphaByte photo = makeGrey(60, 60,
                                            [](int32_t x, int32_t y)
                                            {
                                                const int32_t dx = x - 30, dy = y - 30;
                                                // The comparison is strict, so a pixel exactly 15
                                                // away is paper: at (15, 30) 225 < 225 fails and
                                                // gives 160, while (16, 30) gives 10.
                                                return uint8_t(dx * dx + dy * dy < 15 * 15 ? 10 : 160);
                                            });
    SxImageAlphaByte plain(photo), withDark(photo);
    SxImageAlphaByte lines(60, 60), darkLines(60, 60);
    buildLineMask(plain, lines, 1.0f, 0.2f, 0.0f, true, 1.0f);
    buildLineMask(withDark, darkLines, 1.0f, 0.2f, 1.0f, true, 1.0f);
    // The centre is too far from the rim to hold an edge, so the 255 in darkLines comes from
    // darkness alone. The paper at 160 must not count as dark.
    EXPECT_EQ(lines.getRow(30)[30], 0);
    EXPECT_EQ(darkLines.getRow(30)[30], 255);
    EXPECT_EQ(darkLines.getRow(5)[5], 0);
    // Just outside the rim the plain mask may already hold a line; darkness may add to it but not
    // weaken it.
    EXPECT_GE(darkLines.getRow(30)[15], lines.getRow(30)[15]);
}

TEST(EdgeMapAtSize, WorksAtTheWorkingSizeAndFillsTheDestination)
{
    const SxImageAlphaByte source = makeGrey(200, 100, [](int32_t x, int32_t) { return uint8_t(x < 100 ? 0 : 200); });
    SxImageAlphaByte destination(300, 150);
    // The step at column 100 of 200 must land at column 150 of 300. The working size of 50 is
    // smaller than both images, so the result has to be scaled up.
    edgeMapAtSize(source, destination, 1.0f, 50);
    EXPECT_GT(destination.getRow(75)[150], 50);
    EXPECT_EQ(destination.getRow(75)[20], 0);
    EXPECT_EQ(destination.getRow(75)[280], 0);

    SxImageAlphaByte lines(source);
    // This form takes one image and leaves the lines in it, so the step is looked for at column
    // 100 again.
    buildLineMaskAtSize(lines, 1.0f, 0.5f, 50);
    EXPECT_GT(lines.getRow(50)[100], 50);
    EXPECT_EQ(lines.getRow(50)[10], 0);
}

TEST(DivideByBlur, FlatIsWhiteAndBlackStaysBlack)
{
    for (uint8_t level : {uint8_t(30), uint8_t(128), uint8_t(250)})
    {
        const SxImageAlphaByte flat = makeGrey(16, 12, [level](int32_t, int32_t) { return level; });
        SxImageAlphaByte out(16, 12);
        // A flat pixel equals its own blur, so the quotient is the same for 30, 128 and 250.
        divideByBlur(flat, out, 3.0f, 1.2f);
        for (size_t i = 0; i < out.byteCount(); ++i)
            ASSERT_EQ(out.pixels[i], 255) << int(level);
    }
    SxImageAlphaByte black(16, 12);
    SxImageAlphaByte out(16, 12);
    // Here the pixel and its blur are both 0, so there is nothing to divide by; the result must be
    // 0, not the white of other flat images.
    divideByBlur(black, out, 3.0f, 1.2f);
    for (size_t i = 0; i < out.byteCount(); ++i)
        ASSERT_EQ(out.pixels[i], 0);

    // A dark line on grey comes out darker than the grey, in place too.
    SxImageAlphaByte line = makeGrey(16, 12, [](int32_t x, int32_t) { return uint8_t(x == 8 ? 60 : 160); });
    SxImageAlphaByte sketch(16, 12);
    divideByBlurSketch(line, sketch, 3.0f, 0.0f, 1.2f);
    EXPECT_LT(sketch.getRow(6)[8], 100);
    EXPECT_EQ(sketch.getRow(6)[2], 255);
    // This overwrites line, so sketch has to be made first. With its extra argument at 0 the
    // sketch form must match byte for byte.
    divideByBlur(line, line, 3.0f, 1.2f);
    EXPECT_TRUE(sameBytes(line, sketch));
}

TEST(ThresholdAgainstBlur, LevelSetsTheMarginBelowTheBlur)
{
    // Grey 100 with one pixel a little darker and one much darker.
    const SxImageAlphaByte image = makeGrey(21, 21,
                                            [](int32_t x, int32_t y)
                                            {
                                                if (y == 10 && x == 5)
                                                    return uint8_t(95);
                                                if (y == 10 && x == 15)
                                                    return uint8_t(70);
                                                return uint8_t(100);
                                            });
    struct Case
    {
        float level;
        uint8_t slightlyDark, veryDark, plain;
    };
    // Raising the level narrows the margin: 95 turns black at 1 but stays white at 0, while 70 is
    // black at both. Levels of -3 and 5 must act like 0 and 1, and plain grey must stay white even
    // at 5.
    const Case cases[] = {{1.0f, 0, 0, 255}, {0.0f, 255, 0, 255}, {-3.0f, 255, 0, 255}, {5.0f, 0, 0, 255}};
    for (const Case& c : cases)
    {
        SxImageAlphaByte out(21, 21);
        thresholdAgainstBlur(image, out, 2.0f, c.level);
        EXPECT_EQ(out.getRow(10)[5], c.slightlyDark) << c.level;
        EXPECT_EQ(out.getRow(10)[15], c.veryDark) << c.level;
        EXPECT_EQ(out.getRow(3)[3], c.plain) << c.level;
    }

    SxImageRgbaBytes colour(21, 21);
    for (int32_t y = 0; y < 21; ++y)
        for (int32_t x = 0; x < 21; ++x)
        {
            const uint8_t g = image.getRow(y)[x];
            // Alpha differs in each column, up to 200, so the checks below can tell that it is
            // carried over: column 15 keeps 150 and column 5 keeps 50.
            colour.setPixel(ColourWord::make(uint8_t(x * 10), g, g, g), x, y);
        }
    SxImageRgbaBytes out(21, 21);
    thresholdAgainstBlurRgba(colour, out, 2.0f, 0.0f);
    EXPECT_EQ(out.getPixel(15, 10), ColourWord::make(150, 0, 0, 0));
    EXPECT_EQ(out.getPixel(5, 10), ColourWord::make(50, 255, 255, 255));
}

TEST(PhotocopyMask, DarkLinesStayAndFlatPaperTurnsWhite)
{
    const SxImageAlphaByte page = makeGrey(40, 30, [](int32_t x, int32_t) { return uint8_t(x == 20 ? 30 : 200); });
    SxImageAlphaByte copy(40, 30);
    photocopyMask(page, copy, 6.0f);
    EXPECT_LT(copy.getRow(15)[20], 100);
    EXPECT_GT(copy.getRow(15)[5], 240);
    EXPECT_GT(copy.getRow(15)[35], 240);
}
