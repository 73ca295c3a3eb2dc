/*
 * Inverts a small mask as a whole and within boxes, then checks the bytes against a copy taken
 * beforehand. Inside the expected area a byte v must become 255 - v, and elsewhere it must stay.
 * Passing no argument and passing a null pointer both mean the whole mask.
 */
#include "imaging/PixelBox.h"
#include "imaging/SxImageAlphaByte.h"

#include <gtest/gtest.h>

namespace
{
// 37 is odd, so the first 256 products differ modulo 256 and a byte from the wrong place shows up.
// Index 7 gives 259, stored as 3.
void fillCounting(SxImageAlphaByte& mask)
{
    for (size_t i = 0; i < mask.byteCount(); ++i)
        mask.pixels[i] = uint8_t(i * 37);
}
} // namespace

TEST(SxImageAlphaByteInvert, WholeMaskAndTwiceRestores)
{
    SxImageAlphaByte mask(5, 3);
    fillCounting(mask);
    SxImageAlphaByte original(mask);
    mask.invert();
    for (size_t i = 0; i < mask.byteCount(); ++i)
        EXPECT_EQ(mask.pixels[i], 255 - original.pixels[i]);
    mask.invert(nullptr);
    for (size_t i = 0; i < mask.byteCount(); ++i)
        EXPECT_EQ(mask.pixels[i], original.pixels[i]);
}

TEST(SxImageAlphaByteInvert, BoxesChangeOnlyTheirInside)
{
    struct Case
    {
        const char* what;
        PixelBox box;
        int left, top, right, bottom; // expected inverted area, inclusive; right < left for none
    };
    // Edges are inclusive and held inside the 5 × 3 mask: -3 to 40 becomes columns 0 to 4. A box
    // wholly outside must invert nothing, and must not be pulled onto the border column or row.
    const Case cases[] = {
        {"inside, fractional edges truncated", PixelBox(1.7f, 0.2f, 2.9f, 1.5f), 1, 0, 2, 1},
        {"reaching past the mask", PixelBox(-3.0f, 1.0f, 40.0f, 9.0f), 0, 1, 4, 2},
        {"one pixel", PixelBox(4.0f, 2.0f, 4.0f, 2.0f), 4, 2, 4, 2},
        {"the empty marker is the whole mask", PixelBox(), 0, 0, 4, 2},
        {"wholly to the right", PixelBox(6.0f, 0.0f, 9.0f, 2.0f), 0, 0, -1, -1},
        {"wholly above", PixelBox(0.0f, -9.0f, 4.0f, -1.0f), 0, 0, -1, -1},
    };
    for (const Case& c : cases)
    {
        SxImageAlphaByte mask(5, 3);
        fillCounting(mask);
        SxImageAlphaByte original(mask);
        const PixelBox box = c.box;
        mask.invert(&box);
        EXPECT_EQ(box, c.box) << c.what; // the caller's box is not changed
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
            {
                const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                const int was = original.getRow(y)[x];
                EXPECT_EQ(mask.getRow(y)[x], inside ? 255 - was : was) << c.what << " at " << x << "," << y;
            }
    }
}
