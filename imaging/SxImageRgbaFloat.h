#pragma once

#include "imaging/SxSmartPtr.h"

#include "imaging/PixelBox.h"

#include <cstddef>
#include <cstdint>

namespace juce
{
template <typename ValueType> class Point;
} // namespace juce

// Four floats per pixel for intermediate results; what the channels mean is the
// user's (colour, Lab, ...). Stride = width × 16 bytes.
class SxImageRgbaFloat : public SxSmartPtr
{
public:
    struct Pixel
    {
        float c[4];
    };

    SxImageRgbaFloat();
    SxImageRgbaFloat(int32_t width, int32_t height);
    SxImageRgbaFloat(const SxImageRgbaFloat& other);
    ~SxImageRgbaFloat() override;

    SxImageRgbaFloat& operator=(const SxImageRgbaFloat&) = delete;

    SxRef<SxImageRgbaFloat> clone() const;

    float* getRow(int32_t y) const { return pixels + size_t(y) * size_t(width) * 4; }
    Pixel getPixel(int32_t x, int32_t y) const;
    void getPixelIfInside(int32_t x, int32_t y, Pixel& out) const;
    void setPixel(const Pixel& value, int32_t x, int32_t y);
    void clear();
    void copyPixelsFrom(const SxImageRgbaFloat& source);
    size_t floatCount() const { return size_t(width) * size_t(height) * 4; }

    // Unclipped row copy: the box must lie inside the source and the copy
    // inside this image.
    void copyRectFrom(const SxImageRgbaFloat& source, const PixelBox& sourceBox, juce::Point<float> destination);

    float* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    bool ownsPixels = false;
};

// A plain grey float image; the user allocates and frees the floats.
struct FloatGrayImage
{
    float* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;

    void copyPixelsFrom(const FloatGrayImage& source);

    // Copies sourceBox so that its top-left corner lands at destination,
    // clipped to both images.
    void blitFrom(const FloatGrayImage& source, const PixelBox& sourceBox, juce::Point<float> destination);

    struct Range
    {
        float minimum;
        float maximum;
    };
    // Starts from (65535, -65535), so an image without pixels returns that.
    Range getRange() const;
};
