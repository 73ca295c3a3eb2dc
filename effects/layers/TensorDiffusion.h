#pragma once

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;
struct TensorField;

// Tensor-driven diffusion of masks, computed by the program itself along a
// tensor field: each iteration moves every value by 0.3 times the field's
// second derivative, in scan order on a 16-bit copy. Colour images are
// diffused channel by channel along the field of their grey version. The
// streamline smoothing is SxImageRgbaBytes::smoothAlongMask (imaging).

// The iterations a mask of that size runs for the amount: trunc(amount * 12
// * scale) + 1, or 0 when that product is negative.
int32_t tensorDiffusionIterations(int32_t width, int32_t height, float amount);

// In place. Without a field, the mask's own (computeMaskDiffusionTensors); a
// field of another size is read at scaled positions. The flag is not used.
void smoothMaskAlongTensors(SxImageAlphaByte& mask, float amount, bool ignored, const TensorField* field);

// Red, green and blue diffused along the field of the image's grey version
// (computeDiffusionTensors); alpha stays.
void smoothRgbaAlongOwnTensors(SxImageRgbaBytes& image, float amount, bool ignored);
