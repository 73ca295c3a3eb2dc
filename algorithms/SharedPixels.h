#pragma once

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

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

// As forEachSharedPixel, with bands of rows on all cores, for a visit that
// reads and writes only the pixel it is given (the result is the same as one
// pass in order). Small images stay on the calling thread.
template <int InStep, int OutStep, typename Source, typename Destination, typename Visit>
void forEachSharedPixelOnAllCores(const Source& source, Destination& destination, Visit visit)
{
    if (source.pixels == nullptr || destination.pixels == nullptr)
        return;
    const int32_t width = std::min(source.width, destination.width);
    const int32_t height = std::min(source.height, destination.height);
    const int64_t pixelsPerBand = 256 * 1024;
    const int32_t bands = int32_t(std::clamp<int64_t>(int64_t(width) * height / pixelsPerBand, 1,
                                                      std::max(1u, std::thread::hardware_concurrency())));
    auto visitRows = [&](int32_t first, int32_t end)
    {
        for (int32_t y = first; y < end; ++y)
        {
            const auto* in = source.getRow(y);
            auto* out = destination.getRow(y);
            for (int32_t x = 0; x < width; ++x, in += InStep, out += OutStep)
                visit(in, out);
        }
    };
    if (bands <= 1)
    {
        visitRows(0, height);
        return;
    }
    std::vector<std::thread> helpers;
    for (int32_t band = 1; band < bands; ++band)
        helpers.emplace_back(visitRows, int32_t(int64_t(height) * band / bands),
                             int32_t(int64_t(height) * (band + 1) / bands));
    visitRows(0, int32_t(height / bands));
    for (std::thread& helper : helpers)
        helper.join();
}
