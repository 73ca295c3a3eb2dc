#pragma once

#include "imaging/PixelBlend.h"
#include "imaging/PixelBox.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>

// The loop, reading and byte helpers of the blend-mode files (not a public
// interface): images read as transparent black outside their extent, and a
// destination that does not cover the loop is refused.
namespace BlendSupport
{
using namespace ColourWord;
// Inclusive pixel bounds of a loop.
struct Area
{
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
};

inline Area extentOf(int width, int height)
{
    return {0, 0, width - 1, height - 1};
}

// The box as given (edges truncated), or the extent without one.
inline Area boxOr(const PixelBox* box, int width, int height)
{
    if (box == nullptr || box->isEmpty())
        return extentOf(width, height);
    const auto edge = [](float v) { return int(std::clamp(v, -1.0e8f, 1.0e8f)); };
    return {edge(box->left), edge(box->top), edge(box->right), edge(box->bottom)};
}

// A destination that does not cover the loop would be written outside its
// pixels: refused, logged.
template <typename Image> inline bool covers(const Image& d, const Area& area, const char* operation)
{
    if (area.x0 > area.x1 || area.y0 > area.y1)
        return false;
    if (d.pixels != nullptr && area.x0 >= 0 && area.y0 >= 0 && area.x1 < d.width && area.y1 < d.height)
        return true;
    juce::Logger::writeToLog(juce::String(operation) + ": the destination (" + juce::String(d.width) + " x " +
                             juce::String(d.height) + ") does not cover the blended area; nothing is written");
    return false;
}

template <typename Visit> inline void forArea(const Area& area, Visit&& visit)
{
    for (int y = area.y0; y <= area.y1; ++y)
        for (int x = area.x0; x <= area.x1; ++x)
            visit(x, y);
}

inline uint32_t at(const SxImageRgbaBytes& image, int x, int y)
{
    uint32_t v = 0;
    image.getPixelIfInside(x, y, v);
    return v;
}

inline int at(const SxImageAlphaByte& image, int x, int y)
{
    return image.isInside(x, y) && image.pixels != nullptr ? image.getRow(y)[x] : 0;
}

inline uint8_t* pixelOf(SxImageRgbaBytes& image, int x, int y)
{
    return image.getRow(y) + size_t(x) * 4;
}

inline int mul255(int x, int y)
{
    const int s = x * y + 128;
    return (s + (s >> 8)) >> 8;
}

inline uint8_t clampByte(int v)
{
    return uint8_t(std::clamp(v, 0, 255));
}

// The colour word of alpha and f applied to each colour byte pair.
template <typename Channel> inline uint32_t perChannel(uint32_t p, uint32_t q, int alpha, Channel&& f)
{
    return make(uint8_t(alpha), clampByte(f(red(p), red(q))), clampByte(f(green(p), green(q))),
                clampByte(f(blue(p), blue(q))));
}

// mix(P, Q, k): every byte of P towards Q by k.
inline uint32_t mixWords(uint32_t p, uint32_t q, float k)
{
    uint8_t bytes[4];
    store(bytes, p);
    blendPixelBytes(bytes, q, k);
    return load(bytes);
}

inline void mixInto(uint8_t* p, uint32_t q, float k)
{
    blendPixelBytes(p, q, k);
}
} // namespace BlendSupport
