/*
 * Checks colour conversions in three ways: against known values, by converting forth and back, and
 * at edges such as black, greys and colours outside the sRGB range. The scalar functions take
 * three output references first and then three inputs, which lets one table drive all the round
 * trips. The image tests carry the same conversions over to pixels, where component 0 is alpha and
 * components 1 to 3 hold L*, a* and b*.
 */
#include "algorithms/ColourSpaces.h"
#include "algorithms/HsvHsl.h"

#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageRgbaFloat.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Conversion = void (*)(float&, float&, float&, float, float, float);
}

TEST(ColourSpaces, WhitePointAndPrimaries)
{
    // The sRGB matrix's white and the Lab white differ in the fifth digit.
    float x, y, z;
    srgbToXyz(x, y, z, 1.0f, 1.0f, 1.0f);
    EXPECT_NEAR(x, 0.950456, 3e-5);
    EXPECT_NEAR(y, 1.0, 1e-4);
    EXPECT_NEAR(z, 1.088754, 3e-4);

    float l, a, b;
    // This white comes from the matrix, so a and b miss 0 slightly and need a wider tolerance than
    // the exact white point below.
    xyzToLab(l, a, b, x, y, z);
    EXPECT_NEAR(l, 100.0, 0.005);
    EXPECT_NEAR(a, 0.0, 0.02);
    EXPECT_NEAR(b, 0.0, 0.02);
    xyzToLab(l, a, b, 0.950456f, 1.0f, 1.088754f);
    EXPECT_NEAR(l, 100.0, 1e-4);
    EXPECT_NEAR(a, 0.0, 1e-4);
    EXPECT_NEAR(b, 0.0, 1e-4);

    // Published L*a*b* of the sRGB primaries under D65.
    struct Case
    {
        // bb is the expected b*, since b is already the blue input.
        float r, g, b, l, a, bb;
    };
    const Case cases[] = {
        {1, 0, 0, 53.24f, 80.09f, 67.20f},
        {0, 1, 0, 87.73f, -86.18f, 83.18f},
        {0, 0, 1, 32.30f, 79.19f, -107.86f},
        {0.5f, 0.5f, 0.5f, 53.39f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        srgbToLab(l, a, b, c.r, c.g, c.b);
        EXPECT_NEAR(l, c.l, 0.05) << c.r << c.g << c.b;
        EXPECT_NEAR(a, c.a, 0.05) << c.r << c.g << c.b;
        EXPECT_NEAR(b, c.bb, 0.05) << c.r << c.g << c.b;
    }
}

TEST(ColourSpaces, ForwardThenBackReturnsTheColour)
{
    struct Pair
    {
        const char* name;
        Conversion forward;
        Conversion back;
        // The spaces reached from sRGB through its curve lose more precision; 2e-3 is still only
        // about half a byte level, 1 / 255 = 0.0039.
        double tolerance;
    };
    const Pair pairs[] = {
        {"YUV", rgbToYuv, yuvToRgb, 1e-5},
        {"YCbCr", rgbToYCbCr, yCbCrToRgb, 1e-5},
        {"JPEG YCbCr", rgbToJpegYCbCr, jpegYCbCrToRgb, 1e-5},
        {"YPbPr", rgbToYPbPr, yPbPrToRgb, 1e-5},
        {"YDbDr", rgbToYDbDr, yDbDrToRgb, 1e-5},
        {"YIQ", rgbToYiq, yiqToRgb, 1e-5},
        {"HSV", rgbToHsvFloat, hsvFloatToRgb, 1e-5},
        {"HSL", rgbToHslFloat, hslFloatToRgb, 1e-5},
        {"HSI", rgbToHsi, hsiToRgb, 1e-4},
        {"Lab", srgbToLab, labToSrgb, 2e-3},
        {"Luv", srgbToLuv, luvToSrgb, 2e-3},
        {"LCh", srgbToLch, lchToSrgb, 2e-3},
        {"LMS", srgbToLms, lmsToSrgb, 2e-3},
    };
    // All 216 combinations include black, the greys and the pure primaries, where hue or
    // saturation formulas risk dividing by zero.
    const float samples[] = {0.0f, 0.1f, 0.37f, 0.5f, 0.81f, 1.0f};
    for (const Pair& p : pairs)
        for (float r : samples)
            for (float g : samples)
                for (float b : samples)
                {
                    // Only HSI skips black; HSV and HSL must still return it.
                    if (r + g + b == 0.0f && p.forward == rgbToHsi)
                        continue; // black has no hue or saturation to return
                    float c1, c2, c3, r2, g2, b2;
                    p.forward(c1, c2, c3, r, g, b);
                    p.back(r2, g2, b2, c1, c2, c3);
                    EXPECT_NEAR(r2, r, p.tolerance) << p.name << " " << r << " " << g << " " << b;
                    EXPECT_NEAR(g2, g, p.tolerance) << p.name << " " << r << " " << g << " " << b;
                    EXPECT_NEAR(b2, b, p.tolerance) << p.name << " " << r << " " << g << " " << b;
                }
}

TEST(ColourSpaces, WorkedValuesAndEdges)
{
    float a, b, c;
    rgbToYCbCr(a, b, c, 1.0f, 1.0f, 1.0f);
    // This variant puts white at 235 and neutral chroma at 128, while the JPEG one below works on
    // 0..1 with neutral chroma at 0.5.
    EXPECT_NEAR(a, 235.0, 1e-4);
    EXPECT_NEAR(b, 128.0, 1e-4);
    EXPECT_NEAR(c, 128.0, 1e-4);
    rgbToJpegYCbCr(a, b, c, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 0.5f);

    rgbToHsvFloat(a, b, c, 0.4f, 0.4f, 0.4f);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 0.0f);
    EXPECT_FLOAT_EQ(c, 0.4f);
    rgbToHsvFloat(a, b, c, 0.0f, 0.5f, 1.0f);
    // Blue is largest, so hue is 240 + 60 x (0 - 0.5) / 1 = 210. Below, red is largest and 60 x (0
    // - 0.5) = -30 wraps round to 330.
    EXPECT_FLOAT_EQ(a, 210.0f);
    rgbToHslFloat(a, b, c, 1.0f, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(a, 330.0f);
    EXPECT_FLOAT_EQ(c, 0.5f);

    float r0, g0, b0, r1, g1, b1;
    // Hue is periodic: 0, 360 and -360 have to land on exactly the same red.
    hsvFloatToRgb(r0, g0, b0, 0.0f, 0.7f, 0.9f);
    hsvFloatToRgb(r1, g1, b1, 360.0f, 0.7f, 0.9f);
    EXPECT_EQ(r0, r1);
    EXPECT_EQ(g0, g1);
    EXPECT_EQ(b0, b1);
    hsvFloatToRgb(r1, g1, b1, -360.0f, 0.7f, 0.9f);
    EXPECT_EQ(r0, r1);

    rgbToHsi(a, b, c, 0.0f, 0.0f, 0.0f);
    // Black has zero intensity, so hue and saturation are set to 0 and not computed by a division.
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 0.0f);
    rgbToHsi(a, b, c, 0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(a, 240.0, 1e-4);
    EXPECT_NEAR(b, 1.0, 1e-6);

    // Black in L*u*v* divides by nothing.
    xyzToLuv(a, b, c, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(a, 0.0, 1e-5);
    EXPECT_NEAR(b, 0.0, 1e-5);
    EXPECT_NEAR(c, 0.0, 1e-5);
    EXPECT_FALSE(std::isnan(b) || std::isnan(c));

    // White has no chroma; a colour's hue stays in 0..360.
    xyzToLch(a, b, c, 0.950456f, 1.0f, 1.088754f);
    EXPECT_NEAR(b, 0.0, 1e-3);
    // Blue has a* = 79.19 and b* = -107.86, an angle of -53.7 degrees, which is reported as 306.3.
    srgbToLch(a, b, c, 0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(c, 306.3, 0.1);
}

TEST(ColourSpaces, OutOfGamutXyzIsLiftedByWhite)
{
    float r, g, b;
    xyzToSrgb(r, g, b, 0.0f, 0.5f, 0.0f);
    EXPECT_EQ(r, 0.0f); // the most negative component is lifted exactly to 0
    EXPECT_GE(g, 0.0f);
    EXPECT_GE(b, 0.0f);
    EXPECT_GT(g, 1.0f); // and nothing is limited above

    // Undo the companding: every linear component moved up by the same amount.
    auto linear = [](float c) { return c <= 0.04045f ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const double lift = 0.7686; // -(-1.5372 × 0.5)
    // Linear green is 0.9379 + 0.7686 = 1.7065, hence above 1, and blue is -0.102 + 0.7686 =
    // 0.6666. Red was the lowest at -0.7686 and ends at 0.
    EXPECT_NEAR(linear(g), 1.8758 * 0.5 + lift, 1e-3);
    EXPECT_NEAR(linear(b), -0.204 * 0.5 + lift, 1e-3);
}

TEST(ColourSpaces, PixelToLabIgnoresAlpha)
{
    // The -7 in element 0 is a marker: only elements 1 to 3 may be written.
    float first[4] = {-7.0f, 0, 0, 0};
    float second[4] = {-7.0f, 0, 0, 0};
    pixelToLab(ColourWord::make(0, 255, 0, 0), first);
    pixelToLab(ColourWord::make(255, 255, 0, 0), second);
    EXPECT_EQ(first[0], -7.0f); // not written
    EXPECT_NEAR(first[1], 53.24, 0.05);
    EXPECT_NEAR(first[2], 80.09, 0.05);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(first[i], second[i]);
}

TEST(ColourSpaces, LabImageRoundTripOverTheCube)
{
    // Every 5th level of each channel: 52³ colours, alpha varying too.
    const int levels = 52;
    const int count = levels * levels * levels;
    SxImageRgbaBytes image(levels * levels, levels);
    for (int i = 0; i < count; ++i)
    {
        // Red steps with every pixel, green every 52 pixels and blue once per row of 2704. Level
        // 51 x 5 = 255, so both ends of each channel are covered.
        const int r = (i % levels) * 5, g = (i / levels % levels) * 5, b = (i / levels / levels) * 5;
        image.setPixel(ColourWord::make(uint8_t(i * 7), uint8_t(r), uint8_t(g), uint8_t(b)), i % (levels * levels),
                       i / (levels * levels));
    }
    SxImageRgbaFloat lab(image.width, image.height);
    rgbaToLabImage(image, lab);
    SxImageRgbaBytes back(image.width, image.height);
    labImageToRgba(back, lab);

    int worst = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const uint32_t a = image.getPixel(x, y), b = back.getPixel(x, y);
            ASSERT_EQ(ColourWord::alpha(a), ColourWord::alpha(b));
            worst = std::max({worst, std::abs(ColourWord::red(a) - ColourWord::red(b)),
                              std::abs(ColourWord::green(a) - ColourWord::green(b)),
                              std::abs(ColourWord::blue(a) - ColourWord::blue(b))});
        }
    // The trip through float Lab may move a colour channel by one level at most, while alpha has
    // to come back exactly.
    EXPECT_LE(worst, 1);

    // The last pixel has all three channels at level 51, so it is white.
    const SxImageRgbaFloat::Pixel white = lab.getPixel(image.width - 1, image.height - 1); // 255, 255, 255
    EXPECT_NEAR(white.c[1], 100.0, 0.005);
}

TEST(ColourSpaces, LabBytesAreLimited)
{
    SxImageRgbaFloat lab(3, 1);
    // Alpha comes first, on a 0..255 scale: 300 is limited to 255 and -4 to 0. A plain cast to a
    // byte could wrap 300 round to 44.
    const SxImageRgbaFloat::Pixel outside[3] = {
        {{300.0f, 100.0f, 200.0f, 0.0f}}, {{-4.0f, 50.0f, -150.0f, 150.0f}}, {{255.0f, 150.0f, 0.0f, 0.0f}}};
    for (int x = 0; x < 3; ++x)
        lab.setPixel(outside[x], x, 0);
    SxImageRgbaBytes bytes(3, 1);
    labImageToRgba(bytes, lab);
    EXPECT_EQ(ColourWord::alpha(bytes.getPixel(0, 0)), 255);
    EXPECT_EQ(ColourWord::red(bytes.getPixel(0, 0)), 255); // saturated, not wrapped round
    EXPECT_EQ(ColourWord::alpha(bytes.getPixel(1, 0)), 0);
    EXPECT_EQ(bytes.getPixel(2, 0), ColourWord::make(255, 255, 255, 255)); // brighter than white
}

TEST(ColourSpaces, LightnessPlaneToAndFromGrey)
{
    SxImageAlphaByte grey(256, 1);
    for (int x = 0; x < 256; ++x)
        grey.getRow(0)[x] = uint8_t(x);
    SxImageRgbaFloat lab(256, 1);
    // Distinct values in the planes show whether the conversion writes anything besides component
    // 1, the lightness.
    const SxImageRgbaFloat::Pixel marked{{1.0f, 0.0f, 2.0f, 3.0f}};
    for (int x = 0; x < 256; ++x)
        lab.setPixel(marked, x, 0);
    alphaToLabLightness(lab, grey);
    EXPECT_FLOAT_EQ(lab.getPixel(255, 0).c[1], 100.0f);
    EXPECT_EQ(lab.getPixel(7, 0).c[0], 1.0f); // the other planes are untouched
    EXPECT_EQ(lab.getPixel(7, 0).c[3], 3.0f);

    SxImageAlphaByte again(256, 1);
    labLightnessToAlpha(lab, again);
    // One level of rounding loss is accepted on the way back, but full white must return as
    // exactly 255.
    for (int x = 0; x < 256; ++x)
        EXPECT_NEAR(again.getRow(0)[x], x, 1) << x;
    EXPECT_EQ(again.getRow(0)[255], 255);
}
