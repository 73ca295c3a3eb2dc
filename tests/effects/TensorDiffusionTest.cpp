/*
 * Checks the tensor smoothing, gradient, watershed, resize and bilateral filters on small pictures
 * whose outcome is known or can be bounded. The filters change their image in place, so a test
 * that compares before and after keeps a copy or builds the same picture again. The colour tests
 * use an alpha unlike the other channels to show that it comes through unchanged.
 */
#include "effects/layers/TensorDiffusion.h"

#include "effects/layers/TensorBridge.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "tests/imaging/ImageTestHelpers.h"

#include <CImg.h>
#include <gtest/gtest.h>

#include <set>

using namespace ImageTestHelpers;
using cimg_library::CImg;

namespace
{
SxRef<SxImageAlphaByte> stepMask(int w, int h)
{
    auto mask = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(w, h));
    // The step lies at w / 2: with a width of 40, columns 0 to 19 hold 40 and columns 20 to 39
    // hold 220.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            mask->getRow(y)[x] = x < w / 2 ? 40 : 220;
    return mask;
}
} // namespace

TEST(TensorDiffusion, IterationsGrowWithTheScale)
{
    struct Case
    {
        int w, h;
        float amount;
        int iterations;
    };
    // The counts fit 1 + int(amount * 12 * longer side / 1024). For 2048 and 1.0 that is 1 + 24 =
    // 25, and for 512 it is 1 + 6 = 7. The cast cuts toward zero, so -0.05 gives int(-0.6) = 0 and
    // still one iteration, while -1/12 gives none.
    for (const Case& c : {Case{2048, 300, 1.0f, 25}, Case{1024, 1024, 0.0f, 1}, Case{512, 100, 1.0f, 7},
                          Case{1024, 10, -1.0f / 12.0f, 0}, Case{1024, 10, -0.05f, 1}})
        EXPECT_EQ(tensorDiffusionIterations(c.w, c.h, c.amount), c.iterations) << c.w << " " << c.amount;
}

TEST(TensorDiffusion, ConstantMasksStayAndEdgesSpread)
{
    auto constant = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(60, 40));
    std::fill(constant->pixels, constant->pixels + constant->byteCount(), 123);
    smoothMaskAlongTensors(*constant, 1.0f, false, nullptr);
    EXPECT_EQ(bytesOf(*constant), std::vector<uint8_t>(60 * 40, 123));

    // Across a vertical edge with an isotropic field the values diffuse.
    auto mask = stepMask(40, 20);
    // The values are three planes of 800 in the order Txx, Txy, Tyy. Filling the first and the
    // last with 1 and leaving the middle at 0 makes the identity tensor at every pixel.
    TensorField identity;
    identity.width = 40, identity.height = 20;
    identity.values.assign(40 * 20 * 3, 0.0f);
    std::fill(identity.values.begin(), identity.values.begin() + 800, 1.0f);
    std::fill(identity.values.begin() + 1600, identity.values.end(), 1.0f);
    smoothMaskAlongTensors(*mask, 1.0f, false, &identity);
    EXPECT_GT(mask->getRow(10)[19], 40);
    EXPECT_LT(mask->getRow(10)[20], 220);
    EXPECT_EQ(mask->getRow(10)[0], 40); // far away: untouched

    // By the rule of the first test the product is about -1.41, which is cut to -1 and leaves 0
    // iterations.
    auto unchanged = stepMask(40, 20);
    smoothMaskAlongTensors(*unchanged, -3.0f, false, &identity); // -3 * 12 * 40 / 1024 <= -1
    EXPECT_EQ(bytesOf(*unchanged), bytesOf(*stepMask(40, 20)));
}

TEST(TensorDiffusion, ColourChannelsDiffuseAndAlphaStays)
{
    auto image = makeRandom(30, 24, 2);
    const auto before = bytesOf(*image);
    smoothRgbaAlongOwnTensors(*image, 1.0f, false);
    EXPECT_NE(bytesOf(*image), before);
    // Alpha is the first of the four bytes of a pixel, so steps of 4 visit just the alphas.
    for (size_t i = 0; i < before.size(); i += 4)
        ASSERT_EQ(image->pixels[i], before[i]);
}

