/*
 * Blends two colour images, two alpha images, or an image with a colour or mask, pixel by pixel,
 * into a destination. An image operation picks its loop area, stops if covers refuses the
 * destination, then works out a blended word C at each position and lands it in D. The byte
 * formulas at the top are shared by several modes, and the order of their arguments matters
 * wherever the first one picks the branch. The templates hold the loops that recur. The two faded
 * single-pixel routines near the end also feed vividMix. No state is kept between calls.
 */
#include "algorithms/BlendModes.h"

#include "algorithms/BlendSupport.h"
#include "algorithms/HsvHsl.h"
#include "imaging/PixelBlend.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
using namespace BlendSupport;

// Symmetric in its arguments, and a 0 on one side returns the other side unchanged. The result is
// cut down, not rounded: 128 with 128 gives 255 - 16129 / 255 = 191.7, so 191.
int screenByte(int a, int b)
{
    return int(255.0 - double((255 - b) * (255 - a)) / 255.0);
}

// The branch is decided by the first argument.
int overlayByte(int decides, int other)
{
    // Both products are formed before the division, so precision is lost only once. Deciding 200
    // with 100 gives 255 - 17050 / 255 = 189; deciding 100 with 200 gives 40000 / 255 = 156.
    // Swapping the arguments therefore changes the mode, and callers rely on this.
    return decides >= 128 ? 255 - 2 * (255 - decides) * (255 - other) / 255 : 2 * decides * other / 255;
}

// The first argument picks the branch here too: up to 127 multiplies, from 128 on screens.
int hardLightByte(int a, int b)
{
    // The scale is 128 instead of 127.5. With a = 64 and b = 200 the result is 12800 >> 7 = 100;
    // with a = 192 and b = 100 it is 255 - 9765 / 128 = 179.
    return float(a) / 255.0f < 0.5f ? std::min(255, (b * a) >> 7) : std::max(0, 255 - (255 - b) * (255 - a) / 128);
}

// Darkens a by dividing its distance from white by b. With a = 200 and b = 128 that is 1 - 55 /
// 128 = 0.57, so 145; with b = 40 the quotient passes 1 and the result stops at 0.
int burnByte(int a, int b)
{
    // Keeps the division below from meeting 0; a black b gives black even where a is white.
    if (b == 0)
        return 0;
    return clampByte(int(255.0 * std::max(0.0, 1.0 - (1.0 - a / 255.0) / (b / 255.0))));
}

// hue, lightness and saturation bytes of a colour word.
void hlsOf(uint32_t word, uint8_t hls[4])
{
    // The conversion works in place on the stored bytes, leaving hue in byte 1, lightness in byte
    // 2 and saturation in byte 3.
    store(hls, word);
    rgbToHlsPixel(hls);
}

// The byte order must match what hlsOf leaves behind, since the values go back through the inverse
// conversion in the same slots.
uint32_t fromHls(int alpha, int hue, int lightness, int saturation)
{
    uint8_t p[4] = {uint8_t(alpha), uint8_t(hue), uint8_t(lightness), uint8_t(saturation)};
    hlsToRgbPixel(p);
    // Written again after the conversion, so the result carries the requested alpha whatever the
    // conversion did to byte 0.
    p[0] = uint8_t(alpha);
    return load(p);
}

// A's hue with B's lightness and the saturation of A or B.
uint32_t hueAndLightness(uint32_t pa, uint32_t pb, int alphaOut, bool saturationOfB)
{
    uint8_t ha[4], hb[4];
    hlsOf(pa, ha);
    hlsOf(pb, hb);
    // Lightness always comes from B; only the source of the saturation differs between the colour
    // modes and the hue mode.
    return fromHls(alphaOut, ha[1], hb[2], saturationOfB ? hb[3] : ha[3]);
}

