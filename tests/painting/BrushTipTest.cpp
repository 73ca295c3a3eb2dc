/*
 * Checks the CPU side of brushes: how a tip image is built, how one dab of it changes an image,
 * how lists of strokes are rendered, shuffled and coloured, and how a texture scales alpha. The
 * parts build on each other, since a stroke's level and a tip's pixels together give the weight of
 * a dab. Dab tests mostly use FlatBrush, whose tip is set directly, so expected values follow from
 * the arithmetic alone. Many expected numbers depend on fractions being cut off, not rounded.
 */
#include "BrushTestSupport.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageRgbaFloat.h"
#include "painting/brushes/BrushDabs.h"
#include "painting/brushes/StrokeListOps.h"
#include "painting/brushes/SxBrush.h"
#include "painting/brushes/SxPencilBrush.h"
#include "painting/strokes/SxStroke.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
// Takes x before y, while the image is addressed by row first.
uint8_t at(const SxImageAlphaByte& image, int x, int y)
{
    return image.getRow(y)[x];
}

void fillAlpha(SxImageAlphaByte& image, uint8_t value)
{
    std::fill(image.pixels, image.pixels + image.byteCount(), value);
}

} // namespace

TEST(BrushTip, SmoothstepProfileAndHardDisc)
{
    // The arguments are diameter, softness and the peak value of the tip.
    SxBrush soft(10.0f, 1.0f, 1.0f);
    soft.buildTip();
    const SxImageAlphaByte& tip = *soft.getTip();
    ASSERT_EQ(tip.width, 10);
    ASSERT_EQ(tip.height, 10);
    EXPECT_EQ(at(tip, 5, 5), 255);
    // The centre is (5, 5) and the radius 5. With t = 1 - distance / 5 the value is 255 × (3t² -
    // 2t³): distance 2 gives t = 0.6 and 165.2, cut to 165, and distance 4 gives t = 0.2 and 26.5,
    // cut to 26.
    EXPECT_EQ(at(tip, 5, 7), 165);
    EXPECT_EQ(at(tip, 9, 5), 26);
    EXPECT_EQ(at(tip, 0, 5), 0);

    SxBrush hard(10.0f, 0.0f, 1.0f);
    hard.buildTip();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
        {
            // The edge itself is outside: pixel (1, 2) is exactly 5 from the centre and must be 0.
            const float d = std::hypot(float(x) - 5.0f, float(y) - 5.0f);
            EXPECT_EQ(at(*hard.getTip(), x, y), d < 5.0f ? 255 : 0) << x << "," << y;
        }

    // A diameter below one pixel still gives a tip of one pixel, not an empty image.
    SxBrush tiny(0.4f, 1.0f, 1.0f);
    tiny.buildTip();
    EXPECT_EQ(tiny.getTip()->width, 1);
    EXPECT_EQ(tiny.getTip()->height, 1);

    SxBrush half(10.9f, 1.0f, 0.5f); // the diameter is kept whole
    EXPECT_EQ(half.diameter, 10.0f);
    half.buildTip();
    // Half of 255 is 127.5, and the fraction is cut.
    EXPECT_EQ(at(*half.getTip(), 5, 5), 127);
}

TEST(BrushTip, ShapeImageSetsAspectAndScalesTheProfile)
{
    // Softness 0 makes the profile 1 inside the disc, so the tip shows the shape's bytes
    // unchanged.
    SxBrush brush(10.0f, 0.0f, 1.0f);
    brush.shape = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(20, 10));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            brush.shape->getRow(y)[x] = uint8_t(x < 10 ? 100 : 200);
    brush.buildTip();
    // The width follows the diameter and the height follows the shape's 2 to 1 aspect, which gives
    // 10 × 5.
    ASSERT_EQ(brush.getTip()->width, 10);
    ASSERT_EQ(brush.getTip()->height, 5);
    // Centre (5, 2.5), radius 5: (2, 2) is inside and reads shape column 4.
    EXPECT_EQ(at(*brush.getTip(), 2, 2), 100);
    // Column 7 reads shape column 14, in the half that holds 200.
    EXPECT_EQ(at(*brush.getTip(), 7, 2), 200);
}

