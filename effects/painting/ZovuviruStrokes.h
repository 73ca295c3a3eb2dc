#pragma once

#include "painting/sprites/Sprite.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class SpriteSheet;
class SxImageAlphaByte;
class SxImageRgbaBytes;
struct TensorField;

// The stroke lists of the portrait painting: a grid of brush strokes laid over
// the output, each jittered, sized, coloured from the sampling copy of the
// photo and turned along the diffusion-tensor field. Every random number comes
// from seededRandomFloat in a fixed order, so a render that reseeds first lays
// the same strokes again.

enum class StrokeListKind
{
    base,   // large strokes at every grid point, no canvas grain
    medium, // the main strokes, grained by the canvas
    detail  // small strokes where the detail mask beats a random draw
};

// The grid of one list: rows and columns between the centre points of the
// strokes, and the distance between them in output pixels.
struct StrokeGrid
{
    int32_t rows = 0;
    int32_t columns = 0;
    float rowStep = 0.0f;
    float columnStep = 0.0f;

    // (rows + 2) x (columns + 2): the grid runs one step past each far edge.
    size_t pointCount() const { return size_t(rows + 2) * size_t(columns + 2); }
};

// rows = trunc(height / extent x factor), columns likewise. An output smaller
// than one extent still gets one row and one column, so that the steps never
// divide by zero and the picture is still covered.
StrokeGrid makeStrokeGrid(int32_t outputWidth, int32_t outputHeight, float extent, float gridFactor);

// Everything one list is built from. The images and the field are borrowed.
struct StrokeListInput
{
    StrokeListKind kind = StrokeListKind::base;
    float strokeSize = 0.0f;    // the square box each frame is fitted into
    float extent = 0.0f;        // the sheet's smallest fitted side for that box
    float gridFactor = 1.0f;    // grid step = extent x gridFactor
    float textureFactor = 0.0f; // canvas-grain strength of medium and detail strokes
    float variation = 0.0f;     // "mVariation": random spread of the stroke sizes
    int32_t outputWidth = 0;
    int32_t outputHeight = 0;
    const SpriteSheet* sheet = nullptr;
    const SxImageRgbaBytes* samplingCopy = nullptr; // the photo at any size, each side scaled to the output
    const TensorField* tensors = nullptr;           // may be empty: strokes then stand upright
    const SxImageAlphaByte* detailMask = nullptr;   // detail list only; output size
};

// The stroke's direction at an output position: atan2(Txy, Txx) + pi/2 at the
// clamped position scaled into the field; pi/2 (what a flat region gives)
// when the field is empty.
float strokeOrientationAt(const TensorField* tensors, float x, float y, int32_t outputWidth, int32_t outputHeight);

// Builds one list by the grid procedure.
// An output without pixels, a sheet without frames or a missing sampling copy
// gives an empty list and draws nothing.
std::vector<Sprite> buildStrokeList(const StrokeListInput& input);
