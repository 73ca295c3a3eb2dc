/*
 * Checks rotations, flips, measurements and drawing on images small enough to work out by hand.
 * Rotations return a new image, while flips and the drawing calls change the one they are given.
 * The line and circle tests count the pixels that carry the ink word and then look at the expected
 * places, so a stray pixel is caught as well as a missing one. This relies on a new image starting
 * with every word at 0.
 */
#include "ImageTestHelpers.h"
#include "imaging/SxImageGeometry.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>

using namespace ImageTestHelpers;
using P = juce::Point<float>;

namespace
{
// Only an exact match of the whole word counts, so a blended or half-covered pixel would be missed
// and make the count too low.
int countSet(const SxImageRgbaBytes& image, uint32_t word)
{
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            n += image.getPixel(x, y) == word;
    return n;
}

const uint32_t ink = argb(255, 255, 255, 255);
} // namespace

TEST(Rotations, QuarterTurnsMapPixels)
{
    auto image = makeRandom(3, 2, 1);
    auto r90 = rotated90(*image);
    auto r270 = rotated270(*image);
    auto r180 = rotated180(*image);
    ASSERT_EQ(r90->width, 2);
    ASSERT_EQ(r90->height, 3);
    // The caller holds the only reference, so the result goes away with r90.
    EXPECT_EQ(r90->getReferenceCount(), 1);
    EXPECT_EQ(r90->getPixel(1, 0), image->getPixel(0, 0)); // top-left goes top-right
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            // Traced for the pixel at (2, 1): it lands at (0, 2) in r90, at (1, 0) in r270 and at
            // (0, 0) in r180.
            EXPECT_EQ(r90->getPixel(1 - y, x), image->getPixel(x, y));
            EXPECT_EQ(r270->getPixel(y, 2 - x), image->getPixel(x, y));
            EXPECT_EQ(r180->getPixel(2 - x, 1 - y), image->getPixel(x, y));
        }

    SxRef<SxImageRgbaBytes> turned = SxRef<SxImageRgbaBytes>::share(image.get());
    for (int i = 0; i < 4; ++i)
        turned = rotated90(*turned);
    EXPECT_EQ(bytesOf(*turned), bytesOf(*image));
    auto back = rotated270(*r90);
    EXPECT_EQ(bytesOf(*back), bytesOf(*image));
}

TEST(Rotations, FlipsInPlace)
{
    auto image = makeImage(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    flipInPlace(*image, true);
    EXPECT_EQ(image->getPixel(0, 0), 3u);
    EXPECT_EQ(image->getPixel(1, 1), 5u);
    EXPECT_EQ(image->getPixel(2, 2), 7u);
    // The first flip mirrored each row, giving 3 2 1, 6 5 4, 9 8 7. This one swaps the top and
    // bottom rows, so 9 8 7 comes first.
    flipInPlace(*image, false);
    EXPECT_EQ(image->getPixel(0, 0), 9u);
    EXPECT_EQ(image->getPixel(0, 1), 6u); // middle row stays

    auto narrow = makeImage(1, 3, {1, 2, 3});
    flipInPlace(*narrow, true);
    EXPECT_EQ(bytesOf(*narrow), bytesOf(*makeImage(1, 3, {1, 2, 3})));
}

TEST(Analyses, BoundsAboveAThresholdAndDirections)
{
    SxImageRgbaBytes image(10, 12);
    // With nothing above the threshold the box is inside out, its left and top at the image size
    // and its right and bottom at 0.
    EXPECT_EQ(getBoundsAbove(image, 0), PixelBox(10, 12, 0, 0));
    image.setPixel(argb(255, 0, 0, 0), 4, 7);
    image.setPixel(argb(20, 0, 0, 0), 8, 1);
    // The comparison is strict, so the alpha of 20 does not pass a threshold of 20. Right and
    // bottom are inclusive, and a single pixel gives the same corner twice.
    EXPECT_EQ(getBoundsAbove(image, 20), PixelBox(4, 7, 4, 7));
    EXPECT_EQ(getBoundsAbove(image, 0), PixelBox(4, 1, 8, 7));

    auto directions = makeImage(3, 1, {argb(0, 255, 0, 0), argb(0, 128, 255, 128), argb(255, 0, 0, 255)});
    EXPECT_DOUBLE_EQ(getPixelDirection(*directions, 0.5f, 0.2f), 0.0);
    EXPECT_DOUBLE_EQ(getPixelDirection(*directions, 1.0f, 0.0f), M_PI / 2.0);
    EXPECT_DOUBLE_EQ(getPixelDirection(*directions, 2.0f, 0.0f),
                     std::atan2(-1.0 / std::sqrt(2.0), -1.0 / std::sqrt(2.0)));
}

TEST(Lines, ClippedAndTruncated)
{
    struct Case
    {
        const char* name;
        P from, to;
        std::vector<std::pair<int, int>> pixels;
    };
    // The steep line gains half a column per row: 1, 1.5, 2, 2.5 and 3 are cut down to 1, 1, 2, 2
    // and 3. The point at x = -0.5 would be cut to column 0, so it has to be rejected before the
    // conversion.
    const Case cases[] = {
        {"horizontal past both edges",
         P(-10, 5),
         P(20, 5),
         {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5}}},
        {"a single point", P(3.7f, 2.2f), P(3.2f, 2.9f), {{3, 2}}},
        {"a point outside", P(-0.5f, 2.0f), P(-0.2f, 2.0f), {}},
        {"steep", P(1, 0), P(3, 4), {{1, 0}, {1, 1}, {2, 2}, {2, 3}, {3, 4}}},
        {"diagonal from the bottom", P(2, 2), P(0, 0), {{0, 0}, {1, 1}, {2, 2}}},
        {"wholly outside", P(-5, -5), P(-1, -9), {}},
    };
    for (const Case& c : cases)
    {
        SxImageRgbaBytes image(10, 8);
        drawLine(image, c.from, c.to, ink);
        EXPECT_EQ(countSet(image, ink), int(c.pixels.size())) << c.name;
        for (auto [x, y] : c.pixels)
            EXPECT_EQ(image.getPixel(x, y), ink) << c.name << " " << x << "," << y;
    }
}