// C from A and B mixed into D by alpha B (the most common landing).
template <typename Make>
void mixedByAlphaB(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, const Area& area,
                   const char* name, Make&& make)
{
    if (!covers(d, area, name))
        return;
    forArea(area,
            [&](int x, int y)
            {
                // Both sources are read before D's pixel is written and only at the same position,
                // so D may be the same image as A or B without upsetting the result.
                const uint32_t pa = at(a, x, y), pb = at(b, x, y);
                // B's alpha is the weight of the mix, whatever alpha make put into C; most callers
                // give C the alpha of A.
                mixInto(pixelOf(d, x, y), make(pa, pb), float(alpha(pb)) / 255.0f);
            });
}

// C from A and B replaces D's pixel.
template <typename Make>
void replacedBy(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, const Area& area,
                const char* name, Make&& make)
{
    if (!covers(d, area, name))
        return;
    // D's old pixel is not read and there is no weight, so C's own alpha lands in D as well.
    forArea(area, [&](int x, int y) { d.setPixel(make(at(a, x, y), at(b, x, y)), x, y); });
}

// The fused burn and dodge mix of the vivid modes into a colour word.
uint32_t vividMix(uint32_t pa, uint32_t pb, int alphaOut)
{
    // The two buffers must start at zero: the faded burn and dodge mix into what is already there,
    // so a B that is partly transparent pulls both towards black.
    uint8_t pBytes[4], qBytes[4], burnt[4] = {}, dodged[4] = {};
    store(pBytes, pa);
    store(qBytes, pb);
    burnFadedByAlpha(burnt, pBytes, qBytes);
    dodgeFadedByAlpha(dodged, pBytes, qBytes);
    uint8_t out[4] = {uint8_t(alphaOut), 0, 0, 0};
    for (int c = 1; c < 4; ++c)
    {
        // B's own channel chooses between burn and dodge: a dark B takes mostly the burn, a bright
        // B mostly the dodge. With an opaque B, A = 200 and B = 128 give a burn of 172 and a dodge
        // of 255, and w = 0.502 mixes them to 213.
        const float w = float(qBytes[c]) / 255.0f;
        out[c] = clampByte(int((1.0f - w) * float(burnt[c]) + float(dodged[c]) * w));
    }
    return load(out);
}

// B read at A's position, scaled when the two differ in size.
uint32_t scaledRead(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, int x, int y)
{
    if (a.width == b.width && a.height == b.height)
        return at(b, x, y);
    // Takes the nearest pixel by cutting off the fraction, without smoothing. With A 200 wide and
    // B 100 wide, x = 51 reads column 25, and the last column 199 reads 99, still inside B.
    return at(b, int(float(x) * float(b.width) / float(a.width)), int(float(y) * float(b.height) / float(a.height)));
}

// Shared body of the three overlayBlendRgba operations. They differ only in alphaOf, which also
// gets the position so that a mask can be read, and in whether B is scaled.
template <typename Alpha>
void overlayRgbaWith(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, const PixelBox* box,
                     bool scaleB, const char* name, Alpha&& alphaOf)
{
    const Area area = boxOr(box, a.width, a.height);
    if (!covers(d, area, name))
        return;
    forArea(area,
            [&](int x, int y)
            {
                const uint32_t pa = at(a, x, y), pb = scaleB ? scaledRead(a, b, x, y) : at(b, x, y);
                // A is passed first, so overlayByte branches on A's channel.
                const uint32_t c = perChannel(pa, pb, alphaOf(pa, pb, x, y), overlayByte);
                blendColourOver(pixelOf(d, x, y), c);
            });
}

// f also receives D's old byte as its third argument, which lets an operation fade into D itself;
// the others ignore it and replace D.
template <typename Byte>
void alphaBlend(SxImageAlphaByte& d, const SxImageAlphaByte& a, const SxImageAlphaByte& b, const Area& area,
                const char* name, Byte&& f)
{
    if (!covers(d, area, name))
        return;
    forArea(area, [&](int x, int y) { d.getRow(y)[x] = clampByte(f(at(a, x, y), at(b, x, y), d.getRow(y)[x])); });
}
} // namespace

// ---- Colour images --------------------------------------------------------------------

