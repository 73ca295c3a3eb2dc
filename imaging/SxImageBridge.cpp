// Conversions between the program's images and the framework's images.

#include "imaging/SxImageBridge.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

namespace
{
// One premultiplied framework ARGB pixel (memory order blue, green, red,
// alpha) as straight alpha, red, green, blue.
inline void unpremultiplyFrameworkPixel(const uint8_t* q, uint8_t* out)
{
    const uint32_t a = q[3];
    // With no alpha the colour cannot be recovered, and the divisions below would divide by zero,
    // so the pixel becomes transparent black.
    if (a == 0)
    {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    out[0] = uint8_t(a);
    if (a == 255)
    {
        out[1] = q[2];
        out[2] = q[1];
        out[3] = q[0];
        return;
    }
    // Dividing by alpha undoes the premultiplication, rounding down: a stored 100 at alpha 128
    // gives 25500 / 128 = 199. The cap matters when a colour exceeds its alpha: 200 at alpha 100
    // gives 510, which would otherwise wrap to 254.
    out[1] = uint8_t(std::min(255u, q[2] * 255u / a));
    out[2] = uint8_t(std::min(255u, q[1] * 255u / a));
    out[3] = uint8_t(std::min(255u, q[0] * 255u / a));
}

// Both ends are inclusive. An area whose last column or row lies before its first is empty, and
// the loops over it do nothing.
struct ClippedArea
{
    int32_t firstCol;
    int32_t lastCol;
    int32_t firstRow;
    int32_t lastRow;
};

// The box clipped to this image (an empty box is the whole image) and then to
// the framework image, whose size comes from wherever the image came from.
ClippedArea clipToBoth(const PixelBox& box, int32_t width, int32_t height, const juce::Image& other)
{
    PixelBox clipped = box;
    clipped.clipTo(PixelBox(0.0f, 0.0f, float(width - 1), float(height - 1)));
    // Fractions are cut off, and the last index may not pass either image: a right edge of 80.7 in
    // an image 100 wide over a framework image 60 wide gives min(80, 99, 59) = 59.
    return {std::max(int32_t(clipped.left), 0), std::min({int32_t(clipped.right), width - 1, other.getWidth() - 1}),
            std::max(int32_t(clipped.top), 0), std::min({int32_t(clipped.bottom), height - 1, other.getHeight() - 1})};
}
} // namespace

SxImageRgbaBytes::SxImageRgbaBytes(const juce::Image& image) : ownsPixels(true), imageId(takeNextImageId())
{
    refCount = 1;
    allocateZeroed(image.getWidth(), image.getHeight());
    // A failed allocation still ends the constructor normally, so callers have to test pixels
    // before using the image.
    if (pixels == nullptr)
        return;
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    for (int32_t y = 0; y < height; ++y)
    {
        const uint8_t* q = data.getLinePointer(y);
        uint8_t* out = getRow(y);
        for (int32_t x = 0; x < width; ++x, q += data.pixelStride, out += 4)
        {
            switch (data.pixelFormat)
            {
            case juce::Image::RGB:
                out[0] = 255;
                out[1] = q[2];
                out[2] = q[1];
                out[3] = q[0];
                break;
            case juce::Image::SingleChannel:
                // The single channel becomes an opaque grey, not transparency.
                out[0] = 255;
                out[1] = out[2] = out[3] = q[0];
                break;
            case juce::Image::ARGB:
                unpremultiplyFrameworkPixel(q, out);
                break;
            default:
                // A format not handled above leaves the pixels zeroed, as they were allocated.
                return;
            }
        }
    }
}

SxImageAlphaByte::SxImageAlphaByte(const juce::Image& image)
{
    refCount = 1;
    reallocateZeroed(image.getWidth(), image.getHeight());
    if (pixels == nullptr)
        return;
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    for (int32_t y = 0; y < height; ++y)
    {
        const uint8_t* q = data.getLinePointer(y);
        uint8_t* out = getRow(y);
        for (int32_t x = 0; x < width; ++x, q += data.pixelStride)
        {
            switch (data.pixelFormat)
            {
            case juce::Image::RGB:
                // The plain mean of the three channels, rounded down. The sum is an int, so it
                // cannot overflow a byte before the division.
                out[x] = uint8_t((q[0] + q[1] + q[2]) / 3);
                break;
            case juce::Image::SingleChannel:
                out[x] = q[0];
                break;
            case juce::Image::ARGB:
                // The colours are averaged while still premultiplied, so alpha already dims the
                // result: white at alpha 128 is stored as 128, 128, 128 and gives 128.
                out[x] = q[3] != 0 ? uint8_t((q[0] + q[1] + q[2]) / 3) : 0;
                break;
            default:
                return;
            }
        }
    }
}

juce::Image toJuceImage(const SxImageAlphaByte& img)
{
    if (img.width <= 0 || img.height <= 0 || img.pixels == nullptr)
        return {};
    // The new pixels are not cleared, since the loop below writes every one of them.
    juce::Image image(juce::Image::ARGB, img.width, img.height, false);
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
    for (int32_t y = 0; y < img.height; ++y)
    {
        const uint8_t* in = img.getRow(y);
        uint8_t* q = data.getLinePointer(y);
        for (int32_t x = 0; x < img.width; ++x, q += data.pixelStride)
        {
            q[0] = q[1] = q[2] = in[x];
            q[3] = 255;
        }
    }
    return image;
}

void copyToJuceImage(SxImageRgbaBytes& img, juce::Image& image, const PixelBox& box, bool notify)
{
    if (image.isValid() && image.getFormat() == juce::Image::ARGB && img.pixels != nullptr)
    {
        const ClippedArea a = clipToBoth(box, img.width, img.height, image);
        // Opened read-write even for an empty area, as drawing would.
        const juce::Image::BitmapData data(image, juce::Image::BitmapData::readWrite);
        for (int32_t y = a.firstRow; y <= a.lastRow; ++y)
        {
            const uint8_t* in = img.getRow(y) + size_t(a.firstCol) * 4;
            uint8_t* q = data.getPixelPointer(a.firstCol, y);
            for (int32_t x = a.firstCol; x <= a.lastCol; ++x, in += 4, q += data.pixelStride)
            {
                const uint32_t alpha = in[0];
                // Only a shortcut: the formulas below would also give zeros.
                if (alpha == 0)
                {
                    q[0] = q[1] = q[2] = q[3] = 0;
                    continue;
                }
                // Premultiplies with a shift instead of a division by 255: 200 at alpha 128 gives
                // (25600 + 127) >> 8 = 100. The result never exceeds alpha, as premultiplied
                // pixels require.
                q[0] = uint8_t((in[3] * alpha + 127) >> 8);
                q[1] = uint8_t((in[2] * alpha + 127) >> 8);
                q[2] = uint8_t((in[1] * alpha + 127) >> 8);
                q[3] = uint8_t(alpha);
            }
        }
    }
    // Sent after the bitmap access above has gone out of scope, and for any valid image, even when
    // nothing was copied.
    if (notify && image.isValid())
        if (auto* pixelData = image.getPixelData())
            pixelData->sendDataChangeMessage();
}

void copyFromJuceImage(SxImageRgbaBytes& img, const juce::Image& image, const PixelBox& box)
{
    // Only ARGB has the four bytes the pixel conversion reads; for anything else the image keeps
    // its pixels.
    if (!image.isValid() || image.getFormat() != juce::Image::ARGB || img.pixels == nullptr)
        return;
    const ClippedArea a = clipToBoth(box, img.width, img.height, image);
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    for (int32_t y = a.firstRow; y <= a.lastRow; ++y)
    {
        const uint8_t* q = data.getPixelPointer(a.firstCol, y);
        uint8_t* out = img.getRow(y) + size_t(a.firstCol) * 4;
        // A round trip through copyToJuceImage is not exact: 200 at alpha 128 is stored as 100 and
        // comes back as 199, and colours under zero alpha come back as 0.
        for (int32_t x = a.firstCol; x <= a.lastCol; ++x, q += data.pixelStride, out += 4)
            unpremultiplyFrameworkPixel(q, out);
    }
}
