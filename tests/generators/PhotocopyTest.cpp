#include "generators/Photocopy.h"

#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// A light, slightly graded page with a dark two-pixel line across it and a
// mid-grey block: lines should stay dark, the page should go white.
void drawPage(SxImageRgbaBytes& image)
{
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
        {
            int v = 200 + (x * 30) / image.width;
            if (y == 20 || y == 21)
                v = 30;
            if (x >= 40 && x < 52 && y >= 30 && y < 42)
                v = 120;
            const uint8_t alpha = uint8_t(255 - (x + y) % 7 * 20);
            uint8_t* p = image.getRow(y) + x * 4;
            p[0] = alpha;
            p[1] = uint8_t(v);
            p[2] = uint8_t(std::min(255, v + 10)); // lightness is (max + min) / 2
            p[3] = uint8_t(std::max(0, v - 10));
        }
}

void fillGrey(SxImageAlphaByte& image, uint8_t value)
{
    std::memset(image.pixels, value, image.byteCount());
}

int countValue(const SxImageAlphaByte& image, uint8_t value)
{
    return int(std::count(image.pixels, image.pixels + image.byteCount(), value));
}
} // namespace

TEST(Photocopy, FlatGreyGoesWhiteOrToTheLightRamp)
{
    // A uniform image has no dark side; with some white fraction the light
    // ramp is about a quarter and everything is white, with none the ramp is 1
    // and each pixel keeps a quarter of its distance to white: 255 - 127 * 0.75
    // and 255 - 128 * 0.75 both truncate to 159.
    struct Case
    {
        float whiteFraction;
        uint8_t expected;
    };
    for (const Case c : {Case{0.2f, 255}, Case{0.0f, 159}, Case{1.0f, 255}, Case{0.5f, 255}})
    {
        SCOPED_TRACE(c.whiteFraction);
        SxImageAlphaByte image(37, 23);
        fillGrey(image, 128);
        SxImageAlphaByte out(37, 23);
        photocopyAlpha(image, out, 12.0f, 1.0f, c.whiteFraction);
        EXPECT_EQ(countValue(out, c.expected), 37 * 23);
    }
}

TEST(Photocopy, AVeryDarkWideBlurIsBlack)
{
    for (uint8_t grey : {0, 1, 2})
    {
        SCOPED_TRACE(int(grey));
        SxImageAlphaByte image(16, 9);
        fillGrey(image, grey);
        photocopyAlpha(image, image, 5.0f, 1.0f, 0.2f);
        EXPECT_EQ(countValue(image, 0), 16 * 9);
    }
}

TEST(Photocopy, LinesStayDarkAndThePageTurnsWhite)
{
    SxImageRgbaBytes page(64, 48);
    drawPage(page);
    SxImageAlphaByte out(64, 48);
    photocopyRgbaToAlpha(page, out, 64.0f / 1024.0f * 24.0f, 1.0f, 0.3625f);

    for (int32_t x = 0; x < 64; ++x)
    {
        SCOPED_TRACE(x);
        EXPECT_LT(out.getRow(20)[x], 128); // the line
        EXPECT_LT(out.getRow(21)[x], 128);
        EXPECT_GE(out.getRow(8)[x], 254); // the page away from anything
    }
    // The block's inside is flat, so it goes white; its edge, darker than
    // the page around it, stays grey.
    EXPECT_GE(out.getRow(36)[46], 254);
    EXPECT_LT(out.getRow(30)[46], 240);
    EXPECT_LT(out.getRow(36)[40], 240);
}

TEST(Photocopy, ColourFormsAgreeAndKeepAlpha)
{
    SxImageRgbaBytes page(64, 48);
    drawPage(page);
    SxImageRgbaBytes separate(64, 48);
    photocopyRgba(page, separate, 3.0f, 1.0f, 0.3625f);

    SxImageRgbaBytes inPlace(page);
    photocopyRgba(inPlace, inPlace, 3.0f, 1.0f, 0.3625f);
    EXPECT_EQ(std::memcmp(separate.pixels, inPlace.pixels, separate.byteCount()), 0);

    SxImageAlphaByte grey(64, 48);
    photocopyRgbaToAlpha(page, grey, 3.0f, 1.0f, 0.3625f);
    SxImageAlphaByte lightness(64, 48);
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x)
        {
            const uint8_t* s = page.getRow(y) + x * 4;
            const uint8_t* d = separate.getRow(y) + x * 4;
            ASSERT_EQ(d[0], s[0]);
            ASSERT_EQ(d[1], grey.getRow(y)[x]);
            ASSERT_EQ(d[2], d[1]);
            ASSERT_EQ(d[3], d[1]);
            lightness.getRow(y)[x] = s[1]; // red is the lightness of this page
        }
    // The grey form of the lightness gives the same result in place.
    photocopyAlpha(lightness, lightness, 3.0f, 1.0f, 0.3625f);
    EXPECT_EQ(std::memcmp(lightness.pixels, grey.pixels, grey.byteCount()), 0);
}

