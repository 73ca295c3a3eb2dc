/*
 * Recolours and reshapes the tones of four-byte pixels and single-byte planes, with duotones,
 * gradient maps, tint curves, contrast, hue shifts, posterizing and brightness masks. A pixel in
 * memory has alpha in byte 0 and colour in bytes 1 to 3, while a packed colour word has alpha in
 * its low byte; load and store pass between the two. Whole-image functions mostly edit in place,
 * several through a lookup table made once per call. The fast blends and duotones instead share
 * tables that are built on first use and kept from then on.
 */
#include "generators/ToneCurves.h"

#include "algorithms/HlsPixels.h"
#include "algorithms/HsvHsl.h"
#include "algorithms/SharedPixels.h"
#include "algorithms/UnsharpMask.h"
#include "imaging/PixelBlend.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxRandom.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

using namespace ColourWord;

namespace
{
// With alpha in the low byte, 255 is black at full alpha.
constexpr uint32_t opaqueBlack = 255u;
constexpr uint32_t opaqueWhite = 0xFFFFFFFFu;

int meanOf(const uint8_t* p)
{
    return (int(p[1]) + int(p[2]) + int(p[3])) / 3;
}

int meanOf(uint32_t c)
{
    return (int(red(c)) + int(green(c)) + int(blue(c))) / 3;
}

uint32_t withAlpha(uint32_t colour, uint8_t alpha)
{
    return (colour & 0xFFFFFF00u) | alpha;
}

// Walks the pixels as one unbroken run of four bytes each, so it expects no padding between rows.
// The index passed to f lets callers read a second plane of the same size in step.
template <typename PerPixel> void forEachPixel(SxImageRgbaBytes& image, PerPixel&& f)
{
    if (image.pixels == nullptr)
        return;
    uint8_t* p = image.pixels;
    for (size_t i = 0, n = size_t(image.width) * size_t(image.height); i < n; ++i, p += 4)
        f(p, i);
}

// The base colour of the duotone ramp: black or white moved towards the tint
// by the pixel's place on the ramp.
uint32_t duotoneBase(const uint8_t* pixel, uint32_t tint)
{
    const float e = float(int(pixel[1]) + int(pixel[2]) + int(pixel[3])) / 765.0f;
    uint8_t base[4];
    float g;
    if (e <= 0.5f)
    {
        store(base, opaqueBlack);
        g = 2.0f * e;
    }
    else
    {
        store(base, opaqueWhite);
        g = 1.0f - (e - 0.5f) * 2.0f;
    }
    blendPixelBytes(base, tint, g);
    // Takes the pixel's own alpha so that blending the result back over the pixel mixes equal
    // alpha values.
    base[0] = pixel[0];
    return load(base);
}

// The table form of the duotone. The amount indexes the weight tables directly and so must lie in
// 0 to 255; callers ensure this. Byte 0 is not touched.
void fastDuotone(uint8_t* pixel, uint32_t tint, int amount)
{
    const BlendTables& blend = buildBlendTables();
    const ToneRampTables& ramps = buildToneRampTables();
    const int s = int(pixel[1]) + int(pixel[2]) + int(pixel[3]);
    int w;
    int baseByte;
    // The split has to match the ramps. Up to 382 the dark ramp gives weights 0 to 254 (a sum of
    // 300 gives 200), and from 383 the light ramp runs from 254 down to 0. On the wrong half
    // either ramp exceeds 255 and would index past the weight tables.
    if (s > 382)
    {
        w = int(ramps.light[s]);
        baseByte = 255;
    }
    else
    {
        w = int(ramps.dark[s]);
        baseByte = 0;
    }
    const uint8_t tintChannels[3] = {red(tint), green(tint), blue(tint)};
    for (int c = 0; c < 3; ++c)
    {
        // The two shares belong to weights that add up to 255, so their sum cannot wrap. Both are
        // truncated, so the result can fall slightly below the exact blend.
        const uint8_t base = uint8_t(blend.inverseWeight[w][baseByte] + blend.weight[w][tintChannels[c]]);
        pixel[c + 1] = uint8_t(blend.weight[amount][base] + blend.inverseWeight[amount][pixel[c + 1]]);
    }
}

// The bend of a random tint curve at byte v for offset o.
uint8_t tintCurveValue(int v, float offset)
{
    const float pi = 3.1415927f;
    float result;
    if (v <= 127)
    {
        const float u = (1.0f - std::cos(float(v) / 128.0f * pi)) / 2.0f;
        result = float(v) + offset * u;
    }
    else
    {
        const float u = (1.0f - std::cos(float(v - 127) / 128.0f * pi)) / 2.0f;
        result = float(v) + offset * (1.0f - u);
    }
    return truncatedByte(result);
}

// A random value r between 0 and 1 becomes (0.7r - 0.35) × 128 × strength, so strength 1 bends a
// channel by up to 44.8 levels either way. The channel number goes into the hash, which lets the
// three channels differ under one seed.
std::array<float, 3> tintCurveOffsets(int seed, const float strengths[3])
{
    std::array<float, 3> offsets{};
    for (int c = 0; c < 3; ++c)
        offsets[size_t(c)] = (hashedRandomFloat(c, seed) * 0.7f - 0.35f) * (strengths[c] * 128.0f);
    return offsets;
}

// A contrast of 1 would divide by zero in the exponent 1 / (1 - contrast), and -1 would give the
// exponent 0 and flatten each half of the curve to one value.
float limitContrast(float contrast)
{
    if (contrast >= 1.0f)
        return 0.99f;
    if (contrast <= -1.0f)
        return -0.99f;
    return contrast;
}

// The table of a gradient through stops 0..4, `steps` entries per segment.
std::vector<uint32_t> gradientTable(const std::vector<uint32_t>& stops, int steps, bool withLastStop)
{
    std::vector<uint32_t> table;
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < steps; ++i)
        {
            uint8_t entry[4];
            store(entry, stops[size_t(k)]);
            blendPixelBytes(entry, stops[size_t(k + 1)], float(i) / float(steps));
            table.push_back(load(entry));
        }
    if (withLastStop)
        table.push_back(stops[4]);
    return table;
}

