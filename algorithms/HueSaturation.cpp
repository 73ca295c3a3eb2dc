/*
 * Adjusts hue, saturation and lightness separately for six ranges of hue, and converts between RGB
 * and CMYK. The settings are first turned into transfer tables for each sector; adjustPixel then
 * takes a pixel to HSL, looks it up in the tables of one sector, or of two near a border, and goes
 * back to RGB. The tables must be recomputed after a change of settings: applyHueSaturation does
 * that itself, while applyHueSaturationPixel relies on its caller. Once computed they are only
 * read, so the row bands can share them.
 */
#include "algorithms/HueSaturation.h"
#include "algorithms/HsvHsl.h"

#include "imaging/ColourCache.h"
#include "imaging/RowBands.h"

#include "imaging/SxImageRgbaBytes.h"

#include <algorithm>
#include <cmath>

namespace
{
// Upper hue borders, exclusive. The seventh range, from 234 up, is the part of the reds below the
// wrap and is folded into sector 0.
constexpr int sectorThresholds[7] = {21, 64, 106, 149, 192, 234, 255};

uint8_t clampByte(int v)
{
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

void adjustPixel(const HueSaturationSettings& settings, float overlapWidth, const uint8_t* in, uint8_t* out)
{
    int h = in[1];
    int s = in[2];
    int l = in[3];
    rgbToHsl255(h, s, l);

    // The 0..255 form can give 255 for hues just below the wrap; the tables
    // hold 256 entries, so every component indexes safely.
    const float w = overlapWidth;
    int sector = -1;
    int second = -1;
    float secondWeight = 0.0f;
    for (int k = 0; k < 7; ++k)
    {
        // The first border whose blend zone ends above h wins, so a hue in the zone belongs to the
        // lower sector on both sides of the border.
        if (h < sectorThresholds[k] + w)
        {
            sector = k;
            if (w > 1.0f && h > sectorThresholds[k] - w)
            {
                // The weight of the next sector runs from 0 at w below the border to 1 at w above
                // it. With w 21 and h 64, right on the second border, it is 21 / 42 = 0.5.
                second = k + 1;
                secondWeight = (h - sectorThresholds[k] + w) / (2.0f * w);
            }
            break;
        }
    }
    // With no overlap a hue of 255 passes no threshold test; (255 + 21) / 6 is 46, which the next
    // step folds into the reds.
    if (sector < 0)
        sector = (h + 21) / 6;
    // The seventh range is the reds again. Its second sector would be 7, beyond the tables, and is
    // dropped.
    if (sector >= 6)
    {
        sector = 0;
        second = -1;
    }
    // The magentas fade into the reds, whose tables are at index 0.
    if (second == 6)
        second = 0;

    int hOut;
    int sOut;
    int lOut;
    if (second < 0)
    {
        hOut = settings.hueTransfer[sector][h];
        sOut = settings.saturationTransfer[sector][s];
        lOut = settings.lightnessTransfer[sector][l];
    }
    else
    {
        const float sw = secondWeight;
        const float pw = 1.0f - sw;
        const int p = settings.hueTransfer[sector][h];
        const int q = settings.hueTransfer[second][h];
        // Hues on either side of the wrap are blended the short way round the
        // circle, whichever of the two lies below it.
        if (p - q > 127)
            hOut = static_cast<int>((q + 255) * sw + p * pw) % 255;
        else if (p - q < -127)
            hOut = static_cast<int>(q * sw + (p + 255) * pw) % 255;
        else
            hOut = static_cast<int>(q * sw + p * pw);
        sOut =
            static_cast<int>(settings.saturationTransfer[second][s] * sw + settings.saturationTransfer[sector][s] * pw);
        lOut =
            static_cast<int>(settings.lightnessTransfer[second][l] * sw + settings.lightnessTransfer[sector][l] * pw);
    }

    // Without saturation the hue has no effect, so the lightness is the grey.
    if (sOut == 0)
    {
        out[1] = out[2] = out[3] = clampByte(lOut);
    }
    else
    {
        double m1;
        double m2;
        hslMiddles(lOut, sOut, m1, m2);
        out[1] = clampByte(hslChannelValue255(m1, m2, hOut + 85));
        out[2] = clampByte(hslChannelValue255(m1, m2, hOut));
        out[3] = clampByte(hslChannelValue255(m1, m2, hOut - 85));
    }
    // The colour bytes were read into ints at the start, so in and out may be the same pixel.
    out[0] = in[0];
}

void fillSaturationOnly(HueSaturationSettings& settings, float amount)
{
    resetHueSaturation(settings);
    // Index 0 is added to every sector when the transfers are computed, so this one value reaches
    // all hues.
    settings.saturation[0] = amount * 100.0;
}
} // namespace

void rgbToCmyk(int& r, int& g, int& b, int& pullout)
{
    const int c = 255 - r;
    const int m = 255 - g;
    const int y = 255 - b;
    // Without pull-out the inks are plain complements, and the 0 left in pullout is also the right
    // black amount.
    if (pullout == 0)
    {
        r = c;
        g = m;
        b = y;
        return;
    }
    // Black is the given percentage of the ink common to all three. The 255 in the minimum keeps
    // the divisor 256 - k at 1 or more.
    const int k = std::min({c, m, y, 255}) * std::clamp(pullout, 0, 100) / 100;
    // What remains after removing black is stretched, and cmykToRgb shrinks it again, short only
    // of the truncation. 55, 105, 155 at 100 percent gives k 100 and 164, 82, 0, which converts
    // back to 56, 106, 155.
    r = ((c - k) * 256) / (256 - k);
    g = ((m - k) * 256) / (256 - k);
    b = ((y - k) * 256) / (256 - k);
    pullout = k;
}

int cmykToRgb(int& c, int& m, int& y, int k)
{
    if (k != 0)
    {
        c = ((c * (256 - k)) >> 8) + k;
        m = ((m * (256 - k)) >> 8) + k;
        y = ((y * (256 - k)) >> 8) + k;
    }
    c = 255 - c;
    m = 255 - m;
    y = 255 - y;
    return m;
}

void resetHueSaturation(HueSaturationSettings& settings)
{
    for (int i = 0; i < 7; ++i)
    {
        settings.hue[i] = 0.0;
        settings.lightness[i] = 0.0;
        settings.saturation[i] = 0.0;
    }
    settings.overlap = 0.0;
}

void computeHueSaturationTransfers(HueSaturationSettings& settings)
{
    for (int s = 0; s < 6; ++s)
    {
        // The overall and the sector angle are summed before the conversion to the 255-step
        // circle, which truncates: 180 degrees gives 127 steps.
        const int hueShift = static_cast<int>((settings.hue[0] + settings.hue[s + 1]) * 255.0 / 360.0);
        const int a = std::clamp(static_cast<int>((settings.lightness[0] + settings.lightness[s + 1]) * 127.0 / 100.0),
                                 -255, 255);
        const int c = std::clamp(
            static_cast<int>((settings.saturation[0] + settings.saturation[s + 1]) * 255.0 / 100.0), -255, 255);
        for (int i = 0; i < 256; ++i)
        {
            // One wrap keeps v in 0..255 as long as the two angles add up to no more than a full
            // turn either way.
            int v = i + hueShift;
            if (v < 0)
                v += 255;
            else if (v > 255)
                v -= 255;
            settings.hueTransfer[s][i] = v;
            // Negative values scale towards 0, positive ones move towards 255. At 100 percent a is
            // 127, so the move goes only about halfway: 100 becomes 177.
            settings.lightnessTransfer[s][i] = a < 0 ? i * (255 + a) / 255 : i + (255 - i) * a / 255;
            // At 100 percent the saturation doubles, so 200 would give 400 and is held at 255.
            settings.saturationTransfer[s][i] = std::min(255, i * (255 + c) / 255);
        }
    }
}

void applyHueSaturation(HueSaturationSettings& settings, const SxImageRgbaBytes& source, SxImageRgbaBytes& destination)
{
    computeHueSaturationTransfers(settings);
    // At the full 21, neighbouring blend zones just fail to meet: the first ends at 42 and the
    // next starts at 43. That is why two sectors per pixel are enough.
    const float w = static_cast<float>(settings.overlap / 100.0 * 21.0);
    if (source.pixels == nullptr || destination.pixels == nullptr)
        return;
    // Only where both images have pixels: a smaller destination is not overrun.
    const int32_t width = std::min(source.width, destination.width);
    const int32_t height = std::min(source.height, destination.height);
    const HueSaturationSettings& tables = settings;
    // A pixel's new colour depends on its own red, green and blue only: each
    // band of rows looks repeated colours up in a cache of its own.
    forEachRowBand(height, width,
                   [&](int32_t first, int32_t end)
                   {
                       ColourCache cache;
                       auto convert = [&tables, w](uint32_t word)
                       {
                           uint8_t converted[4];
                           ColourWord::store(converted, word);
                           adjustPixel(tables, w, converted, converted);
                           return ColourWord::load(converted);
                       };
                       for (int32_t y = first; y < end; ++y)
                       {
                           const uint8_t* in = source.getRow(y);
                           uint8_t* out = destination.getRow(y);
                           for (int32_t x = 0; x < width; ++x, in += 4, out += 4)
                           {
                               cache.prefetchAhead(in, x, width);
                               const uint32_t word = ColourWord::load(in);
                               // The low byte is the pixel's own alpha, joined to the looked-up
                               // colour.
                               ColourWord::store(out, (word & 0xFFu) | cache.colourOf(word, convert));
                           }
                       }
                   });
}

void applyHueSaturationPixel(const HueSaturationSettings& settings, uint8_t* pixel)
{
    adjustPixel(settings, static_cast<float>(settings.overlap / 100.0 * 21.0), pixel, pixel);
}

void adjustSaturation(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float amount)
{
    HueSaturationSettings settings;
    fillSaturationOnly(settings, amount);
    applyHueSaturation(settings, source, destination);
}

void adjustSaturationPixels(uint8_t* pixel, float amount)
{
    static HueSaturationSettings settings;
    static float cachedAmount = 0.0f;
    static bool valid = false;
    // The valid flag matters when the first amount is 0: it equals the initial cachedAmount, and
    // the tables still full of zeros would turn the pixel black.
    if (!valid || amount != cachedAmount)
    {
        fillSaturationOnly(settings, amount);
        computeHueSaturationTransfers(settings);
        cachedAmount = amount;
        valid = true;
    }
    applyHueSaturationPixel(settings, pixel);
}
