#pragma once

#include "imaging/PixelBox.h"
#include "imaging/Resampling.h"
#include "imaging/SxSmartPtr.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <cstring>

class SxImageAlphaByte;
class SxPropertySet;
struct TensorField;

namespace juce
{
class Image;
template <typename ValueType> class Point;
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

    // ---- Persistence ----------------------------------------------------------
    virtual void saveToPropertySet(SxPropertySet& set, const juce::String& key, bool plainForm) const;
    static SxRef<SxImageRgbaBytes> loadFromPropertySet(const SxPropertySet& set, const juce::String& key,
                                                       bool plainForm);
    void writeToStream(juce::OutputStream& stream) const;

    bool spillToDisk(bool force, bool freeAfter);
    void freeSpilledPixels();
    bool reloadFromDisk(bool deleteAfter);
    bool writeTempFile(const juce::String& name) const;
    bool readTempFile(const juce::String& name, bool deleteAfter);

    // The folder of temporary and spill files: the application's folder under
    // the user's application-data folder.
    static juce::File getTemporaryFolder();

    // ---- Sampling and resampling ----------------------------------------------
    // The colour at a fractional position clamped into the image (ResampleMode
    // 0 nearest, 1 bilinear, 2 cubic, others the smoother cubic blend).
    uint32_t sampleAt(float x, float y, ResampleMode mode) const;
    // Maps sourceBox of source onto destBox of this image (clipped to this
    // image); pixels outside destBox are untouched. Equal sizes are a blit.
    void resampleFrom(const SxImageRgbaBytes& source, const PixelBox& sourceBox, const PixelBox& destBox,
                      ResampleMode mode);
    // Copies sourceBox so that its top-left corner lands at destination,
    // clipped to both images.
    void blitFrom(const SxImageRgbaBytes& source, const PixelBox& sourceBox, juce::Point<float> destination);
    // Unclipped row copies: the box must lie inside the source and the copy
    // inside this image.
    void copyRectFrom(const SxImageRgbaBytes& source, const PixelBox& sourceBox, juce::Point<float> destination);
    void copyRectFromAlpha(const SxImageAlphaByte& source, const PixelBox& sourceBox, juce::Point<float> destination);
    // Replaces the pixels by the whole image resampled to the new size; mode 50
    // gives the new size with all pixels 0.
    void resizeInPlace(int32_t newWidth, int32_t newHeight, ResampleMode mode);
    // Becomes the box's size, showing the image scaled to cover the box, centred.
    void scaleToCoverInPlace(const PixelBox& box, ResampleMode mode);
    // Shrinks (never enlarges) to the largest size of the image's aspect that
    // fits the box.
    void shrinkToFitBox(const PixelBox& box);
    void shrinkToBoxSize(const PixelBox& box);
    // Fills the whole image with the tile repeated at the given scale, bilinear.
    void fillTiledFrom(const SxImageRgbaBytes& tile, float scale);
    // Draws a frame of nine pieces (top-left, top, top-right, left, centre,
    // right, bottom-left, bottom, bottom-right; the centre may be null) scaled
    // by scale into box.
    void drawNineSliceFrame(const std::array<const SxImageRgbaBytes*, 9>& pieces, float scale, const PixelBox& box);

