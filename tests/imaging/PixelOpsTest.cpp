/*
 * Pins the exact bytes that the pixel operations produce, from blends of a single pixel up to
 * whole images worked through boxes, masks and opacities. Images are built from known words or
 * random bytes, changed in place by the call under test, then read back and compared with
 * hand-worked values or with a copy taken beforehand. Many expected values depend on truncation,
 * so 127 and 128 are different answers here, and several tests require two functions to agree on
 * the same number. Box edges are inclusive: a box from 1,1 to 2,2 covers four pixels.
 */
#include "ImageTestHelpers.h"

#include "imaging/PixelBlend.h"
#include "imaging/SxImagePixelOps.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using namespace ImageTestHelpers;

namespace
{
// Lays a colour word out as the bytes the blend functions work on: alpha first, then red, green
// and blue. wordOf has to use the same order, or results would be compared with their channels
// swapped.
std::array<uint8_t, 4> pixelOf(uint32_t word)
{
    return {ColourWord::alpha(word), ColourWord::red(word), ColourWord::green(word), ColourWord::blue(word)};
}

uint32_t wordOf(const std::array<uint8_t, 4>& p)
{
    return argb(p[0], p[1], p[2], p[3]);
}
} // namespace

TEST(BlendPrimitives, ColourOver)
{
    struct Case
    {
        const char* name;
        uint32_t destination, colour, expected;
    };
    // The last case shows a pixel of alpha 0 giving up its hidden colour: 50, 60, 70 leaves no
    // trace, and the result is the blended colour with its alpha of 128 unchanged.
    const Case cases[] = {
        {"alpha 0 leaves the pixel", argb(200, 1, 2, 3), argb(0, 255, 255, 255), argb(200, 1, 2, 3)},
        {"alpha 255 replaces it", argb(200, 1, 2, 3), argb(255, 9, 8, 7), argb(255, 9, 8, 7)},
        // 128 red over opaque blue: a float product with the reciprocal of 255
        // gives 128 red where a double product would give 127.
        {"half red over blue", argb(255, 0, 0, 255), argb(128, 255, 0, 0), argb(255, 128, 0, 127)},
        {"over transparent keeps the colour", argb(0, 50, 60, 70), argb(128, 200, 100, 50), argb(128, 200, 100, 50)},
    };
    for (const Case& c : cases)
    {
        auto p = pixelOf(c.destination);
        blendColourOver(p.data(), c.colour);
        EXPECT_EQ(wordOf(p), c.expected) << c.name;
    }
}

TEST(BlendPrimitives, OpacityForms)
{
    auto p = pixelOf(argb(255, 0, 0, 255));
    blendColourOverWithOpacity(p.data(), argb(255, 255, 0, 0), 0.5f); // alpha trunc(127.5) = 127
    EXPECT_EQ(wordOf(p), argb(255, 127, 0, 128));

    // 0.001 × 255 is 0.255, which truncates to alpha 0, so the pixel has to stay as it was, its
    // own alpha of 9 included.
    p = pixelOf(argb(9, 9, 9, 9));
    blendColourOverWithOpacity(p.data(), argb(255, 255, 0, 0), 0.001f);
    EXPECT_EQ(wordOf(p), argb(9, 9, 9, 9));

    const auto source = pixelOf(argb(255, 10, 20, 30));
    p = pixelOf(argb(100, 1, 1, 1));
    // This form takes the opacity as a byte from 0 to 255. At 255 an opaque source replaces the
    // pixel and raises its alpha from 100 to 255; at 0 the pixel keeps all its bytes.
    blendPixelOverWithOpacity(p.data(), source.data(), 255);
    EXPECT_EQ(wordOf(p), argb(255, 10, 20, 30));
    p = pixelOf(argb(100, 1, 1, 1));
    blendPixelOverWithOpacity(p.data(), source.data(), 0);
    EXPECT_EQ(wordOf(p), argb(100, 1, 1, 1));
    p = pixelOf(argb(255, 0, 0, 255));
    const auto red = pixelOf(argb(255, 255, 0, 0));
    blendPixelOverWithOpacity(p.data(), red.data(), 128); // a = 128, as the colour form
    EXPECT_EQ(wordOf(p), argb(255, 128, 0, 127));
}

