#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class SxImageAlphaByte;
struct PixelBox;

// Diffusion-tensor fields and the streamline smoothing along them. They live
// here, below the GPU filters and the effects, because both smooth along such
// fields. Only this module's own source and the effects' CImg bridge include
// CImg; others use the field as the plain record below.
namespace cimg_library
{
template <typename T> struct CImg;
}

// A field of 2 x 2 symmetric tensors, planar like a CImg image of spectrum 3:
// all Txx values, then all Txy, then all Tyy, each plane row by row.
struct TensorField
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<float> values;

    bool isEmpty() const { return width <= 0 || height <= 0 || values.empty(); }
    size_t planeSize() const { return size_t(width) * size_t(height); }
    float at(int32_t channel, int32_t x, int32_t y) const
    {
        return values[size_t(channel) * planeSize() + size_t(y) * size_t(width) + size_t(x)];
    }
    float txx(int32_t x, int32_t y) const { return at(0, x, y); }
    float txy(int32_t x, int32_t y) const { return at(1, x, y); }
    float tyy(int32_t x, int32_t y) const { return at(2, x, y); }
};

// max(width, height) / 1024 of an image: 1 for a 1024-pixel photo.
float tensorScaleOf(int32_t width, int32_t height);

// The size the tensors are computed at: the image fitted into bound x bound
// with its aspect kept (may enlarge), plus one pixel each way. 4000 x 3000
// gives 1001 x 751 with the bound 1000.
void tensorWorkingSize(int32_t width, int32_t height, int32_t& workingWidth, int32_t& workingHeight,
                       float bound = 1000.0f);

// Between a tensor field and the float CImg image of spectrum 3 that CImg's
// smoothing takes.
void tensorFieldToCImg(const TensorField& field, cimg_library::CImg<float>& destination);
TensorField tensorFieldFromCImg(const cimg_library::CImg<float>& source);

// The tensors of a grey image at its own size, its byte values taken as they
// are, smoothed by 1.1 times its scale; unscaled. Empty on failure.
TensorField computeDiffusionTensors(const SxImageAlphaByte& mask);

// Streamline smoothing of an 8-bit image of any number of channels: for
// angle steps of angleStep degrees, every pixel averages the colours along
// the streamline the field's direction at that angle gives, sqrt(2 amplitude)
// times lengthFactor long (times weight / 255 with a weight mask), stepping
// `step`; the result is the sum of the averages over 360 / angleStep. The
// field may be smaller than the image (read at scaled positions). A pixel
// whose streamline has no length keeps its colour. Steps of 0 or less, and
// angle steps outside 0 < angleStep <= 360, change nothing.
void smoothAlongTensorField(cimg_library::CImg<unsigned char>& image, const TensorField& field, float amplitude,
                            float step, float angleStep, float lengthFactor, const SxImageAlphaByte* weight = nullptr);
