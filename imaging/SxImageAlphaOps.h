#pragma once

#include "imaging/PixelBox.h"

#include <cstdint>

class SxImageAlphaByte;

namespace juce
{
template <typename ValueType> class Point;
} // namespace juce

// Drawing, bounds, quarter turns and roughening of the alpha image. Masks for
// strokes, ellipses and detail areas are drawn with these. Points are
// truncated to whole pixels.

// A straight line of one byte value; pixels outside the image are skipped.
void drawLine(SxImageAlphaByte& image, juce::Point<float> p0, juce::Point<float> p1, uint8_t value);
// A solid line of the given width with its edge where an anti-aliased line's
// coverage runs out; width 1 is drawLine.
void drawThickLine(SxImageAlphaByte& image, juce::Point<float> p0, juce::Point<float> p1, uint8_t value,
                   float lineWidth);
// The plot step of the thick line: sets the byte unless the coverage value
// says "not covered" (exactly 255) or the pixel lies outside.
void plotIfCovered(SxImageAlphaByte& image, uint8_t value, int32_t x, int32_t y, int32_t coverage);
// Fills the box with inclusive edges (truncated), clipped to the image.
void fillRect(SxImageAlphaByte& image, const PixelBox& box, uint8_t value);
// The box of the bytes above the threshold; (width, height, 0, 0) when there
// is none.
PixelBox getBoundsAbove(const SxImageAlphaByte& image, uint8_t threshold);
// Quarter turns clockwise into a new buffer; false, with the image unchanged,
// when the buffer cannot be had.
bool rotate90InPlace(SxImageAlphaByte& image);
bool rotate180InPlace(SxImageAlphaByte& image);
bool rotate270InPlace(SxImageAlphaByte& image);
// A filled rectangle (rounded when cornerSize > 0) with an outline of the
// given thickness, drawn by the framework's renderer in grey levels.
void drawRectangle(SxImageAlphaByte& image, const PixelBox& box, uint8_t fillValue, uint8_t outlineValue,
                   float cornerSize, float thickness);
// Replaces every byte by fractal value noise; the same size, parameters and
// seed always give the same bytes. The top half of the rows is done on a
// worker thread.
void roughen(SxImageAlphaByte& image, float featureSize, float featureScale, int32_t seed);
// The noise of roughen for the rows of the image, which stands at offset
// within the whole noise field (x must be 0).
void roughenBand(SxImageAlphaByte& image, float featureSize, float featureScale, int32_t seed,
                 juce::Point<float> offset);
