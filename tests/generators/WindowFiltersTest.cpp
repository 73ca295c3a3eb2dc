#include "generators/WindowFilters.h"

#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
// Pixels that differ in every byte, alpha included, so copies and medians
// can be told apart.
void fillPattern(SxImageRgbaBytes& image)
{
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
        {
            uint8_t* p = image.getRow(y) + x * 4;
            p[0] = uint8_t(100 + x * 7 + y);
            p[1] = uint8_t((x * 37 + y * 11) % 256);
            p[2] = uint8_t((x * 13 + y * 29) % 256);
            p[3] = uint8_t((x * 53 + y * 3) % 256);
        }
}

bool samePixels(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    return a.width == b.width && a.height == b.height && std::memcmp(a.pixels, b.pixels, a.byteCount()) == 0;
}
} // namespace

TEST(WindowFilters, MedianCopiesWhenTheWindowCannotWork)
{
    // Radius 0 and radius 4 on 11 pixels copy; 0.4 rounds to a 1 x 1 window.
    for (float radius : {0.0f, -2.0f, 0.4f, 4.0f})
    {
        SCOPED_TRACE(radius);
        SxImageRgbaBytes source(11, 20);
        fillPattern(source);
        SxImageRgbaBytes destination(11, 20);
        medianFilterRgbaWindow(source, destination, radius);
        EXPECT_TRUE(samePixels(source, destination));
    }
}

TEST(WindowFilters, MedianRemovesALonePixelAndKeepsTheSourceAlpha)
{
    SxImageRgbaBytes source(9, 9);
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 9; ++x)
            source.setPixel(ColourWord::make(uint8_t(10 + x + y * 9), 40, 90, 160), x, y);
    source.setPixel(ColourWord::make(7, 250, 0, 3), 4, 4);

    SxImageRgbaBytes destination(9, 9);
    fill(destination, ColourWord::make(1, 2, 3, 4));
    medianFilterRgbaWindow(source, destination, 1.0f);
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 9; ++x)
        {
            const uint32_t expectedAlpha = x == 4 && y == 4 ? 7 : uint32_t(10 + x + y * 9);
            ASSERT_EQ(destination.getPixel(x, y), ColourWord::make(uint8_t(expectedAlpha), 40, 90, 160));
        }

    // In place gives the same.
    SxImageRgbaBytes inPlace(source);
    medianFilterRgbaWindow(inPlace, inPlace, 1.0f);
    EXPECT_TRUE(samePixels(inPlace, destination));

    // A median of each channel on its own, not of whole pixels: two
    // neighbours bright in red and two in blue leave both channels low.
    SxImageRgbaBytes mixed(5, 5);
    fill(mixed, ColourWord::make(255, 0, 0, 0));
    for (int32_t i : {0, 1})
        mixed.setPixel(ColourWord::make(255, 200, 0, 0), i, 1);
    for (int32_t i : {3, 4})
        mixed.setPixel(ColourWord::make(255, 0, 0, 200), i, 3);
    SxImageRgbaBytes out(5, 5);
    medianFilterRgbaWindow(mixed, out, 1.0f);
    EXPECT_EQ(out.getPixel(2, 2), ColourWord::make(255, 0, 0, 0));

    // Beyond the image the edge pixels repeat: three red pixels in a corner
    // fill eight of the corner's nine window places, but only three of the
    // window one pixel further in.
    SxImageRgbaBytes corner(5, 5);
    fill(corner, ColourWord::make(255, 0, 0, 0));
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}})
        corner.setPixel(ColourWord::make(255, 200, 0, 0), x, y);
    medianFilterRgbaWindow(corner, out, 1.0f);
    EXPECT_EQ(out.getPixel(0, 0), ColourWord::make(255, 200, 0, 0));
    EXPECT_EQ(out.getPixel(1, 1), ColourWord::make(255, 0, 0, 0));
}

TEST(WindowFilters, MedianLeavesMismatchedImagesAlone)
{
    SxImageRgbaBytes source(12, 12), destination(12, 13);
    fillPattern(source);
    fill(destination, ColourWord::make(1, 2, 3, 4));
    medianFilterRgbaWindow(source, destination, 1.0f);
    medianFilterRgbaWindow(source, destination, 0.0f);
    EXPECT_EQ(destination.getPixel(5, 5), ColourWord::make(1, 2, 3, 4));
}

