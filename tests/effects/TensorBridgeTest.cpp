#include "effects/layers/TensorBridge.h"

#include "algorithms/MedianFilters.h"
#include "generators/LocalContrast.h"
#include "generators/Photocopy.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"

#include <CImg.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using cimg_library::CImg;

namespace
{
void fillColour(SxImageRgbaBytes& image, uint8_t a, uint8_t r, uint8_t g, uint8_t b)
{
    for (size_t i = 0; i < image.byteCount(); i += 4)
    {
        image.pixels[i] = a;
        image.pixels[i + 1] = r;
        image.pixels[i + 2] = g;
        image.pixels[i + 3] = b;
    }
}
} // namespace

TEST(TensorBridge, WorkingSizeFitsTheLongerSideToAboutAThousand)
{
    struct Case
    {
        int w, h, expectedW, expectedH;
    };
    for (const Case& c : {Case{4000, 3000, 1001, 751}, Case{3000, 4000, 751, 1001}, Case{500, 400, 1001, 801},
                          Case{1000, 1000, 1001, 1001}})
    {
        int w = 0, h = 0;
        tensorWorkingSize(c.w, c.h, w, h);
        EXPECT_EQ(w, c.expectedW) << c.w << " x " << c.h;
        EXPECT_EQ(h, c.expectedH) << c.w << " x " << c.h;
    }
    EXPECT_FLOAT_EQ(tensorScaleOf(1024, 700), 1.0f);
    EXPECT_FLOAT_EQ(tensorScaleOf(900, 2048), 2.0f);
}

TEST(TensorBridge, FieldOfALargePhotoIsComputedAtTheWorkingSize)
{
    SxImageRgbaBytes photo(4000, 3000);
    fillColour(photo, 255, 90, 120, 30);
    const TensorField field = computeDiffusionTensorsRgba(photo, 1.75f, 1.0f, false, false);
    EXPECT_EQ(field.width, 1001);
    EXPECT_EQ(field.height, 751);
    EXPECT_EQ(field.values.size(), size_t(1001 * 751 * 3));

    SxImageRgbaBytes smaller(1500, 900);
    fillColour(smaller, 255, 90, 120, 30);
    const TensorField back = computeDiffusionTensorsRgba(smaller, 1.75f, 1.0f, true, false);
    EXPECT_EQ(back.width, 1500);
    EXPECT_EQ(back.height, 900);
    const TensorField full = computeDiffusionTensorsRgba(smaller, 1.75f, 1.0f, false, true);
    EXPECT_EQ(full.width, 1500);
    EXPECT_EQ(full.height, 900);
}

