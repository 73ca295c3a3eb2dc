/*
 * Checks blends that combine a picture A with a layer B under a mask and write into a destination
 * D. The vivid light, burn and dodge forms share one signature and are run through a loop at the
 * two extreme mask values. The other tests follow single bytes through the integer or
 * floating-point arithmetic, because shifts, truncation and a full amount slightly below one all
 * show up in the results. Destinations are filled beforehand, so what remains of their old content
 * can be seen.
 */
#include "algorithms/MaskedBlends.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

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

// The mask is always 2 by 1, matching the images in most of the tests.
SxImageAlphaByte maskOf(uint8_t value)
{
    SxImageAlphaByte mask(2, 1);
    mask.pixels[0] = mask.pixels[1] = value;
    return mask;
}
} // namespace

TEST(MaskedBlends, VividFamilyGivesAWhereTheMaskIsZero)
{
    using Op = std::function<void(SxImageRgbaBytes&, const SxImageRgbaBytes&, const SxImageRgbaBytes&,
                                  const SxImageAlphaByte&)>;
    const Op ops[] = {
        [](auto& d, auto& a, auto& b, auto& m) { vividLightMasked(d, a, b, m); },
        [](auto& d, auto& a, auto& b, auto& m) { vividLightGreyMasked(d, a, b, m, 1.0f); },
        [](auto& d, auto& a, auto& b, auto& m) { vividLightnessGreyMasked(d, a, b, m); },
        [](auto& d, auto& a, auto& b, auto& m) { burnGreyMasked(d, a, b, m); },
        [](auto& d, auto& a, auto& b, auto& m) { dodgeGreyMasked(d, a, b, m); },
    };
    const SxImageRgbaBytes a = filled(2, 1, make(200, 90, 140, 30));
    const SxImageRgbaBytes b = filled(2, 1, make(255, 200, 60, 100));
    for (size_t i = 0; i < std::size(ops); ++i)
    {
        SxImageRgbaBytes d = filled(2, 1, make(255, 10, 20, 30));
        // With a zero mask, D must equal A in all four bytes, so A's alpha of 200 replaces the 255
        // that D started with.
        ops[i](d, a, b, maskOf(0));
        EXPECT_EQ(d.getPixel(0, 0), a.getPixel(0, 0)) << "operation " << i;

        SxImageRgbaBytes full = filled(2, 1, make(255, 10, 20, 30));
        // With a full mask the result has to differ from A and keep D's opaque alpha, although A's
        // alpha is 200.
        ops[i](full, a, b, maskOf(255));
        EXPECT_NE(full.getPixel(0, 0), a.getPixel(0, 0)) << "operation " << i;
        EXPECT_EQ(alpha(full.getPixel(0, 0)), 255) << "opaque D over A";
    }

    // Dodge of 100 by grey 120 is 256 × 100 / 136 = 188, burn is 26: the
    // dodge form lays 188 over A in full.
    SxImageRgbaBytes dodged = filled(1, 1, make(255, 0, 0, 0));
    // The divisor 136 is 256 − 120, and 188.2 is cut to 188. D starts black, so nothing of its old
    // content can be mistaken for the result.
    dodgeGreyMasked(dodged, filled(1, 1, make(255, 100, 100, 100)), filled(1, 1, make(255, 120, 120, 120)),
                    maskOf(255));
    EXPECT_EQ(red(dodged.getPixel(0, 0)), 188);
}

TEST(MaskedBlends, HardLightAndMultiplyAmounts)
{
    const SxImageRgbaBytes a = filled(2, 1, make(255, 100, 200, 50));
    const SxImageRgbaBytes b = filled(2, 1, make(255, 128, 128, 128));
    SxImageRgbaBytes d = filled(2, 1, make(255, 1, 2, 3));
    hardLightLuminanceMasked(d, a, b, maskOf(0));
    EXPECT_EQ(d.getPixel(0, 0), a.getPixel(0, 0)) << "m = 0 stores A";
    SxImageRgbaBytes full = filled(2, 1, make(255, 1, 2, 3));
    hardLightLuminanceMasked(full, a, b, maskOf(255));
    // f = 128: dark bytes keep (a × 128) >> 7 = a, bright ones 255 − ((255 − a) × 127) >> 7.
    EXPECT_EQ(full.getPixel(0, 0), make(255, 100, 255 - ((55 * 127) >> 7), 50));

    // Amount 65025 / 65535: D keeps a trace of its old value.
    SxImageRgbaBytes white = filled(2, 1, make(255, 255, 255, 255));
    const SxImageRgbaBytes black = filled(2, 1, make(255, 0, 0, 0));
    // 65025 is 255 × 255, so even a full mask at amount 1 leaves 510 / 65535 of D. From white that
    // is 1.98, cut to 1.
    multiplyMasked(white, black, black, maskOf(255), 1.0f);
    EXPECT_EQ(red(white.getPixel(0, 0)), 1);

    SxImageRgbaBytes squared = filled(2, 1, make(255, 0, 0, 0));
    multiplySquaredMasked(squared, filled(2, 1, make(255, 200, 200, 200)), filled(2, 1, make(255, 255, 255, 255)),
                          maskOf(255), 1.0f);
    // 200 × 255 shifted down by 8 is 199, and squaring it the same way gives 154. The amount just
    // below one turns this into 152; the black D adds nothing.
    EXPECT_EQ(red(squared.getPixel(0, 0)), int(float((199 * 199) >> 8) * 65025.0f / 65535.0f));
}

TEST(MaskedBlends, SoftLightWeightedStages)
{
    const SxImageRgbaBytes a = filled(1, 1, make(255, 100, 100, 100));
    const SxImageRgbaBytes b = filled(1, 1, make(77, 0, 255, 128));
    SxImageRgbaBytes first(1, 1), second(1, 1);
    // Weight 0 returns the first stage s1 and weight 1 the second stage s2. Both are limited to
    // the byte range at the end.
    softLightWeighted(first, a, b, 0.0f);
    softLightWeighted(second, a, b, 1.0f);
    // b = 0: s1 = a - (1 - a / 255) × 255 = -55 → 0; s2 = 0 - 255 → 0.
    EXPECT_EQ(red(first.getPixel(0, 0)), 0);
    // b = 255: s1 = 100 + 100 × 0.875² × (2 - 0.392) = 223; s2 = 0.5 × 223 + 223 → 255.
    EXPECT_EQ(green(first.getPixel(0, 0)), 223);
    EXPECT_EQ(green(second.getPixel(0, 0)), 255);
    EXPECT_EQ(alpha(first.getPixel(0, 0)), 77) << "B's alpha";
}
