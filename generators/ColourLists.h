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

// Each pixel's HSV hue becomes the nearest hue of the list (ties to the
// first); saturation, value and alpha stay. An empty list changes nothing.
void snapHuesToList(const std::vector<int>& hues, SxImageRgbaBytes& image);
// snapHuesToList with the HSV hues of the colours.
void snapHuesToPalette(const std::vector<uint32_t>& colours, SxImageRgbaBytes& image);

// ---- Palettes -------------------------------------------------------------------

// The distinct pixel words (all four bytes compared) in order of first
// appearance, row by row.
std::vector<uint32_t> collectUniqueColors(const SxImageRgbaBytes& image);

// The index of the palette entry nearest to the pixel by the weighted distance
// ((dR * .3)^2 + (dG * .59)^2 + (dB * .11)^2), alpha left out; of equally
// near entries the first. 0 for an empty palette, which has no entry 0: check
// for one before reading it.
int nearestPaletteIndex(const std::vector<uint32_t>& palette, uint32_t pixel);

// When sortByLuminance, first sorts the palette in place by .3 R + .59 G +
// .11 B, darkest first, entries of equal luminance keeping their order. Then
// every pixel becomes the whole word (alpha too) of its nearest palette entry.
// An empty palette leaves the image as it was.
void replaceColors(SxImageRgbaBytes& image, std::vector<uint32_t>& palette, bool sortByLuminance);
// The same, with the first h / 2 rows on one worker thread and the remaining
// rows on another, the caller waiting for both.
void replaceColorsThreaded(SxImageRgbaBytes& image, std::vector<uint32_t>& palette, bool sortByLuminance);
// The per-pixel step of both: no sort, nothing for an empty palette.
void replacePixelsByPalette(SxImageRgbaBytes& image, const std::vector<uint32_t>& palette);

// The index of the first entry equal to the word in all four bytes; -1 if none.
int indexOfColour(const std::vector<uint32_t>& colours, uint32_t colour);

// ---- Colour paths ------------------------------------------------------------------

// The path is the polyline through the colours in RGB space. The word becomes
// the nearest point of the path (channels truncated, alpha 255) and the result
// is the index of the end entry of that point's segment. A path of fewer than
// two colours leaves the word as it is and gives 0.
int nearestPointOnColourPath(const std::vector<uint32_t>& path, uint32_t& colour);
// Every pixel's red, green and blue become its nearest path colour with a
// dither of up to 1.5 either way (from the system random generator); alpha
// stays.
void snapToColourPath(SxImageRgbaBytes& image, const std::vector<uint32_t>& path);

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
