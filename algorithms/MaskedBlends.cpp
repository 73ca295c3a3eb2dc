/*
 * Blends image a with image b pixel by pixel into d, weighted by a mask in all but
 * softLightWeighted. Most entry points only choose a Vivid kind or a channel formula and leave the
 * work to vividFamily or multiplyFamily; softLightWeighted and hardLightLuminanceMasked carry
 * their own loops. Each loop first asks covers about d and writes nothing if it refuses. Except in
 * softLightWeighted, the pixel already in d takes part in the result, so its contents matter
 * before the call.
 */
#include "algorithms/MaskedBlends.h"

#include "algorithms/BlendModes.h"
#include "algorithms/BlendSupport.h"
#include "algorithms/HsvHsl.h"

namespace
{
using namespace BlendSupport;

// Selects what vividFamily puts into r: a burn and dodge mixture (colour, grey, lightness) or one
// of the two alone. All kinds but colour reduce b to grey first.
enum class Vivid
{
    colour,
    grey,
    lightness,
    burn,
    dodge
};

// Burns and dodges a by b, picks or mixes the two, blends that into d's old pixel by b's alpha,
// and finally lays the outcome over a's pixel by the mask.
void vividFamily(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, const SxImageAlphaByte& m,
                 float t, Vivid kind, const char* name)
{
    const Area area = extentOf(a.width, a.height);
    if (!covers(d, area, name))
        return;
    forArea(area,
            [&](int x, int y)
            {
                uint8_t bp[4], ap[4];
                store(bp, at(b, x, y));
                store(ap, at(a, x, y));
                // The mean is truncated, so 10, 20, 31 becomes 20. The alpha in bp[0] is left
                // alone, as it serves as a weight further down.
                if (kind != Vivid::colour)
                    bp[1] = bp[2] = bp[3] = uint8_t((bp[1] + bp[2] + bp[3]) / 3);
                uint8_t burnt[4] = {}, dodged[4] = {}, r[4];
                burnFadedByAlpha(burnt, ap, bp);
                dodgeFadedByAlpha(dodged, ap, bp);
                std::copy(ap, ap + 4, r);
                const auto fuse = [&](int c, int weight)
                {
                    // Dark b leans to the burnt byte, bright b to the dodged one. Weight 51 gives
                    // w = 0.2, so burnt 100 and dodged 201 make 120.
                    const float w = float(weight) / 255.0f;
                    return clampByte(int((1.0f - w) * float(burnt[c]) + float(dodged[c]) * w));
                };
                if (kind == Vivid::burn)
                    std::copy(burnt, burnt + 4, r);
                else if (kind == Vivid::dodge)
                    std::copy(dodged, dodged + 4, r);
                else
                    for (int c = 1; c < 4; ++c)
                        r[c] = fuse(c, bp[c]);
                if (kind == Vivid::lightness)
                {
                    uint8_t hlsB[4];
                    std::copy(bp, bp + 4, hlsB);
                    rgbToHlsPixel(r);
                    rgbToHlsPixel(hlsB);
                    r[2] = fuse(2, hlsB[2]);
                    hlsToRgbPixel(r);
                }
                uint8_t* p = pixelOf(d, x, y);
                const uint8_t alphaD = p[0];
                // p still holds d's old pixel here, which shows through where b is not opaque. Its
                // alpha is put back afterwards because the next step scales it.
                blendPixelBytes(p, load(r), float(bp[0]) / 255.0f);
                p[0] = alphaD;
                // Only the grey kind applies t. A mask byte of 128 with an alpha of 200 in d
                // leaves 100 as the alpha of the mixed colour.
                const float scale = kind == Vivid::grey ? float(at(m, x, y)) / 255.0f * t : float(at(m, x, y)) / 255.0f;
                p[0] = clampByte(int(scale * float(alphaD)));
                // The mixed pixel must be saved before p is reset to a's pixel, since both use the
                // same bytes.
                const uint32_t mixed = load(p);
                std::copy(ap, ap + 4, p);
                blendColourOver(p, mixed);
            });
}

// Runs colourByte on each colour channel of a and b, keeps a's alpha for the product, and mixes it
// into what d already holds; a itself is not copied to d.
template <typename Colour>
void multiplyFamily(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                    const SxImageAlphaByte& m, float t, const PixelBox* box, const char* name, Colour&& colourByte)
{
    const Area area = boxOr(box, a.width, a.height);
    if (!covers(d, area, name))
        return;
    forArea(area,
            [&](int x, int y)
            {
                const uint32_t pa = at(a, x, y), pb = at(b, x, y);
                const uint32_t c = perChannel(pa, pb, alpha(pa), colourByte);
                // Mask, b's alpha and t multiply into one weight. With both bytes at 255 and t = 1
                // it is 65025 / 65535, about 0.992, so a trace of d remains.
                mixInto(pixelOf(d, x, y), c, float(at(m, x, y)) * (float(alpha(pb)) * t) / 65535.0f);
            });
}
} // namespace

