/*
 * Checks drawing, filling, bounds, turning and noise on one-byte masks by running them on small
 * images with known results. Expected shapes are written as rows of '#' and '.', which picture
 * produces from an image, while samePixels compares two images byte for byte. Some tests hold one
 * operation against another, such as a thick line of width 1 against the thin line, or noise made
 * by roughen against a single band.
 */
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageAlphaOps.h"
#include "imaging/SxPoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
SxImageAlphaByte filled(int w, int h, uint8_t v)
{
    SxImageAlphaByte image(w, h);
    std::memset(image.pixels, v, image.byteCount());
    return image;
}

// Rows as strings, '#' for a byte equal to value and '.' otherwise.
std::vector<std::string> picture(const SxImageAlphaByte& image, uint8_t value = 255)
{
    std::vector<std::string> rows;
    for (int y = 0; y < image.height; ++y)
    {
        std::string row;
        for (int x = 0; x < image.width; ++x)
            row += image.getRow(y)[x] == value ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// The sizes are compared first, because memcmp over the byte count of a could read past a smaller
// b.
bool samePixels(const SxImageAlphaByte& a, const SxImageAlphaByte& b)
{
    return a.width == b.width && a.height == b.height && std::memcmp(a.pixels, b.pixels, a.byteCount()) == 0;
}
} // namespace

TEST(AlphaImageOps, DrawLineCases)
{
    struct Case
    {
        const char* name;
        SxPoint p0, p1;
        std::vector<std::string> expected;
    };
    // The expected pixels follow from ends cut to whole pixels, with ties staying on the side of
    // the first point. The shallow line is at height 0.5 in column 1 and stays in row 0. The
    // reversed one runs from (3, 4) to (1, 0), passes 2.5 in row 3 and 1.5 in row 1, and lands on
    // columns 3 and 2. A point at x = -0.5 must not be cut to column 0, hence the empty picture.
    const Case cases[] = {
        {"vertical through the image", {2.0f, -5.0f}, {2.0f, 40.0f}, {"..#..", "..#..", "..#..", "..#..", "..#.."}},
        {"shallow", {0.0f, 0.0f}, {4.0f, 2.0f}, {"##...", "..##.", "....#", ".....", "....."}},
        {"steep, reversed", {3.9f, 4.2f}, {1.0f, 0.0f}, {".#...", "..#..", "..#..", "...#.", "...#."}},
        {"one point", {3.7f, 2.2f}, {3.2f, 2.9f}, {".....", ".....", "...#.", ".....", "....."}},
        {"one point left of the image", {-0.5f, 1.0f}, {-0.2f, 1.0f}, {".....", ".....", ".....", ".....", "....."}},
        {"horizontal clipped", {-10.0f, 3.0f}, {20.0f, 3.0f}, {".....", ".....", ".....", "#####", "....."}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SxImageAlphaByte image(5, 5);
        drawLine(image, c.p0, c.p1, 255);
        EXPECT_EQ(picture(image), c.expected);

        // Width 1 is the thin line itself.
        SxImageAlphaByte thick(5, 5);
        drawThickLine(thick, c.p0, c.p1, 255, 1.0f);
        EXPECT_TRUE(samePixels(image, thick));
    }
}

TEST(AlphaImageOps, ThickLineIsSolidAroundTheThinLine)
{
    SxImageAlphaByte image(12, 11);
    drawThickLine(image, {1.0f, 5.0f}, {10.0f, 5.0f}, 200, 5.0f);
    // Matches 200 exactly, so a paler, partly covered pixel would show as '.' and its row would be
    // neither solid nor empty.
    const auto rows = picture(image, 200);
    EXPECT_EQ(rows[5], ".##########.");
    // Solid rows beside the thin line, nothing beyond the width.
    int solidRows = 0;
    for (int y = 0; y < 11; ++y)
    {
        if (rows[size_t(y)] == ".##########.")
        {
            ++solidRows;
        }
        else
        {
            EXPECT_EQ(rows[size_t(y)], std::string(12, '.')) << y;
        }
        if (std::abs(y - 5) > 3)
        {
            EXPECT_EQ(rows[size_t(y)], std::string(12, '.')) << y;
        }
    }
    // Width 5 is the thin line and two rows on either side of it.
    EXPECT_EQ(solidRows, 5);
    EXPECT_EQ(rows[3], ".##########.");
    EXPECT_EQ(rows[7], ".##########.");

    // A diagonal stays connected and clipped at the border without harm.
    SxImageAlphaByte diagonal(10, 10);
    drawThickLine(diagonal, {-3.0f, -3.0f}, {12.0f, 12.0f}, 255, 4.0f);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(diagonal.getRow(i)[i], 255) << i;
    // This corner is about 6.4 pixels from the diagonal, well beyond the half width of 2.
    EXPECT_EQ(diagonal.getRow(9)[0], 0);
}

TEST(AlphaImageOps, PlotIfCoveredSkipsUncoveredAndOutsidePixels)
{
    SxImageAlphaByte image(3, 3);
    // A last argument of 255 keeps the pixel unplotted, while 254 and 400 below both plot.
    plotIfCovered(image, 9, 1, 1, 255);
    // Positions 3 and -1 are just outside a row of three. Without a bounds check they would land
    // on the first byte of row 2 and the last byte of row 0, and the picture would show it.
    plotIfCovered(image, 9, 3, 1, 0);
    plotIfCovered(image, 9, -1, 1, 0);
    EXPECT_EQ(picture(image, 9), (std::vector<std::string>{"...", "...", "..."}));
    plotIfCovered(image, 9, 1, 1, 254);
    plotIfCovered(image, 9, 2, 0, 400);
    EXPECT_EQ(picture(image, 9), (std::vector<std::string>{"..#", ".#.", "..."}));
}

TEST(AlphaImageOps, FillRectAndBounds)
{
    SxImageAlphaByte image(6, 4);
    // Box edges are inclusive and cut to whole pixels: 3.9 becomes 3, so columns 1 to 3 are
    // filled.
    fillRect(image, PixelBox(1.0f, 1.0f, 3.9f, 2.0f), 255);
    EXPECT_EQ(picture(image), (std::vector<std::string>{"......", ".###..", ".###..", "......"}));
    EXPECT_EQ(getBoundsAbove(image, 0), PixelBox(1.0f, 1.0f, 3.0f, 2.0f));
    // The threshold is strict: 255 is above 254 but not above 255. When nothing is found the box
    // comes back inverted, with left and top at the image size and right and bottom at 0.
    EXPECT_EQ(getBoundsAbove(image, 254), PixelBox(1.0f, 1.0f, 3.0f, 2.0f));
    EXPECT_EQ(getBoundsAbove(image, 255), PixelBox(6.0f, 4.0f, 0.0f, 0.0f));

    fillRect(image, PixelBox(4.0f, 3.0f, 2.0f, 3.0f), 255);  // right < left: nothing
    fillRect(image, PixelBox(-5.0f, 3.0f, 100.0f, 9.0f), 7); // kept inside the image
    EXPECT_EQ(picture(image, 7), (std::vector<std::string>{"......", "......", "......", "######"}));

    SxImageAlphaByte single(10, 10);
    single.getRow(7)[4] = 1;
    EXPECT_EQ(getBoundsAbove(single, 0), PixelBox(4.0f, 7.0f, 4.0f, 7.0f));
}

TEST(AlphaImageOps, QuarterTurns)
{
    SxImageAlphaByte row(4, 1);
    for (int x = 0; x < 4; ++x)
        row.pixels[x] = uint8_t(10 + x);
    // The left end of the row becomes the top of the column, which makes this a clockwise turn.
    ASSERT_TRUE(rotate90InPlace(row));
    ASSERT_EQ(row.width, 1);
    ASSERT_EQ(row.height, 4);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(row.getRow(y)[0], 10 + y);

    // 3 × 2:  1 2 3 / 4 5 6
    auto source = []
    {
        SxImageAlphaByte image(3, 2);
        for (int i = 0; i < 6; ++i)
            image.pixels[i] = uint8_t(i + 1);
        return image;
    };
    struct Case
    {
        const char* name;
        bool (*turn)(SxImageAlphaByte&);
        int width;
        std::vector<uint8_t> bytes;
    };
    // A quarter turn swaps the sides, so 90 and 270 give width 2. For 90 the first row is the left
    // column read upwards, 4 then 1; for 270 it is the right column read downwards, 3 then 6.
    const Case cases[] = {
        {"90", &rotate90InPlace, 2, {4, 1, 5, 2, 6, 3}},
        {"180", &rotate180InPlace, 3, {6, 5, 4, 3, 2, 1}},
        {"270", &rotate270InPlace, 2, {3, 6, 2, 5, 1, 4}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SxImageAlphaByte image = source();
        ASSERT_TRUE(c.turn(image));
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + 6), c.bytes);
    }

    SxImageAlphaByte image = source();
    const SxImageAlphaByte original = source();
    for (int i = 0; i < 4; ++i)
        rotate90InPlace(image);
    EXPECT_TRUE(samePixels(image, original));
    rotate90InPlace(image);
    rotate270InPlace(image);
    EXPECT_TRUE(samePixels(image, original));

    SxImageAlphaByte empty;
    EXPECT_FALSE(rotate90InPlace(empty));
}

TEST(AlphaImageOps, DrawRectangleThroughTheFramework)
{
    SxImageAlphaByte image = filled(12, 12, 7);
    // The arguments after the box are fill 100, outline 200, corner radius 0 and line width 1.
    drawRectangle(image, PixelBox(2.0f, 2.0f, 8.0f, 8.0f), 100, 200, 0.0f, 1.0f);
    // Outline inside the 7 × 7 box, fill within, the rest untouched.
    EXPECT_EQ(image.getRow(2)[2], 200);
    EXPECT_EQ(image.getRow(8)[8], 200);
    EXPECT_EQ(image.getRow(5)[2], 200);
    EXPECT_EQ(image.getRow(5)[5], 100);
    EXPECT_EQ(image.getRow(3)[3], 100);
    EXPECT_EQ(image.getRow(1)[1], 7);
    EXPECT_EQ(image.getRow(9)[5], 7);
    EXPECT_EQ(image.getRow(5)[9], 7);

    SxImageAlphaByte rounded = filled(20, 20, 0);
    drawRectangle(rounded, PixelBox(0.0f, 0.0f, 19.0f, 19.0f), 90, 250, 6.0f, 2.0f);
    EXPECT_EQ(rounded.getRow(10)[10], 90);
    EXPECT_EQ(rounded.getRow(0)[0], 0); // the rounded corner leaves the corner pixel
    // Column 1 is the second pixel of an outline two wide. The bound of 200 leaves room for a
    // softened edge below the full 250.
    EXPECT_GT(rounded.getRow(10)[1], 200);
}

TEST(AlphaImageOps, RougheningIsDeterministicAndIgnoresOldContent)
{
    SxImageAlphaByte a = filled(64, 48, 0);
    SxImageAlphaByte b = filled(64, 48, 255);
    for (size_t i = 0; i < b.byteCount(); i += 7)
        b.pixels[i] = uint8_t(i);
    // The two images start out very different, so mixing in any old bytes would make the results
    // differ.
    roughen(a, 40.0f, 1.0f, 1234);
    roughen(b, 40.0f, 1.0f, 1234);
    EXPECT_TRUE(samePixels(a, b));

    // Real noise: many levels, smooth between neighbours.
    std::vector<bool> seen(256);
    int jumps = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 1; x < a.width; ++x)
        {
            seen[a.getRow(y)[x]] = true;
            // A jump is a step of more than 40 levels between horizontal neighbours. Fewer than 20
            // are allowed among 48 * 63 = 3024 pairs, which unsmoothed noise would far exceed.
            jumps += std::abs(int(a.getRow(y)[x]) - int(a.getRow(y)[x - 1])) > 40 ? 1 : 0;
        }
    EXPECT_GT(std::count(seen.begin(), seen.end(), true), 40);
    EXPECT_LT(jumps, 20);

    SxImageAlphaByte other = filled(64, 48, 0);
    roughen(other, 40.0f, 1.0f, 1235);
    EXPECT_FALSE(samePixels(a, other));
}

TEST(AlphaImageOps, RougheningSplitsAnyHeightWithoutASeam)
{
    // The two halves together equal one band over the whole image, also when
    // the top half has no rows or a single one.
    for (int height : {1, 2, 3, 4, 7, 33})
    {
        SCOPED_TRACE(height);
        // The two images start with different fills, so a row left unwritten by both calls would
        // not match.
        SxImageAlphaByte split = filled(37, height, 99);
        roughen(split, 12.0f, 2.0f, 77);
        SxImageAlphaByte whole = filled(37, height, 3);
        roughenBand(whole, 12.0f, 2.0f, 77, SxPoint(0.0f, 0.0f));
        EXPECT_TRUE(samePixels(split, whole));
    }

    SxImageAlphaByte empty(0, 0);
    roughen(empty, 12.0f, 2.0f, 77);
    SxImageAlphaByte flat = filled(8, 8, 50);
    roughen(flat, 0.0f, 1.0f, 77); // no feature size: nothing to sample
    // The old 50 must be gone: the inverted box means that no byte is above 0.
    EXPECT_EQ(getBoundsAbove(flat, 0), PixelBox(8.0f, 8.0f, 0.0f, 0.0f));
}