TEST(WindowFilters, DifferenceOfGaussians)
{
    // A flat image has no band-pass response at all.
    SxImageAlphaByte flat(30, 20);
    std::memset(flat.pixels, 140, flat.byteCount());
    SxImageAlphaByte out(30, 20);
    std::memset(out.pixels, 9, out.byteCount());
    differenceOfGaussiansAlpha(flat, out, 2.0f);
    EXPECT_EQ(std::count(out.pixels, out.pixels + out.byteCount(), 0), 30 * 20);

    // A bright line: the narrow blur is brighter on it, the wide one beside
    // it; the strongest response becomes 255, far away nothing.
    for (float radius : {0.0f, 1.5f, 3.0f, 18.5f})
    {
        SCOPED_TRACE(radius);
        SxImageAlphaByte line(61, 61);
        std::memset(line.pixels, 20, line.byteCount());
        for (int32_t y = 0; y < 61; ++y)
            line.getRow(y)[30] = 220;
        differenceOfGaussiansAlpha(line, line, radius);
        EXPECT_EQ(*std::max_element(line.pixels, line.pixels + line.byteCount()), 255);
        EXPECT_EQ(line.getRow(30)[30], 255);
        if (radius < 10.0f)
        {
            EXPECT_EQ(line.getRow(30)[0], 0);
        }
        EXPECT_EQ(line.getRow(30)[29], line.getRow(30)[31]);
    }
    // Both blurs are held to radius 20, so from 20 on they are equal.
    SxImageAlphaByte line(61, 61);
    std::memset(line.pixels, 20, line.byteCount());
    for (int32_t y = 0; y < 61; ++y)
        line.getRow(y)[30] = 220;
    differenceOfGaussiansAlpha(line, line, 40.0f);
    EXPECT_EQ(std::count(line.pixels, line.pixels + line.byteCount(), 0), 61 * 61);

    SxImageAlphaByte other(30, 21);
    std::memset(other.pixels, 9, other.byteCount());
    differenceOfGaussiansAlpha(flat, other, 2.0f);
    EXPECT_EQ(std::count(other.pixels, other.pixels + other.byteCount(), 9), 30 * 21);
}

TEST(WindowFilters, BumpLight)
{
    struct Case
    {
        float azimuth, elevation, depth;
        int32_t x, y, z, nz;
    };
    const Case cases[] = {
        {0.0f, 90.0f, 0.5f, 0, 0, 255, 1530}, // straight above; depth below 1 counts as 1
        {0.0f, 0.0f, 3.0f, 255, 0, 0, 510},   // from the right, at the horizon
        {90.0f, 45.0f, 1.0f, 0, 180, 180, 1530},
        {180.0f, 30.0f, 2.0f, -220, 0, 127, 765},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.azimuth << " " << c.elevation << " " << c.depth);
        BumpMapLight light;
        setupBumpLight(light, c.azimuth, c.elevation, c.depth);
        EXPECT_EQ(light.lightX, c.x);
        EXPECT_EQ(light.lightY, c.y);
        EXPECT_EQ(light.background, c.z);
        EXPECT_EQ(light.normalZSquared, c.nz * c.nz);
        EXPECT_EQ(light.normalZTimesLightZ, c.nz * c.z);
        EXPECT_NEAR(light.compensation, std::sin(c.elevation * 3.14159265358979 / 180.0), 1e-9);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(light.heightTable[i], i);
    }
}

TEST(WindowFilters, BumpHeightRows)
{
    uint8_t identity[256];
    uint8_t inverse[256];
    for (int i = 0; i < 256; ++i)
    {
        identity[i] = uint8_t(i);
        inverse[i] = uint8_t(255 - i);
    }

    uint8_t grey[] = {0, 17, 128, 255};
    bumpHeightRow(grey, 4, 1, false, identity);
    EXPECT_EQ(std::vector<uint8_t>(grey, grey + 4), (std::vector<uint8_t>{0, 17, 128, 255}));

    uint8_t greyAlpha[] = {200, 255, 200, 128, 200, 0};
    bumpHeightRow(greyAlpha, 3, 2, true, inverse);
    EXPECT_EQ(std::vector<uint8_t>(greyAlpha, greyAlpha + 3), (std::vector<uint8_t>{55, 255 - 100, 255}));

    // Red, green, blue by their luminance weights, rounded.
    uint8_t colour[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    bumpHeightRow(colour, 4, 3, false, identity);
    EXPECT_EQ(std::vector<uint8_t>(colour, colour + 4), (std::vector<uint8_t>{54, 182, 18, 255}));

    uint8_t colourAlpha[] = {100, 100, 100, 255, 100, 100, 100, 51, 255, 255, 255, 0};
    bumpHeightRow(colourAlpha, 3, 4, true, identity);
    EXPECT_EQ(std::vector<uint8_t>(colourAlpha, colourAlpha + 3), (std::vector<uint8_t>{100, 20, 0}));
}