void softLightWeighted(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float t)
{
    const Area area = extentOf(a.width, a.height);
    if (!covers(d, area, "softLightWeighted"))
        return;
    forArea(area,
            [&](int x, int y)
            {
                const uint32_t pa = at(a, x, y), pb = at(b, x, y);
                // Mean brightness of a in 0..1; it makes the brightening below stronger for dark
                // pixels, by a factor of 2 - lum.
                const float lum = float(red(pa) + green(pa) + blue(pa)) / 765.0f;
                d.setPixel(perChannel(pa, pb, alpha(pb),
                                      [&](int av, int bv)
                                      {
                                          const float c = float(bv) / 255.0f;
                                          const float fa = float(av);
                                          // b at 128 or more brightens, 127 or less darkens. For a
                                          // = 201 and b = 51, c is 0.2 and s1 = 201 - 0.6 * 54,
                                          // cut to 168.
                                          float s1 =
                                              c > 0.5f
                                                  ? fa + fa * ((c - 0.5f) * 1.75f) * ((c - 0.5f) * 1.75f) * (2.0f - lum)
                                                  : fa - (1.0f - 2.0f * c) * ((1.0f - fa / 255.0f) * 255.0f);
                                          s1 = float(clampByte(int(s1)));
                                          // The second pass starts from the first one's clamped
                                          // result: 168 becomes 115 in the same example, and t =
                                          // 0.5 then yields 141.
                                          float s2 = c > 0.5f
                                                         ? (c - 0.5f) * s1 + s1
                                                         : s1 - (1.0f - 2.0f * c) * ((1.0f - s1 / 255.0f) * 255.0f);
                                          s2 = float(clampByte(int(s2)));
                                          return int(s1 * (1.0f - t) + s2 * t);
                                      }),
                           x, y);
            });
}

void vividLightMasked(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                      const SxImageAlphaByte& m)
{
    // b keeps its separate channels, so a tinted b burns and dodges the three channels of a by
    // different amounts.
    vividFamily(d, a, b, m, 1.0f, Vivid::colour, "vividLightMasked");
}

void vividLightGreyMasked(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                          const SxImageAlphaByte& m, float t)
{
    vividFamily(d, a, b, m, t, Vivid::grey, "vividLightGreyMasked");
}

void vividLightnessGreyMasked(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                              const SxImageAlphaByte& m)
{
    vividFamily(d, a, b, m, 1.0f, Vivid::lightness, "vividLightnessGreyMasked");
}

void burnGreyMasked(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                    const SxImageAlphaByte& m)
{
    vividFamily(d, a, b, m, 1.0f, Vivid::burn, "burnGreyMasked");
}

void dodgeGreyMasked(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                     const SxImageAlphaByte& m)
{
    vividFamily(d, a, b, m, 1.0f, Vivid::dodge, "dodgeGreyMasked");
}

void hardLightLuminanceMasked(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                              const SxImageAlphaByte& m, const PixelBox* box)
{
    const Area area = boxOr(box, a.width, a.height);
    if (!covers(d, area, "hardLightLuminanceMasked"))
        return;
    forArea(area,
            [&](int x, int y)
            {
                const uint32_t pa = at(a, x, y), pb = at(b, x, y);
                // One grey value of b, dominated by green, drives all three channels.
                const int f = uint8_t(int(0.7f * float(green(pb)) + 0.15f * float(red(pb)) + 0.15f * float(blue(pb))));
                // The choice between darkening and lightening depends on a's byte, not on b. With
                // f = 100, a = 64 gives 6400 >> 7 = 50, and a = 200 gives 255 - (8525 >> 7) = 189.
                const uint32_t c = perChannel(pa, 0u, alpha(pb) * alpha(pa) / 255,
                                              [f](int av, int) {
                                                  return av < 128 ? std::min(255, (av * f) >> 7)
                                                                  : std::max(0, 255 - (((255 - av) * (255 - f)) >> 7));
                                              });
                uint8_t* p = pixelOf(d, x, y);
                blendColourOver(p, c);
                // The mask acts by bringing a back: 0 returns a's pixel, 255 keeps the blend. pa
                // was read before d was written, so this holds even if d and a are one image.
                mixInto(p, pa, 1.0f - float(at(m, x, y)) / 255.0f);
            });
}

void multiplySquaredMasked(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                           const SxImageAlphaByte& m, float t, const PixelBox* box)
{
    multiplyFamily(d, a, b, m, t, box, "multiplySquaredMasked",
                   [](int av, int bv)
                   {
                       // Shifting by 8 divides by 256, so white on white gives 254 and, squared,
                       // 252; 128 on 128 gives 64 and then 16.
                       const int c = (bv * av) >> 8;
                       return (c * c) >> 8;
                   });
}

void multiplyMasked(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                    const SxImageAlphaByte& m, float t, const PixelBox* box)
{
    multiplyFamily(d, a, b, m, t, box, "multiplyMasked", [](int av, int bv) { return (bv * av) >> 8; });
}