TEST(BlendPrimitives, BlendPixelBytes)
{
    struct Case
    {
        std::array<uint8_t, 4> pixel;
        uint32_t colour;
        float amount;
        std::array<uint8_t, 4> expected;
    };
    // The lowest byte of the word belongs to the first byte of the pixel. At 0.5 that byte goes
    // from 255 halfway to 50, which is 152.5, truncated to 152. All four bytes are mixed alike,
    // with no weight given to alpha.
    const uint32_t word = 50u | (100u << 8) | (255u << 16) | (0u << 24);
    const Case cases[] = {
        {{255, 0, 100, 200}, word, 0.5f, {152, 50, 177, 100}},
        {{255, 0, 100, 200}, word, 0.0f, {255, 0, 100, 200}},
        {{255, 0, 100, 200}, word, 1.0f, {50, 100, 255, 0}},
        {{100, 200, 0, 255}, argb(200, 100, 255, 0), 2.0f, {255, 0, 255, 0}}, // extrapolates, clamped
        {{100, 200, 0, 255}, argb(200, 100, 255, 0), -1.0f, {0, 255, 0, 255}},
    };
    // Amounts outside 0 to 1 run past either end and are clamped. With 2.0 the first byte is 100 +
    // 2 × (200 - 100) = 300, held at 255; stored without the clamp it would wrap to 44.
    for (const Case& c : cases)
    {
        auto p = c.pixel;
        blendPixelBytes(p.data(), c.colour, c.amount);
        EXPECT_EQ(p, c.expected) << c.amount;
    }
}

TEST(ColourFills, FillsClearsAndRects)
{
    auto image = makeRandom(5, 4, 1);
    fill(*image, argb(1, 2, 3, 4));
    EXPECT_EQ(bytesOf(*image), bytesOf(*makeFilled(5, 4, argb(1, 2, 3, 4))));
    clear(*image);
    EXPECT_EQ(bytesOf(*image), std::vector<uint8_t>(5 * 4 * 4, 0));

    // An empty box stands for the whole image here, so this paints every pixel instead of none.
    // The all-zero box below does the same, although PixelBox::unite treats it as a real box.
    fillRect(*image, emptyPixelBox, argb(9, 9, 9, 9));
    EXPECT_EQ(bytesOf(*image), bytesOf(*makeFilled(5, 4, argb(9, 9, 9, 9))));
    fillRect(*image, PixelBox(0, 0, 0, 0), argb(8, 8, 8, 8)); // all-zero box is empty too
    EXPECT_EQ(image->getPixel(4, 3), argb(8, 8, 8, 8));

    clear(*image);
    // The box is clipped to the image: 3 to 9 leaves columns 3 and 4, and -2 to 1.5 leaves rows 0
    // and 1, since the fraction does not reach row 2.
    fillRect(*image, PixelBox(3, -2, 9, 1.5f), argb(7, 7, 7, 7));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(image->getPixel(x, y), (x >= 3 && y <= 1) ? argb(7, 7, 7, 7) : 0u) << x << "," << y;

    fill(*image, argb(5, 5, 5, 5));
    clearRect(*image, PixelBox(1, 1, 2, 2));
    EXPECT_EQ(image->getPixel(1, 1), 0u);
    EXPECT_EQ(image->getPixel(2, 2), 0u);
    EXPECT_EQ(image->getPixel(3, 2), argb(5, 5, 5, 5));
    EXPECT_EQ(image->getPixel(0, 0), argb(5, 5, 5, 5));

    auto inverted = makeImage(1, 1, {argb(77, 0, 100, 255)});
    // Each colour byte becomes 255 minus itself, so 100 gives 155, while the alpha of 77 is kept.
    invertColours(*inverted);
    EXPECT_EQ(inverted->getPixel(0, 0), argb(77, 255, 155, 0));
}

TEST(Composites, OverAndWithOpacityStayInsideTheBox)
{
    auto source = makeFilled(4, 4, argb(128, 255, 0, 0));
    auto target = makeFilled(4, 4, argb(255, 0, 0, 255));
    compositeOver(*target, *source, PixelBox(1, 1, 2, 2));
    EXPECT_EQ(target->getPixel(1, 1), argb(255, 128, 0, 127));
    EXPECT_EQ(target->getPixel(2, 2), argb(255, 128, 0, 127));
    EXPECT_EQ(target->getPixel(0, 0), argb(255, 0, 0, 255));
    EXPECT_EQ(target->getPixel(3, 2), argb(255, 0, 0, 255));

    auto opaque = makeFilled(4, 4, argb(255, 255, 0, 0));
    auto withOpacity = makeFilled(4, 4, argb(255, 0, 0, 255));
    // An opacity of 128 / 255 brings the opaque source to alpha 128, so the result has to equal
    // the half red composited above. Without a box the whole image is covered, down to its last
    // corner.
    compositeOverWithOpacity(*withOpacity, *opaque, 128.0f / 255.0f);
    EXPECT_EQ(withOpacity->getPixel(3, 3), argb(255, 128, 0, 127));
}

