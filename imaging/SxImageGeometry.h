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
// The stored picture of a photo shown as its Exif or TIFF orientation code
// says: 1 as stored, 2 mirrored left to right, 3 half a turn, 4 mirrored top
// to bottom, 5 mirrored about the main diagonal, 6 a quarter turn clockwise,
// 7 mirrored about the other diagonal, 8 a quarter turn counter-clockwise.
// The same image for 1 and for codes outside 1 to 8, otherwise a new one
// (without pixels when there was no memory for it).
SxRef<SxImageRgbaBytes> orientedUpright(const SxRef<SxImageRgbaBytes>& stored, int orientation);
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