// Needs at least 2 levels because of the division by levels - 1. With 4 levels the step is 64 and
// the level 85, so 100 becomes 85 and 200 becomes 255. The integer level size can leave white
// short: 3 levels give 0, 127 and 254.
std::array<uint8_t, 256> posterizeTableFor(int levels)
{
    std::array<uint8_t, 256> table{};
    // More than 256 levels would make the step zero and the division below fail.
    levels = std::min(levels, 256);
    const int step = 256 / levels;
    const int level = uint8_t(255 / (levels - 1));
    // The min folds the leftover values at the top into the last level: with 3 levels, 255 / 85 is
    // 3 but the highest level is 2.
    for (int v = 0; v < 256; ++v)
        table[size_t(v)] = uint8_t(level * std::min(v / step, levels - 1));
    return table;
}
} // namespace

const BlendTables& buildBlendTables()
{
    // Built under the language's guarantee for function statics: one thread
    // builds, the others wait for it.
    static const std::unique_ptr<BlendTables> tables = [] {
        auto t = std::make_unique<BlendTables>();
        for (int w = 0; w < 256; ++w)
        {
            const float f = float(w) / 255.0f;
            for (int v = 0; v < 256; ++v)
            {
                // Weight 0 leaves the bottom value exact and weight 255 the top value exact, so
                // fully clear and fully opaque blends lose nothing to truncation.
                t->weight[w][v] = uint8_t(int(float(v) * f));
                t->inverseWeight[w][v] = uint8_t(int((1.0f - f) * float(v)));
            }
        }
        return t;
    }();
    return *tables;
}

