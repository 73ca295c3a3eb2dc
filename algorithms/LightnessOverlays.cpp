/*
 * Changes local contrast by overlaying an image with maps of its own lightness, which are blurred,
 * inverted or both. The pixel functions blend one pixel with its map values; the apply functions
 * check the sizes, build the maps and drive the pixel functions through forEachPixel, which pairs
 * pixel and map by index. The banded and desaturated variants run the basic overlays first and
 * then limit further passes to certain tones with masks. When the sizes differ, the problem is
 * logged and the destination is left untouched.
 */
#include "algorithms/LightnessOverlays.h"

#include "algorithms/BlendModes.h"
#include "algorithms/BoxBlurs.h"
#include "algorithms/BrightnessContrast.h"
#include "algorithms/HlsPixels.h"
#include "algorithms/HsvHsl.h"
#include "algorithms/Levels.h"
#include "algorithms/MaskedBlends.h"
#include "algorithms/UnsharpMask.h"
#include "imaging/PixelBlend.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "platform/ProblemLog.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>

namespace
{
uint8_t clampByte(float v)
{
    return uint8_t(int(std::clamp(v, 0.0f, 255.0f)));
}

// out = mix(out, P, k).
void mixTowards(uint8_t* out, const uint8_t* p, float k)
{
    blendPixelBytes(out, ColourWord::load(p), k);
}

int overlayL(int l, int q)
{
    // Dark values scale by q / 128, light ones have their distance to 255 scaled by (255 - q) /
    // 128, so a q near 128 changes little. l 100 with q 64 gives 50, and l 200 with q 191 gives
    // 227. Both branches stay within a byte for byte inputs.
    return l < 128 ? int(float(l) * float(q) / 128.0f) : int(255.0f - float(255 - l) * float(255 - q) / 128.0f);
}

// 1 below 0.45 of the range, 0 from 0.6, a ramp between.
float protection(int r)
{
    const float c = float(r) / 255.0f;
    if (c >= 0.6f)
        return 0.0f;
    if (c >= 0.45f)
        return 1.0f - (c - 0.45f) / 0.15f;
    return 1.0f;
}

void scaleSaturation(uint8_t* hls, float saturation)
{
    hls[3] = clampByte(float(hls[3]) * saturation);
}

bool sameSize(const SxImageRgbaBytes& d, const SxImageRgbaBytes& s, const char* name)
{
    if (d.width == s.width && d.height == s.height && d.pixels != nullptr && s.pixels != nullptr)
        return true;
    logProblem(name, "the destination and the source differ in size; nothing is done");
    return false;
}

float radiusScale(const SxImageRgbaBytes& image)
{
    // The factor is 1 when the longer side is 1024, so a blur radius multiplied by it covers the
    // same share of an image of any size.
    return float(std::max(image.width, image.height)) / 1024.0f;
}

SxImageAlphaByte lightnessMap(const SxImageRgbaBytes& s)
{
    SxImageAlphaByte g(s.width, s.height);
    // One running index serves both images, which relies on rows stored without gaps; forEachPixel
    // counts its index the same way.
    for (size_t i = 0; i < g.byteCount(); ++i)
        g.pixels[i] = uint8_t(hlsLightness(ColourWord::load(s.pixels + i * 4)));
    return g;
}

void invert(SxImageAlphaByte& image)
{
    for (size_t i = 0; i < image.byteCount(); ++i)
        image.pixels[i] = uint8_t(255 - image.pixels[i]);
}

// Step receives the pixel to write, a copy of its old value and its index into a map of the same
// size. The copy is needed because the pixel functions overwrite their output early and still mix
// back towards the original.
template <typename Step> void forEachPixel(SxImageRgbaBytes& d, Step&& step)
{
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
        {
            uint8_t* p = d.getRow(y) + size_t(x) * 4;
            uint8_t before[4];
            std::memcpy(before, p, 4);
            step(p, before, size_t(y) * size_t(d.width) + size_t(x));
        }
}

// valueAt receives the truncated mean of the three colours and returns a weight, which is clamped
// to 0..1 and stored as 0..255. Only the area common to both images is written.
template <typename Inside> void bandMask(const SxImageRgbaBytes& s, SxImageAlphaByte& m, Inside&& valueAt)
{
    const int w = std::min(s.width, m.width), h = std::min(s.height, m.height);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const uint8_t* p = s.getRow(y) + size_t(x) * 4;
            const int e = int(double(p[1] + p[2] + p[3]) / 3.0);
            m.getRow(y)[x] = clampByte(std::clamp(valueAt(e), 0.0f, 1.0f) * 255.0f);
        }
}
} // namespace

