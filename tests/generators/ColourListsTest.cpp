#include "generators/ColourLists.h"

#include "imaging/SxImageFiles.h"
#include "support/TestEnvironment.h"
#include "tests/imaging/ImageTestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>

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

namespace
{
SxRef<SxImageRgbaBytes> loadSample(const char* name)
{
    return loadSxImageFromFile(TestEnvironment::sourceDir().getChildFile(juce::String("samples/") + name), nullptr);
}
} // namespace

TEST(ColourLists, HuesSnapToTheListAndKeepSaturationValueAndAlpha)
{
    // Pure-hue pixels go to the nearest listed hue; grey (no hue) stays grey.
    auto image = makeImage(4, 1, {argb(10, 255, 0, 0), argb(20, 255, 200, 0), argb(30, 0, 90, 255),
                                  argb(40, 128, 128, 128)});
    snapHuesToPalette({argb(255, 0, 255, 0), argb(255, 255, 0, 0)}, *image); // hues 120 and 0
    EXPECT_EQ(image->getPixel(0, 0), argb(10, 255, 0, 0));
    EXPECT_EQ(image->getPixel(1, 0), argb(20, 255, 0, 0)); // hue 47 is nearer 0
    EXPECT_EQ(image->getPixel(2, 0), argb(30, 0, 255, 0)); // hue 219 is nearer 120 than 360
    EXPECT_EQ(image->getPixel(3, 0), argb(40, 128, 128, 128));

    auto photo = makeRandom(16, 16, 5);
    const auto before = bytesOf(*photo);
    snapHuesToList({}, *photo);
    snapHuesToPalette({}, *photo);
    EXPECT_EQ(bytesOf(*photo), before);
}

TEST(ColourLists, UniqueColoursInOrderOfFirstAppearance)
{
    const uint32_t a = argb(255, 1, 2, 3), b = argb(254, 1, 2, 3), c = argb(255, 3, 2, 1);
    auto image = makeImage(3, 2, {a, b, a, c, b, a});
    EXPECT_EQ(collectUniqueColors(*image), (std::vector<uint32_t>{a, b, c}));
    EXPECT_TRUE(collectUniqueColors(SxImageRgbaBytes()).empty());
}