TEST(TensorBridge, WorkingSizeFieldEqualsTheFieldOfTheResizedWholeImage)
{
    // The colours are picked at the working size straight from the image; the
    // field must be the one of the whole image copied and resized by CImg's
    // nearest neighbour, value for value: shrinking (2333 x 1411, 1411 x
    // 2333) and enlarging (517 x 389), for a colour image and for a mask.
    for (const auto& size : {std::pair<int, int>{2333, 1411}, {1411, 2333}, {517, 389}})
    {
        const int w = size.first, h = size.second;
        SxImageRgbaBytes image(w, h);
        uint32_t state = uint32_t(w * 31 + h);
        for (size_t i = 0; i < image.byteCount(); ++i)
        {
            state = state * 1664525u + 1013904223u;
            image.pixels[i] = uint8_t(((state >> 24) + (i / 4 % size_t(w)) / 3) & 255); // noise on a ramp
        }
        int ww = 0, wh = 0;
        tensorWorkingSize(w, h, ww, wh);
        const float scale = tensorScaleOf(w, h);

        CImg<unsigned char> whole;
        copyRgbaToCImgBytes(image, whole);
        CImg<float> expected(whole.get_resize(ww, wh, -100, -100, 1));
        expected.diffusion_tensors(0.0f, 1.0f, 1.0f, 2.75f, false);
        expected *= scale;
        const TensorField field = computeDiffusionTensorsRgba(image, 1.75f, 1.0f, false, false);
        ASSERT_EQ(field.width, ww);
        ASSERT_EQ(field.height, wh);
        ASSERT_EQ(field.values.size(), expected.size());
        EXPECT_EQ(std::memcmp(field.values.data(), expected.data(), expected.size() * sizeof(float)), 0)
            << w << " x " << h;

        const SxImageAlphaByte mask(image);
        CImg<unsigned char> maskWhole(unsigned(w), unsigned(h), 1, 3);
        for (int c = 0; c < 3; ++c)
            std::memcpy(maskWhole.data() + size_t(c) * mask.byteCount(), mask.pixels, mask.byteCount());
        CImg<float> expectedMask(maskWhole.get_resize(ww, wh, -100, -100, 1));
        expectedMask.diffusion_tensors(0.0f, 1.0f, 1.0f, 2.75f, false);
        expectedMask *= scale;
        const TensorField workingMaskField = computeDiffusionTensorsMask(mask, 1.75f, 1.0f, false, false);
        ASSERT_EQ(workingMaskField.values.size(), expectedMask.size());
        EXPECT_EQ(std::memcmp(workingMaskField.values.data(), expectedMask.data(), expectedMask.size() * sizeof(float)),
                  0)
            << "mask at the working size " << w << " x " << h;
        expectedMask.resize(w, h, -100, -100, 1);
        const TensorField maskField = computeDiffusionTensorsMask(mask, 1.75f, 1.0f, true, false);
        ASSERT_EQ(maskField.values.size(), expectedMask.size());
        EXPECT_EQ(std::memcmp(maskField.values.data(), expectedMask.data(), expectedMask.size() * sizeof(float)), 0)
            << "mask " << w << " x " << h;
    }
}

TEST(TensorBridge, FullSizeFieldIsCImgsValueForValueWhateverTheBandsOfRowsAndColumns)
{
    // The field is computed in bands of rows and columns on all cores; it must
    // be CImg's own, bit for bit: shapes that split unevenly, a single row or
    // column, and pre-blurs on either side of CImg's switch from its
    // quasi-Gaussian filter to its Gaussian one.
    struct Case
    {
        int w, h;
        float a, b;
    };
    for (const Case& c : {Case{1500, 900, 1.75f, 1.0f}, Case{4000, 70, 1.75f, 1.0f}, Case{70, 4000, 0.2f, 2.5f},
                          Case{1, 9, 1.75f, 1.0f}, Case{9, 1, 1.75f, 0.3f}, Case{1203, 611, 0.5f, 0.3f},
                          Case{2, 3, 1.75f, 1.0f}, Case{517, 9, 3.5f, 4.0f}})
    {
        SxImageRgbaBytes image(c.w, c.h);
        uint32_t state = uint32_t(c.w * 17 + c.h);
        for (size_t i = 0; i < image.byteCount(); ++i)
        {
            state = state * 1664525u + 1013904223u;
            image.pixels[i] = uint8_t(((state >> 25) + (i / 4 % size_t(c.w)) / 5) & 255);
        }
        CImg<unsigned char> whole;
        copyRgbaToCImgBytes(image, whole);
        CImg<float> expected(whole);
        expected.diffusion_tensors(0.0f, 1.0f, c.b, c.a + 1.0f, false);
        expected *= tensorScaleOf(c.w, c.h);
        const TensorField field = computeDiffusionTensorsRgba(image, c.a, c.b, false, true);
        ASSERT_EQ(field.values.size(), expected.size()) << c.w << " x " << c.h;
        EXPECT_EQ(std::memcmp(field.values.data(), expected.data(), expected.size() * sizeof(float)), 0)
            << c.w << " x " << c.h << ", a " << c.a << ", b " << c.b;
    }
}