void colorBlendOntoBase(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    const Area area = extentOf(a.width, a.height);
    if (!covers(d, area, "colorBlendOntoBase"))
        return;
    forArea(area,
            [&](int x, int y)
            {
                const uint32_t pa = at(a, x, y), pb = at(b, x, y);
                // C takes B's alpha, so the mix with B below shifts only the colour. A's alpha is
                // the strength, and D's old pixel plays no part.
                const uint32_t c = hueAndLightness(pa, pb, alpha(pb), false);
                d.setPixel(mixWords(pb, c, float(alpha(pa)) / 255.0f), x, y);
            });
}

// Hue and saturation come from A, lightness from B.
void colorBlend(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    mixedByAlphaB(d, a, b, extentOf(a.width, a.height), "colorBlend",
                  [](uint32_t pa, uint32_t pb) { return hueAndLightness(pa, pb, alpha(pa), false); });
}

// Only the hue comes from A; B gives both lightness and saturation.
void hueBlend(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    mixedByAlphaB(d, a, b, extentOf(a.width, a.height), "hueBlend",
                  [](uint32_t pa, uint32_t pb) { return hueAndLightness(pa, pb, alpha(pa), true); });
}

void screenBlend(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    mixedByAlphaB(d, a, b, extentOf(a.width, a.height), "screenBlend",
                  [](uint32_t pa, uint32_t pb) { return perChannel(pa, pb, alpha(pb), screenByte); });
}

void screenBlendColour(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, uint32_t colour)
{
    const Area area = extentOf(a.width, a.height);
    if (!covers(d, area, "screenBlendColour"))
        return;
    forArea(area,
            [&](int x, int y)
            {
                // The colour's alpha is used twice, as the alpha of C and as the weight of the
                // mix.
                const uint32_t c = perChannel(at(a, x, y), colour, alpha(colour), screenByte);
                mixInto(pixelOf(d, x, y), c, float(alpha(colour)) / 255.0f);
            });
}

void overlayBlendOpacity(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float t)
{
    const Area area = extentOf(a.width, a.height);
    if (!covers(d, area, "overlayBlendOpacity"))
        return;
    forArea(area,
            [&](int x, int y)
            {
                const uint32_t pa = at(a, x, y), pb = at(b, x, y);
                // The lambda swaps the arguments, so B decides the branch here, unlike in
                // overlayBlendRgba. The scaled alpha is clamped because t may exceed 1: 200 * 1.5
                // = 300 becomes 255.
                const uint32_t c = perChannel(pa, pb, clampByte(int(float(alpha(pb)) * t)),
                                              [](int av, int bv) { return overlayByte(bv, av); });
                blendColourOver(pixelOf(d, x, y), c);
            });
}

void softLightBlend(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, const PixelBox* box)
{
    const Area area = boxOr(box, a.width, a.height);
    if (!covers(d, area, "softLightBlend"))
        return;
    forArea(area,
            [&](int x, int y)
            {
                const uint32_t pa = at(a, x, y), pb = at(b, x, y);
                // The product of A and B weighted by 255 - A, plus their screen weighted by A, so
                // dark A leans to multiply and bright A to screen. A = 100 and B = 200 give about
                // 48 + 87, near 135.
                const uint32_t c = perChannel(
                    pa, pb, alpha(pa),
                    [](int av, int bv)
                    { return mul255(mul255(av, bv), 255 - av) + mul255(255 - mul255(255 - bv, 255 - av), av); });
                // Fades from A to C by B's alpha; a transparent B gives A, not the old pixel of D.
                d.setPixel(mixWords(c, pa, 1.0f - float(alpha(pb)) / 255.0f), x, y);
            });
}

void lightenBlend(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float t)
{
    const Area area = extentOf(d.width, d.height);
    if (!covers(d, area, "lightenBlend"))
        return;
    forArea(area,
            [&](int x, int y)
            {
                const uint32_t pa = at(a, x, y), pb = at(b, x, y);
                uint8_t* p = pixelOf(d, x, y);
                // t scales B before the comparison and is not a fade: with t = 0.5, B = 200 counts
                // as 100 and loses to A = 120. C carries D's present alpha.
                const uint32_t c =
                    perChannel(pa, pb, p[0], [t](int av, int bv) { return std::max(av, int(float(bv) * t)); });
                mixInto(p, c, float(alpha(pb)) / 255.0f);
            });
}

