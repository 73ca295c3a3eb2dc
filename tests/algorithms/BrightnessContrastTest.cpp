/*
 * Checks the brightness and contrast curve with worked values, on whole images, masks, single
 * pixels and bytes, and then box sharpening, which builds on the blurs. The curve works on values
 * scaled to 0..1, and byte results are truncated, so the expected numbers are rounded down. Alpha
 * passes through the colour versions unchanged.
 */
#include "algorithms/BrightnessContrast.h"

#include "algorithms/BoxBlurs.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "tests/imaging/ImageTestHelpers.h"

#include <gtest/gtest.h>

#include <thread>

using namespace ImageTestHelpers;

TEST(BrightnessContrast, NeutralPairLeavesImagesUnchanged)
{
    const auto image = makeRandom(9, 7, 1);
    SxImageRgbaBytes out(9, 7);
    brightnessContrastRgba(out, *image, 0.0f, 0.0f);
    EXPECT_EQ(bytesOf(out), bytesOf(*image));
    brightnessContrastRgbaLinear(out, *image, 0.0f, 0.0f);
    EXPECT_EQ(bytesOf(out), bytesOf(*image));
    uint8_t pixel[4] = {7, 0, 128, 255};
    brightnessContrastPixel(pixel, 0.0f, 0.0f);
    EXPECT_EQ(std::vector<int>(pixel, pixel + 4), (std::vector<int>{7, 0, 128, 255}));
}

TEST(BrightnessContrast, ContrastIsAPowerCurveOnEachHalf)
{
    // The results fit an exponent of 1 / (1 - contrast) above zero and 1 + contrast below. For 64,
    // (2 x 64 / 255)² / 2 x 255 = 32.1; the upper half mirrors this, so 192 gives 223.9. Contrast
    // -0.5 is a square root and lifts 32 to 63.9.
    struct Case
    {
        float brightness, contrast;
        int in, out;
    };
    // Contrast 0.5 is exponent 2; brightness 0.5 lifts 64 halfway to white.
    for (const Case& c : {Case{0.0f, 0.5f, 64, 32}, Case{0.0f, 0.5f, 192, 223}, Case{0.5f, 0.0f, 64, 159},
                          Case{-0.5f, 0.0f, 64, 32}, Case{0.0f, -0.5f, 32, 63}})
    {
        const auto image = makeImage(1, 1, {argb(99, c.in, c.in, c.in)});
        SxImageRgbaBytes out(1, 1);
        brightnessContrastRgba(out, *image, c.brightness, c.contrast);
        EXPECT_EQ(out.getPixel(0, 0), argb(99, c.out, c.out, c.out)) << c.brightness << "/" << c.contrast;
        // The pixel, byte and mask versions have to agree with the image version; the mask is also
        // processed in place.
        uint8_t pixel[4] = {99, uint8_t(c.in), uint8_t(c.in), uint8_t(c.in)};
        brightnessContrastPixel(pixel, c.brightness, c.contrast);
        EXPECT_EQ(pixel[2], c.out);
        uint8_t byte = uint8_t(c.in);
        brightnessContrastByte(byte, c.brightness, c.contrast);
        EXPECT_EQ(byte, c.out);
        auto mask = makeAlpha(1, 1, {c.in});
        brightnessContrastAlpha(*mask, *mask, c.brightness, c.contrast);
        EXPECT_EQ(mask->pixels[0], c.out);
    }
}

TEST(BrightnessContrast, LinearBrightnessAddsAHundredTimesTheAmount)
{
    const auto image = makeImage(3, 1, {argb(1, 0, 100, 230), argb(2, 20, 40, 60), argb(3, 255, 30, 49)});
    SxImageRgbaBytes out(3, 1);
    brightnessContrastRgbaLinear(out, *image, 0.5f, 0.0f);
    // The amount 0.5 adds 50 levels, limited to 0..255, so 230 + 50 stops at 255. The differing
    // alphas show that this byte is left alone.
    EXPECT_EQ(out.getPixel(0, 0), argb(1, 50, 150, 255));
    EXPECT_EQ(out.getPixel(2, 0), argb(3, 255, 80, 99));
    brightnessContrastRgbaLinear(out, *image, -0.5f, 0.0f);
    EXPECT_EQ(out.getPixel(1, 0), argb(2, 0, 0, 10));
    EXPECT_EQ(out.getPixel(0, 0), argb(1, 0, 50, 180));
}

TEST(BrightnessContrast, BoxIsClippedToTheImageAndWrittenBack)
{
    const auto image = makeFilled(5, 4, argb(255, 64, 64, 64));
    auto out = makeFilled(5, 4, argb(0, 1, 1, 1));
    PixelBox box(3, -2, 9, 1);
    brightnessContrastRgba(*out, *image, 0.0f, 0.5f, &box);
    // The caller's box is changed: the top rises from -2 to 0 and the right edge drops from 9 to
    // the width 5. Pixels outside it keep their old value.
    EXPECT_EQ(box, PixelBox(3, 0, 5, 1));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(out->getPixel(x, y), x >= 3 && y <= 1 ? argb(255, 32, 32, 32) : argb(0, 1, 1, 1));
}

