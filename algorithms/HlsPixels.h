#pragma once

#include <cstdint>

class SxImageRgbaBytes;
class SxImageAlphaByte;
struct PixelBox;

// Per-pixel colour operations shared by the blend modes, the effect recipes and
// the generators. A pixel is four bytes: alpha, then red, green, blue; its HLS
// form and conversions are in HsvHsl.h.

// Turns every hue by amount × 100 steps of the 256-step circle.
void shiftHue(SxImageRgbaBytes& image, float amount);
void applyGammaRgba(SxImageRgbaBytes& image, float gamma);
void applyGammaAlpha(SxImageAlphaByte& image, float gamma);
// Colour bytes of 128 and above become 255 minus themselves; alpha is copied.
void solarizeRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source);

// Mixes each pixel towards its weighted grey by amount. The area is the
// destination, or the given box clipped to it (the clipped box is written
// back); outside the source the pixel reads as transparent black.
void desaturateWeighted(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float weightRed,
                        float weightGreen, float weightBlue, float amount, PixelBox* box = nullptr);
void weightedGreyToAlpha(SxImageAlphaByte& destination, const SxImageRgbaBytes& source, float weightRed,
                         float weightGreen, float weightBlue, PixelBox* box = nullptr);

// The first bin at which the running sum of counts reaches count; 0 if never.
int histogramPercentile(const int counts[256], int count);
