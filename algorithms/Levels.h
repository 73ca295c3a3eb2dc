#pragma once

#include "imaging/PixelBox.h"

#include <array>
#include <cstdint>
#include <vector>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Levels: input black and white points (0..255), a gamma (0.5 neutral; above
// it the exponent grows steeply, (gamma − 0.49) × 15 + 1) and an amount (1 the
// table in full, 0 no change), as a 256-entry table built once per call.
std::array<uint8_t, 256> levelsTable(int black, int white, float gamma, float amount);

// The colour bytes of every pixel of the box (inclusive edges, clipped to the
// image; the whole image without one) through the table; alpha stays and
// fully transparent pixels are skipped.
void levelsRgba(SxImageRgbaBytes& image, int black, int white, float gamma, float amount,
                const PixelBox* box = nullptr);
// Every byte of the box (clipped to the image) that is not 0 through the table.
void levelsAlpha(SxImageAlphaByte& image, int black, int white, float gamma, float amount,
                 const PixelBox* box = nullptr);

// 256 bins of (red + green + blue) / 3 over the opaque pixels of a 100 × 100
// nearest-neighbour swatch of the image: counts of swatch pixels.
std::vector<int> swatchLuminanceHistogram(const SxImageRgbaBytes& image);
// Levels with black and white points found in the swatch histogram (the
// lowest bin of at least 10 pixels minus 1, the highest of more than 10 plus 1)
// and the gamma (white − black) / 510.
void autoLevelsRgba(SxImageRgbaBytes& image, float amount, const PixelBox* box = nullptr);
