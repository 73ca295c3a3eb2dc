#include "imaging/DiffusionTensors.h"

#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "tests/imaging/ImageTestHelpers.h"

#include <gtest/gtest.h>

using namespace ImageTestHelpers;

namespace
{
// Txx = Tyy = 1, Txy = 0: every direction is its own.
TensorField identityField(int w, int h)
{
    TensorField field;
    field.width = w;
    field.height = h;
    field.values.assign(size_t(w * h * 3), 0.0f);
    std::fill(field.values.begin(), field.values.begin() + w * h, 1.0f);
    std::fill(field.values.begin() + 2 * w * h, field.values.end(), 1.0f);
    return field;
}
} // namespace

TEST(DiffusionTensors, UniformGreyGivesTheIdentityAtItsOwnSize)
{
    SxImageAlphaByte grey(64, 48);
    std::fill(grey.pixels, grey.pixels + grey.byteCount(), 90);
    const TensorField field = computeDiffusionTensors(grey);
    ASSERT_EQ(field.width, 64);
    ASSERT_EQ(field.height, 48);
    EXPECT_NEAR(field.txx(30, 20), 1.0f, 1e-3f);
    EXPECT_NEAR(field.txy(30, 20), 0.0f, 1e-3f);
    EXPECT_NEAR(field.tyy(30, 20), 1.0f, 1e-3f);
    EXPECT_TRUE(computeDiffusionTensors(SxImageAlphaByte()).isEmpty());
}

TEST(DiffusionTensors, AngleStepsSetTheCountAndTheShareOfEachAngle)
{
    // A uniform image averages 80 along every streamline; each angle adds
    // 80 / (360 / step), truncated as it is added.
    struct Case
    {
        float angleStep;
        int expected;
    };
    for (const Case& c : {Case{45.0f, 80},   // 8 angles from 0, each 10
                          Case{50.0f, 88},   // 8 angles from 5, each 11.1 of a 7.2 share
                          Case{360.0f, 80},  // one angle
                          Case{0.0f, 80},    // refused: unchanged
                          Case{400.0f, 80}}) // refused
    {
        auto image = makeFilled(12, 9, argb(33, 80, 80, 80));
        image->smoothAlongMask(4.0f, 1.0f, c.angleStep, 1.0f, nullptr);
        EXPECT_EQ(image->getPixel(5, 4), argb(33, c.expected, c.expected, c.expected)) << c.angleStep;
    }
}

TEST(DiffusionTensors, StreamlinesWithoutLengthKeepTheirColour)
{
    const auto source = makeRandom(16, 12, 4);
    SxImageAlphaByte weight(16, 12);
    for (int y = 0; y < 12; ++y)
        std::fill(weight.getRow(y), weight.getRow(y) + 16, y < 6 ? 0 : 255);
    SxImageRgbaBytes image(*source);
    const TensorField field = identityField(8, 6); // smaller than the image: read at scaled places
    image.smoothAlongMask(8.0f, 0.5f, 30.0f, 1.0f, &field, &weight);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(image.getPixel(x, y), source->getPixel(x, y)) << x << "," << y;
    EXPECT_NE(bytesOf(image), bytesOf(*source));
    for (size_t i = 0; i < image.byteCount(); i += 4)
        ASSERT_EQ(image.pixels[i], source->pixels[i]); // alpha stays

    SxImageRgbaBytes noStep(*source);
    noStep.smoothAlongMask(8.0f, 0.0f, 30.0f, 1.0f, &field);
    EXPECT_EQ(bytesOf(noStep), bytesOf(*source));
}

TEST(DiffusionTensors, SmoothingFollowsTheEdgeAndStaysInsideTheBox)
{
    // A horizontal edge: the grey image's own field runs along it, so the
    // two sides do not mix away from the edge and every column is the same.
    auto image = makeFilled(40, 30, argb(255, 20, 20, 20));
    for (int y = 15; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            image->setPixel(argb(255, 230, 230, 230), x, y);
    SxImageRgbaBytes smoothed(*image);
    smoothed.smoothAlongMask(20.0f, 0.8f, 45.0f, 1.0f, nullptr);
    EXPECT_LT(ColourWord::red(smoothed.getPixel(20, 11)), 60);
    EXPECT_GT(ColourWord::red(smoothed.getPixel(20, 18)), 190);
    for (int x = 8; x < 32; ++x)
        EXPECT_EQ(smoothed.getPixel(x, 13), smoothed.getPixel(20, 13)) << x;

    auto noise = makeRandom(20, 20, 8);
    SxImageRgbaBytes boxed(*noise);
    const PixelBox box(5, 5, 9, 9);
    boxed.smoothAlongMask(6.0f, 1.0f, 60.0f, 1.0f, nullptr, nullptr, &box);
    int changed = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
        {
            const bool inside = x >= 5 && x <= 9 && y >= 5 && y <= 9;
            if (!inside)
            {
                ASSERT_EQ(boxed.getPixel(x, y), noise->getPixel(x, y));
            }
            changed += inside && boxed.getPixel(x, y) != noise->getPixel(x, y);
        }
    EXPECT_GT(changed, 10);
}
