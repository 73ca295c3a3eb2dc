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

void brightnessContrastAlpha(SxImageAlphaByte& destination, const SxImageAlphaByte& source, float brightness,
                             float contrast)
{
    if (destination.width != source.width || destination.height != source.height || source.pixels == nullptr ||
        destination.pixels == nullptr)
        return;

    if (contrast >= 1.0f)
        contrast = 0.99f;
    else if (contrast <= -1.0f)
        contrast = -0.99f;

    uint8_t brightTable[256];
    uint8_t upper[256];
    uint8_t lower[256];
    const double p = contrast < 0.0f ? 1.0 + double(contrast) : 1.0 / (1.0 - double(contrast));
    for (int i = 0; i < 256; ++i)
    {
        if (brightness < 0.0f)
            brightTable[i] = clampToByte((brightness + 1.0f) * float(i));
        else
            brightTable[i] = clampToByte((1.0f - float(i) / 255.0f) * brightness * 255.0f + float(i));
        upper[i] = clampToByte((1.0 - std::pow(2.0 * (1.0 - i / 255.0), p) * 0.5) * 255.0);
        lower[i] = clampToByte(std::pow(2.0 * i / 255.0, p) * 0.5 * 255.0);
    }

    const size_t count = source.byteCount();
    for (size_t n = 0; n < count; ++n)
    {
        int c = source.pixels[n];
        if (brightness != 0.0f)
            c = brightTable[c];
        if (contrast != 0.0f)
            c = c >= 128 ? upper[c] : lower[c];
        destination.pixels[n] = uint8_t(c);
    }
}