TEST(Photocopy, SharpnessFromNineTenthsOnIsTheNarrowestBlur)
{
    SxImageRgbaBytes page(64, 48);
    drawPage(page);
    SxImageAlphaByte sharpest(64, 48), nineTenths(64, 48), half(64, 48);
    photocopyRgbaToAlpha(page, sharpest, 6.0f, 1.0f, 0.3f);
    photocopyRgbaToAlpha(page, nineTenths, 6.0f, 0.9f, 0.3f);
    photocopyRgbaToAlpha(page, half, 6.0f, 0.5f, 0.3f);
    EXPECT_EQ(std::memcmp(sharpest.pixels, nineTenths.pixels, sharpest.byteCount()), 0);
    EXPECT_NE(std::memcmp(sharpest.pixels, half.pixels, sharpest.byteCount()), 0);
}

TEST(Photocopy, TinyAndMismatchedImages)
{
    // One pixel: both passes run on edge terms alone; the result is white.
    SxImageAlphaByte one(1, 1);
    one.pixels[0] = 100;
    photocopyAlpha(one, one, 3.0f, 1.0f, 0.2f);
    EXPECT_EQ(one.pixels[0], 255);

    // Different sizes: the destination is left alone.
    SxImageAlphaByte source(8, 8), destination(8, 7);
    fillGrey(source, 128);
    fillGrey(destination, 7);
    photocopyAlpha(source, destination, 2.0f, 1.0f, 0.2f);
    EXPECT_EQ(countValue(destination, 7), 8 * 7);
    SxImageRgbaBytes colour(8, 7);
    photocopyRgbaToAlpha(colour, source, 2.0f, 1.0f, 0.2f);
    EXPECT_EQ(countValue(source, 128), 8 * 8);
}

TEST(Photocopy, RecursiveGaussianConstants)
{
    // Whatever the deviation, the causal and anti-causal filters together pass
    // a flat signal unchanged, and the edge corrections are the denominators
    // scaled by each filter's flat gain.
    for (double sigma : {0.5, 1.0, 4.0, 30.0})
    {
        SCOPED_TRACE(sigma);
        double nP[5], nM[5], dP[5], dM[5], bdP[5], bdM[5];
        computeIirGaussianConstants(sigma, nP, nM, dP, dM, bdP, bdM);
        double sumNP = 0, sumNM = 0, sumD = 0;
        for (int i = 0; i < 5; ++i)
        {
            sumNP += nP[i];
            sumNM += nM[i];
            sumD += dP[i];
            EXPECT_EQ(dM[i], dP[i]);
        }
        EXPECT_NEAR((sumNP + sumNM) / (1 + sumD), 1.0, sigma < 1 ? 0.05 : 0.005);
        EXPECT_NEAR(nP[0], 1.0 / (std::sqrt(2 * 3.14159265358979323846) * sigma), 1e-12);
        EXPECT_EQ(nM[0], 0.0);
        EXPECT_EQ(nP[4], 0.0);
        EXPECT_EQ(dP[0], 0.0);
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_NEAR(bdP[i], dP[i] * sumNP / (1 + sumD), 1e-12);
            EXPECT_NEAR(bdM[i], dM[i] * sumNM / (1 + sumD), 1e-12);
        }
    }
}

TEST(Photocopy, PassSumsAreClampedAndTruncated)
{
    const double causal[] = {-5.0, 10.4, 100.0, 200.0, 0.2};
    const double anti[] = {2.0, 0.5, 27.99, 100.0, 0.7};
    uint8_t bytes[10];
    std::memset(bytes, 77, sizeof bytes);
    sumIirPassesToBytes(causal, anti, bytes, 2, 5);
    const uint8_t expected[] = {0, 77, 10, 77, 127, 77, 255, 77, 0, 77};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);
}
