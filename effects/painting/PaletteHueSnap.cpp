#include "effects/painting/PaletteHueSnap.h"

#include "algorithms/HsvHsl.h"
#include "generators/ColourLists.h"
#include "imaging/ColourCache.h"
#include "imaging/PixelBlend.h"
#include "imaging/RowBands.h"
#include "imaging/SxImageRgbaBytes.h"

#include <algorithm>

void snapToPaletteHues(SxImageRgbaBytes& image, const std::vector<SxArgbColor>& palette, float strength)
{
    if (palette.empty() || image.pixels == nullptr)
        return;

    std::vector<int> hues;
    hues.reserve(palette.size());
    for (const SxArgbColor& c : palette)
    {
        int h = c.red, s = c.green, l = c.blue;
        rgbToHsl(h, s, l);
        hues.push_back(h);
    }

    // Each pixel depends on itself only: bands of rows on all cores give the
    // same bytes as one pass. The snapped colour depends on red, green and
    // blue only, so each band looks repeated colours up in a cache.
    auto snapRows = [&image, &hues, strength](int32_t firstRow, int32_t endRow)
    {
        ColourCache cache;
        auto snap = [&hues](uint8_t red, uint8_t green, uint8_t blue)
        {
            int h = red, s = green, l = blue;
            rgbToHsl(h, s, l);
            h = nearestHueInList(hues, h);
            hslToRgb(h, s, l);
            // hslToRgb hands back red, green and blue in h, s and l.
            return uint32_t(std::clamp(h, 0, 255)) << 16 | uint32_t(std::clamp(s, 0, 255)) << 8 |
                   uint32_t(std::clamp(l, 0, 255));
        };
        for (int32_t y = firstRow; y < endRow; ++y)
        {
            uint8_t* px = image.getRow(y);
            for (int32_t x = 0; x < image.width; ++x, px += 4)
            {
                const uint32_t colour = cache.get(px[1], px[2], px[3], snap);
                const uint32_t snapped =
                    ColourWord::make(px[0], uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour));
                blendPixelBytes(px, snapped, strength);
            }
        }
    };
    forEachRowBand(image.height, image.width, snapRows);
}
