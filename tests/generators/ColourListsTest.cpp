#include "generators/ColourLists.h"

#include "tests/imaging/ImageTestHelpers.h"

#include <gtest/gtest.h>

TEST(ColourLists, NearestHueOnTheCircle)
{
    struct Case
    {
        std::vector<int> hues;
        int hue;
        int expected;
    };
    const Case cases[] = {
        {{10, 340}, 350, 340},    // 10 against 20
        {{355, 335}, 345, 355},   // equally near: the first wins
        {{335, 355}, 345, 335},   // ... whichever comes first
        {{200, 359}, 5, 359},     // wraps below zero
        {{10, 180}, 355, 10},     // wraps above 359
        {{0, 120, 240}, 60, 0},   // exactly between two: the first
        {{0, 120, 240}, 61, 120}, //
        {{90}, 270, 90},          // one entry is always the answer
        {{30, 30, 200}, 30, 30},  // an exact match
        {{100, 280}, 10, 100},    // 90 either way, one of them across zero: the first
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "hue " << c.hue);
        EXPECT_EQ(nearestHueInList(c.hues, c.hue), c.expected);
    }
}

TEST(ColourLists, EmptyHueListKeepsTheHue)
{
    EXPECT_EQ(nearestHueInList({}, 123), 123);
}

namespace
{
using namespace ImageTestHelpers;

const uint32_t opaqueBlack = argb(255, 0, 0, 0);

// The colour of each cell's top-left and bottom-right pixel, and that the
// cells next to it start where it ends.
void expectCell(const SxImageRgbaBytes& picture, int left, int top, int right, int bottom, uint32_t colour)
{
    SCOPED_TRACE(testing::Message() << "cell " << left << "," << top);
    EXPECT_EQ(picture.getPixel(left, top), colour);
    EXPECT_EQ(picture.getPixel(right, bottom), colour);
    EXPECT_EQ(picture.getPixel(left, bottom), colour);
    EXPECT_EQ(picture.getPixel(right, top), colour);
}
} // namespace

TEST(ColourSwatches, FiveColoursMakeThreeRowsOfTwoWithTheSixthCellBlack)
{
    const std::vector<uint32_t> colours = {argb(255, 200, 0, 0), argb(255, 0, 200, 0), argb(255, 0, 0, 200),
                                           argb(128, 10, 20, 30), argb(255, 250, 250, 250)};
    auto picture = makeFilled(101, 92, argb(7, 7, 7, 7));
    drawColorSwatches(*picture, colours);
    // Cells are 101 / 2 = 50 wide and 92 / 3 = 30 high, row by row.
    expectCell(*picture, 0, 0, 49, 29, colours[0]);
    expectCell(*picture, 50, 0, 99, 29, colours[1]);
    expectCell(*picture, 0, 30, 49, 59, colours[2]);
    expectCell(*picture, 50, 30, 99, 59, colours[3]);
    expectCell(*picture, 0, 60, 49, 89, colours[4]);
    expectCell(*picture, 50, 60, 99, 89, opaqueBlack);
    // What the whole cells leave over (last column and last two rows) is black.
    EXPECT_EQ(picture->getPixel(100, 0), opaqueBlack);
    EXPECT_EQ(picture->getPixel(0, 91), opaqueBlack);
}

TEST(ColourSwatches, GridShapesAndEmptyLists)
{
    struct Case
    {
        int count, rows, columns;
    };
    // rows = trunc(sqrt(n)), columns = n / rows, one more row when short.
    for (const Case c : {Case{1, 1, 1}, Case{2, 1, 2}, Case{3, 1, 3}, Case{4, 2, 2}, Case{8, 2, 4}, Case{27, 6, 5}})
    {
        SCOPED_TRACE(testing::Message() << c.count << " colours");
        std::vector<uint32_t> colours;
        for (int i = 0; i < c.count; ++i)
            colours.push_back(argb(255, i + 1, 0, 0));
        auto picture = makeFilled(200, 200, 0);
        drawColorSwatches(*picture, colours);
        const int cellWidth = 200 / c.columns, cellHeight = 200 / c.rows;
        // The last colour sits in its row-major cell.
        const int last = c.count - 1;
        EXPECT_EQ(picture->getPixel((last % c.columns) * cellWidth, (last / c.columns) * cellHeight), colours.back());
        EXPECT_EQ(picture->getPixel(cellWidth - 1, cellHeight - 1), colours.front());
    }
    auto picture = makeFilled(10, 10, argb(1, 2, 3, 4));
    drawColorSwatches(*picture, {});
    EXPECT_EQ(bytesOf(*picture), bytesOf(*makeFilled(10, 10, opaqueBlack)));
}

TEST(ColourSwatches, TinyPictureWithMoreCellsThanPixels)
{
    // 1 x 1 cells, and cells of no size at all: nothing is written outside
    // the picture and a one-pixel cell at the origin stays one pixel.
    auto picture = makeFilled(2, 2, 0);
    drawColorSwatches(*picture, {argb(255, 9, 9, 9), argb(255, 8, 8, 8), argb(255, 7, 7, 7), argb(255, 6, 6, 6)});
    EXPECT_EQ(picture->getPixel(0, 0), argb(255, 9, 9, 9));
    EXPECT_EQ(picture->getPixel(1, 1), argb(255, 6, 6, 6));
    auto tiny = makeFilled(2, 2, 0);
    drawColorSwatches(*tiny, std::vector<uint32_t>(9, argb(255, 1, 1, 1)));
    EXPECT_EQ(tiny->getPixel(1, 1), opaqueBlack);
}

TEST(ColourSwatches, ColumnsOfElevenShareTheirEdges)
{
    std::vector<uint32_t> colours;
    for (int i = 0; i < 13; ++i)
        colours.push_back(argb(255, i * 10, 0, 0));
    auto picture = makeFilled(200, 200, 0); // side 10
    drawColourSwatchColumns(*picture, colours);
    EXPECT_EQ(picture->getPixel(0, 0), colours[0]);
    EXPECT_EQ(picture->getPixel(5, 15), colours[1]);
    EXPECT_EQ(picture->getPixel(10, 0), colours[11]); // a shared edge goes to the later square
    EXPECT_EQ(picture->getPixel(10, 10), colours[12]);
    EXPECT_EQ(picture->getPixel(5, 105), colours[10]);
    EXPECT_EQ(picture->getPixel(5, 110), colours[10]); // the last square's bottom edge
    EXPECT_EQ(picture->getPixel(15, 5), colours[11]); // second column
    EXPECT_EQ(picture->getPixel(15, 15), colours[12]);
    EXPECT_EQ(picture->getPixel(21, 5), 0u);
    EXPECT_EQ(picture->getPixel(5, 111), 0u);
}
