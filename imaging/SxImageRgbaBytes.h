#pragma once

#include "imaging/PixelBox.h"
#include "imaging/SxSmartPtr.h"

#include <juce_core/juce_core.h>

#include <cstdint>

class SxImageAlphaByte;
class SxPropertySet;

// The colour word: one pixel of an SxImageRgbaBytes read as a little-endian
// 32-bit word; alpha in bits 0-7, red 8-15, green 16-23, blue 24-31.
namespace ColourWord
{
constexpr uint32_t make(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
{
    return uint32_t(a) | (uint32_t(r) << 8) | (uint32_t(g) << 16) | (uint32_t(b) << 24);
}
constexpr uint8_t alpha(uint32_t w) { return uint8_t(w); }
constexpr uint8_t red(uint32_t w) { return uint8_t(w >> 8); }
constexpr uint8_t green(uint32_t w) { return uint8_t(w >> 16); }
constexpr uint8_t blue(uint32_t w) { return uint8_t(w >> 24); }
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

    SxImageRgbaBytes* clone() const;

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
    static SxImageRgbaBytes* loadFromPropertySet(const SxPropertySet& set, const juce::String& key, bool plainForm);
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

    // ---- Colour pixel operations ----------------------------------------------

    // ---- Framework image bridge ------------------------------------------------

    // ---- Geometry and drawing ---------------------------------------------------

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
SxImageRgbaBytes* readSxImageFromStream(juce::InputStream& stream);
