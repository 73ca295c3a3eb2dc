/*
 * Checks the unsharp masks and their line blurs against slow, plain reference versions written
 * here. referenceUnsharp takes a line blur as a function, runs it over rows and then columns, and
 * merges the result with the source; referenceKernel and referenceBox are the two blurs given to
 * it. Comparisons are mostly exact to the byte, so the rounding in the references is part of what
 * is tested. The kernel and the line functions are tested alone first, then the whole filters,
 * including in-place calls.
 */
#include "algorithms/UnsharpMask.h"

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
using Line = std::vector<double>;

// A centred box of odd width along a line, clipped and rounded.
Line referenceBox(const Line& line, int w)
{
    Line out(line.size());
    // For an odd width, h samples lie on each side of the centre: width 19 gives h = 9.
    const int n = int(line.size()), h = w / 2;
    for (int p = 0; p < n; ++p)
    {
        unsigned sum = 0, count = 0;
        // Samples beyond the ends are left out, and count holds only those that were added, so the
        // mean at the ends is not pulled towards 0.
        for (int j = std::max(p - h, 0); j <= std::min(p + h, n - 1); ++j, ++count)
            sum += unsigned(line[size_t(j)]);
        // Adding half the count rounds the integer division to nearest: a sum of 40 over 3 samples
        // gives 41 / 3 = 13, and over 2 samples 41 / 2 = 20.
        out[size_t(p)] = double((sum + count / 2) / count);
    }
    return out;
}

// Weighted mean with kernel k centred on each sample. The weights that fall inside the line are
// summed in w and divided out, so a clipped kernel still averages to full strength. The result is
// rounded half up to a whole number, as a byte buffer would hold it.
Line referenceKernel(const Line& line, const std::vector<double>& k)
{
    Line out(line.size());
    const int n = int(line.size()), c = int(k.size()) / 2;
    for (int p = 0; p < n; ++p)
    {
        double v = 0, w = 0;
        for (int j = std::max(p - c, 0); j <= std::min(p + c, n - 1); ++j)
            v += k[size_t(j - p + c)] * line[size_t(j)], w += k[size_t(j - p + c)];
        out[size_t(p)] = std::floor(v / w + 0.5);
    }
    return out;
}

// Rows then columns through the line blur, then the merge, byte by byte.
std::vector<uint8_t> referenceUnsharp(const SxImageRgbaBytes& image, double amount,
                                      const std::function<Line(const Line&)>& lineBlur)
{
    const int w = image.width, h = image.height;
    std::vector<double> plane(size_t(w * h * 4));
    // Alpha, channel 0, goes through the same blur and merge as the colours.
    for (int c = 0; c < 4; ++c)
    {
        for (int y = 0; y < h; ++y)
        {
            Line line(static_cast<size_t>(w));
            for (int x = 0; x < w; ++x)
                line[size_t(x)] = image.getRow(y)[x * 4 + c];
            // The blur returns rounded values, so rounding happens once after the rows and again
            // after the columns. Changing the order of the passes or keeping fractions between
            // them could alter the expected bytes.
            line = lineBlur(line);
            for (int x = 0; x < w; ++x)
                plane[size_t((y * w + x) * 4 + c)] = line[size_t(x)];
        }
        for (int x = 0; x < w; ++x)
        {
            Line line(static_cast<size_t>(h));
            // Columns are read from plane, which already holds the blurred rows, and not from the
            // image.
            for (int y = 0; y < h; ++y)
                line[size_t(y)] = plane[size_t((y * w + x) * 4 + c)];
            line = lineBlur(line);
            for (int y = 0; y < h; ++y)
                plane[size_t((y * w + x) * 4 + c)] = line[size_t(y)];
        }
    }
    std::vector<uint8_t> out(image.byteCount());
    for (size_t i = 0; i < out.size(); ++i)
    {
        const double v = image.pixels[i];
        // The conversion to int cuts off the fraction before the clamp: 100 with a blur of 103 and
        // amount 0.8 is 97.6 and becomes 97. A value of 250 over a blur of 200 reaches 290 and is
        // clamped to 255.
        out[i] = uint8_t(std::clamp(int(v + (v - plane[i]) * amount), 0, 255));
    }
    return out;
}
} // namespace

