#include "effects/painting/PaletteHueSnap.h"

#include "algorithms/HsvHsl.h"
#include "generators/ColourLists.h"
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
    // same bytes as one pass.
    auto snapRows = [&image, &hues, strength](int32_t firstRow, int32_t endRow)
    {
        for (int32_t y = firstRow; y < endRow; ++y)
        {
            uint8_t* px = image.getRow(y);
            for (int32_t x = 0; x < image.width; ++x, px += 4)
            {
                int h = px[1], s = px[2], l = px[3];
                rgbToHsl(h, s, l);
                h = nearestHueInList(hues, h);
                hslToRgb(h, s, l);
                // hslToRgb hands back red, green and blue in h, s and l.
                const uint32_t snapped =
                    ColourWord::make(px[0], uint8_t(std::clamp(h, 0, 255)), uint8_t(std::clamp(s, 0, 255)),
                                     uint8_t(std::clamp(l, 0, 255)));
                blendPixelBytes(px, snapped, strength);
            }
        }
    };
    forEachRowBand(image.height, image.width, snapRows);
}