TEST(BrushTip, ScaledTipIsTheTipAtOneAndACachedCopyOtherwise)
{
    SxBrush brush(10.0f, 1.0f, 1.0f);
    // The order matters: the first call has no tip yet and must build it before getTip is
    // compared.
    SxImageAlphaByte* same = brush.scaledTip(1.0f); // builds the tip first
    EXPECT_EQ(same, brush.getTip());
    SxImageAlphaByte* half = brush.scaledTip(0.5f);
    ASSERT_NE(half, brush.getTip());
    EXPECT_EQ(half->width, 5);
    EXPECT_EQ(half->height, 5);
    EXPECT_EQ(brush.scaledTip(0.5f), half) << "the second call returns the cached copy";
    EXPECT_EQ(brush.sampleTip(2.0f, 2.0f), at(*half, 2, 2)) << "sampleTip reads the last returned image";

    EXPECT_LT(at(*half, 1, 2), 255) << "a soft copy";
    brush.softness = 0.0f;
    // Rebuilding has to drop the cached copy as well. The scale stays 0.5, so a cache that looked
    // only at the scale would return the soft copy. The old pointer is not used again after this.
    brush.buildTip();
    const SxImageAlphaByte* fresh = brush.scaledTip(0.5f);
    EXPECT_EQ(at(*fresh, 1, 2), 255) << "a copy of the new hard tip, not the old soft one";
    EXPECT_EQ(at(*fresh, 2, 2), 255);

    // Column 7 does not exist in the 5 × 5 copy, so the check works only if this call makes
    // sampleTip read the full tip again.
    brush.scaledTip(1.0f);
    EXPECT_EQ(brush.sampleTip(7.0f, 5.0f), at(*brush.getTip(), 7, 5)) << "the tip again after scaledTip(1)";
}

TEST(AlphaDabs, PaintAndEraseArithmetic)
{
    struct Case
    {
        const char* name;
        uint8_t tipValue, before;
        bool erase;
        // Painting takes a level from 0 to 255, erasing a factor from 0 to 1. One float field
        // holds both.
        float level;
        uint8_t after;
    };
    // Painting moves a pixel towards 255 by its weight: 128 onto 128 gives 128 + 127 × 128 / 255 =
    // 191.7, cut to 191. Erasing subtracts the tip value and stops at 0: 200 - 128 = 72, and 200 -
    // 255 becomes 0. It does not scale the pixel, which would have given 99 in place of 72.
    const Case cases[] = {
        {"paint 255 onto 0", 255, 0, false, 255, 255}, {"paint 255 onto 100", 255, 100, false, 255, 255},
        {"paint 128 onto 0", 255, 0, false, 128, 128}, {"paint 128 onto 128", 255, 128, false, 128, 191},
        {"erase full", 255, 200, true, 1.0f, 0},       {"erase tip 128 from 200", 128, 200, true, 1.0f, 72},
        {"erase tip 0", 0, 200, true, 1.0f, 200},
    };
    for (const Case& c : cases)
    {
        SxImageAlphaByte image(3, 3);
        fillAlpha(image, c.before);
        FlatBrush brush(3, 3, c.tipValue);
        // The centre (1.5, 1.5) is half the tip's size, so the 3 × 3 tip lies exactly on the
        // image.
        if (c.erase)
            eraseBrushDab(image, nullptr, {1.5f, 1.5f}, brush, c.level);
        else
            paintBrushDab(image, nullptr, {1.5f, 1.5f}, uint8_t(c.level), brush);
        EXPECT_EQ(at(image, 1, 1), c.after) << c.name;
    }

    // A mask scales the weight; a mask byte of 0 protects the pixel.
    SxImageAlphaByte image(2, 1), mask(2, 1);
    mask.getRow(0)[0] = 0;
    mask.getRow(0)[1] = 128;
    FlatBrush brush(2, 1, 255);
    paintBrushDab(image, &mask, {1.0f, 0.5f}, 255, brush);
    EXPECT_EQ(at(image, 0, 0), 0);
    EXPECT_EQ(at(image, 1, 0), 128);
}

