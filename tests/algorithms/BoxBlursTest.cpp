/*
 * Checks the box, stack, cosine and fractional blurs against slow reference loops that follow the
 * definition of each mean. A test builds a source image, runs the blur through blurred() or
 * straight into an output image, and compares the result with a reference. Byte images must match
 * exactly, so the references have to truncate at the same points as the blurs, while the float
 * means get a tolerance. Several tests pass one image as both source and destination, where a blur
 * must not read pixels it has already replaced.
 */
#include "algorithms/BoxBlurs.h"

#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "tests/imaging/ImageTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace ImageTestHelpers;

namespace
{
// The plain definition of a box mean: every window pixel inside the image,
// summed, divided and truncated.
std::vector<uint8_t> referenceBoxMean(const std::vector<uint8_t>& bytes, int w, int h, int channels, int r)
{
    std::vector<uint8_t> out(bytes.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c)
            {
                uint64_t sum = 0, count = 0;
                // Clipping the window shrinks the divisor too: with r = 1 a corner averages 4
                // pixels, not 9. The centre pixel is inside for any r >= 0, so count is never 0.
                for (int yy = std::max(y - r, 0); yy <= std::min(y + r, h - 1); ++yy)
                    for (int xx = std::max(x - r, 0); xx <= std::min(x + r, w - 1); ++xx, ++count)
                        sum += bytes[size_t((yy * w + xx) * channels + c)];
                out[size_t((y * w + x) * channels + c)] = uint8_t(sum / count);
            }
    return out;
}

// One pass of triangular weights along one axis with the border repeated.
std::vector<uint8_t> referenceStackPass(const std::vector<uint8_t>& bytes, int w, int h, int r, bool vertical)
{
    std::vector<uint8_t> out(bytes.size());
    // The sum of the weights r + 1 - |i|: for r = 2 they are 1, 2, 3, 2, 1, which add up to 9.
    const int d = (r + 1) * (r + 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
            {
                int sum = 0;
                for (int i = -r; i <= r; ++i)
                {
                    // Clamping the coordinate keeps all 2r + 1 weights in use at the border, so d
                    // is the right divisor everywhere. At x = 0 with r = 1 the edge pixel counts 1
                    // + 2 = 3 times.
                    const int xx = vertical ? x : std::clamp(x + i, 0, w - 1);
                    const int yy = vertical ? std::clamp(y + i, 0, h - 1) : y;
                    sum += (r + 1 - std::abs(i)) * bytes[size_t((yy * w + xx) * 4 + c)];
                }
                out[size_t((y * w + x) * 4 + c)] = uint8_t(sum / d);
            }
    return out;
}

// Weights a by 1 - f and b by f, then truncates: 10 and 13 mixed at 0.5 give 11.5, stored as 11. b
// must be at least as long as a.
std::vector<uint8_t> referenceMix(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, float f)
{
    std::vector<uint8_t> out(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        out[i] = uint8_t(std::clamp(int(float(a[i]) * (1.0f - f) + float(b[i]) * f), 0, 255));
    return out;
}

// Blurs into a new image of the same size, so the source stays intact and one test can try several
// radii on it.
SxRef<SxImageRgbaBytes> blurred(const SxImageRgbaBytes& source, float radius,
                                const std::function<void(const SxImageRgbaBytes&, SxImageRgbaBytes&, float)>& blur)
{
    auto out = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(source.width, source.height));
    blur(source, *out, radius);
    return out;
}
} // namespace

TEST(BoxBlurs, BoxBlurRgbaRoundsTheRadiusAndAveragesOverThePixelsInside)
{
    const auto source = makeRandom(13, 9, 7);
    struct Case
    {
        float radius;
        int used; // -1: a copy
    };
    // Halves round up (1.5 uses 2), but anything below 1 copies, even 0.99, so that limit comes
    // before the rounding. At 40 every window covers the whole 13 x 9 image.
    for (const Case c : {Case{0.0f, -1}, Case{0.99f, -1}, Case{1.4f, 1}, Case{1.5f, 2}, Case{3.2f, 3}, Case{40.0f, 40}})
    {
        SCOPED_TRACE(c.radius);
        const auto expected = c.used < 0 ? bytesOf(*source) : referenceBoxMean(bytesOf(*source), 13, 9, 4, c.used);
        EXPECT_EQ(bytesOf(*blurred(*source, c.radius, boxBlurRgba)), expected);
        SxImageRgbaBytes inPlace(*source);
        boxBlurRgba(inPlace, inPlace, c.radius);
        EXPECT_EQ(bytesOf(inPlace), expected);
    }
}

TEST(BoxBlurs, CornerIsTheMeanOfTheNearestSquareAndOnePixelStays)
{
    const auto source = makeRandom(10, 10, 3);
    for (int r : {1, 2, 4})
    {
        const auto out = blurred(*source, float(r), boxBlurRgba);
        for (int c = 0; c < 4; ++c)
        {
            int sum = 0;
            for (int y = 0; y <= r; ++y)
                for (int x = 0; x <= r; ++x)
                    sum += source->getRow(y)[x * 4 + c];
            EXPECT_EQ(out->pixels[c], sum / ((r + 1) * (r + 1))) << "r " << r;
        }
    }
    const auto one = makeImage(1, 1, {argb(10, 20, 30, 40)});
    EXPECT_EQ(blurred(*one, 5.0f, boxBlurRgba)->getPixel(0, 0), argb(10, 20, 30, 40));
}

TEST(BoxBlurs, WideRadiusOnAUniformImageKeepsItsValue)
{
    // Large windows are where inexact sums would show as a darker image.
    const auto source = makeFilled(300, 200, argb(255, 255, 254, 1));
    // The channel at 1 is the most sensitive: a mean that comes out as 0.999 truncates to 0.
    for (auto blur : {boxBlurRgba, stackBlurRgba, blurRgbaFractional})
        EXPECT_EQ(bytesOf(*blurred(*source, 150.0f, blur)), bytesOf(*source));
}

TEST(BoxBlurs, AlphaWeightedColourIgnoresTransparentPixels)
{
    // Left half transparent red, right half opaque blue.
    auto source = makeFilled(6, 3, argb(0, 255, 0, 0));
    for (int y = 0; y < 3; ++y)
        for (int x = 3; x < 6; ++x)
            source->setPixel(argb(255, 0, 0, 200), x, y);
    const auto out = blurred(*source, 1.0f, boxBlurRgbaAlphaWeighted);
    EXPECT_EQ(out->getPixel(0, 1), argb(0, 0, 0, 0));    // no opacity in its window
    // Column 2 sees columns 1 to 3, one of them opaque: alpha is 255 / 3 = 85, yet blue stays 200.
    // Column 3 sees two opaque columns, hence 510 / 3 = 170.
    EXPECT_EQ(out->getPixel(2, 1), argb(85, 0, 0, 200)); // colour of the opaque third only
    EXPECT_EQ(out->getPixel(3, 1), argb(170, 0, 0, 200));

    const auto random = makeRandom(11, 7, 5);
    const auto weighted = blurred(*random, 2.0f, boxBlurRgbaAlphaWeighted);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 11; ++x)
        {
            uint64_t alpha = 0, colour[3] = {}, count = 0;
            for (int yy = std::max(y - 2, 0); yy <= std::min(y + 2, 6); ++yy)
                for (int xx = std::max(x - 2, 0); xx <= std::min(x + 2, 10); ++xx, ++count)
                {
                    const uint8_t* p = random->getRow(yy) + xx * 4;
                    alpha += p[0];
                    // Byte 0 is alpha. Colours are weighted by it and later divided by the alpha
                    // sum, not by count: 100 at alpha 255 beside 200 at alpha 0 gives 100.
                    for (int c = 0; c < 3; ++c)
                        colour[c] += uint64_t(p[c + 1]) * p[0];
                }
            const uint8_t* p = weighted->getRow(y) + x * 4;
            ASSERT_EQ(p[0], alpha / count);
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(p[c + 1], alpha == 0 ? 0 : colour[c] / alpha);
        }
}

