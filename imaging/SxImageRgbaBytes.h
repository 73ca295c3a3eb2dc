#pragma once

#include "imaging/PixelBox.h"
#include "imaging/Resampling.h"
#include "imaging/SxSmartPtr.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>

class SxImageAlphaByte;
class SxPropertySet;
struct TensorField;

namespace juce
{
class Image;
} // namespace juce

// The colour word: one pixel of an SxImageRgbaBytes read as a little-endian
// 32-bit word; alpha in bits 0-7, red 8-15, green 16-23, blue 24-31.
namespace ColourWord
{
constexpr uint32_t make(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
{
    return uint32_t(a) | (uint32_t(r) << 8) | (uint32_t(g) << 16) | (uint32_t(b) << 24);
}
constexpr uint8_t alpha(uint32_t w)
{
    return uint8_t(w);
}
constexpr uint8_t red(uint32_t w)
{
    return uint8_t(w >> 8);
}
constexpr uint8_t green(uint32_t w)
{
    return uint8_t(w >> 16);
}
constexpr uint8_t blue(uint32_t w)
{
    return uint8_t(w >> 24);
}
// The word of the four pixel bytes at p, and back.
inline uint32_t load(const uint8_t* p)
{
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}
inline void store(uint8_t* p, uint32_t w)
{
    std::memcpy(p, &w, 4);
}
} // namespace ColourWord

// Four bytes per pixel in memory order alpha, red, green, blue, not
// premultiplied; rows top to bottom with no padding. The working format of
// photos, renders and GPU tiles.
class SxImageRgbaBytes : public SxSmartPtr
{
public:
    SxImageRgbaBytes();
    SxImageRgbaBytes(int32_t width, int32_t height);
    // Wraps memory the image does not own; it must outlive the image.
    SxImageRgbaBytes(int32_t width, int32_t height, uint8_t* pixelMemory);
    SxImageRgbaBytes(const SxImageRgbaBytes& other);
    explicit SxImageRgbaBytes(const SxImageRgbaBytes* other);
    ~SxImageRgbaBytes() override;

    SxImageRgbaBytes& operator=(const SxImageRgbaBytes&) = delete;

    SxRef<SxImageRgbaBytes> clone() const;

    // ---- Element access ---------------------------------------------------
    uint8_t* getRow(int32_t y) const { return pixels + size_t(y) * size_t(width) * 4; }
    int32_t getRowBytes() const { return width * 4; }
    PixelBox getBounds() const { return PixelBox(0.0f, 0.0f, float(width), float(height)); }
    bool isInside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint32_t getPixel(int32_t x, int32_t y) const;
    void getPixelIfInside(int32_t x, int32_t y, uint32_t& out) const;
    void setPixel(uint32_t value, int32_t x, int32_t y);
    size_t byteCount() const { return size_t(width) * size_t(height) * 4; }

    // ---- Copies and conversions --------------------------------------------
    void copyPixelsFrom(const SxImageRgbaBytes& source);
    void setGreyFromAlpha(const SxImageAlphaByte& alpha);
    void copyChannelTo(SxImageAlphaByte& alpha, int channel) const;
    void setChannelFrom(const SxImageAlphaByte& alpha, int channel);

    // ---- Persistence in a property set -----------------------------------------
    // The class's own virtual slot and its named constructor; the stream,
    // temporary-file and spill forms are in SxImagePersistence.h.
    virtual void saveToPropertySet(SxPropertySet& set, const juce::String& key, bool plainForm) const;
    static SxRef<SxImageRgbaBytes> loadFromPropertySet(const SxPropertySet& set, const juce::String& key,
                                                       bool plainForm);

    // A copy of a framework image (RGB, ARGB or single-channel; premultiplied
    // colour is made straight). Other formats give transparent black. The
    // other direction is in SxImageBridge.h.
    explicit SxImageRgbaBytes(const juce::Image& image);

    // Frees owned pixels and leaves the pointer null; the size stays. For
    // operations that replace the buffer or read it back from a file.
    void freePixels();

    // ---- Smoothing ----------------------------------------------------------------------
    // Streamline smoothing of the colour bytes along a tensor field (the
    // field of the image's grey version when none is given), inside the box
    // when one is given; alpha stays. See smoothAlongTensorField.
    void smoothAlongMask(float amplitude, float step, float angleStep, float lengthFactor,
                         const TensorField* field = nullptr, const SxImageAlphaByte* weight = nullptr,
                         const PixelBox* area = nullptr);

    // The operations on these pixels are free functions of their own modules:
    // SxImagePixelOps.h, SxImageSampling.h, SxImageBridge.h, SxImageGeometry.h
    // and SxImagePersistence.h.

    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    bool ownsPixels = false;
    bool onDisk = false;
    juce::String imageId;

private:
    void allocateZeroed(int32_t w, int32_t h);
    static juce::String takeNextImageId();
};