TEST(AlphaDabs, FootprintIsClippedToTheTarget)
{
    // Tip pixel (x, y) holds 10 x + y + 1, so the copied pixels show which
    // tip pixels landed where.
    FlatBrush brush(10, 10, 0);
    // The highest value is 100, so the pattern fits a byte and no two tip pixels share a value.
    // Level 255 onto 0 then copies the tip byte for byte.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            brush.getTip()->getRow(y)[x] = uint8_t(10 * x + y + 1);
    SxImageAlphaByte image(6, 6);
    // The tip's left edge falls at -2.3 - 5 = -7.3 and is placed at -7, not rounded down to -8.
    // Tip columns 7, 8 and 9 therefore land on image columns 0, 1 and 2, and the same holds for
    // rows.
    paintBrushDab(image, nullptr, {-2.3f, -2.3f}, 255, brush);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
        {
            const int expected = x <= 2 && y <= 2 ? 10 * (x + 7) + (y + 7) + 1 : 0;
            EXPECT_EQ(at(image, x, y), expected) << x << "," << y;
        }

    // A tip larger than the target covers every pixel under it; one wholly
    // outside changes nothing.
    SxImageAlphaByte small(3, 2);
    FlatBrush big(40, 40, 255);
    paintBrushDab(small, nullptr, {1.0f, 1.0f}, 200, big);
    for (size_t i = 0; i < small.byteCount(); ++i)
        EXPECT_EQ(small.pixels[i], 200);
    paintBrushDab(small, nullptr, {-100.0f, 1.0f}, 255, brush);
    // C++ does not define the conversion of such values to int, so a position like this has to be
    // caught while it is still a float.
    paintBrushDab(small, nullptr, {1.0e30f, std::nanf("")}, 255, brush);
    for (size_t i = 0; i < small.byteCount(); ++i)
        EXPECT_EQ(small.pixels[i], 200);
}

TEST(FloatAndColourDabs, PaintEraseAndClone)
{
    std::vector<float> values(4, 0.5f);
    FloatGrayImage grey;
    // The grey image only points at the vector's memory, so the vector must not be resized while
    // the image is in use.
    grey.pixels = values.data();
    grey.width = 2;
    grey.height = 2;
    FlatBrush brush(2, 2, 255);
    paintBrushDabFloat(grey, nullptr, {1.0f, 1.0f}, 0.5f, brush);
    // Half of the way from 0.5 to 1 is added: 0.5 + 0.5 × 0.5.
    EXPECT_FLOAT_EQ(values[3], 0.75f);

    SxImageRgbaBytes colour(2, 2);
    fill(colour, ColourWord::make(255, 0, 0, 0));
    paintBrushDabRgba(colour, nullptr, {1.0f, 1.0f}, ColourWord::make(255, 200, 100, 50), brush, 1.0f);
    EXPECT_EQ(colour.getPixel(0, 0), ColourWord::make(255, 200, 100, 50));

    // A mask of half the target's width is sampled at half the position.
    SxImageRgbaBytes wide(4, 1);
    SxImageAlphaByte halfMask(2, 1);
    halfMask.getRow(0)[0] = 255;
    halfMask.getRow(0)[1] = 0;
    FlatBrush strip(4, 1, 255);
    paintBrushDabRgba(wide, &halfMask, {2.0f, 0.5f}, 0xffffffffu, strip, 1.0f);
    EXPECT_EQ(ColourWord::alpha(wide.getPixel(0, 0)), 255);
    // Target column 3 maps to mask column 1, whose byte of 0 protects the pixel.
    EXPECT_EQ(ColourWord::alpha(wide.getPixel(3, 0)), 0);

    FlatBrush eraser(2, 2, 55);
    // Erasing lowers alpha only, here by the tip value of 55; the colour bytes stay as they were.
    eraseBrushDab(colour, nullptr, {1.0f, 1.0f}, eraser);
    EXPECT_EQ(colour.getPixel(1, 1), ColourWord::make(200, 200, 100, 50));

    SxImageRgbaBytes target(4, 4), source(4, 4);
    fill(source, ColourWord::make(255, 10, 20, 30));
    FlatBrush four(4, 4, 255);
    const PixelBox box(1.0f, 1.0f, 2.9f, 99.0f); // clipped to the target, edges truncated
    // The tip covers the whole target, so the box alone decides what is copied. Its right edge of
    // 2.9 is cut to 2 and column 2 is still included; its bottom edge of 99 stops at the last row.
    copyBrushDabFromSource(target, source, nullptr, {2.0f, 2.0f}, four, &box, 1.0f);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(target.getPixel(x, y), x >= 1 && x <= 2 && y >= 1 ? source.getPixel(x, y) : 0u) << x << "," << y;
}

