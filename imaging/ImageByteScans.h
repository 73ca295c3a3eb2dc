#pragma once

#include "imaging/PixelBox.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

// Loops the byte image classes share; Step is the bytes of one pixel, and the
// first byte of a pixel is its alpha (or its only byte).

// Copies the source's pixels to the top-left of the destination, which must
// be at least as large; nothing when either has no pixels.
template <int Step, typename Image> void copyPixelsToTopLeft(Image& destination, const Image& source)
{
    if (destination.pixels == nullptr || source.pixels == nullptr)
        return;
    if (source.width == destination.width && source.height == destination.height)
    {
        std::memcpy(destination.pixels, source.pixels, destination.byteCount());
        return;
    }
    jassert(destination.width >= source.width && destination.height >= source.height);
    for (int32_t y = 0; y < source.height; ++y)
        std::memcpy(destination.getRow(y), source.getRow(y), size_t(source.width) * Step);
}

// The smallest box holding every pixel whose first byte is above threshold;
// (width, height, 0, 0) when there is none.
template <int Step, typename Image> PixelBox boundsOfFirstByteAbove(const Image& image, uint8_t threshold)
{
    int32_t left = image.width, top = image.height, right = 0, bottom = 0;
    if (image.pixels != nullptr)
    {
        for (int32_t y = 0; y < image.height; ++y)
        {
            const uint8_t* p = image.getRow(y);
            for (int32_t x = 0; x < image.width; ++x, p += Step)
            {
                if (p[0] > threshold)
                {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
    }
    return PixelBox(float(left), float(top), float(right), float(bottom));
}
