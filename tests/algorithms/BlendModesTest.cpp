/*
 * Pins the exact byte results of the blend functions and what they do at the edges of images.
 * Small images of one colour are blended into a destination whose starting colour is known, and
 * single pixels are then compared, so a changed rounding or a write in the wrong place shows at
 * once. The first test runs many modes through one helper on grey values. The later ones cover
 * sources and destinations of unequal size, alpha, masks and gates, and the versions for alpha
 * images and single pixels.
 */
#include "algorithms/BlendModes.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
using namespace ColourWord;

SxImageRgbaBytes filled(int w, int h, uint32_t colour)
{
    SxImageRgbaBytes image(w, h);
    fill(image, colour);
    return image;
}

// Opaque one-pixel images of grey a and b, blended into an opaque black D;
// the red byte of the result.
int blendGrey(const std::function<void(SxImageRgbaBytes&, const SxImageRgbaBytes&, const SxImageRgbaBytes&)>& blend,
              int a, int b)
{
    // The black start matters for modes that mix with D: lighten at 0.5 takes the larger of 40 and
    // 100 and goes halfway there from 0, giving 50.
    SxImageRgbaBytes d = filled(1, 1, make(255, 0, 0, 0));
    const SxImageRgbaBytes ia = filled(1, 1, make(255, uint8_t(a), uint8_t(a), uint8_t(a)));
    const SxImageRgbaBytes ib = filled(1, 1, make(255, uint8_t(b), uint8_t(b), uint8_t(b)));
    blend(d, ia, ib);
    return red(d.getPixel(0, 0));
}
} // namespace

TEST(BlendModes, ByteArithmeticOfTheModes)
{
    using Op = std::function<void(SxImageRgbaBytes&, const SxImageRgbaBytes&, const SxImageRgbaBytes&)>;
    // The lambdas give every mode the same three-image signature, fixing the extra strength at 1
    // for burn and 0.5 for lighten.
    const Op overlay = [](auto& d, auto& a, auto& b) { overlayBlendRgba(d, a, b); };
    const Op dodge = [](auto& d, auto& a, auto& b) { colourDodgeBlend(d, a, b); };
    const Op burn = [](auto& d, auto& a, auto& b) { colourBurnBlend(d, a, b, 1.0f); };
    const Op softDodge = [](auto& d, auto& a, auto& b) { softDodgeBlend(d, a, b); };
    const Op multiply = [](auto& d, auto& a, auto& b) { multiplyBlend(d, a, b); };
    const Op reflect = [](auto& d, auto& a, auto& b) { reflectBlend(d, a, b); };
    const Op screen = [](auto& d, auto& a, auto& b) { screenBlend(d, a, b); };
    const Op linearBurn = [](auto& d, auto& a, auto& b) { linearBurnBlend(d, a, b); };
    const Op darken = [](auto& d, auto& a, auto& b) { darkenBlend(d, a, b); };
    const Op lighten = [](auto& d, auto& a, auto& b) { lightenBlend(d, a, b, 0.5f); };
    // The values sit where the arithmetic changes course. Overlay switches formula on a: 128 on 0
    // gives 255 - 2 × 127 × 255 / 255 = 1, and 127 on 255 gives 2 × 127 × 255 / 255 = 254. Dodge
    // by 255 keeps 0 at 0 but takes 1 to 255. White multiplied by white gives 254, not 255.
    // Reflect of 155 and 100 is 100 × 100 / (255 - 155) = 100, screen is 255 - 155 × 155 / 255 =
    // 160.8, cut to 160, and linear burn is 200 + 100 - 255 = 45.
    const struct
    {
        const char* name;
        // A reference to one of the named operations above, which outlive the table.
        const Op& op;
        int a, b, expected;
    } cases[] = {
        {"overlay 128 on 0", overlay, 128, 0, 1},
        {"overlay 127 on 255", overlay, 127, 255, 254},
        {"dodge 0 by 255", dodge, 0, 255, 0},
        {"dodge 1 by 255", dodge, 1, 255, 255},
        {"dodge 100 by 128", dodge, 100, 128, 200},
        {"burn by 0", burn, 200, 0, 0},
        {"burn 255 by 10", burn, 255, 10, 255},
        {"soft dodge (255, 0)", softDodge, 255, 0, 255},
        {"soft dodge (0, 255)", softDodge, 0, 255, 128},
        {"soft dodge (1, 255)", softDodge, 1, 255, 128},
        {"multiply 255 by 255", multiply, 255, 255, 254},
        {"reflect a = 255", reflect, 255, 3, 255},
        {"reflect 155, 100", reflect, 155, 100, 100},
        {"screen", screen, 100, 100, 160},
        {"linear burn", linearBurn, 200, 100, 45},
        {"darken", darken, 200, 100, 100},
        {"lighten at 0.5", lighten, 40, 100, 50},
    };
    for (const auto& c : cases)
        EXPECT_EQ(blendGrey(c.op, c.a, c.b), c.expected) << c.name;
}

