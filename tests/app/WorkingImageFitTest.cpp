#include "app/WorkingImageFit.h"

#include <gtest/gtest.h>

TEST(WorkingImageFit, LongerSideBecomesTheTargetSpan)
{
    const PixelBox target(0.0f, 0.0f, 1500.0f, 1500.0f);
    struct Case
    {
        int width, height, expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {100, 50, 1501, 743},                                                           // scaled up
        {3000, 4000, 1125, 1501},                                                       // portrait
        {4000, 3000, 1501, 1125}, {2000, 2000, 1501, 1501},   {1501, 1000, 1501, 1000}, // already fits exactly
        {1, 500, 1, 500},                                                               // one pixel wide: kept
        {700, 1, 700, 1},         {60000, 40000, 1501, 1000},                           // products beyond 32 bits
    };
    for (const Case& c : cases)
    {
        const juce::Point<int> size = fitPhotoIntoWorkingBox(c.width, c.height, target);
        EXPECT_EQ(size, juce::Point<int>(c.expectedWidth, c.expectedHeight)) << c.width << " x " << c.height;
    }
}

TEST(WorkingImageFit, StripsKeepSixteenPixelsAcross)
{
    const PixelBox target(0.0f, 0.0f, 1500.0f, 1500.0f);
    struct Case
    {
        int width, height, expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {4000, 60, 1501, 23},       // fitted, 23 across: as fitted
        {4000, 20, 3158, 16},       // fitted it would be 8 high
        {20, 20000, 16, 15789},     // and 2 wide
        {4000, 16, 4000, 16},       // 16 across already: the photo's own size
        {1, 500, 1, 500},           // thinner than 16: kept
        {100, 50, 1501, 743},       // enlarged as before
        {60000, 40000, 1501, 1000}, // reduced as before
    };
    for (const Case& c : cases)
    {
        const juce::Point<int> size = workingImageSize(c.width, c.height, target, 16);
        EXPECT_EQ(size, juce::Point<int>(c.expectedWidth, c.expectedHeight)) << c.width << " x " << c.height;
    }
}