TEST(TensorBridge, FieldOnAThreadIsTheFieldOfTheImageAsItWasWhenStarted)
{
    // The render changes its working copy while the field is computed on a
    // thread: the field must be that of the colours at the start, for the
    // banded route and for a pre-blur below CImg's Gaussian (one route).
    for (float b : {1.0f, 0.3f})
    {
        SxImageRgbaBytes image(1713, 1201);
        uint32_t state = 99;
        for (size_t i = 0; i < image.byteCount(); ++i)
        {
            state = state * 1664525u + 1013904223u;
            image.pixels[i] = uint8_t(((state >> 26) + (i / 4 % 1713) / 7) & 255);
        }
        const TensorField expected = computeDiffusionTensorsRgba(image, 1.75f, b, false, false);
        DiffusionTensorTask task(image, 1.75f, b);
        fillColour(image, 255, 10, 200, 30);
        const TensorField field = task.take();
        ASSERT_EQ(field.width, expected.width);
        ASSERT_EQ(field.height, expected.height);
        ASSERT_EQ(field.values.size(), expected.values.size());
        EXPECT_EQ(std::memcmp(field.values.data(), expected.values.data(), expected.values.size() * sizeof(float)), 0)
            << "b " << b;
    }
}

TEST(TensorBridge, EigenvectorWeightsArePowsValueWhereverTheyAreNotComputed)
{
    // The weights skip pow where it underflows to 0. Every trace that can
    // occur near that edge, and a sparse walk over all larger ones, must give
    // pow's own float, for the powers the effects' anisotropy gives (83.886)
    // and the least the shortcut takes, and for the sharpness power, which
    // always goes through pow.
    const float anisotropicPower = 1e-5f / (1e-7f + 1 - 1.0f);
    for (float power : {anisotropicPower, 80.0f, 1e-5f, 0.5f})
    {
        size_t differing = 0;
        auto check = [&](float trace)
        {
            const float expected = (float)std::pow(trace, -power);
            const float weight = diffusionTensorWeight(trace, power);
            if (std::memcmp(&expected, &weight, sizeof(float)) != 0)
                ++differing;
        };
        for (float trace = 1.0f; trace < 16.0f; trace = std::nextafter(trace, 16.0f))
            check(trace);
        uint32_t bits = 0;
        const float sixteen = 16.0f;
        std::memcpy(&bits, &sixteen, sizeof(float));
        for (; bits < 0x7f800000u; bits += 997)
        {
            float trace = 0.0f;
            std::memcpy(&trace, &bits, sizeof(float));
            check(trace);
        }
        EXPECT_EQ(differing, 0u) << "power " << power;
    }
}

TEST(TensorBridge, FlatImageGivesTheIdentityTimesTheScale)
{
    for (int width : {1024, 2048})
    {
        SxImageRgbaBytes flat(width, 300);
        fillColour(flat, 255, 40, 200, 100);
        const float s = float(width) / 1024.0f;
        const TensorField field = computeDiffusionTensorsRgba(flat, 1.75f, 1.0f, false, false);
        ASSERT_FALSE(field.isEmpty());
        for (int y = 0; y < field.height; y += 7)
            for (int x = 0; x < field.width; x += 5)
            {
                ASSERT_NEAR(field.txx(x, y), s, 1e-4f);
                ASSERT_NEAR(field.txy(x, y), 0.0f, 1e-4f);
                ASSERT_NEAR(field.tyy(x, y), s, 1e-4f);
            }
    }
}