const ToneRampTables& buildToneRampTables()
{
    static const std::unique_ptr<ToneRampTables> tables = [] {
        buildBlendTables();
        auto t = std::make_unique<ToneRampTables>();
        // The sum of three bytes ends at 765, hence 766 entries. Both formulas cover the whole
        // range although each yields a usable weight on its own half alone: dark at 600 comes to
        // about 400.
        for (int s = 0; s < 766; ++s)
        {
            const float e = float(s) / 765.0f;
            t->dark[s] = e * 2.0f * 255.0f;
            t->light[s] = (1.0f - (e - 0.5f) * 2.0f) * 255.0f;
        }
        return t;
    }();
    return *tables;
}

// The top's alpha picks the weights and its colour is taken as not premultiplied. The bottom keeps
// its own alpha.
void blendPixelByTopAlpha(uint8_t* bottom, const uint8_t* top)
{
    const BlendTables& t = buildBlendTables();
    const int a = top[0];
    for (int c = 1; c < 4; ++c)
        bottom[c] = uint8_t(t.inverseWeight[a][bottom[c]] + t.weight[a][top[c]]);
}

void blendPixelByTopAlphaScaled(uint8_t* bottom, const uint8_t* top, int opacity)
{
    const BlendTables& t = buildBlendTables();
    // Opacity counts in 256ths: 128 turns an alpha of 200 into 100, and 256 leaves it as it is.
    // The clamp keeps opacities outside that range from indexing beyond the tables.
    const int a = std::clamp(opacity * int(top[0]) / 256, 0, 255);
    for (int c = 1; c < 4; ++c)
        bottom[c] = uint8_t(t.inverseWeight[a][bottom[c]] + t.weight[a][top[c]]);
}

void duotoneTintPixel(uint8_t* pixel, uint32_t tint, float amount)
{
    blendPixelBytes(pixel, duotoneBase(pixel, tint), amount);
}

void duotoneTintRgba(SxImageRgbaBytes& image, uint32_t tint, float amount, const PixelBox* box)
{
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0)
        return;
    PixelBox area = box != nullptr ? *box : emptyPixelBox;
    // Box edges are inclusive, which is why the limits are width - 1 and height - 1 and the loops
    // below use <=. The earlier size check keeps these limits from going negative.
    area.clipTo(PixelBox(0.0f, 0.0f, float(image.width - 1), float(image.height - 1)));
    for (int y = int(area.top); y <= int(area.bottom); ++y)
    {
        uint8_t* p = image.getRow(y) + size_t(int(area.left)) * 4;
        for (int x = int(area.left); x <= int(area.right); ++x, p += 4)
        {
            const uint8_t alpha = p[0];
            duotoneTintPixel(p, tint, amount);
            p[0] = alpha;
        }
    }
}

// The tint's own alpha sets the strength, and the pixel comes out opaque whatever its alpha was
// before.
void duotoneTintPixelFast(uint8_t* pixel, uint32_t tint)
{
    fastDuotone(pixel, tint, alpha(tint));
    pixel[0] = 255;
}

void duotoneTintPixelFastKeepAlpha(uint8_t* pixel, uint32_t tint, float opacity)
{
    if (alpha(tint) == 0)
        return;
    // Opacities above 1 would index past the tables' 256 weights.
    const int amount = std::clamp(int(float(alpha(tint)) * opacity), 0, 255);
    fastDuotone(pixel, tint, amount);
}

// Builds a ramp from the tint at black to white at white, then blends the pixel towards it by
// amount. A mean of 51 puts the base colour 0.8 of the way from white to the tint.
void tintByDarkness(SxImageRgbaBytes& image, uint32_t tint, float amount)
{
    forEachPixel(image, [&](uint8_t* p, size_t) {
        uint8_t base[4];
        store(base, opaqueWhite);
        blendPixelBytes(base, tint, 1.0f - float(meanOf(p)) * 0.003921569f);
        base[0] = p[0];
        blendPixelBytes(p, load(base), amount);
    });
}