void darkenBlend(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    const Area area = extentOf(a.width, a.height);
    if (!covers(d, area, "darkenBlend"))
        return;
    forArea(area,
            [&](int x, int y)
            {
                // D keeps its own alpha and takes only the darker colours. B's alpha is ignored,
                // so a transparent black B still darkens to black.
                const uint32_t c = perChannel(at(a, x, y), at(b, x, y), pixelOf(d, x, y)[0],
                                              [](int av, int bv) { return std::min(av, bv); });
                d.setPixel(c, x, y);
            });
}

void darkenBlendOpacity(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float t)
{
    const Area area = extentOf(d.width, d.height);
    if (!covers(d, area, "darkenBlendOpacity"))
        return;
    forArea(area,
            [&](int x, int y)
            {
                const uint32_t pa = at(a, x, y);
                const uint32_t c =
                    perChannel(pa, at(b, x, y), alpha(pa), [](int av, int bv) { return std::min(av, bv); });
                // Fades between A and the darkened colour: t = 1 gives the full darkening, t = 0
                // gives A. B's alpha has no influence.
                d.setPixel(mixWords(c, pa, 1.0f - t), x, y);
            });
}

void normalBlend(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    const Area area = extentOf(a.width, a.height);
    if (!covers(d, area, "normalBlend"))
        return;
    forArea(area,
            [&](int x, int y)
            {
                const uint32_t pa = at(a, x, y), pb = at(b, x, y);
                const float alphaA = float(alpha(pa)), alphaB = float(alpha(pb));
                // The joint coverage of both alphas: 128 and 128 give 128 + 128 * 127 / 255 =
                // 191.75.
                const float u = alphaA + float(double(alphaB) * double(255.0f - alphaA) / 255.0);
                // Reached only when both alphas are 0. D keeps its pixel, and the divisions by u
                // below never see 0.
                if (u == 0.0f)
                    return;
                const uint32_t c =
                    perChannel(pa, pb, int(u),
                               [&](int av, int bv) { return int(float(bv) * alphaB / u + float(av) * alphaA / u); });
                mixInto(pixelOf(d, x, y), c, float(int(u)) / 255.0f);
            });
}

void colourDodgeBlend(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    mixedByAlphaB(
        d, a, b, extentOf(a.width, a.height), "colourDodgeBlend",
        [](uint32_t pa, uint32_t pb)
        { return perChannel(pa, pb, alpha(pa), [](int av, int bv) { return std::min(255, 256 * av / (256 - bv)); }); });
}

void colourBurnBlend(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float t)
{
    const Area area = extentOf(a.width, a.height);
    if (!covers(d, area, "colourBurnBlend"))
        return;
    forArea(area,
            [&](int x, int y)
            {
                const uint32_t pa = at(a, x, y), pb = at(b, x, y);
                // t scales B's alpha in the weight only; the burnt colour itself does not depend
                // on t.
                mixInto(pixelOf(d, x, y), perChannel(pa, pb, alpha(pa), burnByte), float(alpha(pb)) / 255.0f * t);
            });
}

void colourBurnByMask(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageAlphaByte& m, float t, PixelBox* box)
{
    // The limits are width - 1 and height - 1 because the box edges are inclusive. The caller's
    // box is changed even if covers then refuses the destination.
    if (box != nullptr)
        box->clipTo(PixelBox(0.0f, 0.0f, float(a.width - 1), float(a.height - 1)));
    const Area area = boxOr(box, a.width, a.height);
    if (!covers(d, area, "colourBurnByMask"))
        return;
    forArea(area,
            [&](int x, int y)
            {
                const uint32_t pa = at(a, x, y);
                const int mv = at(m, x, y);
                // The mask byte acts as a grey B, so a dark mask burns strongly and a mask of 0
                // gives black, also outside the mask's extent. The strength of the mix is t alone.
                const uint32_t c = perChannel(pa, make(0, uint8_t(mv), uint8_t(mv), uint8_t(mv)), alpha(pa), burnByte);
                mixInto(pixelOf(d, x, y), c, t);
            });
}

