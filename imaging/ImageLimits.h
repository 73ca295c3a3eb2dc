#pragma once

#include <cstdint>

// The largest image the decoders of outside files will allocate: 2^28 pixels
// (16384 x 16384, 1 GiB as four bytes a pixel). Sizes come from the files
// themselves, so they are checked against this before any allocation.
constexpr int64_t kMaxDecodedImagePixels = int64_t(1) << 28;

inline bool isSaneImageSize(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= kMaxDecodedImagePixels && height <= kMaxDecodedImagePixels &&
           width * height <= kMaxDecodedImagePixels;
}