TEST(UnsharpMask, KernelIsANormalisedSymmetricGaussian)
{
    std::vector<double> kernel;
    EXPECT_EQ(makeUnsharpKernel(0.65, kernel), 7);
    // The sign of the radius does not matter.
    EXPECT_EQ(makeUnsharpKernel(-0.65, kernel), 7);
    // The return value is the kernel's width. The vector is refilled by each call, so the checks
    // below see the 45 weights of this last one.
    EXPECT_EQ(makeUnsharpKernel(9.99, kernel), 45);
    double sum = 0;
    for (size_t i = 0; i < kernel.size(); ++i)
    {
        sum += kernel[i];
        EXPECT_DOUBLE_EQ(kernel[i], kernel[kernel.size() - 1 - i]);
        // Weights must rise strictly up to the middle one, index 22; the symmetry check covers the
        // falling half.
        if (i > 0 && i <= kernel.size() / 2)
        {
            EXPECT_GT(kernel[i], kernel[i - 1]);
        }
    }
    EXPECT_NEAR(sum, 1.0, 1e-12);
}

TEST(UnsharpMask, LinesShorterThanTheKernelRenormalise)
{
    std::vector<double> kernel;
    makeUnsharpKernel(0.65, kernel);
    const uint8_t flat[3 * 4] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    uint8_t out[3 * 4] = {};
    // Seven weights never fit on three pixels. Without dividing by the weights actually used, the
    // ends of this white line would fall below 255. The last two arguments are the pixel count and
    // the bytes per pixel.
    convolveLine(kernel.data(), 7, flat, out, 3, 4);
    for (uint8_t b : out)
        EXPECT_EQ(b, 255);
    const uint8_t step[3] = {0, 90, 255};
    uint8_t stepOut[3] = {};
    convolveLine(kernel.data(), 7, step, stepOut, 3, 1);
    const Line expected = referenceKernel({0, 90, 255}, kernel);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(stepOut[p], expected[size_t(p)]);
}

TEST(UnsharpMask, BoxLineOfEvenWidthLeansByItsOffset)
{
    const uint8_t line[5] = {0, 100, 0, 0, 40};
    struct Case
    {
        int width, offset;
        std::array<int, 5> expected;
    };
    // Width 3 at the first sample has only 0 and 100 in its window, so (100 + 1) / 2 = 50; at the
    // second, (100 + 1) / 3 = 33. With width 2 and offset -1 the last window holds just the 40,
    // which stays 40.
    for (const Case& c : {Case{3, 0, {50, 33, 33, 13, 20}}, Case{2, -1, {50, 50, 0, 20, 40}}, // window p .. p + 1
                          Case{2, 1, {0, 50, 50, 0, 20}}})                                    // window p - 1 .. p
    {
        // The 9 is not among the expected values, so a sample that was never written shows up.
        uint8_t out[5] = {9, 9, 9, 9, 9};
        boxBlurLine(c.width, c.offset, line, out, 5, 1);
        for (int p = 0; p < 5; ++p)
            EXPECT_EQ(out[p], c.expected[size_t(p)]) << c.width << "/" << c.offset << " at " << p;
    }
    uint8_t untouched[5] = {9, 9, 9, 9, 9};
    // An even width with offset 0 has no centred window, and the call leaves the output as it was.
    boxBlurLine(2, 0, line, untouched, 5, 1);
    EXPECT_EQ(untouched[2], 9);
}

TEST(UnsharpMask, RadiusTenSwitchesFromTheKernelToThreeBoxesOfWidth19)
{
    const auto image = makeRandom(40, 31, 8);
    std::vector<double> kernel;
    makeUnsharpKernel(9.99, kernel);
    SxImageRgbaBytes out(40, 31);
    unsharpMaskRgba(out, *image, 9.99, 0.8);
    // Both sides of the image, 40 and 31, are shorter than the 45 weights, so the kernel is
    // clipped at every pixel and the division by the used weights matters throughout.
    EXPECT_EQ(bytesOf(out), referenceUnsharp(*image, 0.8, [&](const Line& l) { return referenceKernel(l, kernel); }));
    unsharpMaskRgba(out, *image, 10.0, 0.8);
    EXPECT_EQ(bytesOf(out),
              referenceUnsharp(*image, 0.8,
                               [](const Line& l) { return referenceBox(referenceBox(referenceBox(l, 19), 19), 19); }));
}