TEST(BoxBlurs, AlphaBoxWritesOnlyTheClippedBoxWithContextFromOutside)
{
    const auto source = makeAlphaRandom(12, 10, 11);
    // The reference covers the whole image, so a pixel on the edge of the box matches only if its
    // mean took in source pixels outside the box.
    const auto full = referenceBoxMean(bytesOf(*source), 12, 10, 1, 2);
    struct Case
    {
        PixelBox box;
        // The box after clipping, both ends inclusive: (-4, -3, 2, 30) on 12 x 10 pixels becomes
        // columns 0..2 and rows 0..9.
        int x0, y0, x1, y1;
    };
    for (const Case& c : {Case{PixelBox(3, 2, 7, 6), 3, 2, 7, 6}, Case{PixelBox(-4, -3, 2, 30), 0, 0, 2, 9}})
    {
        SxImageAlphaByte out(12, 10);
        // The filler value shows which pixels were left unwritten.
        std::fill(out.pixels, out.pixels + out.byteCount(), 77);
        boxBlurAlpha(*source, out, 2.0f, &c.box);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x)
            {
                const bool inside = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
                ASSERT_EQ(out.getRow(y)[x], inside ? full[size_t(y * 12 + x)] : 77) << x << "," << y;
            }
    }
}

TEST(BoxBlurs, ImagesOfDifferentSizesAreBlurredOverTheirCommonArea)
{
    const auto source = makeAlphaRandom(8, 5, 2);
    SxImageAlphaByte out(5, 9);
    boxBlurAlpha(*source, out, 1.0f);
    // Cropping comes before the reference blur, so column 4 averages columns 3 and 4 only,
    // although the source goes on to column 7.
    const auto common = makeAlpha(5, 5, {});
    for (int y = 0; y < 5; ++y)
        std::copy(source->getRow(y), source->getRow(y) + 5, common->getRow(y));
    const auto expected = referenceBoxMean(bytesOf(*common), 5, 5, 1, 1);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(out.getRow(y)[x], y < 5 ? expected[size_t(y * 5 + x)] : 0);
}

