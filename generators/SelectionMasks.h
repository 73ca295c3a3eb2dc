#pragma once

#include "imaging/PixelBox.h"
#include "imaging/SxPoint.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class SxImageAlphaByte;
class SxImageRgbaBytes;
class SxImageRgbaFloat;

// Masks from colours and shapes: pixels near a key colour, a hue, a list of
// hues or of L*a*b* colours; a seed-point region grow into a graded mask; the
// labels and boxes of the bright regions of a grey image; the scanline fill
// of a polygon. Images and masks have one size. Colour lists hold colour
// words (alpha in the low byte, then red, green, blue).

// Mask bytes 255 - value, and value where the largest of |dR|, |dG|, |dB| from
// the key is below the tolerance.
void colourKeyMask(const SxImageRgbaBytes& image, SxImageAlphaByte& mask, uint32_t key, int32_t tolerance,
                   uint8_t value);
// value where the hue lies within the tolerance of the hue (degrees, either
// way round the circle, strictly) and the saturation is above 50 of 255;
// other mask bytes stay. The int is not used.
void hueRangeMask(const SxImageRgbaBytes& image, SxImageAlphaByte& mask, float hue, float tolerance, int32_t unused,
                  uint8_t value);
// 255 where the L*a*b* distance to a listed colour is below the limit; other
// bytes stay.
void labDistanceMask(const SxImageRgbaBytes& image, SxImageAlphaByte& mask, std::vector<uint32_t> colours, float limit);
// The same on an image that already holds alpha, L*, a*, b* per pixel.
void labDistanceMaskFromLab(const SxImageRgbaFloat& lab, SxImageAlphaByte& mask, std::vector<uint32_t> colours,
                            float limit);
// Mask bytes 255 - value, and value where the hue is within the tolerance of
// a listed colour's hue and the pixel's mean (R + G + B) / 3 over 255 is
// below the brightness limit (0 selects nothing, 1 all but full white).
void hueListMask(const SxImageRgbaBytes& image, SxImageAlphaByte& mask, std::vector<uint32_t> colours,
                 int32_t tolerance, int32_t brightnessLimit, uint8_t value);

// Grows the region connected to the seed by colour similarity: each pixel
// reached gets 255 − 255 × (normalised distance to the seed colour), where
// the distance of each channel is divided by its tolerance (0 counts as
// 0.0001). A pixel is taken only when its mask byte is below that value, so
// what the mask already holds stops the grow. The grow stops after 99 999
// rounds of its scanline fill; the result says whether the region was
// finished (false: the mask holds part of it).
bool floodFillRegion(const SxImageRgbaBytes& image, SxImageAlphaByte& mask, SxPoint seed, int32_t redTolerance,
                     int32_t greenTolerance, int32_t blueTolerance, int32_t alphaTolerance);

// Region labels of a grey image; 0 is unlabelled.
struct RegionLabelGrid
{
    RegionLabelGrid(int32_t w, int32_t h) : labels(size_t(w) * size_t(h), 0), width(w), height(h) {}
    int16_t& at(int32_t x, int32_t y) { return labels[size_t(y) * size_t(width) + size_t(x)]; }
    int16_t at(int32_t x, int32_t y) const { return labels[size_t(y) * size_t(width) + size_t(x)]; }
    void clear() { std::fill(labels.begin(), labels.end(), int16_t(0)); }

    std::vector<int16_t> labels;
    int32_t width;
    int32_t height;
};

// The most regions one search lists.
constexpr size_t maxRegionsPerSearch = 1000;

// Appends a box (edges included) and a seed point for the regions of bytes
// at or above the threshold, over the limit box (edges included; the whole
// image without one). Separate: each connected region on its own, labelled
// 1, 2, ... in the grid (a temporary one when none is given), until the list
// holds maxRegionsPerSearch boxes. Not separate: one box of all such pixels
// (grid cells of those pixels set to 1), nothing when there is none; its seed
// is the first such pixel. The result is false when regions were left out
// because the list was full.
bool findRegions(const SxImageAlphaByte& grey, RegionLabelGrid* grid, std::vector<PixelBox>& boxes,
                 std::vector<SxPoint>& seeds, uint8_t threshold, bool separate, const PixelBox* limit = nullptr);
// Labels the region of unlabelled bytes at or above the threshold that
// holds the seed, and sets its box. False when the fill stopped at its round
// limit (width × height − 1) before the region was done.
bool labelRegionFrom(const SxImageAlphaByte& grey, RegionLabelGrid& grid, uint8_t threshold, PixelBox& box,
                     int32_t seedX, int32_t seedY, int16_t label);
// The same, marking the mask's zero bytes with the grade of each byte above
// the threshold, 1..255. The threshold must be below 255.
bool gradeRegionFrom(const SxImageAlphaByte& grey, SxImageAlphaByte& mask, uint8_t threshold, PixelBox& box,
                     int32_t seedX, int32_t seedY);

// Keeps a mask only when it holds 1 to maxRegions bright regions: the mask
// becomes its two-level form (inverted when it was bright all over, median
// filtered when that leaves too many regions) and the result is true;
// otherwise the mask stays as it was and the result is false.
bool isolateFewRegions(SxImageAlphaByte& mask, int32_t maxRegions);

// Fills the polygon's interior with value × 255 for values up to 1, else the
// value itself; the boundary columns of each span and the bottom row are
// left. The polygon is closed in place when its ends differ.
void fillPolygonAlpha(SxImageAlphaByte& mask, std::vector<SxPoint>& polygon, float value);
