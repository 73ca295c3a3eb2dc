/*
 * Builds small colour and alpha images for tests and copies their bytes out again. Each maker
 * returns a new image through a counted reference, and the byte copies let a test compare whole
 * images by value.
 */
#pragma once

#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"

#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

// Small fixtures for the pixel tests: images built from listed or seeded bytes.
namespace ImageTestHelpers
{
// Each channel is cut to its low 8 bits, so 256 becomes 0 and -1 becomes 255.
inline uint32_t argb(int a, int r, int g, int b)
{
    return ColourWord::make(uint8_t(a), uint8_t(r), uint8_t(g), uint8_t(b));
}

inline SxRef<SxImageRgbaBytes> makeImage(int32_t w, int32_t h, std::initializer_list<uint32_t> words)
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(w, h));
    int32_t i = 0;
    for (uint32_t word : words)
    {
        // Words run row by row: with w = 3, word 4 lands at x = 1, y = 1. A list longer than w * h
        // would run past the last row.
        image->setPixel(word, i % w, i / w);
        ++i;
    }
    return image;
}

inline SxRef<SxImageRgbaBytes> makeFilled(int32_t w, int32_t h, uint32_t word)
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(w, h));
    fill(*image, word);
    return image;
}

inline SxRef<SxImageRgbaBytes> makeRandom(int32_t w, int32_t h, uint32_t seed)
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(w, h));
    // The standard fixes this generator's sequence, so a seed gives the same bytes on every
    // platform.
    std::mt19937 random(seed);
    for (size_t i = 0; i < image->byteCount(); ++i)
        image->pixels[i] = uint8_t(random());
    return image;
}

inline SxRef<SxImageAlphaByte> makeAlpha(int32_t w, int32_t h, std::initializer_list<int> bytes)
{
    auto image = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(w, h));
    int32_t i = 0;
    // Written without a bounds check: the list must not exceed byteCount().
    for (int b : bytes)
        image->pixels[i++] = uint8_t(b);
    return image;
}

inline SxRef<SxImageAlphaByte> makeAlphaRandom(int32_t w, int32_t h, uint32_t seed)
{
    auto image = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(w, h));
    // The same seed yields the byte sequence makeRandom starts with, so pick another seed where
    // colour and alpha must differ.
    std::mt19937 random(seed);
    for (size_t i = 0; i < image->byteCount(); ++i)
        image->pixels[i] = uint8_t(random());
    return image;
}

inline std::vector<uint8_t> bytesOf(const SxImageRgbaBytes& image)
{
    // A copy, so it still holds the old bytes after the image is changed.
    return std::vector<uint8_t>(image.pixels, image.pixels + image.byteCount());
}

inline std::vector<uint8_t> bytesOf(const SxImageAlphaByte& image)
{
    return std::vector<uint8_t>(image.pixels, image.pixels + image.byteCount());
}
} // namespace ImageTestHelpers