TEST(RenderStrokes, OpacityBecomesALevelAndEraseStrokesErase)
{
    struct Case
    {
        float opacity;
        int style;
        uint8_t before, centre;
    };
    // Opacity 0.5 becomes level 127.5, cut to 127. Opacity 1.5 ends as level 1, so it is taken as
    // a level already and not multiplied by 255. Erasing at 0.5 takes half of the full tip from
    // 255, which leaves 127.
    for (const Case& c : {Case{0.5f, 0, 0, 127}, Case{1.5f, 0, 0, 1}, Case{1.0f, 0, 0, 255},
                          Case{1.0f, SxStroke::eraseStyle, 255, 0}, Case{0.5f, SxStroke::eraseStyle, 255, 127}})
    {
        SxImageAlphaByte mask(12, 12);
        fillAlpha(mask, c.before);
        // Diameter 10 around (6, 6) puts the tip's corner at (1, 1), so pixel (6, 6) gets the
        // tip's peak and (0, 0) stays outside.
        renderStrokes(mask, {strokeOf({{6.0f, 6.0f}}, c.opacity, 10.0f, c.style)});
        EXPECT_EQ(at(mask, 6, 6), c.centre) << c.opacity << " style " << c.style;
        EXPECT_EQ(at(mask, 0, 0), c.before) << "outside the dab";
    }
}

TEST(RenderStrokes, EachCallHasItsOwnBrushAcrossThreads)
{
    // Strokes of alternating, fractional diameters; two threads rendering at
    // once must each get what one thread alone gets.
    std::vector<SxStroke> strokes;
    // Neighbouring strokes differ in diameter, so the tip has to change from stroke to stroke. A
    // brush shared between threads would then be swapped in the middle of the other thread's work.
    for (int i = 0; i < 40; ++i)
        strokes.push_back(
            strokeOf({{float(5 + i), 20.0f}, {float(30 - i / 2), 30.0f}}, 0.3f, i % 2 == 0 ? 6.5f : 21.25f));
    SxImageAlphaByte alone(64, 48);
    renderStrokes(alone, strokes);

    // The vector keeps its size from here on, because the threads hold references to its elements.
    // Each thread writes its own image, and both only read the strokes.
    std::vector<SxImageAlphaByte> results(2, SxImageAlphaByte(64, 48));
    std::vector<std::thread> threads;
    for (auto& image : results)
        threads.emplace_back(
            [&image, &strokes]
            {
                // Repeating the work makes it more likely that the two threads really overlap.
                for (int n = 0; n < 10; ++n)
                {
                    fillAlpha(image, 0);
                    renderStrokes(image, strokes);
                }
            });
    // Both threads must be finished before their images are compared.
    for (auto& t : threads)
        t.join();
    for (const auto& image : results)
        EXPECT_EQ(std::memcmp(image.pixels, alone.pixels, alone.byteCount()), 0);

    // A diameter no tip image can have is skipped, not allocated.
    SxImageAlphaByte mask(4, 4);
    // Neither a diameter beyond the range of int nor one that is not a number may reach the tip's
    // size calculation.
    renderStrokes(mask, {strokeOf({{2.0f, 2.0f}}, 1.0f, 3.0e9f), strokeOf({{2.0f, 2.0f}}, 1.0f, std::nanf(""))});
    EXPECT_EQ(at(mask, 2, 2), 0);
}

