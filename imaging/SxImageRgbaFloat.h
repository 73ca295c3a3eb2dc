#pragma once

#include "imaging/SxSmartPtr.h"

#include <cstddef>
#include <cstdint>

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

    SxImageRgbaFloat* clone() const;

    float* getRow(int32_t y) const { return pixels + size_t(y) * size_t(width) * 4; }
    Pixel getPixel(int32_t x, int32_t y) const;
    void getPixelIfInside(int32_t x, int32_t y, Pixel& out) const;
    void setPixel(const Pixel& value, int32_t x, int32_t y);
    void clear();
    void copyPixelsFrom(const SxImageRgbaFloat& source);
    size_t floatCount() const { return size_t(width) * size_t(height) * 4; }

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

    struct Range
    {
        float minimum;
        float maximum;
    };
    // Starts from (65535, -65535), so an image without pixels returns that.
    Range getRange() const;
};
