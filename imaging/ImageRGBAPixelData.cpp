/*
 * Hands straight-alpha pictures to JUCE in the premultiplied byte order it draws with. One class
 * converts into a buffer it owns, the other serves memory that has already been converted in
 * place, and both describe their bytes to the framework through the same helper. Asking either for
 * a drawing context first announces a data change, then gives a software renderer over the same
 * pixels. The two functions at the end are the entries: they turn away empty sizes, convert the
 * pixels and wrap the result in a counted image.
 */
#include "imaging/ImageRGBAPixelData.h"

#include "imaging/PixelBlend.h"
#include "imaging/SxImageBridge.h"
#include "imaging/SxImageRgbaBytes.h"

#include <algorithm>
#include <cstring>

void premultiplyIntoFrameworkOrder(const uint8_t* source, uint8_t* destination, size_t pixelCount)
{
    // One table row per alpha replaces a float multiplication per byte: alpha 128 turns a colour
    // byte of 200 into 100.
    const PremultiplyTable& table = premultiplyTable();
    for (size_t i = 0; i < pixelCount; ++i, source += 4, destination += 4)
    {
        // All four bytes are read before the first is written: in place, destination[0] is the
        // source's alpha byte.
        const uint8_t a = source[0];
        const auto& scale = table[a];
        const uint8_t red = scale[source[1]];
        const uint8_t green = scale[source[2]];
        const uint8_t blue = scale[source[3]];
        destination[0] = blue;
        destination[1] = green;
        destination[2] = red;
        destination[3] = a;
    }
}

namespace
{
void describeBitmap(juce::Image::BitmapData& bitmap, uint8_t* base, int x, int y, int32_t lineStride,
                    int32_t pixelStride, int32_t height)
{
    // Widened before multiplying, so large pictures do not overflow 32 bits. At x 3, y 2 and a
    // stride of 40 the offset is 92, and the size is what remains from there to the end.
    const size_t offset = size_t(x) * size_t(pixelStride) + size_t(y) * size_t(lineStride);
    bitmap.data = base + offset;
    bitmap.size = size_t(height) * size_t(lineStride) - offset;
    bitmap.pixelFormat = juce::Image::ARGB;
    bitmap.lineStride = lineStride;
    bitmap.pixelStride = pixelStride;
}
} // namespace

// ---- ImageRGBAPixelData ---------------------------------------------------------

ImageRGBAPixelData::ImageRGBAPixelData(const SxImageRgbaBytes& source)
    : juce::ImagePixelData(juce::Image::ARGB, source.width, source.height), lineStride(source.width * 4)
{
    // At least one byte is asked for, so a null block means failed memory and not an empty
    // picture. Zeroed bytes leave a source without pixels fully transparent.
    copy.allocate(std::max<size_t>(size_t(lineStride) * size_t(std::max(height, 1)), 1), true);
    if (source.pixels != nullptr && copy != nullptr)
        premultiplyIntoFrameworkOrder(source.pixels, copy.get(), size_t(width) * size_t(height));
}

std::unique_ptr<juce::LowLevelGraphicsContext> ImageRGBAPixelData::createLowLevelContext()
{
    sendDataChangeMessage();
    return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer>(juce::Image(juce::ImagePixelData::Ptr(this)));
}

juce::ImagePixelData::Ptr ImageRGBAPixelData::clone()
{
    // The framework copies a picture through its clone (createCopy, and before
    // writing to a shared one): the copy is of these pixels, drawing and
    // write-backs included. The image they were first made from may have
    // changed since, or be gone.
    return new ImageRGBAPixelData(*this);
}

std::unique_ptr<juce::ImageType> ImageRGBAPixelData::createType() const
{
    return std::make_unique<juce::SoftwareImageType>();
}

void ImageRGBAPixelData::initialiseBitmapData(juce::Image::BitmapData& bitmap, int x, int y,
                                              juce::Image::BitmapData::ReadWriteMode)
{
    describeBitmap(bitmap, copy.get(), x, y, lineStride, pixelStride, height);
}

ImageRGBAPixelData::ImageRGBAPixelData(const ImageRGBAPixelData& other)
    : juce::ImagePixelData(juce::Image::ARGB, other.width, other.height), lineStride(other.lineStride)
{
    // Must stay the same formula as in the converting constructor, since this many bytes are read
    // from the other block.
    const size_t bytes = std::max<size_t>(size_t(lineStride) * size_t(std::max(height, 1)), 1);
    copy.allocate(bytes, false);
    std::memcpy(copy.get(), other.copy.get(), bytes);
}

// ---- ImageRGBAPixelDataNoCopy -----------------------------------------------------

ImageRGBAPixelDataNoCopy::ImageRGBAPixelDataNoCopy(SxImageRgbaBytes& source)
    : juce::ImagePixelData(juce::Image::ARGB, source.width, source.height), lineStride(source.width * 4),
      sourceImage(&source)
{
}

std::unique_ptr<juce::LowLevelGraphicsContext> ImageRGBAPixelDataNoCopy::createLowLevelContext()
{
    sendDataChangeMessage();
    return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer>(juce::Image(juce::ImagePixelData::Ptr(this)));
}

juce::ImagePixelData::Ptr ImageRGBAPixelDataNoCopy::clone()
{
    // Both views share one memory, so drawing through either shows in the other.
    return new ImageRGBAPixelDataNoCopy(*sourceImage);
}

std::unique_ptr<juce::ImageType> ImageRGBAPixelDataNoCopy::createType() const
{
    return std::make_unique<juce::SoftwareImageType>();
}

void ImageRGBAPixelDataNoCopy::initialiseBitmapData(juce::Image::BitmapData& bitmap, int x, int y,
                                                    juce::Image::BitmapData::ReadWriteMode)
{
    // The pixel pointer is taken from the image at each request, while width, height and stride
    // stay as they were at construction.
    describeBitmap(bitmap, sourceImage->pixels, x, y, lineStride, pixelStride, height);
}

// ---- The colour image's side --------------------------------------------------------

juce::Image toJuceImage(const SxImageRgbaBytes& img)
{
    if (img.width <= 0 || img.height <= 0)
        return {};
    // Without memory for the copy the picture is empty, as for an empty image.
    auto* data = new ImageRGBAPixelData(img);
    // The counted pointer takes ownership at once, so the early return below frees the object.
    const juce::ImagePixelData::Ptr kept(data);
    if (!data->hasPixels())
        return {};
    return juce::Image(kept);
}

juce::Image toJuceImageInPlace(SxImageRgbaBytes& img)
{
    if (img.width <= 0 || img.height <= 0)
        return {};
    // Overwrites the straight colours for good. A second call on the same image would swap and
    // premultiply the bytes again.
    if (img.pixels != nullptr)
        premultiplyIntoFrameworkOrder(img.pixels, img.pixels, size_t(img.width) * size_t(img.height));
    return juce::Image(juce::ImagePixelData::Ptr(new ImageRGBAPixelDataNoCopy(img)));
}
