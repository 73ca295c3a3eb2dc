/*
 * Pins down, mostly to the exact byte, how colour, mask and float images are sampled, resampled,
 * resized, cropped, blitted and tiled. The checks build upwards: kernel values first, then single
 * samples, then box-to-box resampling, then the in-place operations that change an image's size.
 * Targets are often filled with a known value beforehand, so a comparison shows both what was
 * written and what was left alone. Box edges are inclusive, so a box from 0 to 9 covers ten
 * pixels. Random images come from a seed, and the same size and seed give the same pixels again.
 */
#include "ImageTestHelpers.h"

#include "imaging/Resampling.h"
#include "imaging/SxImageRgbaFloat.h"
#include "imaging/SxImageSampling.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

using namespace ImageTestHelpers;
using P = juce::Point<float>;

TEST(Kernels, CubicKernelAndInterpolation)
{
    // The kernel is 1 at distance 0 and 0 at distances 1 and 2, so a sample taken exactly on a
    // pixel gets that pixel alone. At 0.5 the value follows from 1.5·0.125 − 2.5·0.25 + 1 =
    // 0.5625.
    EXPECT_FLOAT_EQ(cubicKernel(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(cubicKernel(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(cubicKernel(2.0f), 0.0f);
    EXPECT_FLOAT_EQ(cubicKernel(-0.5f), cubicKernel(0.5f));
    EXPECT_FLOAT_EQ(cubicKernel(0.5f), 0.5625f);

    // The position comes first and runs between the second and third samples: 0 must return 7 and
    // 1 must return 11, whatever the outer two are.
    EXPECT_FLOAT_EQ(cubicInterpolate4(0.0f, 3, 7, 11, -2), 7.0f);
    EXPECT_FLOAT_EQ(cubicInterpolate4(1.0f, 3, 7, 11, -2), 11.0f);
    // A step that is symmetric about the middle has to pass through exactly one half there, so the
    // outer samples must pull equally from both sides.
    EXPECT_FLOAT_EQ(cubicInterpolate4(0.5f, 0, 0, 1, 1), 0.5f);
    // The one-sided fits use cubes: a plain quadratic fit would give −0.0625.
    EXPECT_FLOAT_EQ(cubicInterpolate4(0.5f, 0, 0, 0, 1), -0.09375f);
}

TEST(AlphaSampling, BilinearInSteps)
{
    auto row = makeAlpha(2, 2, {0, 255, 0, 255});
    EXPECT_EQ(sampleAt(*row, 0.5f, 0.0f, ResampleMode::bilinear),
              127); // (255·128 + 127) >> 8, then (127·256 + 127) >> 8
    // At whole positions the + 127 rounding must not disturb the stored values: 0 stays 0 and 255
    // stays 255.
    EXPECT_EQ(sampleAt(*row, 0.0f, 0.0f, ResampleMode::bilinear), 0);
    EXPECT_EQ(sampleAt(*row, 1.0f, 1.0f, ResampleMode::bilinear), 255);
    EXPECT_EQ(sampleAt(*row, 1.0f, 7.0f, ResampleMode::bilinear), 255); // rows are clamped

    auto rows = makeAlpha(1, 2, {10, 210});
    // The fraction 0.25 becomes 64 parts of 256 for the lower row and leaves 192 for the upper
    // one: (13440 + 1920 + 127) >> 8 = 60. With one column there is no right neighbour, so this
    // also covers the horizontal edge.
    EXPECT_EQ(sampleAt(*rows, 0.0f, 0.25f, ResampleMode::bilinear), (210 * 64 + 10 * 192 + 127) >> 8);

    // On a whole position each of the four modes must return the stored byte, including in the
    // last row and column, where the neighbours to the right and below lie outside the image.
    auto random = makeAlphaRandom(5, 4, 7);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            for (ResampleMode mode :
                 {ResampleMode::nearest, ResampleMode::bilinear, ResampleMode::cubic, ResampleMode::areaAverage})
                EXPECT_EQ(sampleAt(*random, float(x), float(y), mode), random->getRow(y)[x])
                    << x << "," << y << " mode " << int(mode);
}

TEST(AlphaSampling, CubicOfAConstantIsTheConstant)
{
    SxImageAlphaByte flat(6, 6);
    std::fill(flat.pixels, flat.pixels + flat.byteCount(), uint8_t(93));
    // Position 5.9 is past the last column, 5, and 0.0 has no column to its left, so the
    // four-sample neighbourhood has to be clamped at both ends. A neighbour read as 0 there would
    // pull the result away from 93.
    for (float x : {0.0f, 0.3f, 2.5f, 5.9f})
        EXPECT_EQ(sampleAt(flat, x, 2.7f, ResampleMode::cubic), 93);
}

TEST(ColourSampling, PositionsAreClampedIntoTheImage)
{
    auto image = makeRandom(6, 5, 3);
    for (ResampleMode mode :
         {ResampleMode::nearest, ResampleMode::bilinear, ResampleMode::cubic, ResampleMode::areaAverage})
    {
        // The clamp applies per axis: x = −5 moves to column 0 while y keeps its fraction of 2.5,
        // so blending between rows still takes place.
        EXPECT_EQ(sampleAt(*image, -5.0f, 2.5f, mode), sampleAt(*image, 0.0f, 2.5f, mode));
        // Column 9 in an image 6 wide must read as column 5, the last valid index, and not as 6,
        // the width.
        EXPECT_EQ(sampleAt(*image, 6.0f + 3.0f, 0.0f, mode), sampleAt(*image, 5.0f, 0.0f, mode));
        EXPECT_EQ(sampleAt(*image, 2.0f, 3.0f, mode), image->getPixel(2, 3)); // whole positions
    }
}

TEST(ColourSampling, BilinearTruncatesEachByte)
{
    // The two upper pixels differ in all four bytes, so a byte blended with the wrong neighbour
    // shows up. Halfway between 0 and 255 is 127.5, which truncates to 127; rounding to nearest
    // would give 128.
    auto image = makeImage(2, 2, {argb(0, 0, 100, 255), argb(255, 255, 200, 0), argb(0, 0, 0, 0), argb(0, 0, 0, 0)});
    // trunc(b·t + a·(1 − t)) per byte, rows first.
    EXPECT_EQ(sampleAt(*image, 0.5f, 0.0f, ResampleMode::bilinear), argb(127, 127, 150, 127));
    // The lower row is all zeros, so the result is half of the sample above: 127 / 2 truncates to
    // 63, and 150 / 2 is 75.
    EXPECT_EQ(sampleAt(*image, 0.5f, 0.5f, ResampleMode::bilinear), argb(63, 63, 75, 63));
}

TEST(ColourSampling, CubicFormsOfAConstantAreTheConstant)
{
    auto flat = makeFilled(5, 5, argb(200, 17, 99, 254));
    // Mode 7 is passed by number and still has to sample the image. Weights that do not add up to
    // 1, or a missing clamp on overshoot, would shift bytes such as 254 or 17.
    for (ResampleMode mode : {ResampleMode::cubic, ResampleMode::areaAverage, static_cast<ResampleMode>(7)})
        EXPECT_EQ(sampleAt(*flat, 1.6f, 3.3f, mode), argb(200, 17, 99, 254)) << int(mode);
}

TEST(ColourResample, EqualSizedBoxesAreABlit)
{
    // Both boxes are ten pixels wide and high, so the pixels are copied one to one even though an
    // averaging mode is asked for.
    auto source = makeRandom(10, 10, 1);
    auto target = makeFilled(20, 20, argb(1, 2, 3, 4));
    resampleFrom(*target, *source, PixelBox(0, 0, 9, 9), PixelBox(5, 5, 14, 14), ResampleMode::areaAverage);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
        {
            // The rectangle from 5 to 14 includes both ends. Outside it the fill colour must
            // survive, which catches a copy that is one row or column too large.
            const bool inside = x >= 5 && x <= 14 && y >= 5 && y <= 14;
            EXPECT_EQ(target->getPixel(x, y), inside ? source->getPixel(x - 5, y - 5) : argb(1, 2, 3, 4));
        }
}

TEST(ColourResample, ModesThatShareBilinearAndModesThatDrawNothing)
{
    auto source = makeRandom(7, 5, 2);
    auto bilinear = makeFilled(13, 11, argb(9, 9, 9, 9));
    resampleFrom(*bilinear, *source, PixelBox(0, 0, 6, 4), PixelBox(0, 0, 12, 10), ResampleMode::bilinear);
    // When whole boxes are resampled, cubic gives the same bytes as bilinear, although sampleAt
    // accepts cubic as a mode of its own. The bilinear result therefore serves as the reference
    // for both modes in this list.
    for (ResampleMode mode : {ResampleMode::cubic, ResampleMode::colourBilinear})
    {
        auto other = makeFilled(13, 11, argb(9, 9, 9, 9));
        resampleFrom(*other, *source, PixelBox(0, 0, 6, 4), PixelBox(0, 0, 12, 10), mode);
        EXPECT_EQ(bytesOf(*other), bytesOf(*bilinear)) << int(mode);
    }
    // These modes must return without touching the target, and the value −1 shows that a negative
    // mode does not end up in one of the drawing branches.
    for (ResampleMode mode : {static_cast<ResampleMode>(6), ResampleMode::noContent, static_cast<ResampleMode>(-1)})
    {
        auto untouched = makeFilled(13, 11, argb(9, 9, 9, 9));
        resampleFrom(*untouched, *source, PixelBox(0, 0, 6, 4), PixelBox(0, 0, 12, 10), mode);
        EXPECT_EQ(bytesOf(*untouched), bytesOf(*makeFilled(13, 11, argb(9, 9, 9, 9)))) << int(mode);
    }
}

TEST(ColourResample, NearestGivesTransparentBlackOutsideTheSource)
{
    auto source = makeImage(2, 1, {argb(255, 1, 1, 1), argb(255, 2, 2, 2)});
    // The destination box is two rows high and the source box one, so the sizes differ and the
    // equal-size copy does not apply. A copy clips to the source and would leave the first two
    // pixels at 7, while nearest writes 0 there.
    auto target = makeFilled(4, 1, argb(7, 7, 7, 7));
    // Source box (−2, 0, 1, 0): four pixels, two of them left of the source.
    resampleFrom(*target, *source, PixelBox(-2, 0, 1, 0), PixelBox(0, 0, 3, 1), ResampleMode::nearest);
    EXPECT_EQ(target->getPixel(0, 0), 0u);
    EXPECT_EQ(target->getPixel(1, 0), 0u);
    EXPECT_EQ(target->getPixel(2, 0), argb(255, 1, 1, 1));
    EXPECT_EQ(target->getPixel(3, 0), argb(255, 2, 2, 2));
}

TEST(ColourResample, AreaAverageFootprints)
{
    struct Case
    {
        const char* name;
        PixelBox sourceBox;
        int targetWidth;
        std::vector<int> expected; // red byte of each target pixel
    };
    // Source reds 10, 20, 60, 100 in one row.
    const Case cases[] = {
        {"halving", PixelBox(0, 0, 3, 0), 2, {15, 80}},
        {"three onto two overlaps the middle pixel", PixelBox(0, 0, 2, 0), 2, {15, 40}},
        {"left of the source counts as transparent black", PixelBox(-2, 0, 1, 0), 2, {0, 15}},
        {"right of the source is not counted", PixelBox(2, 0, 5, 0), 2, {80, 0}},
    };
    auto source =
        makeImage(4, 1, {argb(255, 10, 0, 0), argb(255, 20, 0, 0), argb(255, 60, 0, 0), argb(255, 100, 0, 0)});
    for (const Case& c : cases)
    {
        auto target = makeFilled(c.targetWidth, 1, argb(1, 1, 1, 1));
        // The right edge is the width minus one because it is inclusive; passing the width itself
        // would change the step and with it each footprint.
        resampleFrom(*target, *source, c.sourceBox, PixelBox(0, 0, float(c.targetWidth - 1), 0),
                     ResampleMode::areaAverage);
        for (int x = 0; x < c.targetWidth; ++x)
            EXPECT_EQ(ColourWord::red(target->getPixel(x, 0)), c.expected[size_t(x)]) << c.name << " pixel " << x;
    }
    // Averages with black pull alpha down too.
    auto target = makeFilled(2, 1, 0);
    resampleFrom(*target, *source, PixelBox(-2, 0, 1, 0), PixelBox(0, 0, 1, 0), ResampleMode::areaAverage);
    // The first footprint lies wholly before the source, so even alpha becomes 0, while the second
    // covers only opaque pixels and stays at 255.
    EXPECT_EQ(target->getPixel(0, 0), 0u);
    EXPECT_EQ(ColourWord::alpha(target->getPixel(1, 0)), 255);
}

namespace
{
// The area average written out pixel by pixel, as plainly as it is defined:
// the footprint of a destination pixel runs from trunc(start) while below
// min(source size, end), positions before the source count as black.
SxRef<SxImageRgbaBytes> plainAreaAverage(const SxImageRgbaBytes& source, const PixelBox& s, const PixelBox& d, int w,
                                         int h)
{
    // Uses the same fill as the targets it is compared with, so comparing all bytes also proves
    // that pixels outside the destination box were not written.
    auto out = makeFilled(w, h, argb(5, 5, 5, 5));
    // The step is the ratio of inclusive sizes, each cut to a whole number first. Columns 0 to 36
    // onto 0 to 9 step by 37 / 10 = 3.7, and a height of 9.75 − 2.25 + 1 = 8.5 counts as 8.
    const float rx = float(int(s.right - s.left + 1)) / float(int(d.right - d.left + 1));
    const float ry = float(int(s.bottom - s.top + 1)) / float(int(d.bottom - d.top + 1));
    // Only the loop bounds are clipped to the target. Positions are still measured from d.top and
    // d.left, so clipping does not shift or rescale the picture.
    for (int i = std::max(int(d.top), 0); i <= std::min(int(d.bottom), h - 1); ++i)
        for (int j = std::max(int(d.left), 0); j <= std::min(int(d.right), w - 1); ++j)
        {
            float y0 = (float(i) - d.top) * ry + s.top, y1 = (float(i + 1) - d.top) * ry + s.top;
            float x0 = (float(j) - d.left) * rx + s.left, x1 = (float(j + 1) - d.left) * rx + s.left;
            // A step of zero or less would give an empty footprint, so it is widened to one pixel.
            if (y0 >= y1)
                y1 = y0 + 1;
            if (x0 >= x1)
                x1 = x0 + 1;
            uint64_t sum[4] = {0, 0, 0, 0}, count = 0;
            // A partly covered pixel counts in full, so neighbouring footprints can share one.
            // With a step of 3.7 the first footprint takes columns 0 to 3 and the second, from 3.7
            // to 7.4, takes 3 to 7.
            for (int k = int(y0); float(k) < std::min(float(source.height), y1); ++k)
                for (int l = int(x0); float(l) < std::min(float(source.width), x1); ++l)
                {
                    // Positions before the source are counted although they add nothing, which
                    // darkens the mean. Positions past its right or bottom edge are never reached,
                    // because the loop ends at the source size.
                    ++count;
                    const uint32_t word = source.getPixel(l, k); // 0 outside
                    for (int b = 0; b < 4; ++b)
                        sum[b] += (word >> (8 * b)) & 255;
                }
            // Byte b of the row is paired with bits 8·b of the pixel word, which relies on the
            // lowest byte of the word being stored first.
            uint8_t* p = out->getRow(i) + 4 * j;
            // A footprint entirely past the source has a count of 0. It is written as transparent
            // black, which avoids dividing by zero and still replaces the fill.
            for (int b = 0; b < 4; ++b)
                p[b] = count == 0 ? 0 : uint8_t(sum[b] / count);
        }
    return out;
}
} // namespace

TEST(ColourResample, AreaAverageMatchesThePlainDefinition)
{
    auto source = makeRandom(37, 29, 16);
    struct Case
    {
        PixelBox s, d;
        int w, h;
    };
    const Case cases[] = {
        {PixelBox(0, 0, 36, 28), PixelBox(0, 0, 9, 7), 10, 8},             // shrink by non-integer ratios
        {PixelBox(0, 0, 36, 28), PixelBox(0, 0, 15, 27), 16, 28},          // nearly the same height
        {PixelBox(-6, -4, 30, 20), PixelBox(0, 0, 11, 9), 12, 10},         // box before the source
        {PixelBox(10, 8, 50, 40), PixelBox(-2, 1, 12, 9), 12, 10},         // box past the source, clipped target
        {PixelBox(0, 0, 36, 28), PixelBox(0, 0, 0, 0), 3, 3},              // a one-pixel target
        {PixelBox(3.5f, 2.25f, 20.5f, 9.75f), PixelBox(1, 1, 6, 4), 8, 6}, // fractional edges
    };
    for (const Case& c : cases)
    {
        auto target = makeFilled(c.w, c.h, argb(5, 5, 5, 5));
        // The resampler and the plain version receive the same boxes and target size, so any
        // difference comes from how steps, truncation or clipping are worked out.
        resampleFrom(*target, *source, c.s, c.d, ResampleMode::areaAverage);
        EXPECT_EQ(bytesOf(*target), bytesOf(*plainAreaAverage(*source, c.s, c.d, c.w, c.h)))
            << c.s.left << "," << c.s.top << " onto " << c.d.right << "," << c.d.bottom;
    }
}

// Large pictures are averaged in bands of rows on all cores, dividing by
// reciprocals of the footprint sizes: the bytes stay the plain means, up to
// footprints of 65535 pixels whose sums are all 255s, and past that size.
TEST(ColourResample, AreaAverageOfLargePicturesMatchesThePlainDefinition)
{
    auto random = makeRandom(2100, 1700, 23);
    // White gives the largest possible sum for a footprint: 255 · 257 = 65535 pixels add up to
    // 16711425 per byte. The mean must be exactly 255, and a reciprocal that is slightly too small
    // would truncate to 254.
    auto white = makeFilled(256, 257, 0xFFFFFFFFu);
    // Noise of the same size checks ordinary means near the limit, where an error in the
    // reciprocal would not be hidden by equal bytes.
    auto noise = makeRandom(256, 257, 29);
    struct Case
    {
        const char* name;
        const SxImageRgbaBytes* source;
        PixelBox s, d;
        int w, h;
    };
    const Case cases[] = {
        {"non-integer ratios", random.get(), PixelBox(0, 0, 2099, 1699), PixelBox(0, 0, 736, 598), 737, 599},
        {"box before the source", random.get(), PixelBox(-40, -30, 2050, 1650), PixelBox(0, 0, 1000, 700), 1001, 701},
        {"wide footprints", random.get(), PixelBox(0, 0, 2099, 1699), PixelBox(0, 0, 4, 1100), 5, 1101},
        {"65535 white pixels", white.get(), PixelBox(0, 0, 254, 256), PixelBox(0, 0, 0, 0), 1, 1},
        {"65535 pixels", noise.get(), PixelBox(0, 0, 254, 256), PixelBox(0, 0, 0, 0), 1, 1},
        {"65536 white pixels", white.get(), PixelBox(0, 0, 255, 255), PixelBox(0, 0, 0, 0), 1, 1},
        {"131584 pixels", noise.get(), PixelBox(0, 0, 255, 256), PixelBox(0, 0, 1, 0), 2, 1},
    };
    for (const Case& c : cases)
    {
        auto target = makeFilled(c.w, c.h, argb(5, 5, 5, 5));
        resampleFrom(*target, *c.source, c.s, c.d, ResampleMode::areaAverage);
        EXPECT_EQ(bytesOf(*target), bytesOf(*plainAreaAverage(*c.source, c.s, c.d, c.w, c.h))) << c.name;
    }
}

TEST(ColourResample, DestinationIsClippedWhileTheScaleComesFromTheWholeBox)
{
    auto source = makeRandom(4, 4, 5);
    auto whole = makeFilled(8, 8, 0);
    resampleFrom(*whole, *source, PixelBox(0, 0, 3, 3), PixelBox(0, 0, 7, 7), ResampleMode::areaAverage);
    // The box from −3 to 4 is still eight pixels wide, so the step stays 4 / 8 = 0.5. Target pixel
    // 0 is then pixel 3 of the box, which is why the comparison adds 3. Taking the step from the
    // five visible pixels would give 0.8.
    auto shifted = makeFilled(5, 5, 0);
    resampleFrom(*shifted, *source, PixelBox(0, 0, 3, 3), PixelBox(-3, -3, 4, 4), ResampleMode::areaAverage);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(shifted->getPixel(x, y), whole->getPixel(x + 3, y + 3));
}

TEST(ColourResize, HalvingAveragesTwoByTwoBlocks)
{
    auto image = makeRandom(100, 100, 11);
    // Resizing replaces the pixels of the image, so the expected means need a copy taken
    // beforehand.
    SxImageRgbaBytes original(*image);
    resizeInPlace(*image, 50, 50, ResampleMode::automatic);
    ASSERT_EQ(image->width, 50);
    ASSERT_EQ(image->height, 50);
    EXPECT_TRUE(image->ownsPixels);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            for (int b = 0; b < 4; ++b)
            {
                // Two source pixels are eight bytes, so 8·x is the left pixel of the block and 8·x
                // + 4 the right one. The integer division truncates as the resampler does: a sum
                // of 7 gives 1.
                const int sum = original.getRow(2 * y)[8 * x + b] + original.getRow(2 * y)[8 * x + 4 + b] +
                                original.getRow(2 * y + 1)[8 * x + b] + original.getRow(2 * y + 1)[8 * x + 4 + b];
                ASSERT_EQ(image->getRow(y)[4 * x + b], sum / 4) << x << "," << y << " byte " << b;
            }
}

TEST(ColourResize, ModesOfResizing)
{
    auto image = makeRandom(10, 6, 4);
    // This mode changes the size but carries no picture over; the new buffer has to be all zeros
    // and not leftover memory.
    resizeInPlace(*image, 7, 3, ResampleMode::noContent);
    EXPECT_EQ(image->width, 7);
    EXPECT_EQ(image->height, 3);
    EXPECT_EQ(bytesOf(*image), std::vector<uint8_t>(7 * 3 * 4, 0));

    // Enlarging in mode 4 is bilinear.
    auto automatic = makeRandom(5, 5, 6);
    // Both images must start from the same pixels, so the copy is made before the first one is
    // resized.
    SxImageRgbaBytes bilinear(*automatic);
    resizeInPlace(*automatic, 9, 9, ResampleMode::automatic);
    resizeInPlace(bilinear, 9, 9, ResampleMode::bilinear);
    EXPECT_EQ(bytesOf(*automatic), bytesOf(bilinear));

    // A borrowed buffer is left alone and replaced by an owned one.
    std::vector<uint8_t> memory(4 * 4 * 4, 200);
    // The image only borrows this memory, so the vector is declared first and outlives it.
    SxImageRgbaBytes wrapped(4, 4, memory.data());
    resizeInPlace(wrapped, 2, 2, ResampleMode::areaAverage);
    EXPECT_TRUE(wrapped.ownsPixels);
    EXPECT_NE(wrapped.pixels, memory.data());
    EXPECT_EQ(wrapped.getPixel(1, 1), argb(200, 200, 200, 200));
}

// A buffer that could not be had leaves an image of its size without pixels
// (here one larger than the address space): resampling into it or out of it
// writes nothing, and resizing or cropping into such a buffer leaves the
// image as it was.
TEST(ColourResize, ImagesWithoutTheirBufferAreNeitherWrittenNorRead)
{
    // A square of this side has 2^48 pixels, which is 2^50 bytes in colour and 2^48 as a mask. The
    // value is also exact as a float, so it can be used as a box edge.
    constexpr int32_t kBeyond = 1 << 24;
    const auto source = makeRandom(40, 30, 9);
    const PixelBox sourceBox(0.0f, 0.0f, 39.0f, 29.0f);
    for (ResampleMode mode :
         {ResampleMode::nearest, ResampleMode::bilinear, ResampleMode::areaAverage, ResampleMode::automatic})
    {
        SxImageRgbaBytes refused(kBeyond, kBeyond);
        // The rest of the loop means something only if the allocation really was refused, so the
        // test stops here otherwise.
        ASSERT_EQ(refused.pixels, nullptr);
        // There is nothing to compare afterwards: the call passes by returning without writing
        // through the null pointer, although the destination box lies inside the stated size.
        resampleFrom(refused, *source, sourceBox, PixelBox(0.0f, 0.0f, 99.0f, 77.0f), mode);

        const auto target = makeFilled(20, 15, argb(255, 1, 2, 3));
        // Setting only the size gives a source that claims 40 × 30 pixels without having a buffer,
        // so a check of the size alone would not stop the read.
        SxImageRgbaBytes empty;
        empty.width = 40;
        empty.height = 30;
        resampleFrom(*target, empty, sourceBox, PixelBox(0.0f, 0.0f, 19.0f, 14.0f), mode);
        EXPECT_EQ(bytesOf(*target), bytesOf(*makeFilled(20, 15, argb(255, 1, 2, 3))));

        SxImageRgbaBytes kept(*source);
        // The new buffer must be obtained before the old one is given up; otherwise a refusal
        // would lose the picture or leave the new size beside the old pixels.
        resizeInPlace(kept, kBeyond, kBeyond, mode);
        EXPECT_EQ(kept.width, 40);
        EXPECT_EQ(kept.height, 30);
        EXPECT_EQ(bytesOf(kept), bytesOf(*source));
    }

    SxImageRgbaBytes covered(*source);
    // Scaling to cover also replaces the buffer, so it has to keep the old image when the new one
    // is refused.
    scaleToCoverInPlace(covered, PixelBox(0.0f, 0.0f, float(kBeyond), float(kBeyond)), ResampleMode::bilinear);
    EXPECT_EQ(bytesOf(covered), bytesOf(*source));

    const auto mask = makeAlphaRandom(40, 30, 3);
    SxImageAlphaByte refusedMask(kBeyond, kBeyond);
    ASSERT_EQ(refusedMask.pixels, nullptr);
    // The mask version needs its own guard against a missing buffer. As with colour, returning at
    // all is the check.
    resampleFrom(refusedMask, *mask, sourceBox, PixelBox(0.0f, 0.0f, 99.0f, 77.0f), ResampleMode::bilinear);
    SxImageAlphaByte keptMask(*mask);
    resizeInPlace(keptMask, kBeyond, kBeyond, ResampleMode::bilinear);
    EXPECT_EQ(keptMask.width, 40);
    EXPECT_EQ(bytesOf(keptMask), bytesOf(*mask));
}

// The preview renderer cuts its source with this: the kept part is clipped
// to the image, keeps its pixels exactly, and a box that is the wrong way
// round or an empty image leaves the image as it was.
TEST(ColourCrop, KeepsTheClippedBoxPixelForPixel)
{
    struct Case
    {
        const char* name;
        PixelBox box;
        // The size that stays follows from the inclusive edges after clipping: columns 7 to 20 of
        // an image 10 wide leave 7 to 9, three columns, and rows 4 to 20 of 6 leave 4 and 5.
        int x0, y0, w, h; // the part of the source that stays
    } cases[] = {
        {"inside", PixelBox(2, 1, 5, 3), 2, 1, 4, 3},
        {"larger than the image", PixelBox(0, 0, 299, 299), 0, 0, 10, 6},
        {"over the bottom-right corner", PixelBox(7, 4, 20, 20), 7, 4, 3, 2},
        {"over the top-left corner", PixelBox(-5, -5, 1, 0), 0, 0, 2, 1},
        {"empty box keeps everything", PixelBox(), 0, 0, 10, 6},
    };
    for (const Case& c : cases)
    {
        // The same seed gives two identical images, one to be cropped and one kept as the
        // reference.
        auto source = makeRandom(10, 6, 21);
        auto image = makeRandom(10, 6, 21);
        EXPECT_TRUE(cropInPlace(*image, c.box, ResampleMode::bilinear)) << c.name;
        // The size is asserted before the pixel loop, so a wrong crop stops here instead of being
        // read with the wrong bounds.
        ASSERT_EQ(image->width, c.w) << c.name;
        ASSERT_EQ(image->height, c.h) << c.name;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                ASSERT_EQ(image->getPixel(x, y), source->getPixel(x + c.x0, y + c.y0))
                    << c.name << " " << x << "," << y;
    }

    auto image = makeRandom(10, 6, 22);
    const std::vector<uint8_t> before = bytesOf(*image);
    // The right edge, 2, lies before the left edge, 5. Such a box is refused with false, unlike
    // the default box above, which counts as success and keeps the whole image.
    EXPECT_FALSE(cropInPlace(*image, PixelBox(5, 0, 2, 3), ResampleMode::bilinear));
    EXPECT_EQ(bytesOf(*image), before);
    SxImageRgbaBytes nothing;
    EXPECT_FALSE(cropInPlace(nothing, PixelBox(0, 0, 3, 3), ResampleMode::bilinear));
    EXPECT_EQ(nothing.width, 0);

    // A borrowed buffer is replaced by an owned one, as resizing does.
    std::vector<uint8_t> memory(4 * 4 * 4, 200);
    SxImageRgbaBytes wrapped(4, 4, memory.data());
    EXPECT_TRUE(cropInPlace(wrapped, PixelBox(1, 1, 2, 2), ResampleMode::bilinear));
    EXPECT_TRUE(wrapped.ownsPixels);
    EXPECT_NE(wrapped.pixels, memory.data());
    EXPECT_EQ(wrapped.getPixel(1, 1), argb(200, 200, 200, 200));
}

TEST(ColourResize, ScaleToCoverShowsTheCentre)
{
    // Each pixel's red byte is x / 4 and green y / 4 of an 800 × 600 image.
    SxImageRgbaBytes image(800, 600);
    // Dividing by 4 keeps both coordinates within a byte: 799 / 4 = 199 and 599 / 4 = 149.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            image.setPixel(argb(255, x / 4, y / 4, 0), x, y);
    scaleToCoverInPlace(image, PixelBox(0, 0, 299, 299), ResampleMode::nearest);
    ASSERT_EQ(image.width, 300);
    ASSERT_EQ(image.height, 300);
    // The cover box is (−50, 0, 349, 299): two source pixels per target pixel.
    EXPECT_EQ(image.getPixel(0, 0), argb(255, 100 / 4, 0, 0));
    // The last target column is 349 pixels into the cover box, so it reads source column 698, and
    // the last row reads row 598.
    EXPECT_EQ(image.getPixel(299, 299), argb(255, 698 / 4, 598 / 4, 0));
}

TEST(ColourResize, ShrinkingToABoxKeepsTheAspectAndNeverEnlarges)
{
    struct Case
    {
        int w, h;
        PixelBox box;
        int expectedW, expectedH;
    };
    // The tighter side sets the factor: 400 × 200 into 100 × 100 scales by 0.25 to 100 × 50. The
    // 50 × 40 image already fits and keeps its size.
    const Case cases[] = {{400, 200, PixelBox(0, 0, 99, 99), 100, 50},
                          {200, 400, PixelBox(0, 0, 99, 99), 50, 100},
                          {50, 40, PixelBox(0, 0, 99, 99), 50, 40}};
    for (const Case& c : cases)
    {
        SxImageRgbaBytes fit(c.w, c.h);
        shrinkToFitBox(fit, c.box);
        EXPECT_EQ(fit.width, c.expectedW);
        EXPECT_EQ(fit.height, c.expectedH);
        SxImageRgbaBytes sized(c.w, c.h);
        shrinkToBoxSize(sized, c.box);
        EXPECT_EQ(sized.width, c.expectedW);
        EXPECT_EQ(sized.height, c.expectedH);
    }
    // A wide image into a wide target is limited by the target's width.
    const PixelBox fitted = fitImageBoxInto(PixelBox(10, 20, 1009, 519), PixelBox(0, 0, 299, 99));
    // The boxes are 1000 × 500 and 300 × 100, giving factors of 0.3 across and 0.2 down. The
    // smaller one gives 200 × 100, placed at the source box's own top-left corner and not at the
    // target's.
    EXPECT_EQ(fitted, PixelBox(10, 20, 10 + 199, 20 + 99));
}

TEST(Blits, ClippedToBothImagesOnAllSides)
{
    auto source = makeRandom(10, 10, 8);
    struct Case
    {
        const char* name;
        PixelBox box;
        P at;
        int sx0, sy0, tx0, ty0, w, h; // expected copied rectangle
    };
    const Case cases[] = {
        {"top-left overhang", PixelBox(0, 0, 9, 9), P(-5, -5), 5, 5, 0, 0, 5, 5},
        {"bottom-right overhang", PixelBox(0, 0, 9, 9), P(8, 9), 0, 0, 8, 9, 4, 3},
        {"box outside the source", PixelBox(-3, -2, 4, 4), P(0, 0), 0, 0, 3, 2, 5, 5},
        {"box past the source", PixelBox(7, 8, 12, 12), P(1, 1), 7, 8, 1, 1, 3, 2},
        {"inside", PixelBox(2, 3, 4, 5), P(6, 1), 2, 3, 6, 1, 3, 3},
    };
    for (const Case& c : cases)
    {
        auto colour = makeFilled(12, 12, argb(1, 1, 1, 1));
        blitFrom(*colour, *source, c.box, c.at);
        auto alphaSource = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(10, 10));
        // The mask is taken from channel 1, which is compared with the red byte below, so one
        // expected word can serve both the colour and the mask blit.
        source->copyChannelTo(*alphaSource, 1);
        auto alpha = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(12, 12));
        // Filled with 1 to match the red byte of the colour fill, so pixels that were not copied
        // also agree with the expected word.
        std::fill(alpha->pixels, alpha->pixels + alpha->byteCount(), uint8_t(1));
        blitFrom(*alpha, *alphaSource, c.box, c.at);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
            {
                const bool copied = x >= c.tx0 && x < c.tx0 + c.w && y >= c.ty0 && y < c.ty0 + c.h;
                const uint32_t expected =
                    copied ? source->getPixel(x - c.tx0 + c.sx0, y - c.ty0 + c.sy0) : argb(1, 1, 1, 1);
                ASSERT_EQ(colour->getPixel(x, y), expected) << c.name << " at " << x << "," << y;
                ASSERT_EQ(alpha->getRow(y)[x], ColourWord::red(expected)) << c.name << " at " << x << "," << y;
            }
    }
}

TEST(Blits, MissingTheTargetDrawsNothing)
{
    auto source = makeRandom(4, 4, 9);
    auto target = makeFilled(4, 4, argb(3, 3, 3, 3));
    blitFrom(*target, *source, PixelBox(0, 0, 3, 3), P(10, 0));
    // At −4 the four columns end at −1, exactly one short of the target, which catches a clip that
    // is off by one.
    blitFrom(*target, *source, PixelBox(0, 0, 3, 3), P(-4, 0));
    EXPECT_EQ(bytesOf(*target), bytesOf(*makeFilled(4, 4, argb(3, 3, 3, 3))));
}

TEST(Blits, FloatGreyImagesClipLikeColourImages)
{
    // Both images are views onto these vectors, so the result of the blit can be read directly
    // from out.
    std::vector<float> in(16), out(9, -1.0f);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = float(i);
    FloatGrayImage source{in.data(), 4, 4};
    FloatGrayImage target{out.data(), 3, 3};
    // Moving two columns left drops source columns 0 and 1, and one row down leaves the first
    // target row at −1. Source row 0 gives 2 and 3, row 1 gives 6 and 7, and the third column has
    // no source left.
    target.blitFrom(source, PixelBox(0, 0, 3, 3), P(-2, 1));
    EXPECT_EQ(out, (std::vector<float>{-1, -1, -1, 2, 3, -1, 6, 7, -1}));
}

TEST(RectCopies, RowsAreCopiedWithoutClipping)
{
    auto source = makeRandom(6, 5, 12);
    auto target = makeFilled(4, 4, 0);
    // Nothing is clipped here, so the caller must choose a box that lies within the source and
    // also fits the target: columns 2 to 4 go to 1 to 3, and rows 1 to 3 go to 0 to 2.
    copyRectFrom(*target, *source, PixelBox(2, 1, 4, 3), P(1, 0));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const bool copied = x >= 1 && x <= 3 && y <= 2;
            EXPECT_EQ(target->getPixel(x, y), copied ? source->getPixel(x + 1, y + 1) : 0u);
        }

    auto grey = makeAlpha(3, 2, {1, 2, 3, 4, 5, 6});
    auto fromGrey = makeFilled(2, 2, 0);
    // Each mask byte is repeated into all four bytes of the pixel, alpha included, so the value 2
    // becomes argb(2, 2, 2, 2).
    copyRectFromAlpha(*fromGrey, *grey, PixelBox(1, 0, 2, 1), P(0, 0));
    EXPECT_EQ(fromGrey->getPixel(0, 0), argb(2, 2, 2, 2));
    EXPECT_EQ(fromGrey->getPixel(1, 1), argb(6, 6, 6, 6));

    SxImageRgbaFloat floats(3, 3), floatTarget(2, 2);
    // Every float gets a different value, so a copy that is off by a channel, pixel or row cannot
    // match by chance.
    for (size_t i = 0; i < floats.floatCount(); ++i)
        floats.pixels[i] = float(i);
    floatTarget.copyRectFrom(floats, PixelBox(1, 1, 2, 2), P(0, 0));
    EXPECT_EQ(floatTarget.getPixel(0, 0).c[0], floats.getPixel(1, 1).c[0]);
    EXPECT_EQ(floatTarget.getPixel(1, 1).c[3], floats.getPixel(2, 2).c[3]);
}

TEST(AlphaResample, ModesTable)
{
    auto source = makeAlpha(4, 1, {10, 20, 60, 100});
    struct Case
    {
        ResampleMode mode;
        std::vector<int> expected; // 4 pixels onto 2
    };
    // Alpha boxes use the distance between the edges: (0..3) onto (0..1)
    // steps by 3 for nearest and by 3 / 1 for the area footprint.
    const Case cases[] = {{ResampleMode::nearest, {10, 100}},
                          {ResampleMode::areaAverage, {30, 100}},
                          {ResampleMode::automatic, {30, 100}},
                          {ResampleMode::colourBilinear, {7, 7}},
                          {static_cast<ResampleMode>(9), {7, 7}}};
    for (const Case& c : cases)
    {
        auto target = makeAlpha(2, 1, {7, 7});
        resampleFrom(*target, *source, PixelBox(0, 0, 3, 0), PixelBox(0, 0, 1, 0), c.mode);
        EXPECT_EQ(target->pixels[0], c.expected[0]) << "mode " << int(c.mode);
        EXPECT_EQ(target->pixels[1], c.expected[1]) << "mode " << int(c.mode);
    }
}

TEST(AlphaResample, AreaOntoABoxOneRowHighAveragesTheRowsItCovers)
{
    // The box (0, 0, 1, 0) has no height to divide by; it maps as if one row
    // spanned the step from its top to the next row.
    auto source = makeAlpha(2, 4, {10, 10, 20, 20, 30, 30, 40, 40});
    auto target = makeAlpha(2, 1, {7, 7});
    // The source rows span 3 − 0 = 3, so the single target row covers rows 0 to 2: (10 + 20 + 30)
    // / 3 = 20. Including the fourth row would give 25.
    resampleFrom(*target, *source, PixelBox(0, 0, 1, 3), PixelBox(0, 0, 1, 0), ResampleMode::areaAverage);
    EXPECT_EQ(bytesOf(*target), (std::vector<uint8_t>{20, 20}));
}

TEST(AlphaResample, BoxesAreTakenAsWholeNumbersAndEqualSizesBlit)
{
    auto source = makeAlphaRandom(6, 6, 13);
    auto target = makeAlpha(6, 6, {});
    // Cutting off the fractions turns both boxes into 0 to 5, so the pixels are copied unchanged.
    // Kept as fractions, the widths would be 5.2 and 5.3 and the mask would be resampled.
    resampleFrom(*target, *source, PixelBox(0.7f, 0.2f, 5.9f, 5.5f), PixelBox(0.0f, 0.0f, 5.3f, 5.0f),
                 ResampleMode::bilinear);
    EXPECT_EQ(bytesOf(*target), bytesOf(*source));
}

TEST(AlphaResize, AutomaticModeChoosesTheOppositeOfTheColourImage)
{
    // Masks are enlarged by area average and shrunk bilinearly; an unchanged
    // width leaves the choice to the resampler, which averages.
    auto step = makeAlpha(2, 1, {0, 255});
    // Averaging repeats each pixel and keeps the edge hard, whereas bilinear enlarging would put
    // values between 0 and 255 around the step.
    resizeInPlace(*step, 4, 1, ResampleMode::automatic);
    EXPECT_EQ(bytesOf(*step), (std::vector<uint8_t>{0, 0, 255, 255}));

    auto source = makeAlphaRandom(12, 12, 14);
    struct Case
    {
        int w, h;
        ResampleMode same;
    };
    // The width alone decides: 20 × 6 is wider but lower than the source and is still averaged.
    const Case cases[] = {{6, 6, ResampleMode::bilinear},
                          {20, 20, ResampleMode::areaAverage},
                          {20, 6, ResampleMode::areaAverage},
                          {12, 6, ResampleMode::areaAverage}};
    for (const Case& c : cases)
    {
        SxImageAlphaByte automatic(*source), explicitMode(*source);
        resizeInPlace(automatic, c.w, c.h, ResampleMode::automatic);
        resizeInPlace(explicitMode, c.w, c.h, c.same);
        EXPECT_EQ(automatic.width, c.w);
        EXPECT_EQ(automatic.height, c.h);
        EXPECT_EQ(bytesOf(automatic), bytesOf(explicitMode)) << c.w << " x " << c.h;
    }
    SxImageAlphaByte bilinear(*source), area(*source);
    resizeInPlace(bilinear, 20, 20, ResampleMode::bilinear);
    resizeInPlace(area, 20, 20, ResampleMode::areaAverage);
    EXPECT_NE(bytesOf(bilinear), bytesOf(area)); // the table tells the modes apart

    // Halving averages 2 × 2 blocks.
    SxImageAlphaByte half(*source);
    resizeInPlace(half, 6, 6, ResampleMode::areaAverage);
    // Target pixel (3, 2) covers columns 6 and 7 of rows 4 and 5, so resizing steps by the size
    // ratio 12 / 6 = 2. The edge distances 11 / 5 = 2.2 would also take in column 8 and row 6.
    EXPECT_EQ(half.getRow(2)[3],
              (source->getRow(4)[6] + source->getRow(4)[7] + source->getRow(5)[6] + source->getRow(5)[7]) / 4);

    SxImageAlphaByte cleared(*source);
    resizeInPlace(cleared, 3, 2, ResampleMode::noContent);
    EXPECT_EQ(bytesOf(cleared), std::vector<uint8_t>(6, 0));
}

TEST(TiledFill, RepeatsTheTile)
{
    auto tile = makeRandom(3, 2, 15);
    auto colour = makeFilled(8, 5, 0);
    fillTiledFrom(*colour, *tile, 1.0f);
    // The target is not a multiple of the tile, 8 against 3 and 5 against 2, so the last repeat is
    // cut off in both directions.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(colour->getPixel(x, y), tile->getPixel(x % 3, y % 2));

    auto greyTile = makeAlpha(3, 2, {1, 2, 3, 4, 5, 6});
    auto grey = makeAlpha(5, 3, {});
    // The offset is the position in the tile where the target's first pixel starts: column 1 gives
    // 2, 3 and then wraps to 1. The third row wraps back to the tile's first.
    fillTiledFrom(*grey, *greyTile, 1.0f, P(1, 0));
    EXPECT_EQ(bytesOf(*grey), (std::vector<uint8_t>{2, 3, 1, 2, 3, 5, 6, 4, 5, 6, 2, 3, 1, 2, 3}));
    // A negative offset wraps into the tile rather than reading before it.
    fillTiledFrom(*grey, *greyTile, 1.0f, P(-1, -1));
    // Offset (−1, −1) wraps to column 2 of row 1, so the first byte is 6, and the second row
    // starts with the 3 of tile row 0.
    EXPECT_EQ(bytesOf(*grey), (std::vector<uint8_t>{6, 4, 5, 6, 4, 3, 1, 2, 3, 1, 6, 4, 5, 6, 4}));
}

TEST(TiledFill, SmallScalesTileAShrunkCopy)
{
    SxImageAlphaByte tile(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tile.getRow(y)[x] = uint8_t(x < 4 ? 0 : 200);
    SxImageAlphaByte target(6, 1);
    // A scale of 0.25 turns the 8 × 8 tile into 2 × 2 before it is repeated. The checks compare
    // pixels with each other, so they do not depend on the exact values the shrinking gives.
    fillTiledFrom(target, tile, 0.25f, P(0, 0));
    // The 2 × 2 copy is dark then light; it repeats every two pixels.
    EXPECT_LT(target.pixels[0], target.pixels[1]);
    EXPECT_EQ(target.pixels[0], target.pixels[2]);
    EXPECT_EQ(target.pixels[1], target.pixels[5]);
}

TEST(NineSlice, PiecesLandInTheirRegions)
{
    // Pieces of 3 × 3 scaled by 0.7 are 2 wide, spanning 3 pixels (inclusive
    // boxes), so corners copy exactly.
    std::vector<SxRef<SxImageRgbaBytes>> pieces;
    // The slots are plain pointers, while the vector holds the references that keep the pieces
    // alive. Growing the vector moves only those references, so the pointers stay valid.
    std::array<const SxImageRgbaBytes*, 9> slots{};
    for (int n = 0; n < 9; ++n)
    {
        pieces.push_back(makeFilled(3, 3, argb(255, 20 * n, 0, 0)));
        slots[size_t(n)] = pieces.back().get();
    }
    // Piece 0 has red 0 just like this background, so alpha tells them apart: 255 means a piece
    // was drawn and 250 means the pixel was left alone.
    auto frame = makeFilled(12, 12, argb(0, 0, 0, 250));
    drawNineSliceFrame(*frame, slots, 0.7f, PixelBox(1, 1, 10, 10));
    struct Probe
    {
        int x, y, piece;
    };
    // The slots run row by row from the top left, so 4 is the centre and 8 the bottom-right
    // corner. The probes take the box's four corners and a point inside each edge and the middle.
    const Probe probes[] = {{1, 1, 0},  {5, 1, 1},  {10, 1, 2}, {1, 5, 3},  {5, 5, 4},
                            {10, 5, 5}, {1, 10, 6}, {5, 10, 7}, {10, 10, 8}};
    for (const Probe& p : probes)
    {
        const uint32_t word = frame->getPixel(p.x, p.y);
        EXPECT_EQ(ColourWord::alpha(word), 255) << p.piece;
        // One step of tolerance allows for rounding where a piece is stretched; neighbouring
        // pieces are 20 apart, so a mix-up still fails.
        EXPECT_NEAR(ColourWord::red(word), 20 * p.piece, 1) << p.piece;
    }
    // The box runs from 1 to 10 in a frame 12 wide, so the outermost ring must not be drawn on.
    EXPECT_EQ(frame->getPixel(0, 0), argb(0, 0, 0, 250));
    EXPECT_EQ(frame->getPixel(11, 11), argb(0, 0, 0, 250));

    // Without a centre the middle keeps its pixels.
    auto open = makeFilled(12, 12, argb(0, 0, 0, 250));
    // A null slot means that the piece is skipped; the middle is not filled with anything in its
    // place.
    slots[4] = nullptr;
    drawNineSliceFrame(*open, slots, 0.7f, PixelBox(1, 1, 10, 10));
    EXPECT_EQ(open->getPixel(5, 5), argb(0, 0, 0, 250));
}