void overlayLightnessPixel(uint8_t* out, const uint8_t* p, int q, int r, float opacity, float saturation)
{
    std::memcpy(out, p, 4);
    // w is the share of the effect that is kept. From 0.6 of the range of r it is 0, and both
    // mixes below return the pixel to p.
    const float w = protection(r);
    rgbToHlsPixel(out);
    out[2] = uint8_t(overlayL(out[2], q));
    scaleSaturation(out, saturation);
    // At full weight there is nothing to mix back, so the pixel stays in HLS for the second pass
    // and skips a lossy round trip through RGB.
    if (w < 1.0f)
    {
        hlsToRgbPixel(out);
        mixTowards(out, p, 1.0f - w);
        rgbToHlsPixel(out);
    }
    out[2] = uint8_t(overlayL(out[2], q));
    scaleSaturation(out, saturation);
    hlsToRgbPixel(out);
    // The second pass is mixed back at least halfway, even at full weight.
    mixTowards(out, p, 1.0f - w / 2.0f);
    if (opacity < 1.0f)
        mixTowards(out, p, 1.0f - opacity);
}

void overlayInvertedLightnessPixel(uint8_t* out, const uint8_t* p, int q, int r, float opacity, float saturation)
{
    std::memcpy(out, p, 4);
    const float c = float(r) / 255.0f;
    // The effect needs both a bright pixel and an r above half. A pixel mean of 200 with r 204
    // gives 0.784 * 0.6, about 0.47; an r below half leaves w at 0.
    const float w = float(p[1] + p[2] + p[3]) / 765.0f * (c < 0.5f ? 0.0f : (c - 0.5f) * 2.0f);
    for (int pass = 0; pass < 2; ++pass)
    {
        rgbToHlsPixel(out);
        const int l = out[2];
        // This is the formula of overlayL with 255 - q in place of q, so a light map value
        // darkens.
        out[2] = clampByte(l < 128 ? float(255 - q) * float(l) / 128.0f : 255.0f - float(255 - l) * float(q) / 128.0f);
        scaleSaturation(out, saturation);
        hlsToRgbPixel(out);
        // The second pass starts from this mixed result, not from the full overlay.
        mixTowards(out, p, 1.0f - w);
    }
    if (opacity < 1.0f)
        mixTowards(out, p, 1.0f - opacity);
}

void overlayGreyPixel(uint8_t* out, const uint8_t* p, int q, int r, float opacity)
{
    std::memcpy(out, p, 4);
    const float w = protection(r);
    // With w 0 the first pass would be mixed back completely, so it is skipped.
    if (w > 0.0f)
    {
        overlayPixelByGrey(out, ColourWord::load(p), q);
        mixTowards(out, p, 1.0f - w);
    }
    // The second pass overlays the result of the first, so out is both the target and the colour
    // read.
    overlayPixelByGrey(out, ColourWord::load(out), q);
    mixTowards(out, p, 1.0f - w / 2.0f);
    if (opacity < 1.0f)
        mixTowards(out, p, 1.0f - opacity);
}

void brightnessContrastByMaskPixel(uint8_t* out, const uint8_t* p, int q, float opacity)
{
    std::memcpy(out, p, 4);
    const float b = float(q) / 255.0f;
    const auto s = [](float x) { return (3.0f - 2.0f * x) * x * x; };
    // The effect is full where the mask is 0 or 255 and vanishes in the middle, along a smooth
    // curve: b 0.25 gives s(0.5) = 0.5, so half of the adjustment stays.
    const float e = b <= 0.5f ? 1.0f - s(2.0f * b) : 1.0f - s(2.0f - 2.0f * b);
    brightnessContrastPixel(out, -0.05f, 0.55f);
    mixTowards(out, p, 1.0f - e);
    if (opacity < 1.0f)
        mixTowards(out, p, 1.0f - opacity);
}