void twoColourGradientMap(SxImageRgbaBytes& image, uint32_t dark, uint32_t light)
{
    const float darkChannels[3] = {float(red(dark)), float(green(dark)), float(blue(dark))};
    const float lightChannels[3] = {float(red(light)), float(green(light)), float(blue(light))};
    forEachPixel(image, [&](uint8_t* p, size_t) {
        // The place between the two colours comes from the unweighted mean; alpha is left alone.
        const float x = float(meanOf(p)) * 0.003921569f;
        for (int c = 0; c < 3; ++c)
            p[c + 1] = truncatedByte(darkChannels[c] * (1.0f - x) + lightChannels[c] * x);
    });
}

void gradientMapFiveStops(const std::vector<uint32_t>& stops, SxImageRgbaBytes& image)
{
    if (stops.size() < 5)
        return;
    // Five stops give 51 steps and a table of 205 entries. A brightness of 100 then maps to index
    // 80, which is 29 steps into the second segment. More stops shorten the segments, but the
    // table still spans just the first five.
    const int steps = 255 / int(stops.size());
    const std::vector<uint32_t> table = gradientTable(stops, steps, true);
    const int length = int(table.size());
    const float scale = float(length) / 255.0f;
    forEachPixel(image, [&](uint8_t* p, size_t) {
        const float brightness = float(p[1]) * 0.32f + float(p[2]) * 0.39f + float(p[3]) * 0.29f;
        // Full brightness scales to the table's length, one past its end, so the clamp brings it
        // back to the last stop.
        const int index = std::clamp(int(brightness * scale), 0, length - 1);
        // The whole word is stored, so the pixel also takes its alpha from the table.
        store(p, table[size_t(index)]);
    });
}

void gradientMapSmoothed(SxImageRgbaBytes& image, const std::vector<uint32_t>& stops)
{
    if (stops.size() < 5 || image.pixels == nullptr)
        return;
    // Five stops give 63 steps and 252 entries. Without the last stop, the final entry is 62/63 of
    // the way to the fifth colour.
    const int steps = 255 / (int(stops.size()) - 1);
    const std::vector<uint32_t> table = gradientTable(stops, steps, false);
    const int length = int(table.size());
    auto grey = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(image.width, image.height));
    // The grey copy must be complete before the loop below overwrites the colours it comes from.
    // The reference adopts the new plane and releases it on return.
    grey->setGreyFrom(image);
    // The radius follows the longer side, 80 pixels at 1024 and 160 at 2048, so the effect looks
    // alike at different sizes.
    const double radius = double(std::max(image.width, image.height)) * (1.0 / 1024.0) * 80.0;
    unsharpMaskAlpha(*grey, *grey, radius, 1.0);
    const float scale = float(length) / 255.0f;
    forEachPixel(image, [&](uint8_t* p, size_t i) {
        const int index = std::clamp(int(float(grey->pixels[i]) / scale), 0, length - 1);
        store(p, table[size_t(index)]);
    });
}

// Each vector is resized to 256 entries whatever it held. The three must be different objects,
// since they are filled one after another.
void buildRandomTintCurves(int seed, float redStrength, float greenStrength, float blueStrength,
                           std::vector<uint8_t>& red, std::vector<uint8_t>& green, std::vector<uint8_t>& blue)
{
    const float strengths[3] = {redStrength, greenStrength, blueStrength};
    const std::array<float, 3> offsets = tintCurveOffsets(seed, strengths);
    std::vector<uint8_t>* curves[3] = {&red, &green, &blue};
    for (int c = 0; c < 3; ++c)
    {
        curves[c]->assign(256, 0);
        for (int v = 0; v < 256; ++v)
            (*curves[c])[size_t(v)] = tintCurveValue(v, offsets[size_t(c)]);
    }
}

