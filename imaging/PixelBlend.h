#pragma once

#include <array>
#include <cstdint>

// Single-pixel blend primitives shared by the image operations, the sampling
// code, the lighting passes and the painting effects. Pixels are four bytes in
// memory order alpha, red, green, blue with straight (not premultiplied)
// colour; colours are colour words (see ColourWord). The 255-based rounding is
// part of each function's contract: renders must come out byte for byte the same.

// The product x / 255 of two bytes, rounded: (c + ((c + 128) >> 8) + 128) >> 8.
constexpr uint32_t divideBy255Rounded(uint32_t c)
{
    return (c + ((c + 128) >> 8) + 128) >> 8;
}

// Puts the colour word over the pixel (source-over).
void blendColourOver(uint8_t* pixel, uint32_t colour);

// Puts the colour word over the pixel with its alpha scaled by opacity (0..1).
void blendColourOverWithOpacity(uint8_t* pixel, uint32_t colour, float opacity);

// Puts a source pixel over the pixel with its alpha scaled by opacity (0..255).
void blendPixelOverWithOpacity(uint8_t* pixel, const uint8_t* source, int32_t opacity);

// Moves each of the pixel's four bytes towards the matching byte of the colour
// word (lowest byte of the word pairs with the pixel's first byte): new =
// trunc(colour × amount + old × (1 − amount)) in floats, clamped to 0..255.
// Amounts outside 0..1 extrapolate.
void blendPixelBytes(uint8_t* pixel, uint32_t colour, float amount);

// Straight colour byte c at alpha a to its premultiplied value, trunc(c × f)
// with f = a / 255 as a float, as a table indexed [a][c].
using PremultiplyTable = std::array<std::array<uint8_t, 256>, 256>;
const PremultiplyTable& premultiplyTable();
