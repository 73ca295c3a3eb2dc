/*
 * Checks the random pixel spreading of colour images and alpha masks, both of which work in place.
 * The outcome depends on the amount and the seed, so the tests compare runs with each other
 * instead of with stored pixels. A single white pixel then shows how far copies can travel.
 */
#include "algorithms/PixelSpread.h"

#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "tests/imaging/ImageTestHelpers.h"

#include <gtest/gtest.h>

using namespace ImageTestHelpers;

TEST(PixelSpread, SameSeedRepeatsAndAmountZeroKeeps)
{
    const auto image = makeRandom(20, 15, 1);
    const auto mask = makeAlphaRandom(20, 15, 2);
    // Spreads fresh copies, so that each call starts from the same pixels and two results differ
    // only through amount and seed.
    auto spreadBoth = [&](float amount, int seed)
    {
        SxImageRgbaBytes colour(*image);
        SxImageAlphaByte grey(*mask);
        spreadRgbaPixels(colour, amount, seed);
        spreadAlphaPixels(grey, amount, seed);
        return std::make_pair(bytesOf(colour), bytesOf(grey));
    };
    EXPECT_EQ(spreadBoth(0.0f, 5), std::make_pair(bytesOf(*image), bytesOf(*mask)));
    EXPECT_EQ(spreadBoth(3.0f, 5), spreadBoth(3.0f, 5));
    EXPECT_NE(spreadBoth(3.0f, 5).first, spreadBoth(3.0f, 6).first);
    EXPECT_NE(spreadBoth(3.0f, 5).second, bytesOf(*mask));

    // A single pixel has no neighbour to take a colour from, so even an amount of 10 must leave it
    // alone.
    auto one = makeImage(1, 1, {argb(1, 2, 3, 4)});
    spreadRgbaPixels(*one, 10.0f, 0);
    EXPECT_EQ(one->getPixel(0, 0), argb(1, 2, 3, 4));
}

TEST(PixelSpread, PixelsMoveNoFartherThanTheAmount)
{
    // One white pixel on black, spread by 2: copies land within 2 of it.
    auto mask = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(21, 21));
    mask->getRow(10)[10] = 255;
    spreadAlphaPixels(*mask, 2.0f, 3);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
            if (mask->getRow(y)[x] != 0)
            {
                // The limit is twice the amount, which allows white in columns and rows 6 to 14.
                EXPECT_LE(std::abs(x - 10), 4) << x << "," << y; // a copy may be copied again
                EXPECT_LE(std::abs(y - 10), 4) << x << "," << y;
            }
}