void luminanceBandMask(const SxImageRgbaBytes& s, SxImageAlphaByte& m, int low, int high, int width)
{
    bandMask(s, m,
             [=](int e)
             {
                 if (e >= low && e <= high)
                     return 1.0f;
                 // The ramp reaches 0 at width below low. With low 125 and width 55 a mean of 100
                 // gives 1 - 25 / 55, stored as 139. A width of 0 never enters either ramp, so it
                 // can't divide by 0.
                 if (e < low && e > low - width)
                     return 1.0f - float(low - e) / float(width);
                 if (e > high && e < high + width)
                     return 1.0f - float(e - high) / float(width);
                 return 0.0f;
             });
}

void luminanceBandMaskSoftTop(const SxImageRgbaBytes& s, SxImageAlphaByte& m, int low, int high, int width)
{
    bandMask(s, m,
             [=](int e)
             {
                 if (e >= low && e < high)
                     return 1.0f;
                 // This also takes values below low, where the distance is still counted from
                 // high; bandMask clamps the negative weights that can result to 0.
                 if (e < high + width)
                     return 1.0f - float(std::abs(e - high)) / float(width);
                 return 0.0f;
             });
}

void applyLightnessOverlays(SxImageRgbaBytes& d, const SxImageRgbaBytes& s, float a, float b, float saturation)
{
    if (!sameSize(d, s, "applyLightnessOverlays"))
        return;
    const float f = radiusScale(d);
    // forEachPixel works on the destination in place, so it must hold the source pixels first.
    d.copyPixelsFrom(s);
    const SxImageAlphaByte g = lightnessMap(s);
    SxImageAlphaByte e(g.width, g.height), n(g), l(g.width, g.height), h(g.width, g.height);
    blurAlphaInterpolated(g, e, 142.0f * f);
    invert(n);
    // l is the softened inverse of the lightness. h is blurred once more from l and then inverted
    // back, so it is high in light areas, where protection reduces the overlay. Inverting h before
    // the blur of l into it would be overwritten.
    blurAlphaInterpolated(n, l, 12.0f * f);
    blurAlphaInterpolated(l, h, 2.0f * f);
    invert(h);
    forEachPixel(d,
                 [&](uint8_t* p, const uint8_t* before, size_t i)
                 {
                     uint8_t step[4];
                     // The inverted overlay runs first with opacity b, and its result is the input
                     // of the second with opacity a. The maps still describe the source, not this
                     // intermediate pixel.
                     overlayInvertedLightnessPixel(step, before, g.pixels[i], e.pixels[i], b, saturation);
                     overlayLightnessPixel(p, step, l.pixels[i], h.pixels[i], a, saturation);
                 });
}

void applyInvertedLightnessOverlay(SxImageRgbaBytes& d, const SxImageRgbaBytes& s, float saturation)
{
    if (!sameSize(d, s, "applyInvertedLightnessOverlay"))
        return;
    d.copyPixelsFrom(s);
    const SxImageAlphaByte g = lightnessMap(s);
    SxImageAlphaByte e(g.width, g.height);
    blurAlphaInterpolated(g, e, 142.0f * radiusScale(d));
    forEachPixel(d, [&](uint8_t* p, const uint8_t* before, size_t i)
                 { overlayInvertedLightnessPixel(p, before, g.pixels[i], e.pixels[i], 1.0f, saturation); });
}

