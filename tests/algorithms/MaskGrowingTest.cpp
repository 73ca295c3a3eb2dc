/*
 * Tests growing, shrinking and blurring of alpha masks, together with a motion blur for colour
 * images, edge bands and the multiplication of one mask by another. Small inputs are used so that
 * each expected byte follows from a short formula or from a slow direct sum kept next to the
 * tests. Several cases run in place or with degenerate masks, because results must not depend on
 * whether source and destination are the same image. A callback that returns too much shows how
 * profile values are limited.
 */
#include "algorithms/MaskGrowing.h"

#include "algorithms/SxBevelCallback.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "tests/imaging/ImageTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ImageTestHelpers;

namespace
{
// Builds a mask with every byte set to one value. The returned reference holds the image, so the
// tests never delete it themselves.
SxRef<SxImageAlphaByte> filledMask(int w, int h, uint8_t value)
{
    auto mask = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(w, h));
    std::fill(mask->pixels, mask->pixels + mask->byteCount(), value);
    return mask;
}

// The direct sum over the window -L .. L - 1 with the edge bytes repeated.
std::vector<uint8_t> referenceRleLine(const std::vector<uint8_t>& line, const std::vector<int32_t>& curve, int L)
{
    const int n = int(line.size());
    int64_t total = 0;
    // The window has 2L entries and is therefore lopsided: it reaches L bytes to the left but L −
    // 1 to the right. The curve's last entry, index 2L, enters neither this total nor the weighted
    // sum below.
    for (int k = -L; k < L; ++k)
        total += curve[size_t(k + L)];
    std::vector<uint8_t> out(line.size());
    for (int p = 0; p < n; ++p)
    {
        int64_t v = 0;
        for (int k = -L; k < L; ++k)
            v += int64_t(curve[size_t(k + L)]) * line[size_t(std::clamp(p + k, 0, n - 1))];
        // Dividing by the sum of the same weights keeps a flat line flat, and the integer division
        // cuts the fraction off. The result stays within 0 to 255 because it is a weighted mean of
        // bytes.
        out[size_t(p)] = uint8_t(v / total);
    }
    return out;
}

// Doubles the value it is given, so inputs above one half return more than 1 and the caller has to
// limit them.
struct HalfProfile : SxBevelCallback
{
    float profileValue(float value, float, float, float) override { return value * 2.0f; }
};
} // namespace

TEST(MaskGrowing, GaussianCurveAndRunBlurMatchTheDirectSum)
{
    int32_t length = 0;
    // For radius 1, d is about 2.35, and the deviation passed below, about 0.71, is the one at
    // which a Gaussian drops to 1 / 255 at distance d. Going through the float 1.35f keeps its
    // rounding, so the curve matches the one used for the blur.
    const double d = 1.0 * double(1.35f) + 1.0;
    const auto curve = makeGaussianRleCurve(std::sqrt(d * d / (-2.0 * std::log(1.0 / 255.0))), length);
    EXPECT_EQ(length, 3); // radius 1
    EXPECT_EQ(curve[3], 255);
    EXPECT_EQ(curve[0], curve[6]);

    // Runs of equal bytes with a few steps: the run sums must equal the plain one.
    std::vector<uint8_t> row = {0, 0, 0, 0, 200, 200, 200, 17, 17, 255, 255, 255, 255, 255, 3};
    auto mask = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(int(row.size()), 1));
    std::copy(row.begin(), row.end(), mask->pixels);
    gaussianBlurAlphaRle(*mask, 1.0);
    EXPECT_EQ(bytesOf(*mask), referenceRleLine(row, curve, length));

    auto untouched = makeAlphaRandom(6, 5, 3);
    const auto before = bytesOf(*untouched);
    // Radius 0 must leave a random mask untouched, while a uniform mask must survive any blur
    // since the edge bytes are repeated.
    gaussianBlurAlphaRle(*untouched, 0.0);
    EXPECT_EQ(bytesOf(*untouched), before);
    auto uniform = filledMask(9, 7, 181);
    gaussianBlurAlphaRle(*uniform, 4.5);
    EXPECT_EQ(bytesOf(*uniform), bytesOf(*filledMask(9, 7, 181)));
}

