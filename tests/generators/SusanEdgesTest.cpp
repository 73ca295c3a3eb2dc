/*
 * Checks an edge detector from its weight table up to whole images. susanEdges works in place and
 * leaves 0 on edge points and 255 elsewhere, while susanEdgesLarge takes its table and threshold
 * from the caller and is read back through SusanPlanes. The shapes are simple enough that the
 * place of each edge follows from their coordinates.
 */
#include "generators/SusanEdges.h"

#include "imaging/SxImageAlphaByte.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SusanEdges, BrightnessTable)
{
    const auto six = makeSusanBrightnessTable(20, 6);
    const auto two = makeSusanBrightnessTable(20, 2);
    // The index is 256 plus the brightness difference, so 256 itself stands for equal pixels.
    // Entries are 100 * exp(-(d / 20)^power), cut down rather than rounded: d = 20 gives 36.79 and
    // is stored as 36.
    EXPECT_EQ(six[256], 100);
    EXPECT_EQ(six[256 + 20], 36); // exp(-1)
    EXPECT_EQ(six[256 - 20], 36);
    EXPECT_EQ(six[256 + 10], 98); // exp(-1/64)
    EXPECT_EQ(six[256 + 30], 0);  // exp(-11.4)
    EXPECT_EQ(two[256 + 30], 10); // exp(-2.25)
    EXPECT_EQ(six[0], 0);
    EXPECT_EQ(six[512], 0);
}

TEST(SusanEdges, ImagesTooSmallComeBackWhite)
{
    for (auto [w, h] : {std::pair{12, 4}, std::pair{4, 12}, std::pair{1, 1}})
    {
        SxImageAlphaByte image(w, h);
        for (size_t i = 0; i < image.byteCount(); ++i)
            image.pixels[i] = uint8_t(i % 2 ? 250 : 0);
        susanEdges(image);
        for (size_t i = 0; i < image.byteCount(); ++i)
            ASSERT_EQ(image.pixels[i], 255) << w << " x " << h;
    }
}

TEST(SusanEdges, ASquareGivesAThinClosedOutline)
{
    // A bright square on dark ground: edge points along its outline only.
    const int32_t n = 40;
    SxImageAlphaByte image(n, n);
    for (int32_t y = 12; y < 28; ++y)
        for (int32_t x = 12; x < 28; ++x)
            image.getRow(y)[x] = 200;
    susanEdges(image);

    int32_t black = 0;
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x)
        {
            if (image.getRow(y)[x] == 255)
                continue;
            ASSERT_EQ(image.getRow(y)[x], 0);
            ++black;
            // Within a pixel of the square's boundary (between 11.5 and 27.5).
            const float dx = std::max({11.0f - float(x), float(x) - 28.0f, 0.0f});
            const float dy = std::max({11.0f - float(y), float(y) - 28.0f, 0.0f});
            const bool nearOutline =
                (x >= 11 && x <= 12) || (x >= 27 && x <= 28) || (y >= 11 && y <= 12) || (y >= 27 && y <= 28);
            // The bands in nearOutline cross the whole image, so dx and dy must be 0 as well to
            // hold a point within 11 to 28: (11, 35) lies in a band but has dy = 7.
            EXPECT_TRUE(nearOutline && dx == 0.0f && dy == 0.0f) << x << ", " << y;
        }
    // Every side is found, one or two pixels thick.
    EXPECT_GE(black, 4 * 12);
    EXPECT_LE(black, 4 * 16 * 2);
    // Corners are left out: 14 to 25 is twelve places per side, the same twelve behind the lower
    // bound of 48.
    for (int32_t k = 14; k < 26; ++k)
    {
        EXPECT_TRUE(image.getRow(11)[k] == 0 || image.getRow(12)[k] == 0) << "top " << k;
        EXPECT_TRUE(image.getRow(27)[k] == 0 || image.getRow(28)[k] == 0) << "bottom " << k;
        EXPECT_TRUE(image.getRow(k)[11] == 0 || image.getRow(k)[12] == 0) << "left " << k;
        EXPECT_TRUE(image.getRow(k)[27] == 0 || image.getRow(k)[28] == 0) << "right " << k;
    }
}

TEST(SusanEdges, LargeMaskFindsTheSameStep)
{
    const int32_t w = 30, h = 20;
    SxImageAlphaByte image(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 15; x < w; ++x)
            image.getRow(y)[x] = 180;
    SusanPlanes planes(w, h);
    susanEdgesLarge(image, planes, makeSusanBrightnessTable(20, 6), 2650);
    for (int32_t y = 4; y < h - 4; ++y)
    {
        for (int32_t x = 4; x < w - 4; ++x)
        {
            if (x != 14 && x != 15)
            {
                EXPECT_FALSE(planes.isEdge(x, y)) << x << ", " << y;
            }
        }
        // The step falls between columns 14 and 15, so the edge may sit on either side of it.
        EXPECT_TRUE(planes.isEdge(14, y) || planes.isEdge(15, y)) << "row " << y;
    }
}
