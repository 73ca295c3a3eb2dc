#pragma once

#include <juce_graphics/juce_graphics.h>

class SxImageRgbaBytes;

// Turns straight alpha, red, green, blue pixels into the framework's
// premultiplied blue, green, red, alpha order: each colour byte becomes
// trunc(byte × alpha / 255) with alpha / 255 as a float. Source and destination
// may be the same memory.
void premultiplyIntoFrameworkOrder(const uint8_t* source, uint8_t* destination, size_t pixelCount);

// Presents an SxImageRgbaBytes to the framework as ARGB pixel data over a
// premultiplied copy made at construction. Drawing changes the copy only; the
// source image is not kept and nothing is written back to it.
class ImageRGBAPixelData : public juce::ImagePixelData
{
public:
    explicit ImageRGBAPixelData(const SxImageRgbaBytes& source);

    // False when there was no memory for the copy.
    bool hasPixels() const { return copy != nullptr; }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override;
    // A new copy of these pixels as they are now.
    juce::ImagePixelData::Ptr clone() override;
    std::unique_ptr<juce::ImageType> createType() const override;
    void initialiseBitmapData(juce::Image::BitmapData& bitmap, int x, int y,
                              juce::Image::BitmapData::ReadWriteMode mode) override;

    const int32_t pixelStride = 4;
    const int32_t lineStride;

private:
    ImageRGBAPixelData(const ImageRGBAPixelData& other);

    juce::HeapBlock<uint8_t> copy;
};

// Presents an SxImageRgbaBytes whose pixels already hold the framework's
// premultiplied blue, green, red, alpha order, without copying: the framework
// reads and draws straight into the image's memory. The image is not retained
// and must outlive every framework image made over it.
class ImageRGBAPixelDataNoCopy : public juce::ImagePixelData
{
public:
    explicit ImageRGBAPixelDataNoCopy(SxImageRgbaBytes& source);

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override;
    // Another view of the same image.
    juce::ImagePixelData::Ptr clone() override;
    std::unique_ptr<juce::ImageType> createType() const override;
    void initialiseBitmapData(juce::Image::BitmapData& bitmap, int x, int y,
                              juce::Image::BitmapData::ReadWriteMode mode) override;

    const int32_t pixelStride = 4;
    const int32_t lineStride;

private:
    SxImageRgbaBytes* sourceImage;
};