// Works out the offsets again on each call, so it suits single pixels; whole images are better
// served by the tables.
void applyRandomTintCurvesPixel(uint8_t* pixel, int seed, float redStrength, float greenStrength, float blueStrength)
{
    const float strengths[3] = {redStrength, greenStrength, blueStrength};
    const std::array<float, 3> offsets = tintCurveOffsets(seed, strengths);
    for (int c = 0; c < 3; ++c)
        pixel[c + 1] = tintCurveValue(pixel[c + 1], offsets[size_t(c)]);
}

void applyRandomTintCurves(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, int seed, float redStrength,
                           float greenStrength, float blueStrength)
{
    // The curves depend only on the seed and the strengths: one table per
    // channel gives every pixel the same value as the pixel form.
    std::vector<uint8_t> curves[3];
    buildRandomTintCurves(seed, redStrength, greenStrength, blueStrength, curves[0], curves[1], curves[2]);
    if (source.pixels == nullptr || destination.pixels == nullptr)
        return;
    // Only the area common to both images is written. Each pixel is read before it is stored, so
    // source and destination may be the same image. Alpha comes from the source.
    for (int32_t y = 0; y < std::min(source.height, destination.height); ++y)
        for (int32_t x = 0; x < std::min(source.width, destination.width); ++x)
        {
            uint8_t p[4];
            store(p, source.getPixel(x, y));
            for (int c = 0; c < 3; ++c)
                p[c + 1] = curves[c][p[c + 1]];
            destination.setPixel(load(p), x, y);
        }
}

void brightnessContrastCurve(SxImageRgbaBytes& image, float /*amount*/, float brightness, float contrast)
{
    contrast = limitContrast(contrast);
    for (int32_t x = 0; x < image.width; ++x)
        for (int32_t y = 0; y < image.height; ++y)
        {
            uint32_t word = 0;
            image.getPixelIfInside(x, y, word);
            uint8_t p[4];
            store(p, word);
            for (int c = 1; c < 4; ++c)
            {
                float v = p[c];
                // Negative brightness scales towards black, positive closes that share of the gap
                // to white: 0.5 takes 100 to 177.
                if (brightness < 0.0f)
                    v = float(truncatedByte(v * (brightness + 1.0f)));
                else if (brightness > 0.0f)
                    v = float(truncatedByte((1.0f - v / 255.0f) * brightness * 255.0f + v));
                if (contrast != 0.0f)
                {
                    const float w = v / 255.0f;
                    // n is the distance to the nearer end, so one power curve bends both halves as
                    // mirror images. Contrast 0.5 has exponent 2 and takes 64 to 32 and 191 to
                    // 222; contrast -0.5 has exponent 0.5 and lifts 64 to 90, towards the middle.
                    const float n = w > 0.5f ? 1.0f - w : w;
                    const float bent = contrast < 0.0f
                                           ? std::pow(2.0f * n, 1.0f + contrast) * 0.5f
                                           : std::pow(2.0f * std::max(n, 0.0f), 1.0f / (1.0f - contrast)) * 0.5f;
                    v = float(truncatedByte((w > 0.5f ? 1.0f - bent : bent) * 255.0f));
                }
                p[c] = uint8_t(v);
            }
            image.setPixel(load(p), x, y);
        }
}