TEST(Composites, ThroughMasks)
{
    struct Case
    {
        const char* name;
        uint32_t destination, source;
        int mask;
        uint32_t throughMask, throughInverse;
    };
    // Over a transparent pixel the mask goes into the alpha alone: a half mask gives alpha 128
    // with 40, 80, 120 intact, not darkened by the black stored underneath.
    const Case cases[] = {
        {"full mask replaces", argb(255, 0, 0, 0), argb(255, 10, 20, 30), 255, argb(255, 10, 20, 30),
         argb(255, 0, 0, 0)},
        {"empty mask leaves", argb(200, 1, 2, 3), argb(255, 10, 20, 30), 0, argb(200, 1, 2, 3), argb(255, 10, 20, 30)},
        // c = 128: A = 255, colour trunc((128·255 + 0·127) / 255 + 0.5) = 128.
        {"half mask over black", argb(255, 0, 0, 0), argb(255, 255, 255, 255), 128, argb(255, 128, 128, 128),
         argb(255, 127, 127, 127)},
        {"half mask over transparent", argb(0, 0, 0, 0), argb(255, 40, 80, 120), 128, argb(128, 40, 80, 120),
         argb(127, 40, 80, 120)},
        {"transparent source", argb(255, 5, 5, 5), argb(0, 255, 255, 255), 255, argb(255, 5, 5, 5), argb(255, 5, 5, 5)},
    };
    for (const Case& c : cases)
    {
        // Images and masks are uniform, so one pixel speaks for the whole picture. An opacity of 1
        // has to give the same as the plain masked form, and the inverse form works with 255 minus
        // the mask, so 128 acts as 127. Each call writes into its target and therefore gets a
        // fresh one.
        auto source = makeFilled(2, 2, c.source);
        auto mask = makeAlpha(2, 2, {c.mask, c.mask, c.mask, c.mask});
        auto through = makeFilled(2, 2, c.destination);
        compositeThroughMask(*through, *source, *mask);
        EXPECT_EQ(through->getPixel(1, 1), c.throughMask) << c.name;
        auto withOpacity = makeFilled(2, 2, c.destination);
        compositeThroughMaskWithOpacity(*withOpacity, *source, *mask, 1.0f);
        EXPECT_EQ(withOpacity->getPixel(1, 1), c.throughMask) << c.name;
        auto inverse = makeFilled(2, 2, c.destination);
        compositeThroughInverseMask(*inverse, *source, *mask);
        EXPECT_EQ(inverse->getPixel(1, 1), c.throughInverse) << c.name;
    }
}

TEST(Composites, ThroughMaskWithOpacityIsClippedToTheSource)
{
    auto source = makeFilled(2, 2, argb(255, 10, 20, 30));
    auto mask = makeAlpha(3, 3, {255, 255, 255, 255, 255, 255, 255, 255, 255});
    auto target = makeFilled(3, 3, argb(255, 0, 0, 0));
    // Box and mask both reach column and row 2, but the 2 by 2 source ends at 1. The pixels beyond
    // it keep their black, as there is no source pixel to read for them.
    compositeThroughMaskWithOpacity(*target, *source, *mask, 1.0f, PixelBox(0, 0, 2, 2));
    EXPECT_EQ(target->getPixel(1, 1), argb(255, 10, 20, 30));
    EXPECT_EQ(target->getPixel(2, 2), argb(255, 0, 0, 0));
    EXPECT_EQ(target->getPixel(2, 0), argb(255, 0, 0, 0));
}