TEST(MaskGrowing, MotionBlurAveragesAlongTheLineWeightedByAlpha)
{
    auto image =
        makeImage(4, 1, {argb(255, 90, 0, 0), argb(0, 255, 255, 255), argb(51, 0, 30, 0), argb(255, 30, 60, 90)});
    // The output starts as a copy of the input, so equality after the call for length 0.9 means no
    // pixel was altered.
    SxImageRgbaBytes out(*image);
    motionBlurRgba(*image, out, 0.9f, 0.0f, false);
    EXPECT_EQ(bytesOf(out), bytesOf(*image)); // nothing written

    motionBlurRgba(*image, out, 3.0f, 0.0f, false);
    // Pixel 0: itself and the two to its right; colour weighted by alpha.
    EXPECT_EQ(out.getPixel(0, 0), argb((255 + 0 + 51) / 3, (90 * 255) / 306, (30 * 51) / 306, 0));
    // Pixel 3: only itself left inside.
    EXPECT_EQ(out.getPixel(3, 0), argb(255, 30, 60, 90));

    // Straight down, both ways, in place: the start pixel counts twice.
    auto column = makeImage(1, 3, {argb(255, 0, 0, 0), argb(255, 90, 0, 0), argb(255, 180, 0, 0)});
    motionBlurRgba(*column, *column, 2.0f, float(M_PI / 2), true);
    // From the middle row, each direction takes the start pixel plus one neighbour, which makes
    // four samples: (90 + 180 + 90 + 0) / 4 = 90. The neighbours must be read with their old
    // values although the image is its own destination.
    EXPECT_EQ(ColourWord::red(column->getPixel(0, 1)), (90 * 2 + 180 + 0) / 4);
}

TEST(MaskGrowing, OneSetPixelGrowsIntoAFeatheredDisc)
{
    for (int n : {1, 3, 6})
    {
        auto mask = filledMask(21, 21, 0);
        mask->getRow(10)[10] = 255;
        SxImageAlphaByte grown(21, 21);
        growShrinkMask(*mask, grown, n, true);
        EXPECT_EQ(grown.getRow(10)[10], 255);
        for (int k = 1; k <= n + 2; ++k)
        {
            // Coverage falls linearly, measured half a pixel inside each step. For n = 3 the bytes
            // at distance 1, 2 and 3 are 212, 127 and 42, and then 0. The two pixels past n check
            // that the disc really ends there.
            const int expected = k <= n ? int((1.0 - (k - 0.5) / n) * 255.0) : 0;
            EXPECT_EQ(grown.getRow(10)[10 + k], expected) << "n " << n << " k " << k;
            EXPECT_EQ(grown.getRow(10 - k)[10], expected) << "n " << n << " k " << k;
        }
    }
}

TEST(MaskGrowing, EmptyFullAndZeroRadiusCases)
{
    const auto empty = filledMask(8, 6, 0);
    const auto full = filledMask(8, 6, 255);
    const auto random = makeAlphaRandom(8, 6, 9);
    SxImageAlphaByte out(8, 6);

    growShrinkMask(*random, out, 0, true);
    EXPECT_EQ(bytesOf(out), bytesOf(*random));
    growShrinkMask(*empty, out, 3, true);
    EXPECT_EQ(bytesOf(out), bytesOf(*empty));
    // The image border does not count as an edge of the mask, so shrinking a full mask takes
    // nothing away, and neither an empty nor a full mask has a border band.
    growShrinkMask(*full, out, 3, false);
    EXPECT_EQ(bytesOf(out), bytesOf(*full));
    for (const auto* mask : {empty.get(), full.get()})
    {
        maskBorderBand(*mask, out, 2, true);
        EXPECT_EQ(bytesOf(out), bytesOf(*empty));
    }
    // Shrinking never writes the caller's source, also in place.
    const auto before = bytesOf(*random);
    growShrinkMask(*random, out, 2, false);
    EXPECT_EQ(bytesOf(*random), before);
    SxImageAlphaByte inPlace(*random);
    growShrinkMask(inPlace, inPlace, 2, false);
    EXPECT_EQ(bytesOf(inPlace), bytesOf(out));
}