TEST(BoxBlurs, GreyImagesBlurAndCopy)
{
    Grey16Image grey(7, 6);
    for (size_t i = 0; i < grey.pixels.size(); ++i)
        grey.pixels[i] = uint16_t(i * 977 % 65536);
    Grey16Image out(7, 6);
    boxBlurGrey16(grey, out, 1.0f);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x)
        {
            uint64_t sum = 0, count = 0;
            for (int yy = std::max(y - 1, 0); yy <= std::min(y + 1, 5); ++yy)
                for (int xx = std::max(x - 1, 0); xx <= std::min(x + 1, 6); ++xx, ++count)
                    sum += grey.getRow(yy)[xx];
            ASSERT_EQ(out.getRow(y)[x], sum / count);
        }
    // A radius below 1 copies; a smaller destination takes what fits.
    Grey16Image small(3, 2);
    boxBlurGrey16(grey, small, 0.5f);
    EXPECT_EQ(small.getRow(1)[2], grey.getRow(1)[2]);

    // The float box never copies: radius 0.2 is a 3 x 3 mean.
    GreyFloatImage floats(5, 5);
    // Index 12 is the centre (2, 2). The window of (1, 1) holds it, giving 9 / 9 = 1, while the
    // clipped window of (0, 0) ends at (1, 1) and gives 0.
    floats.pixels[12] = 9.0f;
    GreyFloatImage blurredFloats(5, 5);
    boxBlurGreyFloat(floats, blurredFloats, 0.2f);
    EXPECT_FLOAT_EQ(blurredFloats.getRow(1)[1], 1.0f);
    EXPECT_FLOAT_EQ(blurredFloats.getRow(0)[0], 0.0f);
    boxBlurGreyFloat(floats, floats, 0.2f);
    EXPECT_FLOAT_EQ(floats.getRow(3)[3], 1.0f);
}

TEST(BoxBlurs, CosineBlurWeightsByARaisedCosine)
{
    GreyFloatImage grey(9, 7);
    for (size_t i = 0; i < grey.pixels.size(); ++i)
        grey.pixels[i] = float((i * 37) % 101);
    GreyFloatImage out(9, 7);
    cosineBlurGreyFloat(grey, out, 0.3f); // r = 0: a copy
    EXPECT_EQ(out.pixels, grey.pixels);

    const int r = 2;
    cosineBlurGreyFloat(grey, out, 2.0f);
    // The divisor 3 is r + 1 and must change along with r. Distances 0, 1 and 2 weigh 1, 0.75 and
    // 0.25, and the weight would reach 0 just outside the window.
    auto w = [](int k) { return (std::cos(k / 3.0 * 3.141592) + 1.0) / 2.0; };
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
        {
            double v = 0, sum = 0;
            for (int yy = std::max(y - r, 0); yy <= std::min(y + r, 6); ++yy)
                for (int xx = std::max(x - r, 0); xx <= std::min(x + r, 8); ++xx)
                {
                    v += w(xx - x) * w(yy - y) * grey.getRow(yy)[xx];
                    sum += w(xx - x) * w(yy - y);
                }
            // Dividing by the weights actually used keeps the border at full level: they sum to 9
            // well inside the image but to 4 at a corner.
            ASSERT_NEAR(out.getRow(y)[x], v / sum, 1e-3);
        }
}

TEST(BoxBlurs, StackBlurTruncatesTheRadiusAndRepeatsTheBorder)
{
    const auto source = makeRandom(9, 8, 21);
    // The radius is cut, not rounded: 1.9 blurs with 1. Radius 12 exceeds both sides of the image,
    // so much of the weight falls on repeated border pixels.
    for (const auto& c : {std::pair<float, int>{0.9f, 0}, {1.9f, 1}, {4.0f, 4}, {12.5f, 12}})
    {
        SCOPED_TRACE(c.first);
        auto expected = bytesOf(*source);
        if (c.second > 0)
            expected = referenceStackPass(referenceStackPass(expected, 9, 8, c.second, false), 9, 8, c.second, true);
        EXPECT_EQ(bytesOf(*blurred(*source, c.first, stackBlurRgba)), expected);
        SxImageRgbaBytes inPlace(*source);
        stackBlurRgba(inPlace, inPlace, c.first);
        EXPECT_EQ(bytesOf(inPlace), expected);
    }
    // Radius 1 on a row 0, 0, 255, 0, 0: weights 1, 2, 1 over 4 per axis.
    const auto dot = makeImage(5, 1, {0, 0, argb(255, 255, 255, 255), 0, 0});
    const auto out = blurred(*dot, 1.0f, stackBlurRgba);
    // 255 x 1 / 4 = 63.75 and 255 x 2 / 4 = 127.5, both truncated. The vertical pass changes
    // nothing, as the only row is repeated with weights 1, 2, 1 over 4.
    EXPECT_EQ(ColourWord::red(out->getPixel(1, 0)), 63);
    EXPECT_EQ(ColourWord::red(out->getPixel(2, 0)), 127);
    EXPECT_EQ(ColourWord::red(out->getPixel(0, 0)), 0);
}

