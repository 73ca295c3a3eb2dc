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

    // Masks for strokes, ellipses and detail areas are drawn with these.
    // Points are truncated to whole pixels.

    // A straight line of one byte value; pixels outside the image are skipped.
    void drawLine(juce::Point<float> p0, juce::Point<float> p1, uint8_t value);
    // A solid line of the given width with its edge where an anti-aliased
    // line's coverage runs out; width 1 is drawLine.
    void drawThickLine(juce::Point<float> p0, juce::Point<float> p1, uint8_t value, float lineWidth);
    // The plot step of the thick line: sets the byte unless the coverage value
    // says "not covered" (exactly 255) or the pixel lies outside.
    void plotIfCovered(uint8_t value, int32_t x, int32_t y, int32_t coverage);
    // Fills the box with inclusive edges (truncated), clipped to the image.
    void fillRect(const PixelBox& box, uint8_t value);
    // The box of the bytes above the threshold; (width, height, 0, 0) when
    // there is none.
    PixelBox getBoundsAbove(uint8_t threshold) const;
    // Quarter turns clockwise into a new buffer; false, with the image
    // unchanged, when the buffer cannot be had.
    bool rotate90InPlace();
    bool rotate180InPlace();
    bool rotate270InPlace();
    // A filled rectangle (rounded when cornerSize > 0) with an outline of the
    // given thickness, drawn by the framework's renderer in grey levels.
    void drawRectangle(const PixelBox& box, uint8_t fillValue, uint8_t outlineValue, float cornerSize, float thickness);
    // Replaces every byte by fractal value noise; the same size, parameters
    // and seed always give the same bytes. The top half of the rows is done
    // on a worker thread.
    void roughen(float featureSize, float featureScale, int32_t seed);
    // The noise of roughen for the rows of this image, which stands at offset
    // within the whole noise field (x must be 0).
    void roughenBand(float featureSize, float featureScale, int32_t seed, juce::Point<float> offset);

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
