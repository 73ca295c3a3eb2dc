#pragma once

#include <cstdint>
#include <vector>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// A halftone screen that prints each colour channel as dots: the plane is cut
// into rotated square cells, each cell holds a threshold matrix made from a
// spot function, and a channel's value is the weighted share of oversampled
// positions whose threshold the source value exceeds.

// One dot shape: the spot function over x, y in -1..1. A balanced function
// gives its thresholds directly from its value; the others rank the cell's
// positions by value.
struct SpotFunction
{
    const char* name;
    double (*spot)(double x, double y);
    bool balanced;
};

// "Round", "Line", "Diamond", "Square (Euclidean Dot)", "Three-zone Diamond",
// then an end row with no name.
extern const SpotFunction spotFunctionTable[6];
constexpr int32_t spotFunctionCount = 5;

// The screen set-up of the last newsprintScreen call. Only the cell size,
// oversampling and the red, green and blue screens are used.
struct NewsprintSettings
{
    struct Screen
    {
        double angle; // degrees
        int32_t spotFunction;
    };
    float cellSize = 10.0f;
    int32_t colourSpace = 1;
    int32_t blackPullOut = 100; // percent
    Screen grey{45.0, 0};
    Screen red{15.0, 0};
    Screen green{75.0, 0};
    Screen blue{0.0, 0};
    int32_t oversampling = 1;
};

// Rewritten from its defaults by every screen: two screens must not run at once.
extern NewsprintSettings newsprintSettings;

// The m x m thresholds (row-major) of a spot function row; a one-cell matrix
// samples the cell centre.
std::vector<uint8_t> buildSpotThresholdMatrix(int32_t spotFunctionRow, int32_t m);

// Mode 0 screens all channels at 15 degrees and mode 3 at 45 (one screen for
// all three); other modes screen red at 15, green at 75 and blue at 0. Each
// pixel depends only on the source pixel at its place, so the destination may
// be the source; the area both cover is screened. Alpha is the source's.
void newsprintScreen(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float cellSize,
                     int32_t oversampling, int32_t mode, int32_t spotFunctionRow);

// Red, green and blue become 255 where the threshold image's byte is below
// them, else 0; alpha is the source's. A smaller threshold image repeats its
// last row and column. Returns the source.
const SxImageRgbaBytes& thresholdRgbaByMap(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination,
                                           const SxImageAlphaByte& threshold);
