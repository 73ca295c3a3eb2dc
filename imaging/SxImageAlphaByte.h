#pragma once

#include "imaging/PixelBox.h"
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
    static SxImageAlphaByte* loadFromPropertySet(const SxPropertySet& set, const juce::String& key, bool plainForm);

    // ---- Alpha image operations ---------------------------------------------
    // Every byte b becomes 255 - b, in the whole mask or in the box clipped to
    // it (edges inclusive). A box wholly outside the mask changes nothing.
    void invert(const PixelBox* box = nullptr);

    // ---- Framework image bridge ------------------------------------------------
    // A grey copy of a framework image: the byte of a single-channel image, the
    // integer mean of blue, green and red otherwise (0 where ARGB alpha is 0).
    explicit SxImageAlphaByte(const juce::Image& image);
    // A new ARGB framework image of opaque grey pixels.
    juce::Image toJuceImage() const;

    // ---- Sampling and resampling ----------------------------------------------
    // The byte at a fractional position: mode 0 and 3 the pixel, 1 bilinear in
    // 1/256 steps (rows clamped; x must lie in 0..width − 1), others cubic.
    uint8_t sampleAt(float x, float y, int32_t mode) const;
    // Maps sourceBox of source onto destBox of this image (clipped to this
    // image); both boxes are taken as whole numbers. Equal sizes are a blit.
    void resampleFrom(const SxImageAlphaByte& source, const PixelBox& sourceBox, const PixelBox& destBox, int32_t mode);
    // Copies sourceBox so that its top-left corner lands at destination,
    // clipped to both images.
    void blitFrom(const SxImageAlphaByte& source, const PixelBox& sourceBox, juce::Point<float> destination);
    // Replaces the bytes by the whole image resampled to the new size; mode 50
    // gives the new size with all bytes 0.
    void resizeInPlace(int32_t newWidth, int32_t newHeight, int32_t mode);
    // Fills the whole image with the tile repeated at the given scale, starting
    // at offset, wrapping around.
    void fillTiledFrom(const SxImageAlphaByte& tile, float scale, juce::Point<float> offset);

    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;

private:
    void reallocateZeroed(int32_t w, int32_t h);
};
