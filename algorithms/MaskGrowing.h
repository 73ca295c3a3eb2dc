#pragma once

#include "imaging/PixelBox.h"

#include <cstdint>
#include <vector>

class SxBevelCallback;
class SxImageAlphaByte;
class SxImageRgbaBytes;

// A Gaussian blur of masks evaluated over runs of equal bytes, a motion blur
// of colour images along a line, and the growing, shrinking and edge banding
// of masks with a feathered disc. A mask byte counts as set from 128.

// The Gaussian taps curve[-L .. L] with curve[0] = 255, each the truncated
// exp(-i^2 / 2 sigma^2) * 255, L where the curve falls below 1 / 255. The
// vector holds the taps from -L; length receives L.
std::vector<int32_t> makeGaussianRleCurve(double sigma, int32_t& length);

// In place; beyond the image the edge bytes stand in. Nothing happens for a
// radius of 0 or less.
void gaussianBlurAlphaRle(SxImageAlphaByte& image, double radius);

// The alpha-weighted mean along trunc(length) pixels in the direction of
// angle (radians), both ways with bothDirections; a length below 1 writes
// nothing. Source and destination may be one image.
void motionBlurRgba(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float length, float angle,
                    bool bothDirections);

// 255 where the centre byte is set and one of its eight neighbours (inside
// the row) is not; else 0.
void maskTransitionRow(const uint8_t* above, const uint8_t* centre, const uint8_t* below, uint8_t* output,
                       int32_t width);

// Grows the set area by a feathered disc of the radius (or shrinks it);
// values then pass through the profile when one is given. A radius below 1
// copies. Source and destination have one size and may be one image.
void growShrinkMask(const SxImageAlphaByte& source, SxImageAlphaByte& destination, int32_t radius, bool grow,
                    SxBevelCallback* profile = nullptr);
// The feathered band just outside the mask's edge (outside), or the
// complement of the band just inside it.
void maskBorderBand(const SxImageAlphaByte& source, SxImageAlphaByte& destination, int32_t radius, bool outside,
                    SxBevelCallback* profile = nullptr);
// Grows by the fractional blur: every byte the blur reaches becomes 255, or
// the profile's value of it (held to 0..255) when a profile is given.
void growMaskByBlur(const SxImageAlphaByte& source, SxImageAlphaByte& destination, int32_t radius,
                    SxBevelCallback* profile = nullptr);

// destination = trunc(source / 255 * destination) inside the box (inclusive
// edges, clipped to both images), or over their common area.
void multiplyMaskByMask(SxImageAlphaByte& destination, const SxImageAlphaByte& source, const PixelBox* box = nullptr);