TEST(BlendModes, SmallerSecondImageLeavesDestinationAloneOutsideIt)
{
    const SxImageRgbaBytes a = filled(4, 2, make(255, 100, 150, 200));
    const SxImageRgbaBytes b = filled(2, 2, make(255, 30, 30, 30));
    using Op = std::function<void(SxImageRgbaBytes&)>;
    // normalBlend gets the small image for both sources; the others get the wide A and the small
    // B.
    const Op ops[] = {
        [&](SxImageRgbaBytes& d) { screenBlend(d, a, b); },
        [&](SxImageRgbaBytes& d) { colorBlend(d, a, b); },
        [&](SxImageRgbaBytes& d) { hueBlend(d, a, b); },
        [&](SxImageRgbaBytes& d) { multiplyBlend(d, a, b); },
        [&](SxImageRgbaBytes& d) { colourDodgeBlend(d, a, b); },
        [&](SxImageRgbaBytes& d) { linearBurnBlend(d, a, b); },
        [&](SxImageRgbaBytes& d) { vividBlend(d, a, b); },
        [&](SxImageRgbaBytes& d) { normalBlend(d, b, b); },
        [&](SxImageRgbaBytes& d) { colourBurnBlend(d, a, b, 1.0f); },
    };
    for (size_t i = 0; i < std::size(ops); ++i)
    {
        SxImageRgbaBytes d = filled(4, 2, make(255, 1, 2, 3));
        ops[i](d);
        // Column 3 lies inside D and A but outside the two columns of B. The check at (0, 0) makes
        // sure the operation did run, since one that did nothing would pass the first check.
        EXPECT_EQ(d.getPixel(3, 1), make(255, 1, 2, 3)) << "operation " << i;
        EXPECT_NE(d.getPixel(0, 0), make(255, 1, 2, 3)) << "operation " << i;
    }
}

TEST(BlendModes, ADestinationSmallerThanTheLoopIsRefused)
{
    const SxImageRgbaBytes a = filled(4, 4, make(255, 100, 100, 100));
    SxImageRgbaBytes d = filled(2, 2, make(255, 9, 9, 9));
    screenBlend(d, a, a);
    overlayBlendRgba(d, a, a);
    softDodgeBlend(d, a, a);
    // The box starts inside the 2 by 2 destination but reaches past its edge. The call is refused
    // as a whole: even the pixel at (1, 1), which both share, keeps its 9s.
    const PixelBox box(1.0f, 1.0f, 3.0f, 3.0f);
    multiplyBlend(d, a, a, &box);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(d.getPixel(x, y), make(255, 9, 9, 9));

    // The same rule for alpha images: 3 by 3 sources would run past the single byte, so the 7 must
    // survive.
    SxImageAlphaByte small(1, 1), big(3, 3);
    small.pixels[0] = 7;
    multiplyBlendAlpha(small, big, big);
    EXPECT_EQ(small.pixels[0], 7);
}

