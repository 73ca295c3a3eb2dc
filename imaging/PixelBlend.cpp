/*
 * Blends single pixels in place. The source-over functions work out an effective alpha, leave the
 * pixel alone at 0, overwrite it at 255, and pass anything between to one shared routine that
 * divides by the blended alpha through a reciprocal table. The byte mix and the premultiply table
 * stand apart from that path.
 */
#include "imaging/PixelBlend.h"

#include <algorithm>

const PremultiplyTable& premultiplyTable()
{
    static const PremultiplyTable table = []
    {
        PremultiplyTable t{};
        for (int a = 0; a < 256; ++a)
        {
            // The quotient becomes a float before the product is truncated: c = 100 at a = 128
            // gives about 50.2, stored as 50.
            const float f = static_cast<float>(a) / 255.0f;
            for (int c = 0; c < 256; ++c)
                t[size_t(a)][size_t(c)] = static_cast<uint8_t>(static_cast<int32_t>(static_cast<float>(c) * f));
        }
        return t;
    }();
    return table;
}

namespace
{
// 1 / n for every possible blended alpha, taken in double and kept as a float.
const std::array<float, 256>& reciprocals()
{
    static const std::array<float, 256> table = []
    {
        // Entry 0 stays 0; blends do not reach it, as their alpha is at least 1.
        std::array<float, 256> t{};
        for (int n = 1; n < 256; ++n)
            t[size_t(n)] = static_cast<float>(1.0 / static_cast<double>(n));
        return t;
    }();
    return table;
}

// Source-over of a colour with an alpha already known to lie in 1..254. The
// reciprocal is taken once in double and used as a float, so that e.g. 128 red
// over opaque blue gives exactly 128 red and 127 blue.
inline void blendWithAlpha(uint8_t* d, uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    const uint32_t c = divideBy255Rounded((255 - a) * d[0]);
    // c is at most 255 - a, so the sum stays within the table. The weights c and a add up to it,
    // making each colour a weighted mean.
    const uint32_t newAlpha = a + c;
    const float reciprocal = reciprocals()[newAlpha];
    d[1] = static_cast<uint8_t>(static_cast<int32_t>(static_cast<float>(d[1] * c + r * a) * reciprocal));
    d[2] = static_cast<uint8_t>(static_cast<int32_t>(static_cast<float>(d[2] * c + g * a) * reciprocal));
    d[3] = static_cast<uint8_t>(static_cast<int32_t>(static_cast<float>(d[3] * c + b * a) * reciprocal));
    d[0] = static_cast<uint8_t>(newAlpha);
}

inline void storeWord(uint8_t* d, uint32_t colour)
{
    d[0] = static_cast<uint8_t>(colour);
    d[1] = static_cast<uint8_t>(colour >> 8);
    d[2] = static_cast<uint8_t>(colour >> 16);
    d[3] = static_cast<uint8_t>(colour >> 24);
}
} // namespace

void blendColourOver(uint8_t* pixel, uint32_t colour)
{
    // Alpha 0 must not reach the blend: over a pixel of alpha 0 the reciprocal would be entry 0
    // and wipe the colour bytes.
    const uint32_t a = colour & 255;
    if (a == 0)
        return;
    if (a == 255)
    {
        storeWord(pixel, colour);
        return;
    }
    blendWithAlpha(pixel, a, (colour >> 8) & 255, (colour >> 16) & 255, colour >> 24);
}

void blendColourOverWithOpacity(uint8_t* pixel, uint32_t colour, float opacity)
{
    const int32_t a = static_cast<int32_t>(static_cast<float>(colour & 255) * opacity);
    if (a <= 0)
        return;
    if (a >= 255)
    {
        storeWord(pixel, colour);
        return;
    }
    blendWithAlpha(pixel, static_cast<uint32_t>(a), (colour >> 8) & 255, (colour >> 16) & 255, colour >> 24);
}

void blendPixelOverWithOpacity(uint8_t* pixel, const uint8_t* source, int32_t opacity)
{
    // Rounds to nearest, where the float variant truncates: alpha 1 at opacity 128 gives t = 256
    // and a = 1, but at 0.5f it gives 0.
    const uint32_t t = source[0] * static_cast<uint32_t>(opacity) + 128;
    const uint32_t a = (t + (t >> 8)) >> 8;
    if (a == 0)
        return;
    if (a >= 255)
    {
        std::copy(source, source + 4, pixel);
        return;
    }
    blendWithAlpha(pixel, a, source[1], source[2], source[3]);
}

void blendPixelBytes(uint8_t* pixel, uint32_t colour, float amount)
{
    const float keep = 1.0f - amount;
    for (int i = 0; i < 4; ++i)
    {
        const float target = static_cast<float>((colour >> (8 * i)) & 255);
        const float mixed = target * amount + static_cast<float>(pixel[i]) * keep;
        // Clamped before narrowing, which would wrap: target 200, old 50 and amount 2 mix to 350,
        // held at 255.
        pixel[i] = static_cast<uint8_t>(static_cast<int32_t>(std::clamp(mixed, 0.0f, 255.0f)));
    }
}