void applyGreyOverlay(SxImageRgbaBytes& d, const SxImageRgbaBytes& s, float opacity)
{
    if (!sameSize(d, s, "applyGreyOverlay"))
        return;
    d.copyPixelsFrom(s);
    SxImageAlphaByte n = lightnessMap(s);
    invert(n);
    SxImageAlphaByte e(n.width, n.height);
    blurAlphaFractional(n, e, 17.0f * radiusScale(d));
    // Only the blurred map is turned back. n stays inverted and supplies the grey, light where the
    // image is dark, while e follows the lightness and holds the effect back in bright areas.
    invert(e);
    forEachPixel(d, [&](uint8_t* p, const uint8_t* before, size_t i)
                 { overlayGreyPixel(p, before, n.pixels[i], e.pixels[i], opacity); });
}

void applyLightnessOverlaysGamma(SxImageRgbaBytes& d, const SxImageRgbaBytes& s, float a, float b, float saturation)
{
    if (!sameSize(d, s, "applyLightnessOverlaysGamma"))
        return;
    SxImageRgbaBytes lighter(s);
    // Gamma 0.4 means an exponent of 0.9, a slight lightening: 128 becomes 137. The copy is needed
    // because the source is const.
    levelsRgba(lighter, 0, 255, 0.4f, 1.0f);
    applyLightnessOverlays(d, lighter, a, b, saturation);
}

void applyLightnessOverlaysBanded(SxImageRgbaBytes& d, const SxImageRgbaBytes& s, float a, float b, float saturation)
{
    if (!sameSize(d, s, "applyLightnessOverlaysBanded"))
        return;
    applyLightnessOverlaysGamma(d, s, a, b, saturation);
    // Both masks and both passes below take their tones from this copy, so the second is not
    // steered by what the first did to d.
    const SxImageRgbaBytes y(d);
    SxImageAlphaByte m(d.width, d.height);
    luminanceBandMask(y, m, 125, 175, 55);
    {
        const SxImageRgbaBytes before(d); // the vivid pass reads A while it writes D
        vividLightGreyMasked(d, before, y, m, 0.45f);
    }
    // The mask is reused for the dark tones. The sizes match, so every byte is rewritten and
    // nothing of the first band remains.
    luminanceBandMask(y, m, 0, 75, 25);
    const SxImageRgbaBytes before(d);
    multiplySquaredMasked(d, before, y, m, 1.0f);
}

void applyDesaturatedLightnessOverlays(SxImageRgbaBytes& d, const SxImageRgbaBytes& s, float a, float b,
                                       float sharpenAmount, float colour)
{
    if (!sameSize(d, s, "applyDesaturatedLightnessOverlays"))
        return;
    // A colour of 1 leaves the source as it is, 0 turns it fully grey.
    desaturateWeighted(d, s, 0.33f, 0.34f, 0.33f, 1.0f - colour);
    // x serves twice: as the input of the overlays and, unchanged by them, as the tones for the
    // mask.
    SxImageRgbaBytes x(d);
    levelsRgba(x, 0, 255, 0.4f, 1.0f);
    applyLightnessOverlays(d, x, a, b, 1.25f);
    SxImageRgbaBytes y(d);
    // y receives a sharpened version of d, while d keeps the unsharpened one for the composite.
    unsharpMaskRgbaBox(y, d, 50.0 * double(radiusScale(d)), double(sharpenAmount));
    SxImageAlphaByte m(d.width, d.height);
    // The weight is full from 25 up and falls to 0 at black, so a mean of 10 gets 0.4. This keeps
    // the sharpened copy out of the darkest tones.
    luminanceBandMask(x, m, 25, 255, 25);
    compositeThroughMask(d, y, m);
}

void shadowSoftLight(SxImageRgbaBytes& d, const SxImageRgbaBytes& s)
{
    if (!sameSize(d, s, "shadowSoftLight"))
        return;
    desaturateWeighted(d, s, 0.33f, 0.34f, 0.33f, 1.0f);
    // The grey is inverted before the blur, so the layer is light over shadows and dark over
    // highlights.
    invertColours(d);
    // The blur reads one image while it writes another, hence this copy, and the one of the
    // blurred layer that frees d for the final blend.
    const SxImageRgbaBytes grey(d);
    boxBlurRgba(grey, d, float(std::max(d.width, d.height)) / 1024.0f * 10.0f);
    const SxImageRgbaBytes blurred(d);
    softLightBlend(d, s, blurred);
}
