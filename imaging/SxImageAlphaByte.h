#pragma once

#include "imaging/PixelBox.h"
#include "imaging/Resampling.h"
#include "imaging/SxSmartPtr.h"

#include <juce_core/juce_core.h>

#include <cstdint>

class SxImageRgbaBytes;
class SxPropertySet;
struct FloatGrayImage;

namespace juce
{
class Image;
template <typename ValueType> class Point;
} // namespace juce

// One byte per pixel: masks, alpha and grey. Rows top to bottom, stride =
// width. The image owns its bytes; a temporary view that borrows another
// image's memory sets pixels to null before it is deleted.
class SxImageAlphaByte : public SxSmartPtr
{
public:
    SxImageAlphaByte();
    SxImageAlphaByte(int32_t width, int32_t height);
    SxImageAlphaByte(const SxImageAlphaByte& other);
    explicit SxImageAlphaByte(const SxImageRgbaBytes& colour);
    ~SxImageAlphaByte() override;

    SxImageAlphaByte& operator=(const SxImageAlphaByte&) = delete;

    // ---- Element access and conversions --------------------------------------
    uint8_t* getRow(int32_t y) const { return pixels + size_t(y) * size_t(width); }
    bool isInside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    size_t byteCount() const { return size_t(width) * size_t(height); }
    void copyPixelsFrom(const SxImageAlphaByte& source);
    void setGreyFrom(const SxImageRgbaBytes& colour);
    void copyAlphaFrom(const SxImageRgbaBytes& colour);
    void setFromFloatGray(const FloatGrayImage& grey);

    // ---- Persistence ----------------------------------------------------------
    virtual void saveToPropertySet(SxPropertySet& set, const juce::String& key, bool plainForm) const;
    static SxRef<SxImageAlphaByte> loadFromPropertySet(const SxPropertySet& set, const juce::String& key,
                                                       bool plainForm);

    // ---- Alpha image operations ---------------------------------------------
    // Every byte b becomes 255 - b, in the whole mask or in the box clipped to
    // it (edges inclusive). A box wholly outside the mask changes nothing.
    void invert(const PixelBox* box = nullptr);

    // Drawing, bounds, quarter turns and roughening are in SxImageAlphaOps.h.

    // A grey copy of a framework image: the byte of a single-channel image, the
    // integer mean of blue, green and red otherwise (0 where ARGB alpha is 0).
    // The other direction is in SxImageBridge.h.
    explicit SxImageAlphaByte(const juce::Image& image);

    // Sampling and resampling are in SxImageSampling.h.

    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;

private:
    void reallocateZeroed(int32_t w, int32_t h);
};