TEST(ColourLists, NearestPaletteEntryByWeightedDistance)
{
    const uint32_t pixel = argb(0, 100, 100, 100);
    struct Case
    {
        std::vector<uint32_t> palette;
        int expected;
    };
    const Case cases[] = {
        // Blue weighs least: 40 steps of blue are nearer than 10 of green.
        {{argb(255, 100, 110, 100), argb(255, 100, 100, 140)}, 1},
        // Equally near (red +10 and red -10): the earlier wins, either order.
        {{argb(255, 110, 100, 100), argb(255, 90, 100, 100)}, 0},
        {{argb(255, 90, 100, 100), argb(255, 110, 100, 100)}, 0},
        // Alpha takes no part.
        {{argb(0, 0, 0, 0), argb(255, 100, 100, 100)}, 1},
        {{}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nearestPaletteIndex(c.palette, pixel), c.expected);
}

TEST(ColourLists, ReplaceColoursTakesTheWholeEntryAndTiesGoToTheEarlier)
{
    const uint32_t lighter = argb(255, 110, 100, 100), darker = argb(200, 90, 100, 100);
    auto image = makeImage(2, 1, {argb(0, 100, 100, 100), argb(17, 250, 250, 250)});
    std::vector<uint32_t> palette = {lighter, darker};
    replaceColors(*image, palette, false);
    EXPECT_EQ(palette, (std::vector<uint32_t>{lighter, darker})); // not sorted
    EXPECT_EQ(image->getPixel(0, 0), lighter);                      // the tie to the earlier, alpha too
    EXPECT_EQ(image->getPixel(1, 0), lighter);

    // Sorted darkest first, the other entry wins the same tie.
    image = makeImage(1, 1, {argb(0, 100, 100, 100)});
    replaceColors(*image, palette, true);
    EXPECT_EQ(palette, (std::vector<uint32_t>{darker, lighter}));
    EXPECT_EQ(image->getPixel(0, 0), darker);

    // An opaque palette makes every pixel opaque.
    auto photo = makeRandom(20, 20, 8);
    std::vector<uint32_t> opaque = {argb(255, 0, 0, 0), argb(255, 255, 255, 255), argb(255, 200, 30, 30)};
    replaceColors(*photo, opaque, false);
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(photo->pixels[i * 4], 255);
}

TEST(ColourLists, LuminanceSortKeepsEqualEntriesInOrder)
{
    const uint32_t grey1 = argb(1, 50, 50, 50), grey2 = argb(2, 50, 50, 50), black = argb(3, 0, 0, 0),
                   white = argb(4, 255, 255, 255);
    std::vector<uint32_t> palette = {white, grey1, black, grey2};
    auto image = makeImage(1, 1, {0});
    replaceColors(*image, palette, true);
    EXPECT_EQ(palette, (std::vector<uint32_t>{black, grey1, grey2, white}));
}

TEST(ColourLists, EmptyPaletteLeavesTheImage)
{
    auto image = makeRandom(9, 7, 2);
    const auto before = bytesOf(*image);
    std::vector<uint32_t> empty;
    replaceColors(*image, empty, true);
    replaceColorsThreaded(*image, empty, false);
    EXPECT_EQ(bytesOf(*image), before);
}

TEST(ColourLists, ThreadedReplacementEqualsTheSingleThread)
{
    auto photo = loadSample("astronaut.png");
    ASSERT_NE(photo.get(), nullptr);
    const std::vector<uint32_t> palette = {argb(255, 20, 20, 30),   argb(255, 240, 230, 220), argb(255, 180, 40, 40),
                                           argb(255, 40, 90, 180),  argb(255, 200, 170, 120), argb(255, 90, 90, 90),
                                           argb(255, 60, 120, 60), argb(255, 250, 250, 250)};
    for (int rows : {1, 2, 3, photo->height})
    {
        SCOPED_TRACE(testing::Message() << rows << " rows");
        SxImageRgbaBytes single(photo->width, rows), threaded(photo->width, rows);
        std::memcpy(single.pixels, photo->pixels, single.byteCount());
        threaded.copyPixelsFrom(single);
        std::vector<uint32_t> p1 = palette, p2 = palette;
        replaceColors(single, p1, true);
        replaceColorsThreaded(threaded, p2, true);
        EXPECT_EQ(p1, p2);
        EXPECT_EQ(bytesOf(single), bytesOf(threaded));
    }
}

TEST(ColourLists, IndexOfColourComparesAllFourBytes)
{
    const std::vector<uint32_t> list = {argb(255, 1, 2, 3), argb(128, 4, 5, 6), argb(255, 4, 5, 6)};
    EXPECT_EQ(indexOfColour(list, argb(255, 4, 5, 6)), 2);
    EXPECT_EQ(indexOfColour(list, argb(128, 4, 5, 6)), 1);
    EXPECT_EQ(indexOfColour(list, argb(127, 1, 2, 3)), -1); // same colour, other alpha
    EXPECT_EQ(indexOfColour({}, argb(255, 1, 2, 3)), -1);
}

TEST(ColourLists, NearestPointOnTheColourPath)
{
    const std::vector<uint32_t> path = {argb(255, 0, 0, 0), argb(255, 200, 0, 0), argb(255, 200, 200, 0)};
    struct Case
    {
        uint32_t in, out;
        int index;
    };
    const Case cases[] = {
        {argb(9, 100, 50, 0), argb(255, 100, 0, 0), 1},     // onto the first segment, alpha 255
        {argb(9, 250, 120, 30), argb(255, 200, 120, 0), 2}, // onto the second
        {argb(9, 0, 0, 90), argb(255, 0, 0, 0), 1},         // clamped to the path's start
        {argb(9, 255, 255, 255), argb(255, 200, 200, 0), 2}, // and its end
        {argb(9, 100, 100, 0), argb(255, 100, 0, 0), 1},    // equally near both: the first segment
    };
    for (const Case& c : cases)
    {
        uint32_t word = c.in;
        EXPECT_EQ(nearestPointOnColourPath(path, word), c.index);
        EXPECT_EQ(word, c.out);
    }
    // One colour, or none, is no path: the word stays.
    for (const std::vector<uint32_t>& tooShort : {std::vector<uint32_t>{argb(255, 9, 9, 9)}, std::vector<uint32_t>{}})
    {
        uint32_t word = argb(3, 4, 5, 6);
        EXPECT_EQ(nearestPointOnColourPath(tooShort, word), 0);
        EXPECT_EQ(word, argb(3, 4, 5, 6));
    }
    // A segment between equal colours is that one point.
    uint32_t word = argb(0, 10, 10, 10);
    EXPECT_EQ(nearestPointOnColourPath({argb(255, 50, 50, 50), argb(255, 50, 50, 50)}, word), 1);
    EXPECT_EQ(word, argb(255, 50, 50, 50));
}

TEST(ColourLists, SnapToPathDithersWithinOneAndAHalfAndKeepsAlpha)
{
    const std::vector<uint32_t> path = {argb(255, 0, 0, 0), argb(255, 200, 200, 200)};
    auto image = makeImage(3, 1, {argb(7, 100, 100, 100), argb(8, 150, 50, 100), argb(9, 255, 255, 255)});
    snapToColourPath(*image, path);
    const int expected[3] = {100, 100, 200};
    for (int x = 0; x < 3; ++x)
    {
        const uint32_t p = image->getPixel(x, 0);
        EXPECT_EQ(ColourWord::alpha(p), 7 + x);
        for (int channel : {int(ColourWord::red(p)), int(ColourWord::green(p)), int(ColourWord::blue(p))})
        {
            // trunc(v + (r - .5) * 3) for r in [0, 1) lies in v - 2 .. v + 1.
            EXPECT_GE(channel, expected[x] - 2) << x;
            EXPECT_LE(channel, expected[x] + 1) << x;
        }
    }
}