TEST(MaskedFills, ColourThroughMasks)
{
    auto mask = makeAlpha(2, 1, {255, 128});
    auto image = makeFilled(2, 1, argb(255, 0, 0, 0));
    fillColourThroughMask(*image, argb(255, 255, 255, 255), *mask);
    EXPECT_EQ(image->getPixel(0, 0), argb(255, 255, 255, 255));
    EXPECT_EQ(image->getPixel(1, 0), argb(255, 128, 128, 128));

    auto inverse = makeFilled(2, 1, argb(255, 0, 0, 0));
    fillColourThroughInverseMask(*inverse, argb(255, 255, 255, 255), *mask);
    EXPECT_EQ(inverse->getPixel(0, 0), argb(255, 0, 0, 0));
    // a = 127, e = ((128·255 + 128) + ((128·255 + 128) >> 8)) >> 8 = 128.
    EXPECT_EQ(inverse->getPixel(1, 0), argb(255, 127, 127, 127));
    // Where the mask is 0 the inverse fill works at full strength, so an opaque colour replaces
    // the pixel whole, alpha included.
    auto opaqueInverse = makeFilled(1, 1, argb(3, 3, 3, 3));
    fillColourThroughInverseMask(*opaqueInverse, argb(255, 1, 2, 3), *makeAlpha(1, 1, {0}));
    EXPECT_EQ(opaqueInverse->getPixel(0, 0), argb(255, 1, 2, 3));
}

TEST(MaskedFills, AtAnOffsetSkipsWhatFallsOutside)
{
    auto mask = makeAlpha(3, 3, {255, 255, 255, 255, 255, 255, 255, 255, 255});
    auto image = makeFilled(3, 3, 0);
    // The mask's first pixel lands at (2, -1), so the mask spans columns 2 to 4 and rows -1 to 1.
    // Only column 2 in rows 0 and 1 lies on the image.
    fillColourThroughMaskAt(*image, argb(255, 9, 9, 9), *mask, 2, -1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image->getPixel(x, y), (x == 2 && y <= 1) ? argb(255, 9, 9, 9) : 0u) << x << "," << y;

    auto boxed = makeFilled(3, 3, 0);
    // The box is in the mask's coordinates, not the image's: mask column 0, rows 0 and 1, shifted
    // by (1, 1), paints image pixels (1, 1) and (1, 2). Taken as image coordinates, column 0 would
    // miss the shifted mask altogether.
    fillColourThroughMaskAt(*boxed, argb(255, 9, 9, 9), *mask, 1, 1, PixelBox(0, 0, 0, 1));
    EXPECT_EQ(boxed->getPixel(1, 1), argb(255, 9, 9, 9));
    EXPECT_EQ(boxed->getPixel(1, 2), argb(255, 9, 9, 9));
    EXPECT_EQ(boxed->getPixel(2, 1), 0u);

    // A mask smaller than the image paints only its own pixels; the image's
    // size must not lead the loop past the mask's rows.
    auto small = makeAlpha(2, 1, {255, 255});
    auto wide = makeFilled(4, 3, 0);
    fillColourThroughMaskAt(*wide, argb(255, 9, 9, 9), *small, 1, 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(wide->getPixel(x, y), (y == 1 && (x == 1 || x == 2)) ? argb(255, 9, 9, 9) : 0u) << x << "," << y;
}

TEST(Flatten, OntoABackground)
{
    auto image = makeImage(3, 1, {argb(0, 12, 34, 56), argb(255, 1, 2, 3), argb(128, 0, 0, 0)});
    // The transparent pixel loses its hidden 12, 34, 56 to the background. Black of alpha 128 lets
    // 127 / 255 of the white through, giving 127, and the result is opaque.
    flattenOntoColour(*image, 0xFFFFFFFFu);
    EXPECT_EQ(image->getPixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(image->getPixel(1, 0), argb(255, 1, 2, 3));
    EXPECT_EQ(image->getPixel(2, 0), argb(255, 127, 127, 127));
}

// Every pair of alpha bytes, in a picture large enough to be scaled in bands
// on several cores, with opaque runs of the source between the others: each
// alpha becomes trunc(source / 255 × alpha) in floats, the colours stay.
TEST(AlphaScaling, MultiplyCoversEveryPairOfAlphasOnAllCores)
{
    const int32_t width = 1031; // odd: the last pixels of a row come one at a time
    const int32_t height = 1024;
    auto image = makeRandom(width, height, 8);
    auto source = makeRandom(width, height, 9);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            image->getRow(y)[x * 4] = uint8_t(x);
            // Image alpha follows the column and source alpha the row, both wrapping at 256. In
            // row 300 the source is 255 except at columns 5, 102, 199 and so on, which hold 300 -
            // 256 = 44. The rows given up to opaque runs cost no pair, because y, y + 256 and y +
            // 512 are never all multiples of 3.
            source->getRow(y)[x * 4] = (y % 3 == 0 && x % 97 != 5) ? 255 : uint8_t(y);
        }
    const auto before = bytesOf(*image);
    multiplyAlphaBy(*image, *source);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            const size_t i = (size_t(y) * width + x) * 4;
            // The order matters: divide, multiply, then truncate, all in floats. Source 128 on
            // alpha 200 gives 100.39, so 100; another order could round differently and end one
            // off near a whole number.
            const int expected = int(float(source->pixels[i]) / 255.0f * float(before[i]));
            ASSERT_EQ(image->pixels[i], expected) << x << "," << y;
            ASSERT_EQ(std::memcmp(image->pixels + i + 1, before.data() + i + 1, 3), 0) << x << "," << y;
        }

    // Within a box only, several cores or not.
    auto boxed = makeRandom(width, height, 10);
    const auto boxedBefore = bytesOf(*boxed);
    // A source of alpha 0 clears the alpha inside the box and nowhere else. Row 1023 is the last
    // one, so the check below needs no lower edge.
    multiplyAlphaBy(*boxed, *makeFilled(width, height, 0), PixelBox(3, 700, 1000, 1023));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            const size_t i = (size_t(y) * width + x) * 4;
            const bool inside = x >= 3 && x <= 1000 && y >= 700;
            ASSERT_EQ(boxed->pixels[i], inside ? 0 : boxedBefore[i]) << x << "," << y;
        }
}