void adjustColoursWithTables(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float brightness,
                             float contrast, uint32_t tint, float tintAmount, float hueShift)
{
    contrast = limitContrast(contrast);
    const float g = 1.0f + contrast;
    const float f = 1.0f / (1.0f - contrast);
    // The G tables hold the curve for negative contrast and the F tables the one for positive. A
    // lower table is meant for values below 128 and an upper one for the rest, so the lookups must
    // keep that split.
    uint8_t lowerG[256], upperG[256], lowerF[256], upperF[256], bright[256];
    for (int v = 0; v < 256; ++v)
    {
        const float x = float(v) / 255.0f;
        upperG[v] = truncatedByte((1.0f - std::pow((1.0f - x) * 2.0f, g) * 0.5f) * 255.0f);
        lowerG[v] = truncatedByte(std::pow(2.0f * x, g) * 0.5f * 255.0f);
        upperF[v] = truncatedByte((1.0f - std::pow((1.0f - x) * 2.0f, f) * 0.5f) * 255.0f);
        lowerF[v] = truncatedByte(std::pow(2.0f * x, f) * 0.5f * 255.0f);
        bright[v] = truncatedByte(brightness < 0.0f ? (brightness + 1.0f) * float(v)
                                                    : (1.0f - x) * brightness * 255.0f + float(v));
    }
    // The tint's strength travels in its alpha byte, where the fast duotone reads it.
    const uint32_t tintWord = withAlpha(tint, uint8_t(int(float(alpha(tint)) * tintAmount)));
    for (int32_t x = 0; x < destination.width; ++x)
        for (int32_t y = 0; y < destination.height; ++y)
        {
            // Gives the pixel a defined value in case the source is smaller than the destination
            // and the call leaves word as it was.
            uint32_t word = 0;
            source.getPixelIfInside(x, y, word);
            uint8_t p[4];
            store(p, word);
            for (int c = 1; c < 4; ++c)
            {
                // The order matters, since each step works on the output of the one before:
                // brightness, contrast, hue, then tint.
                if (brightness != 0.0f)
                    p[c] = bright[p[c]];
                if (contrast < 0.0f)
                    p[c] = p[c] >= 128 ? upperG[p[c]] : lowerG[p[c]];
                else if (contrast > 0.0f)
                    p[c] = p[c] >= 128 ? upperF[p[c]] : lowerF[p[c]];
            }
            if (hueShift != 0.0f)
                shiftHuePixel(p, hueShift);
            // Tinting sets alpha to 255 even at a tiny strength, so at strength zero it has to be
            // skipped rather than run without effect.
            if (alpha(tintWord) != 0)
                duotoneTintPixelFast(p, tintWord);
            destination.setPixel(load(p), x, y);
        }
}

// Byte 1 holds the hue only between the two conversions. A shift of 1 adds 100, and the narrowing
// wraps round: 200 + 100 becomes 44.
void shiftHuePixel(uint8_t* pixel, float shift)
{
    rgbToHlsPixel(pixel);
    pixel[1] = uint8_t(int(shift * 100.0f + float(pixel[1])));
    hlsToRgbPixel(pixel);
}

void shiftHueImage(SxImageRgbaBytes& image, SxImageRgbaBytes& second, float shift)
{
    forEachPixel(image, [&](uint8_t* p, size_t) { shiftHuePixel(p, shift); });
    // The copy runs after the shift, so second receives the shifted pixels. It is skipped when
    // both names refer to one image, and otherwise covers the common area.
    if (&second == &image || second.pixels == nullptr || image.pixels == nullptr)
        return;
    for (int32_t y = 0; y < std::min(image.height, second.height); ++y)
        std::copy_n(image.getRow(y), size_t(std::min(image.width, second.width)) * 4, second.getRow(y));
}

// Multiplies the colour by the tint, then blends the original back where the mask or the tint's
// alpha is weak. The mask is read by the image's pixel index, so it must have at least as many
// pixels.
void multiplyTintThroughMask(SxImageRgbaBytes& image, const SxImageAlphaByte& mask, uint32_t tint)
{
    if (mask.pixels == nullptr)
        return;
    const int tintChannels[3] = {red(tint), green(tint), blue(tint)};
    const int tintAlpha = alpha(tint);
    forEachPixel(image, [&](uint8_t* p, size_t i) {
        const uint32_t original = load(p);
        for (int c = 0; c < 3; ++c)
            p[c + 1] = uint8_t(tintChannels[c] * p[c + 1] >> 8);
        // Shifting by 8 divides by 256, so a full mask and full alpha give 254 and a trace of the
        // original remains.
        const int weight = (int(mask.pixels[i]) * tintAlpha >> 8) & 255;
        blendPixelBytes(p, original, 1.0f - float(weight) / 255.0f);
    });
}

