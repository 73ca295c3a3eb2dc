/*
 * Loads a photo, shrinks it, gives one byte of each pixel a known pattern, flattens a copy and
 * compares the two pixel by pixel. Equal alpha, a much smaller set of colours and a similar mean
 * level together decide the result.
 */
#include "effects/layers/TensorBridge.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageSampling.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <set>

// The segmentation tools' watershed on a real photo: the portrait becomes
// flat regions of its own colours, its alpha untouched.
TEST(WatershedDefault, FlattensARealPhotoIntoRegions)
{
    juce::String reason;
    const auto photo =
        loadSxImageFromFile(TestEnvironment::sourceDir().getChildFile("samples/grace_hopper.jpg"), &reason);
    ASSERT_NE(photo.get(), nullptr) << reason;
    resizeInPlace(*photo, photo->width / 4, photo->height / 4, ResampleMode::areaAverage);
    // Byte 0 of each pixel gets a diagonal ramp from 100 to 199 that wraps round: x = 60, y = 50
    // gives 100 + 110 % 100 = 110.
    for (int32_t y = 0; y < photo->height; ++y)
        for (int32_t x = 0; x < photo->width; ++x)
            photo->getRow(y)[x * 4] = uint8_t(100 + (x + y) % 100);

    SxImageRgbaBytes flat(*photo);
    flattenByWatershedDefault(flat, 1.5f);

    std::set<uint32_t> before, after;
    double meanBefore = 0.0, meanAfter = 0.0;
    for (int32_t y = 0; y < photo->height; ++y)
        for (int32_t x = 0; x < photo->width; ++x)
        {
            const uint32_t a = photo->getPixel(x, y), b = flat.getPixel(x, y);
            ASSERT_EQ(ColourWord::alpha(a), ColourWord::alpha(b)) << x << ", " << y;
            // Clearing the low byte keeps its variation from counting as extra colours.
            before.insert(a & 0xFFFFFF00u);
            after.insert(b & 0xFFFFFF00u);
            meanBefore += ColourWord::red(a) + ColourWord::green(a) + ColourWord::blue(a);
            meanAfter += ColourWord::red(b) + ColourWord::green(b) + ColourWord::blue(b);
        }
    // Far fewer colours, but still a picture of the same brightness.
    EXPECT_GT(after.size(), 20u);
    EXPECT_LT(after.size() * 5, before.size());
    // Three channels are summed per pixel, so this divisor turns the sums into mean levels from 0
    // to 255.
    const double pixels = 3.0 * photo->width * photo->height;
    EXPECT_NEAR(meanAfter / pixels, meanBefore / pixels, 20.0);
}
