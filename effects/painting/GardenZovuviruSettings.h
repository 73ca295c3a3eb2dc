#pragma once

#include "imaging/SxArgbColor.h"

#include <array>
#include <cstdint>
#include <vector>

class SxImageRgbaBytes;
class SxPropertySet;

// The settings the landscape effect adds to the portrait effect's: the artist
// palette of up to five colours, the built-in palette last chosen and the
// palette mode, with their defaults, randomiser and saved keys.
struct GardenZovuviruSettings
{
    static constexpr int artistPaletteCount = 8;
    static constexpr int paletteLength = 5;

    // 0 "Limited" palette, 1 "Full" palette.
    enum EffectStyle : int32_t
    {
        limitedPalette = 0,
        fullPalette = 1
    };

    int32_t colorPalette = 0;         // index of the built-in palette last chosen
    std::vector<SxArgbColor> palette; // the artist palette, up to five colours
    int32_t effectStyle = limitedPalette;

    // The five colours of a built-in palette (index clamped into 0..7).
    static std::array<SxArgbColor, paletteLength> artistPalette(int index);

    // The palette-style segment's choice: remembers the index and takes that
    // built-in palette.
    void choosePaletteStyle(int index);

    // The label of the palette-style segment, which follows the palette mode.
    const char* paletteStyleLabel() const;

    // Up to five colours found in the photo, each slightly more saturated and
    // brighter at random, picked at random from the extracted list. Without a
    // photo the palette stays as it is. Draws from the unseeded system
    // generator, so two picks from one photo differ.
    void pickPaletteFromImage(const SxImageRgbaBytes* photo);

    // The landscape part of the randomiser: a new palette from the photo and a
    // random palette mode. The effect then runs the portrait randomiser and
    // finally draws the palette strength with randomPaletteStrength.
    void randomize(const SxImageRgbaBytes* photo);

    // The landscape effect always carries a palette strength in 0.25..0.75.
    static float randomPaletteStrength();

    void saveSettings(SxPropertySet& set) const;
    void loadSettings(const SxPropertySet& set);
};