void linearBurnBlend(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    // Adds and subtracts 255, stopping at 0: 200 and 100 give 45, while 100 and 100 give 0.
    mixedByAlphaB(d, a, b, extentOf(a.width, a.height), "linearBurnBlend",
                  [](uint32_t pa, uint32_t pb)
                  { return perChannel(pa, pb, alpha(pa), [](int av, int bv) { return std::max(0, av + bv - 255); }); });
}

void multiplyBlend(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, const PixelBox* box)
{
    // The shift divides by 256, not 255, so a white B lowers A slightly: 200 * 255 >> 8 = 199.
    // multiplyColourMasked uses mul255 instead, so the two can differ by a step.
    mixedByAlphaB(d, a, b, boxOr(box, a.width, a.height), "multiplyBlend",
                  [](uint32_t pa, uint32_t pb)
                  { return perChannel(pa, pb, alpha(pa), [](int av, int bv) { return (av * bv) >> 8; }); });
}

void multiplyColourMasked(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageAlphaByte& m, uint32_t colour)
{
    const Area area = extentOf(a.width, a.height);
    if (!covers(d, area, "multiplyColourMasked"))
        return;
    forArea(area,
            [&](int x, int y)
            {
                const uint32_t pa = at(a, x, y);
                const uint32_t c = perChannel(pa, colour, alpha(pa), mul255);
                // The mask and the colour's alpha only set the weight; the multiplied colour is
                // the same at any mask value.
                mixInto(pixelOf(d, x, y), c, float(mul255(alpha(colour), at(m, x, y))) / 255.0f);
            });
}

void multiplyByMask(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageAlphaByte& m, float t)
{
    // A null gate means every pixel is processed at full gate strength.
    multiplyByMaskGated(d, a, m, nullptr, t);
}

void multiplyByMaskGated(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageAlphaByte& m,
                         const SxImageAlphaByte* gate, float t)
{
    const Area area = extentOf(a.width, a.height);
    if (!covers(d, area, gate != nullptr ? "multiplyByMaskGated" : "multiplyByMask"))
        return;
    forArea(area,
            [&](int x, int y)
            {
                const int g = gate != nullptr ? at(*gate, x, y) : 255;
                // D keeps its own pixel here, whereas a gate of 1 already replaces it with
                // something close to A.
                if (g == 0)
                    return;
                const int mv = at(m, x, y);
                const float w = float(g) / 255.0f * t;
                // At full strength the product is used directly, which avoids the float mix and
                // its cut-off fraction.
                const bool whole = t == 1.0f && g == 255;
                const uint32_t pa = at(a, x, y);
                // The second word is a dummy, as the lambda ignores it and multiplies by the mask.
                // With A = 200, a product of 100, an open gate and t = 0.5, the result is 150.
                d.setPixel(perChannel(pa, 0u, alpha(pa),
                                      [&](int av, int)
                                      {
                                          const int p = mul255(av, mv);
                                          return whole ? p : int(float(av) * (1.0f - w) + float(p) * w);
                                      }),
                           x, y);
            });
}

void multiplyInPlaceMasked(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageAlphaByte& m, float t)
{
    const Area area = extentOf(d.width, d.height);
    if (!covers(d, area, "multiplyInPlaceMasked"))
        return;
    forArea(area,
            [&](int x, int y)
            {
                const int mv = at(m, x, y);
                if (mv == 0)
                    return;
                uint8_t* p = pixelOf(d, x, y);
                // The old pixel is kept because it is both a factor of the product and the other
                // end of the fade.
                const uint32_t old = load(p);
                const uint32_t pa = at(a, x, y);
                const uint32_t multiplied = perChannel(pa, old, p[0], mul255);
                const int l = mul255(alpha(pa), mv);
                // The weight of the old pixel falls as A's alpha, the mask and t rise: l = 128
                // with t = 0.5 keeps about 0.75 of it. At full strength the product is stored
                // without a mix.
                store(p, t != 1.0f || l < 255 ? mixWords(multiplied, old, 1.0f - float(l) / 255.0f * t) : multiplied);
            });
}

