#pragma once

#include <algorithm>
#include <cstdint>

// A value as a byte: truncated, and held to 0..255 (NaN gives 0).
inline uint8_t truncatedByte(double v)
{
    if (!(v > 0.0))
        return 0;
    if (v >= 255.0)
        return 255;
    return static_cast<uint8_t>(v);
}

// Visits the pixels two images share (the top-left area both cover), pixel by
// pixel: visit(in, out) with in stepping InStep values of the source and out
// OutStep values of the destination. Nothing happens when either has no pixels.
template <int InStep, int OutStep, typename Source, typename Destination, typename Visit>
void forEachSharedPixel(const Source& source, Destination& destination, Visit visit)
{
    if (source.pixels == nullptr || destination.pixels == nullptr)
        return;
    const int32_t width = std::min(source.width, destination.width);
    const int32_t height = std::min(source.height, destination.height);
    for (int32_t y = 0; y < height; ++y)
    {
        const auto* in = source.getRow(y);
        auto* out = destination.getRow(y);
        for (int32_t x = 0; x < width; ++x, in += InStep, out += OutStep)
            visit(in, out);
    }
}
