/*
 * Keeps the landscape effect's palette and produces it in three ways: copied from a built-in
 * table, picked from a photo, or read from a property set. Picking shrinks the photo, extracts
 * more colours than needed, livens them and then draws up to five at random. The palette may hold
 * fewer than five entries, or none, and saving and loading preserve that length. Property keys
 * number the colours from 1, while the vector counts from 0.
 */
#include "effects/painting/GardenZovuviruSettings.h"

#include "algorithms/HsvHsl.h"
#include "effects/painting/PaletteExtraction.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageSampling.h"
#include "imaging/SxPropertySet.h"
#include "imaging/SxRandom.h"

#include <algorithm>

namespace
{
constexpr int kPickSampleSize = 200;
constexpr int kPickSpeed = 3;

constexpr SxArgbColor rgb(uint8_t r, uint8_t g, uint8_t b)
{
    return SxArgbColor(255, r, g, b);
}

// The built-in palettes; the first three repeat their fourth colour.
constexpr SxArgbColor
    kArtistPalettes[GardenZovuviruSettings::artistPaletteCount][GardenZovuviruSettings::paletteLength] = {
        {rgb(95, 90, 35), rgb(206, 110, 10), rgb(204, 184, 123), rgb(219, 164, 35), rgb(219, 164, 35)},
        {rgb(203, 185, 175), rgb(152, 159, 188), rgb(126, 97, 99), rgb(106, 103, 132), rgb(106, 103, 132)},
        {rgb(84, 64, 39), rgb(121, 36, 31), rgb(179, 33, 33), rgb(205, 157, 91), rgb(205, 157, 91)},
        {rgb(188, 193, 104), rgb(218, 203, 115), rgb(221, 145, 61), rgb(196, 79, 48), rgb(224, 111, 61)},
        {rgb(155, 157, 182), rgb(79, 81, 106), rgb(175, 142, 93), rgb(185, 154, 92), rgb(236, 196, 140)},
        {rgb(202, 226, 204), rgb(105, 125, 106), rgb(150, 104, 115), rgb(225, 202, 208), rgb(173, 139, 156)},
        {rgb(232, 115, 35), rgb(156, 70, 11), rgb(255, 142, 64), rgb(162, 122, 86), rgb(239, 206, 175)},
        {rgb(145, 109, 109), rgb(222, 168, 168), rgb(159, 108, 87), rgb(159, 87, 137), rgb(222, 189, 208)},
};

juce::String colourKey(int k, const char* channel)
{
    return "color" + juce::String(k) + "." + channel;
}

bool hasAnyColourKey(const SxPropertySet& set, int k)
{
    for (const char* channel : {"red", "green", "blue", "alpha"})
        if (set.containsKey(colourKey(k, channel)))
            return true;
    return false;
}

uint8_t byteOf(int value)
{
    return uint8_t(std::clamp(value, 0, 255));
}
} // namespace

std::array<SxArgbColor, GardenZovuviruSettings::paletteLength> GardenZovuviruSettings::artistPalette(int index)
{
    // An index outside the table picks the nearest row: -1 gives row 0, and 9 gives row 7.
    const int row = std::clamp(index, 0, artistPaletteCount - 1);
    std::array<SxArgbColor, paletteLength> colours;
    std::copy(std::begin(kArtistPalettes[row]), std::end(kArtistPalettes[row]), colours.begin());
    return colours;
}

void GardenZovuviruSettings::choosePaletteStyle(int index)
{
    colorPalette = std::clamp(index, 0, artistPaletteCount - 1);
    const auto colours = artistPalette(colorPalette);
    palette.assign(colours.begin(), colours.end());
}

const char* GardenZovuviruSettings::paletteStyleLabel() const
{
    return effectStyle == fullPalette ? "Full Palette" : "Limited Palette";
}