void vividBlend(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    const Area area = extentOf(a.width, a.height);
    if (!covers(d, area, "vividBlend"))
        return;
    forArea(area,
            [&](int x, int y)
            {
                const uint32_t pa = at(a, x, y), pb = at(b, x, y);
                uint8_t* p = pixelOf(d, x, y);
                const uint8_t ownAlpha = p[0];
                // B's alpha counts twice, once inside vividMix, where it fades towards black, and
                // once as the weight here.
                mixInto(p, vividMix(pa, pb, alpha(pa)), float(alpha(pb)) / 255.0f);
                // Undoes whatever the mix did to byte 0, so only D's colours change.
                p[0] = ownAlpha;
            });
}

void vividScreenBlendGrey(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float t)
{
    const Area area = extentOf(a.width, a.height);
    if (!covers(d, area, "vividScreenBlendGrey"))
        return;
    forArea(area,
            [&](int x, int y)
            {
                const uint32_t pa = at(a, x, y), pb = at(b, x, y);
                const int g = int(double(red(pb) + green(pb) + blue(pb)) / 3.0);
                // The grey keeps B's alpha because vividMix fades by it.
                const uint32_t grey = make(alpha(pb), uint8_t(g), uint8_t(g), uint8_t(g));
                // Half vivid mix, half A; this word then decides the hard-light branch below.
                const uint32_t v = mixWords(vividMix(pa, grey, alpha(pa)), pa, 0.5f);
                const uint32_t c = perChannel(pa, v, alpha(pa),
                                              [&](int av, int e)
                                              {
                                                  // Hard light with the grey, then a screen with the
                                                  // same grey, then a fade from A by t. For e = 100
                                                  // and g = 200, h is 20000 >> 7 = 156 and the screen
                                                  // lifts it to 233.
                                                  int h = float(e) / 255.0f < 0.5f
                                                              ? std::min(255, (e * g) >> 7)
                                                              : 255 - (((255 - e) * (255 - g)) >> 7);
                                                  h = std::max(h, 0);
                                                  const int s = screenByte(h, g);
                                                  return int(float(av) * (1.0f - t) + float(s) * t);
                                              });
                d.setPixel(c, x, y);
            });
}

void softDodgeBlend(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    replacedBy(d, a, b, extentOf(b.width, b.height), "softDodgeBlend",
               [](uint32_t pa, uint32_t pb)
               {
                   return perChannel(pa, pb, alpha(pb),
                                     [](int av, int bv)
                                     {
                                         // The sum can reach 256 only if bv is at least 1, so the
                                         // division is defined. This branch gives 128 or more: A =
                                         // 200 and B = 100 give 255 - 7040 / 100 = 185.
                                         if (av + bv >= 256)
                                             return 255 - 128 * (255 - av) / bv;
                                         // Only A = 255 with B = 0 gets here; without this line
                                         // the division below would be by 0.
                                         if (av == 255)
                                             return 255;
                                         // Here bv is at most 255 - av, so the result stays within
                                         // 0 to 128: A = 100 and B = 100 give 82.
                                         return int(128.0f * float(bv) / float(255 - av));
                                     });
               });
}

void reflectBlend(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    replacedBy(d, a, b, extentOf(b.width, b.height), "reflectBlend",
               [](uint32_t pa, uint32_t pb)
               {
                   return perChannel(pa, pb, alpha(pb),
                                     [](int av, int bv)
                                     { return av == 255 ? 255 : std::min(255, bv * bv / (255 - av)); });
               });
}

void overlayBlendRgba(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, const PixelBox* box)
{
    // The alpha of C is the product of both alphas, so 128 and 128 give 64, and C is then
    // composited over D.
    overlayRgbaWith(d, a, b, box, true, "overlayBlendRgba",
                    [](uint32_t pa, uint32_t pb, int, int)
                    { return int(double(alpha(pb)) * double(alpha(pa)) / 255.0); });
}

