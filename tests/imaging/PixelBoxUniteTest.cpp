/*
 * Unites pairs of boxes and compares the result: emptyPixelBox on either side yields the other
 * box, while a box of four zeros counts as real and pulls left and top to 0.
 */
#include "imaging/PixelBox.h"

#include <gtest/gtest.h>

TEST(PixelBoxUnite, TheEmptyMarkerTakesTheOtherBoxAndZeroBoxesUniteEdgeByEdge)
{
    struct Case
    {
        PixelBox box, other, expected;
    };
    const Case cases[] = {
        {emptyPixelBox, {5, 5, 9, 9}, {5, 5, 9, 9}},
        {{0, 0, 0, 0}, {5, 5, 9, 9}, {0, 0, 9, 9}},
        {{5, 5, 9, 9}, emptyPixelBox, {5, 5, 9, 9}},
        {{2, 8, 4, 12}, {3, 1, 10, 9}, {2, 1, 10, 12}},
    };
    for (const Case& c : cases)
    {
        PixelBox box = c.box;
        box.unite(c.other);
        EXPECT_EQ(box, c.expected) << c.box.left << "," << c.box.top << " with " << c.other.left << "," << c.other.top;
    }
}
