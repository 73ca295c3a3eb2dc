#pragma once

#include <array>
#include <cstdint>

class SxImageRgbaBytes;

// Posterizes all four bytes of every pixel to one small set of levels shared
// by the channels. The levels are fitted to the image's histogram by centroid
// passes that minimise the squared error on a gamma-2.2 scale; the ordered
// dither alternates, in a checkerboard, a map that leans to the lower level
// with one that leans to the upper.

// Entry v is v when v is a level, else 0 (so 0 is always one).
using PaletteMarkerTable = std::array<int32_t, 256>;
// The level each byte value becomes.
using PaletteLevelMap = std::array<int32_t, 256>;

// levels 2..255 asked for; black, when the image has it, is one of them.
void posterizeMedianCut(SxImageRgbaBytes& image, int32_t levels, bool dither);

// One pass: every level other than 0 and 255 moves to the floor of the
// weighted mean of the values mapped to it; 0 and 255 are then levels.
void refinePaletteCentroids(const std::array<double, 256>& histogram, PaletteMarkerTable& palette);

// The nearer level by gamma distance, a tie to the upper one; with dither the
// lower level wins unless the upper one is more than twice as near.
void nearestPaletteMap(const PaletteMarkerTable& palette, PaletteLevelMap& map, bool dither);
// The upper level wins unless the lower one is more than twice as near.
void nearestPaletteMapUpper(const PaletteMarkerTable& palette, PaletteLevelMap& map);

// Applies the palette to an image whose pixels are in red, green, blue, alpha
// order: a pixel whose alpha maps to 0 becomes 0 in all four bytes.
void remapPosterized(SxImageRgbaBytes& pixels, const PaletteMarkerTable& palette, bool dither);
