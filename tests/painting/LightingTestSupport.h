/*
 * Supplies shared inputs for tests of lighting and paper effects: float height maps that own their
 * storage, plain and patterned images, an exact pixel comparison and a processor count that lasts
 * for one scope. The images come back in reference-counted handles, while a height map is a plain
 * value whose image member is what the code under test receives.
 */
#pragma once

#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageRgbaFloat.h"
#include "painting/lighting/RowBands.h"

#include <cstring>
#include <functional>
#include <vector>

// Height maps and images made in code for the lighting and paper tests.
struct TestHeightMap
{
    // Owns the memory that image.pixels points into, so it must not be resized after construction.
    std::vector<float> values;
    FloatGrayImage image;

    TestHeightMap(int width, int height, float value = 0.0f) : values(size_t(width) * size_t(height), value)
    {
        image.pixels = values.data();
        image.width = width;
        image.height = height;
    }
    // Copying the image also copies its pointer to the other map's values; the body points it back
    // at this map's own storage.
    TestHeightMap(const TestHeightMap& other) : values(other.values), image(other.image)
    {
        image.pixels = values.data();
    }
    float& at(int x, int y) { return values[size_t(y) * size_t(image.width) + size_t(x)]; }
    float at(int x, int y) const { return values[size_t(y) * size_t(image.width) + size_t(x)]; }
    void fill(const std::function<float(int, int)>& f)
    {
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                at(x, y) = f(x, y);
    }
};

inline SxRef<SxImageRgbaBytes> solidImage(int w, int h, uint32_t colour)
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(w, h));
    fill(*image, colour);
    return image;
}

// A colour image whose every pixel differs from its neighbours.
inline SxRef<SxImageRgbaBytes> patternImage(int w, int h)
{
    // The casts wrap the channels modulo 256, while alpha stays 255 throughout.
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->setPixel(
                ColourWord::make(255, uint8_t(x * 7 + y * 3), uint8_t(x * 2 + y * 11), uint8_t(100 + x - y)), x, y);
    return image;
}

inline bool samePixels(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    // Sizes are compared first because the byte count of a is used to read both. Alpha bytes count
    // too.
    return a.width == b.width && a.height == b.height && std::memcmp(a.pixels, b.pixels, a.byteCount()) == 0;
}

// Sets the processor count the banded passes plan for, for one scope.
struct ScopedProcessors
{
    explicit ScopedProcessors(int count) { setLightingProcessorCount(count); }
    // Sets 0 rather than the count from before, so these scopes must not be nested.
    ~ScopedProcessors() { setLightingProcessorCount(0); }
};
