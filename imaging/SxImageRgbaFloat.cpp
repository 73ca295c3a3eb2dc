/*
 * Allocates, copies and reads back float pixel buffers: the reference-counted image of four floats
 * per pixel, and the plain grey image whose floats belong to its user. Construction settles the
 * size first and then takes a zeroed buffer of that size; cloning runs through the copy
 * constructor into copyPixelsFrom. A buffer pointer is null for a zero size, and the methods that
 * read, clear or copy test for that, while setPixel needs a pixel that exists.
 */
#include "imaging/SxImageRgbaFloat.h"

#include <juce_core/juce_core.h>

#include <cstring>

SxImageRgbaFloat::SxImageRgbaFloat()
{
    refCount = 1;
}

SxImageRgbaFloat::SxImageRgbaFloat(int32_t w, int32_t h) : ownsPixels(true)
{
    refCount = 1;
    width = w < 0 ? 0 : w;
    height = h < 0 ? 0 : h;
    if (width > 0 && height > 0)
        pixels = new float[floatCount()]();
}

// Delegation gives the copy a buffer of its own, so it owns its floats even when other does not;
// the sizes then agree and copyPixelsFrom moves one block.
SxImageRgbaFloat::SxImageRgbaFloat(const SxImageRgbaFloat& other) : SxImageRgbaFloat(other.width, other.height)
{
    copyPixelsFrom(other);
}

SxImageRgbaFloat::~SxImageRgbaFloat()
{
    if (ownsPixels)
        delete[] pixels;
}

SxRef<SxImageRgbaFloat> SxImageRgbaFloat::clone() const
{
    return SxRef<SxImageRgbaFloat>::adopt(new SxImageRgbaFloat(*this));
}

SxImageRgbaFloat::Pixel SxImageRgbaFloat::getPixel(int32_t x, int32_t y) const
{
    Pixel p{{0.0f, 0.0f, 0.0f, 0.0f}};
    getPixelIfInside(x, y, p);
    return p;
}

// Outside the image out keeps its old value, which is why getPixel zeroes its pixel before
// calling.
void SxImageRgbaFloat::getPixelIfInside(int32_t x, int32_t y, Pixel& out) const
{
    if (pixels != nullptr && x >= 0 && y >= 0 && x < width && y < height)
        std::memcpy(out.c, getRow(y) + size_t(x) * 4, sizeof(out.c));
}

void SxImageRgbaFloat::setPixel(const Pixel& value, int32_t x, int32_t y)
{
    jassert(x >= 0 && y >= 0 && x < width && y < height);
    std::memcpy(getRow(y) + size_t(x) * 4, value.c, sizeof(value.c));
}

void SxImageRgbaFloat::clear()
{
    if (pixels != nullptr)
        std::memset(pixels, 0, floatCount() * sizeof(float));
}

void SxImageRgbaFloat::copyPixelsFrom(const SxImageRgbaFloat& source)
{
    if (pixels == nullptr || source.pixels == nullptr)
        return;
    if (source.width == width && source.height == height)
    {
        std::memcpy(pixels, source.pixels, floatCount() * sizeof(float));
        return;
    }
    // A smaller source lands in the top-left corner, row by row because the strides differ; pixels
    // beyond it stay as they were.
    jassert(width >= source.width && height >= source.height);
    for (int32_t y = 0; y < source.height; ++y)
        std::memcpy(getRow(y), source.getRow(y), size_t(source.width) * 4 * sizeof(float));
}

void FloatGrayImage::copyPixelsFrom(const FloatGrayImage& source)
{
    if (pixels == nullptr || source.pixels == nullptr)
        return;
    if (source.width == width && source.height == height)
    {
        std::memcpy(pixels, source.pixels, size_t(width) * size_t(height) * sizeof(float));
        return;
    }
    jassert(width >= source.width && height >= source.height);
    for (int32_t y = 0; y < source.height; ++y)
        std::memcpy(pixels + size_t(y) * size_t(width), source.pixels + size_t(y) * size_t(source.width),
                    size_t(source.width) * sizeof(float));
}

FloatGrayImage::Range FloatGrayImage::getRange() const
{
    Range range{65535.0f, -65535.0f};
    if (pixels == nullptr)
        return range;
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i)
    {
        range.minimum = juce::jmin(range.minimum, pixels[i]);
        range.maximum = juce::jmax(range.maximum, pixels[i]);
    }
    return range;
}