TEST(BrightnessContrast, ClosedFormAndContrastOne)
{
    EXPECT_FLOAT_EQ(brightnessContrastValue(0.3f, 0.0f, 0.0f), 0.3f);
    EXPECT_FLOAT_EQ(brightnessContrastValue(0.25f, 0.0f, 0.5f), 0.125f);
    // The upper half is the lower one mirrored: 1 - (2 x 0.25)² / 2 = 0.875.
    EXPECT_FLOAT_EQ(brightnessContrastValue(0.75f, 0.0f, 0.5f), 0.875f);
    EXPECT_FLOAT_EQ(brightnessContrastValue(0.5f, -0.5f, 0.0f), 0.25f);
    EXPECT_FLOAT_EQ(brightnessContrastValue(0.5f, 0.5f, 0.0f), 0.75f);
    // Contrast 1: exponent 127 here, 100 (contrast 0.99) in the tables.
    EXPECT_FLOAT_EQ(brightnessContrastValue(0.49f, 0.0f, 1.0f), std::pow(0.98f, 127.0f) * 0.5f);
    const auto image = makeImage(1, 1, {argb(255, 125, 125, 125)});
    SxImageRgbaBytes out(1, 1);
    brightnessContrastRgba(out, *image, 0.0f, 1.0f);
    // Exponent 100 gives 17 here, where 127 would give 10, so the two limits cannot be confused.
    EXPECT_EQ(ColourWord::red(out.getPixel(0, 0)), int(std::pow(2.0 * 125 / 255.0, 100.0) * 0.5 * 255.0));
}

TEST(BrightnessContrast, PixelTablesFollowTheLatestPairOnEveryThread)
{
    uint8_t a = 64, b = 64, c = 64;
    brightnessContrastByte(a, 0.0f, 0.5f);
    brightnessContrastByte(b, 0.0f, 0.5f);
    brightnessContrastByte(c, -0.5f, 0.0f);
    EXPECT_EQ(a, 32);
    EXPECT_EQ(b, 32);
    EXPECT_EQ(c, 32);
    uint8_t other = 192;
    // The last pair used on the main thread was brightness -0.5, which would turn 192 into 96; the
    // new thread must follow its own pair. Joining first makes it correct to read other
    // afterwards.
    std::thread([&other] { brightnessContrastByte(other, 0.0f, 0.5f); }).join();
    EXPECT_EQ(other, 223);
}

TEST(BrightnessContrast, BoxSharpeningMixesTheTwoBlursAroundAFractionalRadius)
{
    const auto mask = makeAlphaRandom(12, 9, 5);
    SxImageAlphaByte out(12, 9);
    sharpenAlphaBox(out, *mask, 0.0f, 1.6f);
    EXPECT_EQ(bytesOf(out), bytesOf(*mask));

    // A whole radius: only the blur at that radius.
    SxImageAlphaByte blurred(12, 9);
    boxBlurAlpha(*mask, blurred, 2.0f);
    sharpenAlphaBox(out, *mask, 1.5f, 2.0f);
    for (size_t i = 0; i < out.byteCount(); ++i)
    {
        const float s = mask->pixels[i];
        // The difference from the blur is amplified and added back: 200 over a blur of 180 becomes
        // 20 x 1.5 + 200 = 230.
        ASSERT_EQ(out.pixels[i], std::clamp(int((s - blurred.pixels[i]) * 1.5f + s), 0, 255));
    }

    // 2.3: the radius-2 blur mixed 30 % towards the radius-3 blur; alpha kept.
    const auto image = makeRandom(12, 9, 6);
    SxImageRgbaBytes colourBlur(12, 9), wider(12, 9), sharpened(*image);
    boxBlurRgba(*image, colourBlur, 2.0f);
    boxBlurRgba(*image, wider, 3.0f);
    // colourBlur itself becomes the mix that the loop below reads.
    blendTowards(colourBlur, wider, 1.0f - (3.0f - 2.3f));
    sharpenRgbaBox(sharpened, sharpened, 0.8f, 2.3f);
    for (size_t i = 0; i < sharpened.byteCount(); ++i)
    {
        const float s = image->pixels[i];
        // Every fourth byte, starting at 0, is alpha. The source value comes from image, because
        // sharpened has been overwritten in place.
        const int expected = i % 4 == 0 ? int(s) : std::clamp(int((s - colourBlur.pixels[i]) * 0.8f + s), 0, 255);
        ASSERT_EQ(sharpened.pixels[i], expected) << i;
    }
}
