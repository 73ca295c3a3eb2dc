#pragma once

#include "imaging/PixelBox.h"

#include <cstdint>

// Resampling modes shared by every resampler and resizer of the image classes.
// The numbers are those stored in files and tables; any other value draws
// nothing.
enum class ResampleMode : int32_t
{
    nearest = 0,
    bilinear = 1,
    cubic = 2, // cubic for alpha images, bilinear for colour images
    areaAverage = 3,
    automatic = 4,      // chooses bilinear or area average by the direction of the size change
    colourBilinear = 5, // bilinear for colour images; alpha images draw nothing
    noContent = 50,     // resizing only: the new size, all pixels 0
};

// The cubic convolution kernel with a = −0.5, for |x| < 2.
float cubicKernel(float x);

// Cubic interpolation between p1 (t = 0) and p2 (t = 1) of four equally spaced
// samples; the blend of two one-sided fits that the brush outlines and the
// colour sampler share.
float cubicInterpolate4(float t, float p0, float p1, float p2, float p3);

// The box of the image box's aspect ratio that fits the target box's size,
// anchored at the image box's top-left corner. An image that already fits is
// returned as it is; the result is never larger than the image.
PixelBox fitImageBoxInto(const PixelBox& imageBox, const PixelBox& target);
