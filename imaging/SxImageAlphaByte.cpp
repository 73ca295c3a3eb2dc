/*
 * Fills one-byte-per-pixel masks from another mask, a four-byte colour image or float grey, and
 * inverts them in place. The two colour conversions size the buffer through reallocateZeroed,
 * which discards the old pixels, while setFromFloatGray and invert work on the buffer already
 * there. A null pixels pointer marks an image with nothing to write, so the loops run only after
 * testing it.
 */
#include "imaging/SxImageAlphaByte.h"
#include "imaging/PixelMemory.h"

#include "imaging/ImageByteScans.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageRgbaFloat.h"

#include <cstring>

// Negative sides count as 0: -5 by 10 becomes 0 by 10 without a buffer. The size is stored before
// allocating, so callers test pixels, not the size.
void SxImageAlphaByte::reallocateZeroed(int32_t w, int32_t h)
{
    releasePixelMemory(pixels);
    pixels = nullptr;
    width = w < 0 ? 0 : w;
    height = h < 0 ? 0 : h;
    if (width > 0 && height > 0)
        pixels = allocatePixelMemory(byteCount());
}

SxImageAlphaByte::SxImageAlphaByte()
{
    refCount = 1;
}

SxImageAlphaByte::SxImageAlphaByte(int32_t w, int32_t h)
{
    refCount = 1;
    reallocateZeroed(w, h);
}

// The copy starts with its own count of 1, however many holders the source has.
SxImageAlphaByte::SxImageAlphaByte(const SxImageAlphaByte& other) : SxSmartPtr()
{
    refCount = 1;
    reallocateZeroed(other.width, other.height);
    copyPixelsFrom(other);
}

SxImageAlphaByte::SxImageAlphaByte(const SxImageRgbaBytes& colour)
{
    refCount = 1;
    setGreyFrom(colour);
}

SxImageAlphaByte::~SxImageAlphaByte()
{
    releasePixelMemory(pixels);
}

void SxImageAlphaByte::copyPixelsFrom(const SxImageAlphaByte& source)
{
    copyPixelsToTopLeft<1>(*this, source);
}

void SxImageAlphaByte::setGreyFrom(const SxImageRgbaBytes& colour)
{
    reallocateZeroed(colour.width, colour.height);
    if (pixels == nullptr || colour.pixels == nullptr)
        return;
    const size_t count = byteCount();
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t* p = colour.pixels + i * 4;
        // Byte 0 is alpha and stays out of the mean; the division truncates, so 10, 20, 31 give 61
        // / 3 = 20.
        pixels[i] = uint8_t((int(p[1]) + int(p[2]) + int(p[3])) / 3);
    }
}

void SxImageAlphaByte::copyAlphaFrom(const SxImageRgbaBytes& colour)
{
    reallocateZeroed(colour.width, colour.height);
    if (pixels == nullptr || colour.pixels == nullptr)
        return;
    const size_t count = byteCount();
    for (size_t i = 0; i < count; ++i)
        pixels[i] = colour.pixels[i * 4];
}

void SxImageAlphaByte::setFromFloatGray(const FloatGrayImage& grey)
{
    if (pixels == nullptr || grey.pixels == nullptr)
        return;
    jassert(width >= grey.width && height >= grey.height);
    for (int32_t y = 0; y < grey.height; ++y)
    {
        const float* in = grey.pixels + size_t(y) * size_t(grey.width);
        uint8_t* out = getRow(y);
        for (int32_t x = 0; x < grey.width; ++x)
        {
            const float v = in[x] * 255.0f;
            // 0.5 scales to 127.5 and is stored as 127. The limits are tested before the cast,
            // since converting an out-of-range float to a byte is undefined.
            out[x] = v <= 0.0f ? 0 : (v >= 255.0f ? 255 : uint8_t(v));
        }
    }
}

void SxImageAlphaByte::invert(const PixelBox* box)
{
    if (pixels == nullptr)
        return;
    int32_t left = 0, top = 0, right = width - 1, bottom = height - 1;
    if (box != nullptr)
    {
        const PixelBox extent(0.0f, 0.0f, float(width - 1), float(height - 1));
        PixelBox clipped = *box;
        // Clipping collapses a box that misses the mask onto its nearest edge;
        // such a box covers nothing here.
        if (!clipped.clipTo(extent) && (box->right < extent.left || box->left > extent.right ||
                                        box->bottom < extent.top || box->top > extent.bottom))
            return;
        // Fractions are dropped and both edges count: left 2.7 and right 5.2 cover columns 2 to 5.
        left = static_cast<int32_t>(clipped.left);
        top = static_cast<int32_t>(clipped.top);
        right = static_cast<int32_t>(clipped.right);
        bottom = static_cast<int32_t>(clipped.bottom);
    }
    for (int32_t y = top; y <= bottom; ++y)
    {
        uint8_t* row = getRow(y);
        for (int32_t x = left; x <= right; ++x)
            row[x] = uint8_t(255 - row[x]);
    }
}