void posterizeRgba(SxImageRgbaBytes& image, int levels)
{
    if (levels < 2)
        return;
    const std::array<uint8_t, 256> table = posterizeTableFor(levels);
    forEachPixel(image, [&](uint8_t* p, size_t) {
        for (int c = 1; c < 4; ++c)
            p[c] = table[p[c]];
    });
}

void posterizeAlpha(SxImageAlphaByte& image, int levels)
{
    if (image.pixels == nullptr || levels < 2)
        return;
    const std::array<uint8_t, 256> table = posterizeTableFor(levels);
    for (size_t i = 0, n = image.byteCount(); i < n; ++i)
        image.pixels[i] = table[image.pixels[i]];
}

void fadeAlpha(SxImageAlphaByte& image, float amount)
{
    if (image.pixels == nullptr)
        return;
    const float keep = 1.0f - amount;
    for (size_t i = 0, n = image.byteCount(); i < n; ++i)
        image.pixels[i] = truncatedByte(float(image.pixels[i]) * keep);
}

// The band includes low but not high. Pixels outside get the complement, so value 255 gives white
// on black and value 0 the reverse.
void thresholdAlphaBand(SxImageAlphaByte& image, int low, int high, int value)
{
    if (image.pixels == nullptr)
        return;
    const uint8_t inside = uint8_t(value);
    const uint8_t outside = uint8_t(255 - value);
    for (size_t i = 0, n = image.byteCount(); i < n; ++i)
    {
        const int v = image.pixels[i];
        image.pixels[i] = (v >= low && v < high) ? inside : outside;
    }
}

void easeOutAlphaDithered(SxImageAlphaByte& image, float low, float high)
{
    if (image.pixels == nullptr)
        return;
    const float span = high - low;
    for (size_t i = 0, n = image.byteCount(); i < n; ++i)
    {
        // Input 0 becomes 1 and input at or above the span becomes 0, so the plane is inverted. A
        // zero span sends everything to 0 instead of dividing by it.
        const float x = span != 0.0f ? std::clamp(1.0f - float(image.pixels[i]) / span, 0.0f, 1.0f) : 0.0f;
        const float r = systemRandomFloat();
        // The squared term eases the ramp: x = 0.5 gives 0.75, about 191. The random part, up to
        // 1.5 levels either way for values between 0 and 1, breaks up visible bands.
        image.pixels[i] = truncatedByte((r - 0.5f) * 3.0f + (1.0f - (1.0f - x) * (1.0f - x)) * 255.0f);
    }
}

float meanBrightness(uint32_t colour)
{
    return float(meanOf(colour)) / 255.0f;
}

float brightnessBandWeight(uint32_t colour, float low, float high)
{
    const float d = meanBrightness(colour);
    if (d >= high || d <= low)
        return 0.0f;
    const float half = (high - low) / 2.0f;
    if (d - low > half)
    {
        const float t = (d - low - half) / half;
        return 1.0f - (3.0f - 2.0f * t) * t * t;
    }
    const float t = (d - low) / half;
    return (3.0f - 2.0f * t) * t * t;
}

// Climbs smoothly from 0 at limit - width to 1 at limit, with t measured downwards from the limit.
// For limit 0.5 and width 0.2, a brightness of 0.45 gives t = 0.25 and weight about 0.84. A width
// of zero becomes a hard step, as the two early returns leave nothing to divide.
float brightnessRampWeight(uint32_t colour, float limit, float width)
{
    const float d = meanBrightness(colour);
    if (d >= limit)
        return 1.0f;
    if (d <= limit - width)
        return 0.0f;
    const float t = (limit - d) / width;
    return 1.0f - (3.0f - 2.0f * t) * t * t;
}