TEST(BoxBlurs, FractionalRadiiMixWholeRadiiOrRunTwoHalfPasses)
{
    const auto source = makeRandom(14, 11, 9);
    const auto bytes = bytesOf(*source);
    const auto r1 = referenceBoxMean(bytes, 14, 11, 4, 1);
    const auto r2 = referenceBoxMean(bytes, 14, 11, 4, 2);
    // The fraction is the share of the larger radius. Below 1 the source itself stands for radius
    // 0, so 0.25 takes three quarters of it.
    EXPECT_EQ(bytesOf(*blurred(*source, 1.5f, blurRgbaFractional)), referenceMix(r1, r2, 0.5f));
    EXPECT_EQ(bytesOf(*blurred(*source, 0.25f, blurRgbaFractional)), referenceMix(bytes, r1, 0.25f));
    EXPECT_EQ(bytesOf(*blurred(*source, 2.0f, blurRgbaFractional)), r2);
    // Radius 4 runs as two passes of radius 2, not as one 9 x 9 mean, and the second pass starts
    // from truncated bytes.
    EXPECT_EQ(bytesOf(*blurred(*source, 4.0f, blurRgbaFractional)), referenceBoxMean(r2, 14, 11, 4, 2));
    EXPECT_EQ(bytesOf(*blurred(*source, -1.0f, blurRgbaFractional)), bytes);

    // One level up: the fractional blurs of 3 and 4 mixed by 0.5.
    const auto at3 = blurred(*source, 3.0f, blurRgbaFractional);
    const auto at4 = blurred(*source, 4.0f, blurRgbaFractional);
    SxImageRgbaBytes inPlace(*source);
    blurRgbaInterpolated(inPlace, inPlace, 3.5f);
    EXPECT_EQ(bytesOf(inPlace), referenceMix(bytesOf(*at3), bytesOf(*at4), 0.5f));
}

TEST(BoxBlurs, AlphaFractionalBlursMixWithTheIntegerBlend)
{
    const auto source = makeAlphaRandom(10, 9, 4);
    const auto bytes = bytesOf(*source);
    const auto r1 = referenceBoxMean(bytes, 10, 9, 1, 1);
    const auto r2 = referenceBoxMean(bytes, 10, 9, 1, 2);
    SxImageAlphaByte out(10, 9);
    blurAlphaFractional(*source, out, 1.75f);
    // The fraction 0.75 becomes 192 of 256, leaving 64 for the smaller radius. Adding 127 rounds
    // to the nearest value with exact halves going down: 100 and 60 give 23167 >> 8 = 90.
    for (size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(out.pixels[i], (r2[i] * 192 + r1[i] * 64 + 127) >> 8);
    blurAlphaFractional(*source, out, 5.0f); // two passes of 2.5, each rounded to 3
    EXPECT_EQ(bytesOf(out), referenceBoxMean(referenceBoxMean(bytes, 10, 9, 1, 3), 10, 9, 1, 3));

    SxImageAlphaByte interpolated(*source);
    blurAlphaInterpolated(interpolated, interpolated, 0.5f); // the copy and the radius-1 blur
    for (size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(interpolated.pixels[i], (r1[i] * 128 + bytes[i] * 128 + 127) >> 8);
}

TEST(BoxBlurs, BlendAlphaImagesRoundsTheIntegerMix)
{
    auto destination = makeAlpha(2, 1, {0, 255});
    const auto source = makeAlpha(2, 1, {255, 0});
    blendAlphaImages(*destination, *source, 0.5f);
    // (255 x 128 + 127) >> 8 is 32767 >> 8 = 127, where rounding halves up would give 128.
    EXPECT_EQ(destination->pixels[0], 127);
    EXPECT_EQ(destination->pixels[1], 127);
    const auto clone = cloneAlphaImage(*destination);
    ASSERT_NE(clone.get(), nullptr);
    EXPECT_EQ(bytesOf(*clone), bytesOf(*destination));
    EXPECT_NE(clone->pixels, destination->pixels);
}
