#pragma once

#include "imaging/SxArgbColor.h"

#include <vector>

class SxImageRgbaBytes;

// The "Full" palette step of the landscape effect: every pixel's HSL hue is
// pulled to the nearest hue of the palette (saturation and lightness kept),
// and the result is mixed into the pixel by strength (0 keeps the pixel, 1
// takes the snapped colour). Alpha does not change. An empty palette changes
// nothing.
void snapToPaletteHues(SxImageRgbaBytes& image, const std::vector<SxArgbColor>& palette, float strength);