TEST(Circles, MidpointOutlineAndFill)
{
    SxImageRgbaBytes dot(5, 5);
    fillCircle(dot, P(2, 2), 0.0f, ink);
    EXPECT_EQ(countSet(dot, ink), 1);
    EXPECT_EQ(dot.getPixel(2, 2), ink);

    SxImageRgbaBytes outline(11, 11);
    drawCircle(outline, P(5, 5), 3.0f, ink);
    // The offsets (0, 3), (1, 3) and (2, 2) mirrored into all octants give 4 + 8 + 4 = 16
    // different pixels.
    const std::vector<std::pair<int, int>> ring = {{5, 8}, {5, 2}, {8, 5}, {2, 5}, {6, 8}, {4, 8}, {6, 2}, {4, 2},
                                                   {8, 6}, {2, 6}, {8, 4}, {2, 4}, {7, 7}, {3, 7}, {7, 3}, {3, 3}};
    EXPECT_EQ(countSet(outline, ink), int(ring.size()));
    for (auto [x, y] : ring)
        EXPECT_EQ(outline.getPixel(x, y), ink) << x << "," << y;

    SxImageRgbaBytes filled(11, 11);
    fillCircle(filled, P(5, 5), 3.0f, ink);
    // Row by row from the top that is 3 + 5 + 7 + 7 + 7 + 5 + 3 = 37.
    EXPECT_EQ(countSet(filled, ink), 37); // the ring and everything inside it
    for (auto [x, y] : ring)
        EXPECT_EQ(filled.getPixel(x, y), ink);
    EXPECT_EQ(filled.getPixel(1, 1), 0u);

    // Circles reaching past the edges draw only their inside part.
    SxImageRgbaBytes corner(4, 4);
    drawCircle(corner, P(0, 0), 3.0f, ink);
    fillCircle(corner, P(3.5f, 3.5f), 5.0f, ink);
    EXPECT_EQ(corner.getPixel(0, 3), ink);
}

TEST(Rectangles, DrawnThroughTheFramework)
{
    const uint32_t red = argb(255, 255, 0, 0), blue = argb(255, 0, 0, 255);
    SxImageRgbaBytes image(10, 10);
    // The box includes its right and bottom edges, so it covers columns and rows 2 to 7: the
    // border lies on 2 and 7, and 8 stays untouched.
    drawRectangle(image, PixelBox(2, 2, 7, 7), red, blue, 0.0f, 1.0f);
    EXPECT_EQ(image.getPixel(2, 2), blue);
    EXPECT_EQ(image.getPixel(7, 4), blue);
    EXPECT_EQ(image.getPixel(4, 4), red);
    EXPECT_EQ(image.getPixel(1, 1), 0u);
    EXPECT_EQ(image.getPixel(8, 8), 0u);

    SxImageRgbaBytes rounded(20, 20);
    drawRectangle(rounded, PixelBox(0, 0, 19, 19), red, blue, 6.0f, 2.0f);
    EXPECT_EQ(rounded.getPixel(10, 10), red);
    EXPECT_EQ(rounded.getPixel(10, 1), blue);
    EXPECT_LT(ColourWord::alpha(rounded.getPixel(0, 0)), 255); // the corner is cut
}
