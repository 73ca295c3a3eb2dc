/*
 * Maps the bytes of an alpha image through lookup tables built once per call, so the cost of the
 * power function does not grow with the image. Brightness is applied first, and the contrast curve
 * works on its result.
 */
#include "imaging/BrightnessContrastAlpha.h"

#include "imaging/SxImageAlphaByte.h"

#include <cmath>
#include <cstdint>

namespace
{
uint8_t clampToByte(double v)
{
    const int i = int(v);
    return uint8_t(i < 0 ? 0 : (i > 255 ? 255 : i));
}
} // namespace

void BrightnessContrastTables::buildBrightness(float amount, bool linear)
{
    for (int i = 0; i < 256; ++i)
    {
        // Results are truncated: at 0.5 the value 100 covers half its distance to 255 and becomes
        // 177; at -0.5 it becomes 50.
        if (linear)
            brightness[i] = clampToByte(double(i) + double(amount) * 100.0); // amount / 2.55 * 255
        else if (amount < 0.0f)
            brightness[i] = clampToByte((amount + 1.0f) * float(i));
        else
            brightness[i] = clampToByte((1.0f - float(i) / 255.0f) * amount * 255.0f + float(i));
    }
}

void BrightnessContrastTables::buildContrast(double p)
{
    // With exponent 2, lower takes 64 to 32 and upper takes 191 to 222, the same curve mirrored
    // about the middle.
    for (int i = 0; i < 256; ++i)
    {
        upper[i] = clampToByte((1.0 - std::pow(2.0 * (1.0 - i / 255.0), p) * 0.5) * 255.0);
        lower[i] = clampToByte(std::pow(2.0 * i / 255.0, p) * 0.5 * 255.0);
    }
}

void brightnessContrastAlpha(SxImageAlphaByte& destination, const SxImageAlphaByte& source, float brightness,
                             float contrast)
{
    if (destination.width != source.width || destination.height != source.height || source.pixels == nullptr ||
        destination.pixels == nullptr)
        return;

    // Contrast 1 would divide by zero in contrastExponent, and -1 would give exponent 0, turning
    // every value into 127.
    if (contrast >= 1.0f)
        contrast = 0.99f;
    else if (contrast <= -1.0f)
        contrast = -0.99f;

    BrightnessContrastTables tables;
    tables.buildBrightness(brightness, false);
    tables.buildContrast(BrightnessContrastTables::contrastExponent(contrast));

    const size_t count = source.byteCount();
    for (size_t n = 0; n < count; ++n)
    {
        uint8_t c = source.pixels[n];
        if (brightness != 0.0f)
            c = tables.brightness[c];
        if (contrast != 0.0f)
            c = tables.contrastOf(c);
        destination.pixels[n] = c;
    }
}
