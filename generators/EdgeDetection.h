#pragma once

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Edge and line masks: a 3x3 gradient detector, the line mask of the pencil
// stroke generators, versions of both at a reduced working size, thresholds
// against a blurred copy, a divide-by-blur sketch and the thinning of bright
// masks. Unless a function says otherwise, source and destination have one
// size and may be one image. The SUSAN detector is in SusanEdges.h.

// |gx| + |gy| of the Sobel pair, held to 255; the border rows and columns are 0.
void detectLines3x3(const SxImageAlphaByte& source, SxImageAlphaByte& destination);
// The same for red, green and blue separately; the destination's alpha stays.
void detectLinesRgba3x3(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination);

// The gradient map with gain computed at a working size (the source fitted
// into workingSize x workingSize), softened and scaled to the destination,
// which may have any size. The source must not be empty.
void edgeMapAtSize(const SxImageAlphaByte& source, SxImageAlphaByte& destination, float gain, int32_t workingSize);

// The line mask of the pencil-like strokes: the source median-filtered by
// detail (and inverted unless keepPolarity), its gradients with gain, lifted
// contrast and a blur of 1.75 × scale. With darkness above 0 the dark areas
// of the source count as lines too. The source is left holding the median
// (inverted) image. Source and destination must be two images: when they are
// one, nothing happens.
void buildLineMask(SxImageAlphaByte& source, SxImageAlphaByte& destination, float gain, float detail, float darkness,
                   bool keepPolarity, float scale);
// buildLineMask at a working size, in place.
void buildLineMaskAtSize(SxImageAlphaByte& image, float gain, float detail, int32_t workingSize);

// The photocopy filter on a grey image with sharpness 1 and white fraction 0.25.
void photocopyMask(const SxImageAlphaByte& source, SxImageAlphaByte& destination, float maskRadius);

// A sketch: each byte divided by its blur (never above 1), then levels from
// input black 120 with gamma level × 0.5 − 0.1.
void divideByBlur(const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius, float level);
// divideByBlur under the photocopy filter's argument list; the second float is
// not used.
void divideByBlurSketch(const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius, float unused,
                        float level);

// 0 where a byte is darker than its blur by more than (1 − level) × 12.75
// (level held to 0..1), else 255.
void thresholdAgainstBlur(const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius, float level);
// The same on the luminance 0.218 R + 0.718 G + 0.064 B, written to the three
// colour bytes; alpha is the source's.
void thresholdAgainstBlurRgba(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius, float level);

// Thins the pixels of 200 and above to lines one pixel wide, in rounds of
// four directional passes until a round clears nothing. Cleared pixels
// become 0; bytes below 200 stay.
void thinAlphaMask(SxImageAlphaByte& image);
// Whether the neighbourhood code (256 upper left, 128 upper, 64 upper right,
// 32 left, 16 the pixel, 8 right, 4 lower left, 2 lower, 1 lower right) may
// lose its centre.
bool thinningTableEntry(int32_t code);