TEST(AlphaScaling, MultiplyFadeAndMix)
{
    auto image = makeRandom(4, 3, 2);
    const auto before = bytesOf(*image);
    multiplyAlphaBy(*image, *makeFilled(4, 3, argb(255, 0, 0, 0)));
    EXPECT_EQ(bytesOf(*image), before);
    multiplyAlphaBy(*image, *makeFilled(4, 3, 0), PixelBox(2, 0, 7, 0)); // clipped to the image
    for (int x = 0; x < 4; ++x)
    {
        const uint32_t now = image->getPixel(x, 0);
        EXPECT_EQ(ColourWord::alpha(now), x >= 2 ? 0 : before[size_t(x) * 4]);
        EXPECT_EQ(ColourWord::red(now), before[size_t(x) * 4 + 1]);
    }

    auto faded = makeImage(2, 1, {argb(200, 1, 2, 3), argb(100, 1, 2, 3)});
    // Only the second pixel is in the box: 100 × (1 - 0.25) = 75. The next call starts from that
    // 75 and goes halfway to 255, 75 + 90 = 165, so the two steps can't be reordered.
    fadeAlpha(*faded, 0.25f, PixelBox(1, 0, 1, 0));
    EXPECT_EQ(faded->getPixel(0, 0), argb(200, 1, 2, 3));
    EXPECT_EQ(faded->getPixel(1, 0), argb(75, 1, 2, 3));
    fadeAlphaTowardsOpaque(*faded, 0.5f);
    EXPECT_EQ(faded->getPixel(1, 0), argb(165, 1, 2, 3));

    auto masked = makeImage(2, 1, {argb(200, 1, 2, 3), argb(200, 1, 2, 3)});
    // The mask value 51 is a fifth of 255, so alpha 200 drops to 40.
    multiplyAlphaByMask(*masked, *makeAlpha(2, 1, {255, 51}));
    EXPECT_EQ(ColourWord::alpha(masked->getPixel(0, 0)), 200);
    EXPECT_EQ(ColourWord::alpha(masked->getPixel(1, 0)), 40);

    auto mixed = makeFilled(2, 1, argb(0, 100, 200, 255));
    // Alpha is mixed like the colours: from 0 halfway to 255 is 127.5, truncated to 127.
    blendTowards(*mixed, *makeFilled(2, 1, argb(255, 0, 100, 55)), 0.5f);
    EXPECT_EQ(mixed->getPixel(0, 0), argb(127, 50, 150, 155));
    auto throughMask = makeFilled(2, 1, argb(0, 0, 0, 0));
    // The mask scales the amount pixel by pixel: 0 leaves the first pixel alone, and 255 keeps the
    // full 0.5, taking 0 to 100 on the way to 200.
    blendTowardsThroughMask(*throughMask, *makeFilled(2, 1, argb(200, 200, 200, 200)), *makeAlpha(2, 1, {0, 255}),
                            0.5f);
    EXPECT_EQ(throughMask->getPixel(0, 0), 0u);
    EXPECT_EQ(throughMask->getPixel(1, 0), argb(100, 100, 100, 100));
    auto towardsColour = makeFilled(1, 1, argb(0, 0, 0, 0));
    blendTowardsColour(*towardsColour, argb(40, 80, 120, 160), 0.25f);
    EXPECT_EQ(towardsColour->getPixel(0, 0), argb(10, 20, 30, 40));
}

