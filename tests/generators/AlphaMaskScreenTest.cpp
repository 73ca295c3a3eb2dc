/*
 * Checks screenAlphaMask, which lightens a target mask in place by a source mask. The first test
 * pins the arithmetic on single bytes; the second pins which pixels may change when the masks
 * differ in size or a box limits the work. The second reuses its masks, so later calls start from
 * what earlier ones left.
 */
#include "generators/AlphaMaskScreen.h"

#include "imaging/PixelBox.h"
#include "imaging/SxImageAlphaByte.h"

#include <gtest/gtest.h>

TEST(ScreenAlphaMask, ScreensByteByByte)
{
    struct Case
    {
        uint8_t target, source, result;
    };
    // Each result is target + source - target * source / 255 with the fraction dropped: 200 and
    // 100 give 300 - 78.43 = 221.57, so 221.
    const Case cases[] = {{128, 255, 255}, {128, 128, 191}, {128, 0, 128}, {0, 77, 77}, {255, 3, 255}, {200, 100, 221}};
    SxImageAlphaByte target(6, 1);
    SxImageAlphaByte source(6, 1);
    for (int i = 0; i < 6; ++i)
    {
        target.pixels[i] = cases[i].target;
        source.pixels[i] = cases[i].source;
    }
    screenAlphaMask(target, source);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(target.pixels[i], cases[i].result) << int(cases[i].target) << " " << int(cases[i].source);
}

TEST(ScreenAlphaMask, RowsOfEachMaskAndBoxes)
{
    // A narrower source is read with its own row length, and only where it has bytes.
    SxImageAlphaByte target(4, 3);
    SxImageAlphaByte source(2, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            source.getRow(y)[x] = uint8_t(255 - y * 2 - x); // tells rows and columns apart
    screenAlphaMask(target, source);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(target.getRow(y)[x], x < 2 ? 255 - y * 2 - x : 0) << x << "," << y;

    SxImageAlphaByte boxed(4, 3);
    SxImageAlphaByte full(4, 3);
    for (size_t i = 0; i < full.byteCount(); ++i)
        full.pixels[i] = 255;
    const PixelBox box(1.0f, 1.0f, 2.0f, 1.0f);
    screenAlphaMask(boxed, full, &box);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(boxed.getRow(y)[x], (y == 1 && (x == 1 || x == 2)) ? 255 : 0) << x << "," << y;

    // A box beyond either mask stays within both.
    SxImageAlphaByte small(2, 2);
    const PixelBox large(-5.0f, -5.0f, 100.0f, 100.0f);
    // The small mask is still all zero here, and screening with zero changes nothing, so boxed
    // keeps its contents.
    screenAlphaMask(boxed, small, &large);
    screenAlphaMask(small, full, &large);
    for (size_t i = 0; i < small.byteCount(); ++i)
        EXPECT_EQ(small.pixels[i], 255);
    // A default box selects no pixels; the corner checked was still 0, so a write from full would
    // show.
    const PixelBox none;
    screenAlphaMask(boxed, full, &none);
    EXPECT_EQ(boxed.getRow(0)[0], 0);
}
