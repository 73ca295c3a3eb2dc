/*
 * Changes brightness and contrast of colour bytes through lookup tables, and of float values by
 * formula, and sharpens images with a box blur. The image functions build their tables once per
 * call, while the pixel and byte functions share tables cached per thread, which pay off when the
 * same pair of settings is asked for repeatedly. Brightness is applied before contrast throughout.
 * Sharpening blurs into the destination first and then combines that blur with the untouched
 * source, pixel by pixel.
 */
#include "algorithms/BrightnessContrast.h"

#include "algorithms/BlurSupport.h"
#include "algorithms/BoxBlurs.h"
#include "algorithms/SharedPixels.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"

#include <algorithm>
#include <cmath>

namespace
{
void brightnessContrastColour(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float brightness,
                              float contrast, PixelBox* box, bool linear)
{
    contrast = std::clamp(contrast, -0.99f, 0.99f);
    BrightnessContrastTables tables;
    tables.buildBrightness(brightness, linear);
    tables.buildContrast(BrightnessContrastTables::contrastExponent(contrast));

    PixelBox area = box != nullptr ? *box : emptyPixelBox;
    area.clipTo(source.getBounds());
    // The caller gets its box back clipped to the source. The limits of the destination are
    // applied only afterwards, so the returned box can be larger than the area written.
    if (box != nullptr)
        *box = area;
    const int32_t x0 = std::max(int32_t(area.left), 0);
    const int32_t y0 = std::max(int32_t(area.top), 0);
    const int32_t x1 = std::min({int32_t(area.right), source.width - 1, destination.width - 1});
    const int32_t y1 = std::min({int32_t(area.bottom), source.height - 1, destination.height - 1});
    for (int32_t y = y0; y <= y1; ++y)
    {
        const uint8_t* in = source.getRow(y);
        uint8_t* out = destination.getRow(y);
        for (int32_t x = x0; x <= x1; ++x)
        {
            // Byte 0, the alpha, passes through unchanged. Each output byte depends only on the
            // input byte at its own position, so source and destination may be the same image.
            out[x * 4] = in[x * 4];
            for (int c = 1; c < 4; ++c)
            {
                uint8_t v = in[x * 4 + c];
                // A setting of exactly zero skips its table, so the byte passes that stage
                // unaltered.
                if (brightness != 0.0f)
                    v = tables.brightness[v];
                if (contrast != 0.0f)
                    v = tables.contrastOf(v);
                out[x * 4 + c] = v;
            }
        }
    }
}

// The tables of the last pair this thread asked for; (-5, -5) never matches
// a real pair, so the first call builds them.
const BrightnessContrastTables& cachedTables(float brightness, float contrast)
{
    // One set per thread, so no locking is needed. The returned reference stays valid, but its
    // contents change when the same thread asks for another pair, so it should not be kept across
    // calls.
    thread_local BrightnessContrastTables tables;
    thread_local float cachedBrightness = -5.0f;
    thread_local float cachedContrast = -5.0f;
    if (brightness != cachedBrightness || contrast != cachedContrast)
    {
        tables.buildBrightness(brightness, false);
        tables.buildContrast(BrightnessContrastTables::contrastExponent(contrast));
        cachedBrightness = brightness;
        cachedContrast = contrast;
    }
    return tables;
}

// Unsharp masking: the difference from the blur is scaled and added back. With source 120, blur
// 100 and amount 0.5 the result is 130; where source and blur agree nothing changes.
uint8_t sharpened(uint8_t source, uint8_t blurred, float amount)
{
    return truncatedByte((float(source) - float(blurred)) * amount + float(source));
}
} // namespace

void brightnessContrastRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float brightness,
                            float contrast, PixelBox* box)
{
    brightnessContrastColour(destination, source, brightness, contrast, box, false);
}

void brightnessContrastRgbaLinear(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float brightness,
                                  float contrast, PixelBox* box)
{
    brightnessContrastColour(destination, source, brightness, contrast, box, true);
}