    // ---- Colour pixel operations ----------------------------------------------
    // An optional box (inclusive edges) limits the area; the empty box means the
    // whole image. Boxes the table of each operation does not clip must lie
    // inside every image involved. Sources, masks and other images have at
    // least this image's size over the area.
    void clear();
    void fill(uint32_t colour);
    void fillRect(const PixelBox& box, uint32_t colour); // clipped
    void clearRect(const PixelBox& box);
    void invertColours();
    void compositeOver(const SxImageRgbaBytes& source, const PixelBox& box = emptyPixelBox);
    void compositeOverWithOpacity(const SxImageRgbaBytes& source, float opacity, const PixelBox& box = emptyPixelBox);
    void compositeThroughMask(const SxImageRgbaBytes& source, const SxImageAlphaByte& mask,
                              const PixelBox& box = emptyPixelBox);
    // The box is clipped to the source image.
    void compositeThroughMaskWithOpacity(const SxImageRgbaBytes& source, const SxImageAlphaByte& mask, float opacity,
                                         const PixelBox& box = emptyPixelBox);
    void compositeThroughInverseMask(const SxImageRgbaBytes& source, const SxImageAlphaByte& mask,
                                     const PixelBox& box = emptyPixelBox);
    void fillColourThroughMask(uint32_t colour, const SxImageAlphaByte& mask, const PixelBox& box = emptyPixelBox);
    // The mask's pixel (x, y) lands on (x + offsetX, y + offsetY); the box is in
    // mask coordinates (the whole mask when empty) and destinations outside
    // this image are skipped.
    void fillColourThroughMaskAt(uint32_t colour, const SxImageAlphaByte& mask, int32_t offsetX, int32_t offsetY,
                                 const PixelBox& box = emptyPixelBox);
    void fillColourThroughInverseMask(uint32_t colour, const SxImageAlphaByte& mask);
    // Puts the image over the colour (e.g. opaque white before writing a JPEG).
    void flattenOntoColour(uint32_t colour);
    void multiplyAlphaBy(const SxImageRgbaBytes& source, const PixelBox& box = emptyPixelBox); // clipped
    void multiplyAlphaByMask(const SxImageAlphaByte& mask);
    void blendTowards(const SxImageRgbaBytes& other, float amount);
    void blendTowardsThroughMask(const SxImageRgbaBytes& other, const SxImageAlphaByte& mask, float amount);
    void blendTowardsColour(uint32_t colour, float amount);
    void fadeAlpha(float amount, const PixelBox& box = emptyPixelBox);
    void fadeAlphaTowardsOpaque(float amount);
    void premultiplyInPlace();
    void unpremultiplyInPlace();
    // For premultiplied pixels stored alpha, blue, green, red: gives straight
    // alpha, red, green, blue.
    void unpremultiplyReversedInPlace();
    // Alpha, red, green, blue to red, green, blue, alpha in memory (the order
    // GPU textures expect) and back.
    void swapToRgbaOrder();
    void swapToArgbOrder();

    // ---- Framework image bridge ------------------------------------------------
    // A copy of a framework image (RGB, ARGB or single-channel; premultiplied
    // colour is made straight). Other formats give transparent black.
    explicit SxImageRgbaBytes(const juce::Image& image);
    // A framework image over a premultiplied copy: drawing on it leaves this
    // image alone.
    juce::Image toJuceImage() const;
    // Converts this image's own pixels to the framework's premultiplied order
    // and wraps them without copying. Afterwards this image's pixels are no
    // longer alpha, red, green, blue; it must outlive the framework image.
    juce::Image toJuceImageInPlace();
    // Writes the box of this image into an ARGB framework image at the same
    // coordinates, clipped to both; other formats are left alone.
    void copyToJuceImage(juce::Image& image, const PixelBox& box, bool notify);
    // Reads the box of an ARGB framework image into this image at the same
    // coordinates, clipped to both.
    void copyFromJuceImage(const juce::Image& image, const PixelBox& box);

    // ---- Geometry and drawing ---------------------------------------------------
    // New images turned by a quarter, three quarters or half a turn clockwise.
    SxRef<SxImageRgbaBytes> rotated90() const;
    SxRef<SxImageRgbaBytes> rotated270() const;
    SxRef<SxImageRgbaBytes> rotated180() const;
    void flipInPlace(bool horizontal);
    // The box of the pixels whose alpha exceeds the threshold; (width, height,
    // 0, 0) when there is none.
    PixelBox getBoundsAbove(uint8_t threshold) const;
    // The direction encoded in a pixel's colour: atan2(green − alpha, red − blue).
    double getPixelDirection(float x, float y) const;
    void drawLine(juce::Point<float> from, juce::Point<float> to, uint32_t colour);
    void drawCircle(juce::Point<float> centre, float radius, uint32_t colour);
    void fillCircle(juce::Point<float> centre, float radius, uint32_t colour);
    // Drawn through the framework's renderer; a corner size above 0 rounds it.
    void drawRectangle(const PixelBox& box, uint32_t fillColour, uint32_t outlineColour, float cornerSize,
                       float lineThickness);

    // ---- Smoothing ----------------------------------------------------------------------
    // Streamline smoothing of the colour bytes along a tensor field (the
    // field of the image's grey version when none is given), inside the box
    // when one is given; alpha stays. See smoothAlongTensorField.
    void smoothAlongMask(float amplitude, float step, float angleStep, float lengthFactor,
                         const TensorField* field = nullptr, const SxImageAlphaByte* weight = nullptr,
                         const PixelBox* area = nullptr);

    // ---- Image files --------------------------------------------------------------

    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    bool ownsPixels = false;
    bool onDisk = false;
    juce::String imageId;

private:
    void allocateZeroed(int32_t w, int32_t h);
    void freePixels();
    static juce::String takeNextImageId();
};

// Reads the tagged "IMAG" chunk (or an untagged zlib stream of the same
// layout) written by SxImageRgbaBytes::writeToStream; null when it fails.
SxRef<SxImageRgbaBytes> readSxImageFromStream(juce::InputStream& stream);