TEST(StrokeLists, ShuffleReachesEveryPositionAndRepeatsForASeed)
{
    // The opacity serves as a label here: it holds the stroke's first position, and order reads it
    // back after the shuffle.
    auto numbered = [](int n)
    {
        std::vector<SxStroke> list;
        for (int i = 0; i < n; ++i)
            list.push_back(strokeOf({}, float(i)));
        return list;
    };
    auto order = [](const std::vector<SxStroke>& list)
    {
        std::vector<int> o;
        for (const auto& s : list)
            o.push_back(int(s.mOpacity));
        return o;
    };

    auto one = numbered(1);
    shuffleStrokes(one, 3);
    // A list of one has nothing to swap and must come through unchanged.
    EXPECT_EQ(order(one), std::vector<int>{0});

    // Over many seeds the last stroke must leave its place and every stroke
    // must reach the last place.
    std::vector<bool> reachedLast(5, false);
    bool lastMoved = false;
    for (int seed = 0; seed < 200; ++seed)
    {
        // Each seed starts from a fresh list in order, so the result depends on the seed alone and
        // can be compared with the second run below.
        auto list = numbered(5);
        shuffleStrokes(list, seed);
        auto o = order(list);
        std::vector<int> sorted = o;
        std::sort(sorted.begin(), sorted.end());
        // The sorted labels show that no stroke was lost or doubled.
        ASSERT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4}));
        reachedLast[size_t(o.back())] = true;
        lastMoved = lastMoved || o.back() != 4;

        auto again = numbered(5);
        shuffleStrokes(again, seed);
        EXPECT_EQ(order(again), o) << "seed " << seed;
    }
    EXPECT_TRUE(lastMoved);
    // In a fair shuffle, a given stroke misses the last place in all 200 runs with a chance of 0.8
    // to the power 200, about 4e-20. A failure therefore points to the shuffle and not to bad
    // luck.
    for (bool b : reachedLast)
        EXPECT_TRUE(b);
}

TEST(StrokeLists, ColourFromTheImageUnderTheMiddlePoint)
{
    SxImageRgbaBytes image(4, 4);
    // Red and green hold the position, so a wrong pixel also tells where it was read.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(ColourWord::make(255, uint8_t(x * 10), uint8_t(y * 10), 7), x, y);
    // The first stroke's middle point (2.7, 1.2) is cut to pixel (2, 1). The second stroke's only
    // point lies left of and below the image, which leads to (0, 3).
    std::vector<SxStroke> strokes{strokeOf({{0, 0}, {2.7f, 1.2f}, {3, 3}}, 1.0f), strokeOf({{-5, 100}}, 1.0f),
                                  strokeOf({}, 1.0f)};
    strokes[2].setColour(0x12345678u);
    colourStrokesFromImage(image, strokes);
    EXPECT_EQ(strokes[0].getColour(), image.getPixel(2, 1));
    EXPECT_EQ(strokes[1].getColour(), image.getPixel(0, 3)) << "clamped into the image";
    EXPECT_EQ(strokes[2].getColour(), 0x12345678u) << "no points: the colour stays";
}