TEST(CImgFilters, GradientsOfFlatAndRampImages)
{
    auto flat = makeFilled(20, 16, argb(77, 100, 150, 200));
    gradientMagnitude(*flat, 1.0f, 1.0f, true);
    EXPECT_EQ(flat->getPixel(10, 8), argb(77, 0, 0, 0));

    // The ramp rises by 10 per column up to 190, so no value overflows a byte. Its three channels
    // are equal and must stay equal.
    auto ramp = makeFilled(20, 16, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x)
            ramp->setPixel(argb(200, x * 10, x * 10, x * 10), x, y);
    gradientMagnitude(*ramp, 0.0f, 1.0f, false);
    const uint32_t p = ramp->getPixel(10, 8);
    EXPECT_EQ(ColourWord::red(p), ColourWord::green(p));
    EXPECT_EQ(ColourWord::green(p), ColourWord::blue(p));
    EXPECT_EQ(ColourWord::alpha(p), 200);
    EXPECT_GT(ColourWord::red(p), 0);

    // A hard black and white edge is the brightest there is.
    auto edge = makeFilled(20, 16, argb(255, 0, 0, 0));
    for (int y = 0; y < 16; ++y)
        for (int x = 10; x < 20; ++x)
            edge->setPixel(argb(255, 255, 255, 255), x, y);
    // Column 10 is the first white one. Column 3 lies well inside the black half, where there is
    // no gradient to show.
    gradientMagnitude(*edge, 0.0f, 0.25f, false);
    EXPECT_GT(ColourWord::red(edge->getPixel(10, 8)), 200);
    EXPECT_EQ(ColourWord::red(edge->getPixel(3, 8)), 0);

    auto mask = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(12, 12));
    std::fill(mask->pixels, mask->pixels + mask->byteCount(), 99);
    gradientMagnitude(*mask, 0.5f, 1.0f, false);
    EXPECT_EQ(mask->getRow(6)[6], 0);
}

TEST(CImgFilters, WatershedFlattensIntoRegionsAndThresholdZeroFindsNoSeed)
{
    auto mask = stepMask(24, 16);
    // Without a seed no region has a value to spread, so even the two clearly different halves end
    // at 0.
    flattenMaskByWatershed(*mask, 0.0f, 0.0f);
    EXPECT_EQ(bytesOf(*mask), std::vector<uint8_t>(24 * 16, 0));

    // Two flat halves with a little noise: each half takes one seed's value.
    auto image = makeFilled(24, 16, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
        {
            // The noise adds 0 to 4, which gives 60 to 64 on the left and 190 to 194 on the right,
            // so the halves cannot overlap.
            const int v = (x < 12 ? 60 : 190) + ((x * 7 + y * 3) % 5);
            image->setPixel(argb(128, v, v, v), x, y);
        }
    flattenByWatershed(*image, 0.1f, 1.0f, 0);
    // The sets sort whole colour words. With grey pixels of equal alpha that is the order of
    // brightness, so the last word on the left is its lightest and the first on the right its
    // darkest.
    std::set<uint32_t> left, right;
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 22; ++x)
            if (x < 10 || x >= 14) // the seams may go either way
                (x < 10 ? left : right).insert(image->getPixel(x, y));
    EXPECT_LE(left.size(), 4u); // from dozens of values to a few flat regions
    EXPECT_LE(right.size(), 4u);
    EXPECT_LT(ColourWord::red(*left.rbegin()), ColourWord::red(*right.begin()));
    EXPECT_EQ(ColourWord::alpha(image->getPixel(3, 3)), 128);
}

TEST(CImgFilters, ResizeBilateralAndFloatCopies)
{
    const auto source = makeRandom(10, 8, 3);
    SxImageRgbaBytes image(*source);
    // A width of 0 is no usable size, and the image must come back with its bytes and dimensions
    // as they were.
    resizeWithCImg(image, 0, 5);
    EXPECT_EQ(bytesOf(image), bytesOf(*source));
    resizeWithCImg(image, 20, 16);
    EXPECT_EQ(image.width, 20);
    EXPECT_EQ(image.height, 16);
    // Interpolating between equal pixels gives the same pixel, so one sample is enough to show
    // that colour and alpha survive a resize to other proportions.
    auto flat = makeFilled(10, 8, argb(90, 10, 20, 30));
    resizeWithCImg(*flat, 7, 13);
    EXPECT_EQ(flat->getPixel(3, 6), argb(90, 10, 20, 30));

    SxImageRgbaBytes filtered(*source);
    cimgBilateralRgba(filtered, 3.0f, 20.0f, 10.0f, 0);
    EXPECT_EQ(bytesOf(filtered), bytesOf(*source));
    // An average of equal colours is that colour, whatever the weights.
    auto uniform = makeFilled(16, 16, argb(4, 50, 60, 70));
    cimgBilateralRgba(*uniform, -10.0f, 20.0f, 10.0f, 2);
    EXPECT_EQ(uniform->getPixel(8, 8), argb(4, 50, 60, 70));

    CImg<float> floats;
    copyRgbaToCImgFloat(*source, floats);
    EXPECT_EQ(floats.spectrum(), 3);
    // The float copy holds red, green and blue as channels 0 to 2, scaled to 0..1, and has no
    // alpha.
    EXPECT_FLOAT_EQ(floats(2, 1, 0, 1), ColourWord::green(source->getPixel(2, 1)) / 255.0f);
    SxImageRgbaBytes back(10, 8);
    // The 7 can only come from the destination's own alpha, since the floats carry none.
    fill(back, argb(7, 0, 0, 0));
    copyCImgFloatToRgbaKeepAlpha(floats, back);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
        {
            const uint32_t s = source->getPixel(x, y), b = back.getPixel(x, y);
            ASSERT_EQ(ColourWord::alpha(b), 7);
            // Dividing by 255 and converting back to a byte may cost one level, hence the
            // tolerance of 1.
            ASSERT_NEAR(ColourWord::red(b), ColourWord::red(s), 1);
        }
}