void overlayBlendRgbaOpacity(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float t,
                             const PixelBox* box)
{
    // t is applied after the alpha product has been cut to a whole number, and the clamp holds the
    // result in a byte when t exceeds 1.
    overlayRgbaWith(d, a, b, box, true, "overlayBlendRgbaOpacity",
                    [t](uint32_t pa, uint32_t pb, int, int)
                    { return clampByte(int(float(int(double(alpha(pb)) * double(alpha(pa)) / 255.0)) * t)); });
}

void overlayBlendRgbaMasked(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                            const SxImageAlphaByte& m, const PixelBox* box)
{
    // Scaling is off, so B and the mask are both read at A's coordinates, and a smaller B counts
    // as transparent black beyond its edge.
    overlayRgbaWith(d, a, b, box, false, "overlayBlendRgbaMasked",
                    [&m](uint32_t pa, uint32_t pb, int x, int y)
                    { return mul255(mul255(alpha(pb), alpha(pa)), at(m, x, y)); });
}

void overlayColourMasked(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageAlphaByte& m, uint32_t colour,
                         const PixelBox* box)
{
    const Area area = boxOr(box, a.width, a.height);
    if (!covers(d, area, "overlayColourMasked"))
        return;
    forArea(area,
            [&](int x, int y)
            {
                const uint32_t pa = at(a, x, y);
                // Mask, colour alpha and A's alpha all multiply together, so a 0 in one of them
                // leaves C fully transparent.
                const int alphaC = int(double(mul255(at(m, x, y), alpha(colour))) * double(alpha(pa)) / 255.0);
                blendColourOver(pixelOf(d, x, y), perChannel(pa, colour, alphaC, overlayByte));
            });
}

void hardLightBlendLevel(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float t, int level)
{
    const Area area = extentOf(d.width, d.height);
    if (!covers(d, area, "hardLightBlendLevel"))
        return;
    forArea(area,
            [&](int x, int y)
            {
                const uint32_t pa = at(a, x, y), pb = at(b, x, y);
                // Signed distance of B's mean from level; only its size is used below, so darker
                // and brighter greys count alike.
                const int e = (red(pb) + green(pb) + blue(pb)) / 3 - level;
                // For opaque pixels and t = 1 this equals the distance itself: 51 / 255 * 65025 /
                // 255 = 51.
                const float amount = float(std::abs(e)) / 255.0f * float(alpha(pb) * alpha(pa)) * t / 255.0f;
                // The clamp keeps the conversion to an integer in range. Amounts above 255 wrap
                // instead of saturating, so 300 becomes 44.
                const uint8_t alphaC = uint8_t(int64_t(std::clamp(amount, -1.0e9f, 1.0e9f))); // the low byte
                blendColourOver(pixelOf(d, x, y), perChannel(pa, pb, alphaC, hardLightByte));
            });
}

// ---- Alpha images ----------------------------------------------------------------------

void screenBlendAlpha(SxImageAlphaByte& d, const SxImageAlphaByte& a, const SxImageAlphaByte& b)
{
    alphaBlend(d, a, b, extentOf(a.width, a.height), "screenBlendAlpha",
               [](int av, int bv, int) { return screenByte(av, bv); });
}

void overlayBlendAlpha(SxImageAlphaByte& d, const SxImageAlphaByte& a, const SxImageAlphaByte& b)
{
    // As in overlayBlendOpacity, B decides the branch.
    alphaBlend(d, a, b, extentOf(a.width, a.height), "overlayBlendAlpha",
               [](int av, int bv, int) { return overlayByte(bv, av); });
}

