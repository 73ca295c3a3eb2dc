#pragma once

#include "imaging/BrightnessContrastAlpha.h"
#include "imaging/PixelBox.h"

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Brightness and contrast of colour images, single pixels, bytes and values,
// and box sharpening. brightness and contrast run from -1 to 1 (0 neutral);
// the alpha form is brightnessContrastAlpha.

// The colour bytes through the tables; alpha is kept. The area is the
// source's extent, or the box (inclusive edges) clipped to it and to the
// destination; the clipped box is written back. Contrast at or beyond ±1 is
// taken as ±0.99.
void brightnessContrastRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float brightness,
                            float contrast, PixelBox* box = nullptr);
// The same with brightness adding 100 * brightness to every colour byte.
void brightnessContrastRgbaLinear(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float brightness,
                                  float contrast, PixelBox* box = nullptr);

// The closed form on one value in 0..1 (no limit on contrast: 1 is exponent 127).
float brightnessContrastValue(float value, float brightness, float contrast);

// One pixel's colour bytes, or one byte, in place. Each thread keeps the
// tables of its last (brightness, contrast) pair, so repeated calls with one
// pair build them once; both steps always run, whatever the pair.
void brightnessContrastPixel(uint8_t* pixel, float brightness, float contrast);
void brightnessContrastByte(uint8_t& byte, float brightness, float contrast);

// Sharpening against a box blur of fractional radius (mixed from the rounded
// radius and its ceiling): clamp(s + (s - blurred) * amount). The colour form
// keeps the source's alpha. Destination and source may be one image.
void sharpenRgbaBox(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float amount, float radius);
void sharpenAlphaBox(SxImageAlphaByte& destination, const SxImageAlphaByte& source, float amount, float radius);
