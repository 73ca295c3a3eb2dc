#include "generators/ToneCurves.h"

#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"

#include <algorithm>
#include <array>

namespace
{
// The table of the posterisation; false when the level count makes none.
bool posterizeTable(int levels, std::array<uint8_t, 256>& table)
{
    if (levels < 2)
        return false;
    levels = std::min(levels, 256);
    const int step = 256 / levels;
    const int level = uint8_t(255 / (levels - 1));
    for (int v = 0; v < 256; ++v)
        table[size_t(v)] = uint8_t(level * std::min(v / step, levels - 1));
    return true;
}
} // namespace

void posterizeRgba(SxImageRgbaBytes& image, int levels)
{
    std::array<uint8_t, 256> table;
    if (image.pixels == nullptr || !posterizeTable(levels, table))
        return;
    uint8_t* p = image.pixels;
    for (size_t i = 0, n = size_t(image.width) * size_t(image.height); i < n; ++i, p += 4)
        for (int c = 1; c < 4; ++c)
            p[c] = table[p[c]];
}

void posterizeAlpha(SxImageAlphaByte& image, int levels)
{
    std::array<uint8_t, 256> table;
    if (image.pixels == nullptr || !posterizeTable(levels, table))
        return;
    for (size_t i = 0, n = image.byteCount(); i < n; ++i)
        image.pixels[i] = table[image.pixels[i]];
}

void fadeAlpha(SxImageAlphaByte& image, float amount)
{
    if (image.pixels == nullptr)
        return;
    const float keep = 1.0f - amount;
    for (size_t i = 0, n = image.byteCount(); i < n; ++i)
        image.pixels[i] = uint8_t(int(std::clamp(float(image.pixels[i]) * keep, 0.0f, 255.0f)));
}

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