void lightenBlendAlpha(SxImageAlphaByte& d, const SxImageAlphaByte& a, const SxImageAlphaByte& b, float t)
{
    alphaBlend(d, a, b, extentOf(d.width, d.height), "lightenBlendAlpha",
               [t](int av, int bv, int dv)
               {
                   // Maps B to a weight of 0 to 256, so B = 255 replaces D fully and B = 0 leaves
                   // it as it was. B = 128 gives k = 128; with A = 50, D = 100 and t = 1 the
                   // result is (12800 + 16384 + 127) >> 8 = 114.
                   const int k = int(float(bv) / 255.0f * 256.0f);
                   return ((256 - k) * dv + k * std::max(av, int(float(bv) * t)) + 127) >> 8;
               });
}

void multiplyBlendAlpha(SxImageAlphaByte& d, const SxImageAlphaByte& a, const SxImageAlphaByte& b)
{
    // Divides by 256, so 255 with 255 gives 254.
    alphaBlend(d, a, b, extentOf(a.width, a.height), "multiplyBlendAlpha",
               [](int av, int bv, int) { return (av * bv) >> 8; });
}

void hardLightBlendAlpha(SxImageAlphaByte& d, const SxImageAlphaByte& a, const SxImageAlphaByte& b, const PixelBox* box)
{
    // A decides the branch, and the box limits the loop.
    alphaBlend(d, a, b, boxOr(box, a.width, a.height), "hardLightBlendAlpha",
               [](int av, int bv, int) { return hardLightByte(av, bv); });
}

// ---- Single pixels -------------------------------------------------------------------------

void dodgePixelByColour(uint8_t* out, const uint8_t* p, uint32_t colour)
{
    // Laid out in the same order as the pixel bytes, so index c means the same channel in p and k.
    const uint8_t k[4] = {alpha(colour), red(colour), green(colour), blue(colour)};
    out[0] = p[0];
    for (int c = 1; c < 4; ++c)
        out[c] = uint8_t(std::min(255, 256 * p[c] / (256 - k[c])));
}

void dodgePixelByAlpha(uint8_t* out, const uint8_t* p, uint32_t colour)
{
    // The colour's alpha is the divisor for all three channels and its red, green and blue are not
    // used. An alpha of 128 doubles each channel up to 255.
    out[0] = p[0];
    for (int c = 1; c < 4; ++c)
        out[c] = uint8_t(std::min(255, 256 * p[c] / (256 - alpha(colour))));
}

void dodgeFadedByAlpha(uint8_t* buffer, const uint8_t* p, const uint8_t* q)
{
    // The dodged pixel carries P's alpha; Q's alpha serves only as the weight of the mix into the
    // buffer.
    uint8_t x[4] = {p[0], 0, 0, 0};
    for (int c = 1; c < 4; ++c)
        x[c] = uint8_t(std::min(255, 256 * p[c] / (256 - q[c])));
    blendPixelBytes(buffer, load(x), float(q[0]) / 255.0f);
}

// A burn without division, so Q = 0 needs no special case and the result differs from burnByte: P
// = 200 with Q = 128 gives 172 here and 145 there.
void burnFadedByAlpha(uint8_t* buffer, const uint8_t* p, const uint8_t* q)
{
    uint8_t x[4] = {p[0], 0, 0, 0};
    for (int c = 1; c < 4; ++c)
        x[c] = clampByte(int(float(p[c]) - (1.0f - float(q[c]) / 255.0f) * float(255 - p[c])));
    blendPixelBytes(buffer, load(x), float(q[0]) / 255.0f);
}

void overlayPixelByColour(uint8_t* p, uint32_t colour1, uint32_t colour2)
{
    // p is only the backdrop: the overlay is worked out from the two colours, with colour1
    // deciding the branch, and then composited over p.
    const int alphaC = int(double(alpha(colour2)) * double(alpha(colour1)) / 255.0);
    blendColourOver(p, perChannel(colour1, colour2, alphaC, overlayByte));
}

void overlayPixelByGrey(uint8_t* p, uint32_t colour, int grey)
{
    // The grey word's alpha of 0 has no effect, since the alpha of C is taken from the colour.
    const uint32_t g = make(0, uint8_t(grey), uint8_t(grey), uint8_t(grey));
    blendColourOver(p, perChannel(colour, g, alpha(colour), overlayByte));
}