TEST(BlendModes, AlphaAndMaskRules)
{
    // normalBlend with both alphas 0 leaves D as it was.
    SxImageRgbaBytes d = filled(1, 1, make(200, 1, 2, 3));
    const SxImageRgbaBytes clear = filled(1, 1, make(0, 50, 50, 50));
    normalBlend(d, clear, clear);
    EXPECT_EQ(d.getPixel(0, 0), make(200, 1, 2, 3));

    // The gate of multiplyByMaskGated protects pixels where it is 0.
    const SxImageRgbaBytes a = filled(2, 1, make(255, 200, 200, 200));
    SxImageAlphaByte mask(2, 1), gate(2, 1);
    mask.pixels[0] = mask.pixels[1] = 128;
    gate.pixels[0] = 0;
    gate.pixels[1] = 255;
    SxImageRgbaBytes gated = filled(2, 1, make(255, 7, 7, 7));
    // Where the gate is open the result is A times the mask, 200 × 128 / 255 = 100.4, stored as
    // 100.
    multiplyByMaskGated(gated, a, mask, &gate, 1.0f);
    EXPECT_EQ(gated.getPixel(0, 0), make(255, 7, 7, 7));
    EXPECT_EQ(gated.getPixel(1, 0), make(255, 100, 100, 100));

    // overlayBlendRgba reads a B of half A's width at column trunc(x / 2).
    SxImageRgbaBytes wideA = filled(4, 1, make(255, 200, 200, 200));
    SxImageRgbaBytes halfB(2, 1);
    halfB.setPixel(make(255, 0, 0, 0), 0, 0);
    halfB.setPixel(make(255, 255, 255, 255), 1, 0);
    SxImageRgbaBytes out = filled(4, 1, 0);
    // Columns 0 and 1 of the output read the black pixel of B, columns 2 and 3 the white one. With
    // A at 200 the upper overlay formula applies: black gives 255 - 2 × 55 = 145 and white gives
    // 255.
    overlayBlendRgba(out, wideA, halfB);
    EXPECT_EQ(red(out.getPixel(1, 0)), red(out.getPixel(0, 0)));
    EXPECT_EQ(red(out.getPixel(2, 0)), 255);
    EXPECT_EQ(red(out.getPixel(1, 0)), 255 - 2 * 55 * 255 / 255);

    // Masked overlay: a mask of 0 puts nothing over D.
    SxImageRgbaBytes masked = filled(1, 1, make(255, 5, 5, 5));
    SxImageAlphaByte zero(1, 1);
    overlayBlendRgbaMasked(masked, wideA, halfB, zero);
    EXPECT_EQ(masked.getPixel(0, 0), make(255, 5, 5, 5));
}

TEST(BlendModes, AlphaImagesAndPixels)
{
    SxImageAlphaByte a(1, 1), b(1, 1), d(1, 1);
    a.pixels[0] = 100;
    b.pixels[0] = 200;
    multiplyBlendAlpha(d, a, b);
    // 100 × 200 / 255 is 78.4, cut to 78. The screen below gives 255 - 155 × 55 / 255 = 221.6, cut
    // to 221.
    EXPECT_EQ(d.pixels[0], 78);
    screenBlendAlpha(d, a, b);
    EXPECT_EQ(d.pixels[0], 221);
    overlayBlendAlpha(d, a, b);
    EXPECT_EQ(d.pixels[0], 255 - 2 * 55 * 155 / 255);
    hardLightBlendAlpha(d, a, b);
    // 200 × 100 / 128 = 156, below the cap of 255.
    EXPECT_EQ(d.pixels[0], std::min(255, (200 * 100) >> 7));
    // Lighten mixes with what D already holds. Without this reset the 156 left by the hard light
    // would enter with weight 56 and give 190 instead of 156.
    d.pixels[0] = 0;
    lightenBlendAlpha(d, a, b, 1.0f);
    EXPECT_EQ(d.pixels[0], (200 * 200 + 127 + 56 * 0) >> 8) << "k = 200 / 255 × 256 = 200";

    // Byte 0 is alpha and the colour bytes follow. The colour bytes 100, 0 and 255 of p cover a
    // middle value and both ends, against 128 in q.
    const uint8_t p[4] = {255, 100, 0, 255};
    const uint8_t q[4] = {255, 128, 128, 128};
    uint8_t buffer[4] = {};
    dodgeFadedByAlpha(buffer, p, q);
    EXPECT_EQ(buffer[1], 200);
    EXPECT_EQ(buffer[2], 0);
    uint8_t burnt[4] = {};
    burnFadedByAlpha(burnt, p, q);
    EXPECT_EQ(burnt[3], 255);
    // The step down is (1 - 128 / 255) × 155 = 77.2, which leaves 22.8, cut to 22.
    EXPECT_EQ(burnt[1], int(100.0f - (1.0f - 128.0f / 255.0f) * 155.0f));
    uint8_t out[4];
    // The 128 is passed as the alpha of an otherwise black colour, yet 100 again becomes 200, so
    // it is the alpha that sets the dodge.
    dodgePixelByAlpha(out, p, make(128, 0, 0, 0));
    EXPECT_EQ(out[1], 200);

    uint8_t pixel[4] = {255, 0, 0, 0};
    // The channels 200 and 100 take different overlay formulas against the same grey 128: the
    // first gives 255 - 54 = 201, the second 25600 / 255 = 100.
    overlayPixelByGrey(pixel, make(255, 200, 100, 0), 128);
    EXPECT_EQ(pixel[1], 255 - 2 * 55 * 127 / 255);
    EXPECT_EQ(pixel[2], 2 * 100 * 128 / 255);
}