TEST(UnsharpMask, UniformImagesAndAmountZeroStayAsTheyWere)
{
    const auto uniform = makeFilled(23, 17, argb(255, 200, 13, 77));
    const auto random = makeRandom(23, 17, 4);
    using Variant = std::function<void(SxImageRgbaBytes&, const SxImageRgbaBytes&, double, double)>;
    // The three functions share the order destination, source, radius, amount, so one loop can
    // drive them.
    const std::vector<Variant> variants = {unsharpMaskRgba, unsharpMaskRgbaBox, unsharpMaskRgbaBoxTo};
    for (const auto& variant : variants)
        for (double radius : {0.65, 3.0, 9.99, 10.0, 30.0})
        {
            SxImageRgbaBytes out(23, 17);
            // A blurred uniform image equals its source, so the difference is 0 and even an amount
            // of 2.5 adds nothing.
            variant(out, *uniform, radius, 2.5);
            EXPECT_EQ(bytesOf(out), bytesOf(*uniform)) << radius;
            variant(out, *random, radius, 0.0);
            EXPECT_EQ(bytesOf(out), bytesOf(*random)) << radius;
        }
    const auto mask = makeAlphaRandom(9, 9, 1);
    SxImageAlphaByte maskOut(9, 9);
    unsharpMaskAlpha(maskOut, *mask, 2.0, 0.0);
    EXPECT_EQ(bytesOf(maskOut), bytesOf(*mask));
}

TEST(UnsharpMask, InPlaceEqualsASeparateDestination)
{
    const auto image = makeRandom(19, 14, 12);
    // One radius on each side of 10 covers both the kernel and the three boxes.
    for (double radius : {0.65, 12.0})
    {
        SxImageRgbaBytes out(19, 14);
        unsharpMaskRgba(out, *image, radius, 1.5);
        SxImageRgbaBytes inPlace(*image);
        unsharpMaskRgba(inPlace, inPlace, radius, 1.5);
        EXPECT_EQ(bytesOf(inPlace), bytesOf(out));
    }
    SxImageRgbaBytes boxOut(19, 14);
    unsharpMaskRgbaBox(boxOut, *image, 1.2, 0.7);
    SxImageRgbaBytes boxInPlace(*image);
    unsharpMaskRgbaBox(boxInPlace, boxInPlace, 1.2, 0.7);
    EXPECT_EQ(bytesOf(boxInPlace), bytesOf(boxOut));
}

TEST(UnsharpMask, BoxFormsSharpenAgainstTheBoxBlurAtOneAndThreeQuartersTheRadius)
{
    const auto mask = makeAlphaRandom(15, 12, 6);
    SxImageAlphaByte blurred(15, 12);
    boxBlurAlpha(*mask, blurred, 1.75f); // radius 1 * 1.75: box radius 2
    SxImageAlphaByte out(15, 12);
    unsharpMaskAlpha(out, *mask, 1.0, 0.6);
    for (size_t i = 0; i < out.byteCount(); ++i)
    {
        const double v = mask->pixels[i];
        // Same merge as in referenceUnsharp, with the fraction cut off before the clamp.
        ASSERT_EQ(out.pixels[i], std::clamp(int(v + (v - blurred.pixels[i]) * 0.6), 0, 255));
    }
    // Opaque stays opaque: alpha is sharpened like the colours.
    const auto opaque = makeRandom(15, 12, 6);
    // Byte 0 of each pixel is alpha; the random image is made opaque here.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 15; ++x)
            opaque->getRow(y)[x * 4] = 255;
    SxImageRgbaBytes sharpened(15, 12);
    unsharpMaskRgba(sharpened, *opaque, 0.65, 3.0);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 15; ++x)
            ASSERT_EQ(sharpened.getRow(y)[x * 4], 255);
}
