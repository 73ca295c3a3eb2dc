#pragma once

#include "imaging/PixelBox.h"
#include "imaging/SxSmartPtr.h"

#include <cstdint>

class SxImageRgbaBytes;

namespace juce
{
template <typename ValueType> class Point;
} // namespace juce

// Quarter-turn rotations, mirroring, two small analyses and the drawing
// primitives of the colour image.

// New images turned by a quarter, three quarters or half a turn clockwise.
SxRef<SxImageRgbaBytes> rotated90(const SxImageRgbaBytes& image);
SxRef<SxImageRgbaBytes> rotated270(const SxImageRgbaBytes& image);
SxRef<SxImageRgbaBytes> rotated180(const SxImageRgbaBytes& image);
void flipInPlace(SxImageRgbaBytes& image, bool horizontal);
// The box of the pixels whose alpha exceeds the threshold; (width, height,
// 0, 0) when there is none.
PixelBox getBoundsAbove(const SxImageRgbaBytes& image, uint8_t threshold);
// The direction encoded in a pixel's colour: atan2(green − alpha, red − blue).
double getPixelDirection(const SxImageRgbaBytes& image, float x, float y);
void drawLine(SxImageRgbaBytes& image, juce::Point<float> from, juce::Point<float> to, uint32_t colour);
void drawCircle(SxImageRgbaBytes& image, juce::Point<float> centre, float radius, uint32_t colour);
void fillCircle(SxImageRgbaBytes& image, juce::Point<float> centre, float radius, uint32_t colour);
// Drawn through the framework's renderer; a corner size above 0 rounds it.
void drawRectangle(SxImageRgbaBytes& image, const PixelBox& box, uint32_t fillColour, uint32_t outlineColour,
                   float cornerSize, float lineThickness);
