#pragma once

#include <cstdint>
#include <vector>

class SxImageRgbaBytes;

// Operations on lists of colours and hues. A colour list is a vector of colour
// words (bytes from the lowest: alpha, red, green, blue; see ColourWord); a hue
// list holds whole degrees 0..359.

// The entry of the list nearest to the hue on the 360-degree circle (hues in
// whole degrees); of equally near entries the first wins. The result is the
// entry's value. An empty list leaves the hue as it is.
int nearestHueInList(const std::vector<int>& hues, int hue);

// ---- Swatches ---------------------------------------------------------------

// The picture becomes opaque black with the colours on it as a grid of equal
// cells, row by row: rows = trunc(sqrt(n)), columns = n / rows, one more row
// when those hold fewer than n. Cells past the last colour stay black, as does
// the remainder of the picture that the whole cells do not cover.
void drawColorSwatches(SxImageRgbaBytes& picture, std::vector<uint32_t> colours);

// Squares of side width / 20 in columns of eleven, top to bottom, then the
// next column; neighbouring squares share one line of pixels. Only pixels
// inside the picture are written.
void drawColourSwatchColumns(SxImageRgbaBytes& picture, const std::vector<uint32_t>& colours);