TEST(StrokeLists, TextureScalesAlpha)
{
    SxImageRgbaBytes image(4, 2);
    fill(image, ColourWord::make(200, 1, 2, 3));
    SxImageAlphaByte texture(2, 1);
    texture.getRow(0)[0] = 128;
    texture.getRow(0)[1] = 255;

    SxRef<SxImageRgbaBytes> copy = image.clone();
    // The result goes into a copy here; the next call uses one image as both source and target,
    // which must work too.
    applyTextureToAlpha(image, *copy, texture, 1.0f, 1.0f, true);
    EXPECT_EQ(copy->getPixel(0, 0), ColourWord::make(100, 1, 2, 3)) << "texel 128 scales 200 to 100";
    // The texture has a single row, so row 1 of the image wraps back to it; column 1 reads 255 and
    // keeps 200.
    EXPECT_EQ(copy->getPixel(1, 1), ColourWord::make(200, 1, 2, 3));
    EXPECT_EQ(copy->getPixel(2, 0), ColourWord::make(100, 1, 2, 3)) << "the texture tiles";

    applyTextureToAlpha(image, image, texture, 1.0f, 0.0f, true);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(ColourWord::alpha(image.getPixel(x, 1)), 0) << "amount 0 clears every alpha";

    SxImageRgbaBytes hard(2, 1);
    fill(hard, ColourWord::make(200, 1, 2, 3));
    // The threshold is 255 × (1 - 0.4). Texel 128 lies below it and clears its pixel, while texel
    // 255 lies above it and leaves 200 whole.
    applyTextureToAlpha(hard, hard, texture, 1.0f, 0.4f, false); // c = 153: a threshold without the smooth ramp
    EXPECT_EQ(ColourWord::alpha(hard.getPixel(0, 0)), 0);
    EXPECT_EQ(ColourWord::alpha(hard.getPixel(1, 0)), 200);
}

TEST(StrokeLists, TextureScalesAMask)
{
    SxImageAlphaByte texture(2, 1);
    texture.getRow(0)[0] = 128;
    texture.getRow(0)[1] = 255;
    const struct
    {
        const char* name;
        bool linear;
        float strength, amount;
        int lowTexel, highTexel; // the mask of 200 afterwards under texels 128 and 255
    } cases[] = {
        {"linear at strength 0.75: g = t", true, 0.75f, 1.0f, 100, 200},
        {"linear at strength 0: g = t / 4", true, 0.0f, 1.0f, 25, 49},
        {"linear, half amount", true, 0.75f, 0.5f, 150, 200},
        // Brightness -0.15 then contrast 0.45 give g = 240 for 255 and 95 for 128.
        {"tone curve", false, 0.0f, 1.0f, 74, 188},
    };
    for (const auto& c : cases)
    {
        SxImageAlphaByte mask(4, 1);
        // The call changes the mask in place, so each case starts from a new one.
        fillAlpha(mask, 200);
        applyTextureToMask(mask, texture, 1.0f, c.strength, c.linear, c.amount);
        EXPECT_EQ(at(mask, 0, 0), c.lowTexel) << c.name;
        EXPECT_EQ(at(mask, 1, 0), c.highTexel) << c.name;
        EXPECT_EQ(at(mask, 2, 0), c.lowTexel) << c.name << ": the texture tiles";
    }
}

TEST(BrushTip, PencilTipFallsOffFasterThanTheRoundTip)
{
    SxPencilBrush pencil(10.0f, 1.0f, 1.0f);
    pencil.buildTip();
    EXPECT_EQ(at(*pencil.getTip(), 5, 5), 255);
    // The values fit the fourth power of t = 1 - distance / 5: 0.6 gives 33.05, where the round
    // tip has 165, and 0.2 gives 0.4, which is cut to 0.
    EXPECT_EQ(at(*pencil.getTip(), 5, 7), 33);
    EXPECT_EQ(at(*pencil.getTip(), 9, 5), 0);
    EXPECT_EQ(pencil.scaledTip(0.5f)->width, 5) << "the scaled copy of the base brush";

    // A shape image keeps the smoothstep edge.
    SxPencilBrush shaped(10.0f, 1.0f, 1.0f);
    shaped.shape = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(10, 10));
    // A shape of 255 all over leaves the profile unscaled, so the value can be compared with the
    // round tip's 165 at the same place.
    fillAlpha(*shaped.shape, 255);
    shaped.buildTip();
    EXPECT_EQ(at(*shaped.getTip(), 5, 7), 165);
}
