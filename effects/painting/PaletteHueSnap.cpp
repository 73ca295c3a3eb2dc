#include "effects/painting/PaletteHueSnap.h"

#include "algorithms/HsvHsl.h"
#include "generators/ColourLists.h"
#include "imaging/ColourCache.h"
#include "imaging/PixelBlend.h"
#include "imaging/RowBands.h"
#include "imaging/SxImageRgbaBytes.h"

#include <algorithm>
#include <array>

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
    // same bytes as one pass. The snapped and blended colour depends on red,
    // green and blue only, so each band looks repeated colours up in a cache;
    // the alpha byte is blended with itself, which in floats can lose one, so
    // its 256 outcomes are a table.
    std::array<uint8_t, 256> blendedAlpha;
    for (int a = 0; a < 256; ++a)
    {
        uint8_t pixel[4] = {uint8_t(a), 0, 0, 0};
        blendPixelBytes(pixel, uint32_t(a), strength);
        blendedAlpha[size_t(a)] = pixel[0];
    }
    auto snapRows = [&image, &hues, &blendedAlpha, strength](int32_t firstRow, int32_t endRow)
    {
        ColourCache cache;
        auto snapAndBlend = [&hues, strength](uint32_t word)
        {
            int h = ColourWord::red(word), s = ColourWord::green(word), l = ColourWord::blue(word);
            rgbToHsl(h, s, l);
            h = nearestHueInList(hues, h);
            hslToRgb(h, s, l);
            // hslToRgb hands back red, green and blue in h, s and l.
            const uint32_t snapped = ColourWord::make(0, uint8_t(std::clamp(h, 0, 255)), uint8_t(std::clamp(s, 0, 255)),
                                                      uint8_t(std::clamp(l, 0, 255)));
            uint8_t pixel[4];
            ColourWord::store(pixel, word);
            blendPixelBytes(pixel, snapped, strength);
            return ColourWord::load(pixel);
        };
        for (int32_t y = firstRow; y < endRow; ++y)
        {
            uint8_t* px = image.getRow(y);
            for (int32_t x = 0; x < image.width; ++x, px += 4)
            {
                cache.prefetchAhead(px, x, image.width);
                const uint32_t word = ColourWord::load(px);
                ColourWord::store(px, blendedAlpha[word & 0xFFu] | cache.colourOf(word, snapAndBlend));
            }
        }
    };
    forEachRowBand(image.height, image.width, snapRows);
}