TEST(MaskGrowing, ShrinkingAndBandsFollowTheEdge)
{
    // A square of 255 in the middle: shrinking eats into it from the edge,
    // the outside band lies just outside it and the inside band's
    // complement is 255 away from the square.
    auto square = filledMask(20, 20, 0);
    for (int y = 6; y < 14; ++y)
        std::fill(square->getRow(y) + 6, square->getRow(y) + 14, 255);
    SxImageAlphaByte shrunk(20, 20), outside(20, 20), inside(20, 20);
    // The square covers 6 to 13 in both directions. Pixel 10 is too deep for a radius of 3 to
    // reach, whereas column 6 is the first one inside and must lose coverage.
    growShrinkMask(*square, shrunk, 3, false);
    EXPECT_EQ(shrunk.getRow(10)[10], 255);
    EXPECT_LT(shrunk.getRow(10)[6], 255);
    EXPECT_EQ(shrunk.getRow(10)[2], 0);
    // Column 4 lies two pixels outside the square and so within the band, while the centre and the
    // far column 0 stay empty.
    maskBorderBand(*square, outside, 3, true);
    EXPECT_GT(outside.getRow(10)[4], 0);
    EXPECT_EQ(outside.getRow(10)[10], 0);
    EXPECT_EQ(outside.getRow(10)[0], 0);
    maskBorderBand(*square, inside, 3, false);
    EXPECT_EQ(inside.getRow(10)[0], 255);
    EXPECT_LT(inside.getRow(10)[7], 255);
}

TEST(MaskGrowing, ProfilesAreHeldToTheByteRange)
{
    auto mask = filledMask(9, 1, 0);
    mask->pixels[4] = 255;
    SxImageAlphaByte out(9, 1);
    HalfProfile twice;
    growShrinkMask(*mask, out, 3, true, &twice);
    EXPECT_EQ(out.pixels[4], 255);                                                  // 2.0 held to 1
    EXPECT_EQ(out.pixels[6], int(std::min(127.0f / 255.0f * 2.0f, 1.0f) * 255.0f)); // k = 2: 127 doubled
    // A single 255 averaged over five columns gives 51, which the profile doubles to 102 in
    // columns 2 to 6.
    growMaskByBlur(*mask, out, 2, &twice);
    for (int x = 0; x < 9; ++x) // the box mean 51 doubled where the blur reaches
        EXPECT_EQ(out.pixels[x], x >= 2 && x <= 6 ? 102 : 0) << x;
    // Without a profile, any pixel the blur reaches becomes fully set, so column 6 is 255 instead
    // of 51.
    growMaskByBlur(*mask, out, 2);
    EXPECT_EQ(out.pixels[6], 255);
    EXPECT_EQ(out.pixels[0], 0);
}

TEST(MaskGrowing, MultiplyMaskByMaskClipsTheBox)
{
    auto destination = makeAlphaRandom(6, 4, 2);
    const auto before = bytesOf(*destination);
    multiplyMaskByMask(*destination, *filledMask(6, 4, 255));
    EXPECT_EQ(bytesOf(*destination), before);
    const PixelBox box(-3, 2, 40, 9);
    // Clipped to the image, the box covers all columns of rows 2 and 3. The zero mask clears those
    // rows, and rows 0 and 1 keep their bytes.
    multiplyMaskByMask(*destination, *filledMask(6, 4, 0), &box);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(destination->getRow(y)[x], y >= 2 ? 0 : before[size_t(y * 6 + x)]);
    auto half = filledMask(6, 4, 128);
    // A smaller mask affects just the area it overlaps: 51 / 255 × 128 = 25.6 is cut to 25 at the
    // top left, and the far corner keeps 128.
    multiplyMaskByMask(*half, *filledMask(3, 3, 51));
    EXPECT_EQ(half->getRow(0)[0], int(51.0f / 255.0f * 128.0f));
    EXPECT_EQ(half->getRow(3)[5], 128);
}

TEST(MaskGrowing, TransitionRowsMarkSetPixelsBesideUnsetOnes)
{
    const uint8_t above[5] = {255, 255, 255, 255, 255};
    const uint8_t centre[5] = {255, 255, 255, 0, 255};
    const uint8_t below[5] = {255, 255, 255, 255, 255};
    uint8_t out[5];
    // Pixels 2 and 4 are set and touch the unset pixel 3, so they are marked; pixel 3 itself is
    // not. The row's ends do not count as unset neighbours, otherwise pixel 0 would be marked too.
    maskTransitionRow(above, centre, below, out, 5);
    EXPECT_EQ(std::vector<int>(out, out + 5), (std::vector<int>{0, 0, 255, 0, 255}));
    const uint8_t one[1] = {200}, zero[1] = {0};
    // A row of one pixel has no neighbours at its sides, so the rows above and below decide. Any
    // nonzero byte such as 200 counts as set, and a marked pixel is written as 255.
    maskTransitionRow(one, one, one, out, 1);
    EXPECT_EQ(out[0], 0);
    maskTransitionRow(one, one, zero, out, 1);
    EXPECT_EQ(out[0], 255);
}