TEST(Premultiplication, InPlaceAndRoundTrips)
{
    auto image =
        makeImage(4, 1, {argb(128, 255, 255, 255), argb(0, 9, 9, 9), argb(255, 1, 2, 3), argb(2, 1, 128, 255)});
    // Alpha 2 leaves only the colour steps 0, 1 and 2: 128 × 2 / 255 = 1.004 is stored as 1, and 1
    // × 2 / 255 as 0. On the way back 1 becomes 255 / 2 = 127.5, so 127, while the 0 stays 0; what
    // the first step drops is lost.
    premultiplyInPlace(*image);
    EXPECT_EQ(image->getPixel(0, 0), argb(128, 128, 128, 128));
    EXPECT_EQ(image->getPixel(1, 0), argb(0, 0, 0, 0));
    EXPECT_EQ(image->getPixel(2, 0), argb(255, 1, 2, 3));
    EXPECT_EQ(image->getPixel(3, 0), argb(2, 0, 1, 2));
    unpremultiplyInPlace(*image);
    EXPECT_EQ(image->getPixel(0, 0), argb(128, 255, 255, 255));
    EXPECT_EQ(image->getPixel(2, 0), argb(255, 1, 2, 3));
    EXPECT_EQ(image->getPixel(3, 0), argb(2, 0, 127, 255));

    // Every straight colour comes back within one premultiplied step.
    auto all = makeRandom(64, 64, 3);
    // The copy has to be taken first, since both calls below overwrite the image in place.
    SxImageRgbaBytes original(*all);
    premultiplyInPlace(*all);
    unpremultiplyInPlace(*all);
    for (size_t i = 0; i < all->byteCount(); i += 4)
    {
        const int a = original.pixels[i];
        EXPECT_EQ(all->pixels[i], a);
        for (int b = 1; b < 4; ++b)
        {
            // Alpha 0 wipes the colour, so only zeros can come back. Otherwise one step is worth
            // 255 / a: at alpha 2 the integer division gives 127 and a loss of up to 128 is
            // accepted, at alpha 255 a loss of up to 2.
            if (a == 0)
                EXPECT_EQ(all->pixels[i + size_t(b)], 0);
            else
                EXPECT_LE(original.pixels[i + size_t(b)] - all->pixels[i + size_t(b)], 255 / a + 1);
        }
    }

    // Premultiplied alpha, blue, green, red back to straight alpha, red, green, blue.
    auto reversed = makeImage(2, 1, {argb(128, 10, 20, 64), argb(0, 5, 5, 5)});
    // Here the bytes after alpha are blue 10, green 20 and red 64. Red and blue change places and
    // each is divided by the alpha: 64 × 255 / 128 = 127.5 gives 127, 20 gives 39 and 10 gives 19.
    // With alpha 0 the leftover 5s are cleared.
    unpremultiplyReversedInPlace(*reversed);
    EXPECT_EQ(reversed->getPixel(0, 0), argb(128, 127, 39, 19));
    EXPECT_EQ(reversed->getPixel(1, 0), 0u);
}

TEST(ByteOrder, RotationsAreInverse)
{
    auto image = makeImage(1, 1, {argb(1, 2, 3, 4)});
    // Alpha moves from the first byte to the last and the colours each move one forward. Until the
    // image is swapped back, its first byte is red, which operations that expect alpha first would
    // take for alpha.
    swapToRgbaOrder(*image);
    EXPECT_EQ(bytesOf(*image), (std::vector<uint8_t>{2, 3, 4, 1}));
    swapToArgbOrder(*image);
    EXPECT_EQ(bytesOf(*image), (std::vector<uint8_t>{1, 2, 3, 4}));

    auto random = makeRandom(33, 7, 4);
    const auto before = bytesOf(*random);
    swapToRgbaOrder(*random);
    swapToArgbOrder(*random);
    EXPECT_EQ(bytesOf(*random), before);
}