// Expects v in 0 .. 1. Negative brightness scales v towards 0 and positive brightness moves it
// towards 1: 0.5 with 0.2 gives 0.6.
float brightnessContrastValue(float v, float brightness, float contrast)
{
    v = brightness < 0.0f ? v * (1.0f + brightness) : v + (1.0f - v) * brightness;
    if (contrast == 0.0f)
        return v;
    // The contrast curve is a power function on the lower half, mirrored for the upper half, so 0,
    // 0.5 and 1 stay fixed for contrasts above -1. With contrast 0.5 the exponent is 2: 0.25
    // becomes 0.125 and 0.75 becomes 0.875.
    const bool low = v <= 0.5f;
    float base;
    float p;
    if (contrast < 0.0f)
    {
        base = low ? 2.0f * v : 2.0f * (1.0f - v);
        // An exponent below 1 pulls values towards 0.5; at contrast -1 it is 0 and every value
        // becomes 0.5.
        p = contrast + 1.0f;
    }
    else
    {
        base = 2.0f * std::max(0.0f, low ? v : 1.0f - v);
        // Full contrast would divide by zero, so a large fixed exponent takes its place and makes
        // the curve almost a step at 0.5.
        p = contrast == 1.0f ? 127.0f : 1.0f / (1.0f - contrast);
    }
    const float e = std::pow(base, p) * 0.5f;
    return low ? e : 1.0f - e;
}

void brightnessContrastPixel(uint8_t* pixel, float brightness, float contrast)
{
    const BrightnessContrastTables& tables = cachedTables(brightness, contrast);
    for (int c = 1; c < 4; ++c)
        pixel[c] = tables.contrastOf(tables.brightness[pixel[c]]);
}

void brightnessContrastByte(uint8_t& byte, float brightness, float contrast)
{
    const BrightnessContrastTables& tables = cachedTables(brightness, contrast);
    byte = tables.contrastOf(tables.brightness[byte]);
}

void sharpenRgbaBox(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float amount, float radius)
{
    // The destination is overwritten with the blur before the original values are needed, so
    // sharpening in place requires a copy.
    const blur::SourceForReading<SxImageRgbaBytes> reading(source, destination);
    const SxImageRgbaBytes& in = reading.image();
    const float ceiling = std::max(std::ceil(radius), 1.0f);
    SxImageRgbaBytes wider(in.width, in.height);
    boxBlurRgba(in, wider, ceiling);
    boxBlurRgba(in, destination, radius);
    // Mixes the two blurs by the fraction of the radius: 2.25 has ceiling 3 and weight 0.25, so
    // the blur of 2 moves a quarter of the way towards the blur of 3. A whole radius gets weight
    // 1, where both blurs are equal anyway.
    if (destination.width == in.width && destination.height == in.height)
        blendTowards(destination, wider, 1.0f - (ceiling - radius));
    forEachSharedPixel<4, 4>(in, destination,
                             [amount](const uint8_t* s, uint8_t* d)
                             {
                                 // The blur also averaged the alpha, so the source's own is put
                                 // back. The colours in d still hold the blur until they are
                                 // replaced here.
                                 d[0] = s[0];
                                 for (int c = 1; c < 4; ++c)
                                     d[c] = sharpened(s[c], d[c], amount);
                             });
}

void sharpenAlphaBox(SxImageAlphaByte& destination, const SxImageAlphaByte& source, float amount, float radius)
{
    const blur::SourceForReading<SxImageAlphaByte> reading(source, destination);
    const SxImageAlphaByte& in = reading.image();
    const float ceiling = std::max(std::ceil(radius), 1.0f);
    SxImageAlphaByte wider(in.width, in.height);
    boxBlurAlpha(in, wider, ceiling);
    boxBlurAlpha(in, destination, radius);
    // No size test is needed here, because blendAlphaImages limits itself to the area both images
    // cover.
    blendAlphaImages(destination, wider, 1.0f - (ceiling - radius));
    forEachSharedPixel<1, 1>(in, destination,
                             [amount](const uint8_t* s, uint8_t* d) { *d = sharpened(*s, *d, amount); });
}