TEST(TensorBridge, TensorsRunAlongAnEdge)
{
    // Left half dark, right half light: the edge runs down the image, so the
    // tensor at the edge points along y.
    SxImageRgbaBytes image(1024, 512);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const uint8_t v = x < 512 ? 20 : 230;
            image.setPixel(ColourWord::make(255, v, v, v), x, y);
        }
    const TensorField field = computeDiffusionTensorsRgba(image, 1.75f, 1.0f, false, false);
    ASSERT_EQ(field.width, 1001);
    const int x = 500, y = field.height / 2;
    EXPECT_LT(std::abs(field.txx(x, y)), 0.05f);
    EXPECT_LT(std::abs(field.txy(x, y)), 0.05f);
    EXPECT_GT(field.tyy(x, y), 0.9f);

    // The same picture as a mask gives the same directions.
    SxImageAlphaByte mask(image);
    const TensorField maskField = computeDiffusionTensorsMask(mask, 1.75f, 1.0f, false, false);
    EXPECT_GT(maskField.tyy(x, y), 0.9f);
    EXPECT_LT(std::abs(maskField.txx(x, y)), 0.05f);
    const TensorField own = computeDiffusionTensors(mask);
    EXPECT_EQ(own.width, 1024);
    EXPECT_GT(own.tyy(512, 256), 0.9f);
    EXPECT_LT(std::abs(own.txx(512, 256)), 0.05f);
}

TEST(TensorBridge, CopiesKeepOrReplaceAlphaAsDocumented)
{
    SxImageRgbaBytes image(3, 2);
    fillColour(image, 77, 1, 2, 3);
    CImg<unsigned char> bytes;
    copyRgbaToCImgBytes(image, bytes);
    ASSERT_EQ(bytes.spectrum(), 3);
    EXPECT_EQ(bytes(2, 1, 0, 0), 1);
    EXPECT_EQ(bytes(2, 1, 0, 2), 3);
    bytes(1, 0, 0, 1) = 200;
    copyCImgBytesToRgba(bytes, image);
    EXPECT_EQ(image.getPixel(1, 0), ColourWord::make(77, 1, 200, 3));

    CImg<float> floats(3, 2, 1, 3, 0.5f);
    floats(0, 0, 0, 0) = 2.0f;  // above range: clamped
    floats(0, 0, 0, 1) = -1.0f; // below range: clamped
    copyCImgFloatToRgba(floats, image);
    EXPECT_EQ(image.getPixel(0, 0), ColourWord::make(255, 255, 0, 127));
    EXPECT_EQ(image.getPixel(2, 1), ColourWord::make(255, 127, 127, 127));

    SxImageAlphaByte mask(3, 2);
    std::memset(mask.pixels, 51, mask.byteCount());
    CImg<float> maskFloats;
    copyAlphaToCImgFloat(mask, maskFloats);
    EXPECT_FLOAT_EQ(maskFloats(1, 1), 0.2f);
    copyCImgFloatToAlpha(maskFloats, mask);
    EXPECT_EQ(mask.pixels[4], 51);

    // A CImg image of another size leaves the destination alone.
    CImg<unsigned char> wrongSize(5, 5, 1, 3, 9);
    copyCImgBytesToRgba(wrongSize, image);
    EXPECT_EQ(image.getPixel(2, 1), ColourWord::make(255, 127, 127, 127));
}