void GardenZovuviruSettings::pickPaletteFromImage(const SxImageRgbaBytes* photo)
{
    // Returning before anything is touched keeps the present palette when there is no usable
    // photo.
    if (photo == nullptr || photo->pixels == nullptr || photo->width <= 0 || photo->height <= 0)
        return;

    // The whole photo is squeezed into a 200 x 200 square without keeping its proportions, so the
    // extraction gets 40,000 pixels however large the photo is. Both boxes end at the last pixel
    // index: a width of 4000 maps 0..3999 onto 0..199.
    SxImageRgbaBytes small(kPickSampleSize, kPickSampleSize);
    resampleFrom(small, *photo, PixelBox(0.0f, 0.0f, float(photo->width - 1), float(photo->height - 1)),
                 PixelBox(0.0f, 0.0f, float(kPickSampleSize - 1), float(kPickSampleSize - 1)), ResampleMode::bilinear);
    // Asks for 15 to 30 colours, so that the draw below has a choice; a random value of 0.5 gives
    // 22.
    const int count = int(systemRandomFloat() * 15.0f + 15.0f);
    PaletteList found = extractPalette(small, count, false, kPickSpeed);

    // A little more saturation and brightness than the photo, so the palette
    // reads as paint rather than as the photo's own muted colours.
    for (SxArgbColor& c : found)
    {
        // The three variables start as red, green and blue, are converted in place to HSV, and
        // hold RGB again after hsvToRgb.
        int h = c.red, s = c.green, v = c.blue;
        rgbToHsv(h, s, v);
        // Saturation gains up to 45 and stops at 255: 230 with a draw of 0.8 would reach 266. The
        // hue is left alone.
        s = std::clamp(int(float(s) + systemRandomFloat() * 45.0f), 0, 255);
        v = std::clamp(int(float(v) + systemRandomFloat() * 25.0f), 0, 255);
        hsvToRgb(h, s, v);
        c.red = byteOf(h);
        c.green = byteOf(s);
        c.blue = byteOf(v);
    }

    palette.clear();
    for (int i = 0; i < paletteLength && !found.empty(); ++i)
    {
        // A draw of 1.0 would index one past the end, so the index is capped at the last entry.
        // Erasing the pick then prevents taking the same entry twice; a list of three yields a
        // palette of three.
        const size_t k = std::min(size_t(systemRandomFloat() * float(found.size())), found.size() - 1);
        palette.push_back(found[k]);
        found.erase(found.begin() + std::ptrdiff_t(k));
    }
}

void GardenZovuviruSettings::randomize(const SxImageRgbaBytes* photo)
{
    pickPaletteFromImage(photo);
    // Draws below 0.5 give 0 and the rest 1; the cap catches a draw of exactly 1.0, which would
    // give 2.
    effectStyle = std::min(int32_t(systemRandomFloat() * 2.0f), int32_t(fullPalette));
}

float GardenZovuviruSettings::randomPaletteStrength()
{
    return systemRandomFloat() * 0.5f + 0.25f;
}

void GardenZovuviruSettings::saveSettings(SxPropertySet& set) const
{
    set.setIntValue("colorPalette", colorPalette);
    // Only the colours the palette holds are written, so a shorter palette
    // (before the first photo, or from a photo of few colours) loads back as
    // it was instead of gaining transparent black entries.
    const int count = std::min(int(palette.size()), paletteLength);
    for (int k = 1; k <= count; ++k)
    {
        const SxArgbColor& c = palette[size_t(k - 1)];
        set.setIntValue(colourKey(k, "red"), c.red);
        set.setIntValue(colourKey(k, "green"), c.green);
        set.setIntValue(colourKey(k, "blue"), c.blue);
        set.setIntValue(colourKey(k, "alpha"), c.alpha);
    }
    set.setIntValue("effectStyle", effectStyle);
    set.setIntValue("colorPalette", colorPalette);
}

void GardenZovuviruSettings::loadSettings(const SxPropertySet& set)
{
    colorPalette = set.getIntValue("colorPalette", 0);

    // Five colours, a missing one as transparent black; trailing colours with
    // no key at all are not part of the saved palette.
    int stored = paletteLength;
    // Scanning from the end drops only trailing gaps: with keys for colours 1 and 3, three entries
    // load and the second is 0, 0, 0, 0.
    while (stored > 0 && !hasAnyColourKey(set, stored))
        --stored;
    palette.clear();
    for (int k = 1; k <= stored; ++k)
        palette.push_back(SxArgbColor(
            byteOf(set.getIntValue(colourKey(k, "alpha"), 0)), byteOf(set.getIntValue(colourKey(k, "red"), 0)),
            byteOf(set.getIntValue(colourKey(k, "green"), 0)), byteOf(set.getIntValue(colourKey(k, "blue"), 0))));

    effectStyle = set.getIntValue("effectStyle", 0);
    colorPalette = set.getIntValue("colorPalette", 0);
}
