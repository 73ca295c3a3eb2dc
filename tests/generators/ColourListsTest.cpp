#include "generators/ColourLists.h"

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