TEST(TensorBridge, NegativeBlurSigmaIsAPercentageOfTheLongerSide)
{
    SxImageRgbaBytes a(200, 100), b(200, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
        {
            const uint32_t word = ColourWord::make(60, uint8_t(x), uint8_t(y * 2), uint8_t((x * y) & 255));
            a.setPixel(word, x, y);
            b.setPixel(word, x, y);
        }
    cimgBlurRgba(a, -10.0f);
    cimgBlurRgba(b, 20.0f);
    EXPECT_EQ(std::memcmp(a.pixels, b.pixels, a.byteCount()), 0);
    EXPECT_EQ(a.pixels[0], 60);
}

TEST(TensorBridge, SmoothingKeepsAlphaAndFlatAreas)
{
    SxImageRgbaBytes image(64, 48);
    fillColour(image, 33, 100, 150, 200);
    smoothAnisotropicInPlace(image, 1.75f, 1.0f, 2);
    EXPECT_EQ(image.getPixel(10, 10), ColourWord::make(33, 100, 150, 200));

    SxImageAlphaByte mask(64, 48);
    std::memset(mask.pixels, 120, mask.byteCount());
    smoothAnisotropicInPlace(mask, 1.75f, 1.0f, 2);
    smoothAnisotropic(mask, 1.75f, 1.0f, false, 1, 2);
    smoothAlongStructure(mask, 1.75f, 0.0f, false);
    for (size_t i = 0; i < mask.byteCount(); ++i)
        ASSERT_EQ(mask.pixels[i], 120) << i;

    // The pre-filter's photocopy turns a flat mask white (with a wide blur
    // of 20 / 16 pixels on this small mask).
    smoothAnisotropic(mask, 1.75f, 20.0f, true, 1, 2);
    for (size_t i = 0; i < mask.byteCount(); ++i)
        ASSERT_EQ(mask.pixels[i], 255) << i;
}

namespace
{
// Dark strokes and a speckle on a light, uneven ground.
void drawStrokes(SxImageAlphaByte& mask)
{
    for (int32_t y = 0; y < mask.height; ++y)
        for (int32_t x = 0; x < mask.width; ++x)
        {
            int v = 170 + (x / 7 + y / 5) % 40;
            if ((x + 2 * y) % 97 < 4 || (x > 300 && x < 700 && y % 23 < 2))
                v = 40;
            if ((x * 31 + y * 17) % 211 == 0)
                v = 255; // speckle the median removes
            mask.getRow(y)[x] = uint8_t(v);
        }
}
} // namespace

TEST(TensorBridge, PreFilterIsTheMedianAndThePhotocopy)
{
    // Wider than 1024 pixels, so the median has radius 1 and the working
    // size is smaller than the mask.
    SxImageAlphaByte mask(1030, 48);
    drawStrokes(mask);
    SxImageAlphaByte byHand(mask);
    SxImageAlphaByte unfiltered(mask);

    smoothAnisotropic(mask, 1.75f, 2.0f, true, 1, 1);

    const float s = 1030.0f / 1024.0f;
    medianFilterAlpha(byHand, byHand, 1);
    photocopyAlpha(byHand, byHand, s * 2.0f, 1.0f, 0.2f);
    smoothAnisotropic(byHand, 1.75f, 2.0f, false, 1, 1);
    EXPECT_EQ(std::memcmp(mask.pixels, byHand.pixels, mask.byteCount()), 0);

    smoothAnisotropic(unfiltered, 1.75f, 2.0f, false, 1, 1);
    EXPECT_NE(std::memcmp(mask.pixels, unfiltered.pixels, mask.byteCount()), 0);
}

TEST(TensorBridge, LocalContrastOfAMask)
{
    // A low-contrast mask: the default enhancer spreads it, and the mask is
    // the grey of the colour run on a grey copy of it.
    SxImageAlphaByte mask(200, 150);
    for (int32_t y = 0; y < 150; ++y)
        for (int32_t x = 0; x < 200; ++x)
            mask.getRow(y)[x] = uint8_t(110 + (x / 9 + y / 13) % 30 + ((x * 7 + y * 3) % 5));
    SxImageRgbaBytes colour(200, 150);
    colour.setGreyFromAlpha(mask);
    enhanceLocalContrast(colour, colour, 0.5f, 1.0f, 3.0f, 0.0f, 0.45f);

    const auto [lowIn, highIn] = std::minmax_element(mask.pixels, mask.pixels + mask.byteCount());
    const int spreadIn = *highIn - *lowIn;
    enhanceLocalContrastDefault(mask);
    const auto [lowOut, highOut] = std::minmax_element(mask.pixels, mask.pixels + mask.byteCount());
    EXPECT_GT(*highOut - *lowOut, 3 * spreadIn);
    for (int32_t i = 0; i < 200 * 150; ++i)
    {
        const uint8_t* p = colour.pixels + i * 4;
        ASSERT_EQ(p[1], p[2]);
        ASSERT_EQ(p[1], p[3]);
        ASSERT_EQ(mask.pixels[i], p[1]) << i;
    }
}
