/*
 * Manages the memory and lifetime of a reference-counted colour image with four bytes a pixel,
 * alpha first, and gives access to its pixels and channels. Constructors either allocate pixels
 * the image owns or borrow a caller's block, and ownsPixels decides whether freePixels releases
 * it. Each image takes its own id, which names its spill file, and the destructor deletes that
 * file while onDisk is set. Pixels can be null, so some accessors test for that while others rely
 * on the caller.
 */
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/PixelMemory.h"
#include "imaging/SxImagePersistence.h"

#include "imaging/ImageByteScans.h"
#include "imaging/SxImageAlphaByte.h"

#include <atomic>
#include <cstring>

namespace
{
// Ids name the spill files, so they must stay unique across threads.
std::atomic<int32_t> nextImageId{1};
} // namespace

juce::String SxImageRgbaBytes::takeNextImageId()
{
    // fetch_add returns the value before the addition, so the first image gets 1.
    return juce::String(nextImageId.fetch_add(1));
}

// Overwrites the pixel pointer without releasing it, so it suits only an image that holds no
// pixels yet.
void SxImageRgbaBytes::allocateZeroed(int32_t w, int32_t h)
{
    // A negative size is a caller's fault; it gives an image without pixels
    // rather than a wrapped-around allocation.
    if (w <= 0 || h <= 0)
    {
        width = w < 0 ? 0 : w;
        height = h < 0 ? 0 : h;
        pixels = nullptr;
        return;
    }
    width = w;
    height = h;
    pixels = allocatePixelMemory(byteCount());
}

void SxImageRgbaBytes::freePixels()
{
    // Borrowed memory is just forgotten; its provider must release it.
    if (ownsPixels)
        releasePixelMemory(pixels);
    pixels = nullptr;
}

SxImageRgbaBytes::SxImageRgbaBytes() : imageId(takeNextImageId())
{
    refCount = 1;
}

SxImageRgbaBytes::SxImageRgbaBytes(int32_t w, int32_t h) : ownsPixels(true), imageId(takeNextImageId())
{
    refCount = 1;
    allocateZeroed(w, h);
}

// Borrows the block without copying it, so it must hold w × h pixels and outlive its use here.
SxImageRgbaBytes::SxImageRgbaBytes(int32_t w, int32_t h, uint8_t* pixelMemory)
    : pixels(pixelMemory), width(w), height(h), imageId(takeNextImageId())
{
    refCount = 1;
}

// The copy owns its pixels even when the other image borrows them, and its new id keeps the two
// from sharing a spill file.
SxImageRgbaBytes::SxImageRgbaBytes(const SxImageRgbaBytes& other)
    : SxSmartPtr(), ownsPixels(true), imageId(takeNextImageId())
{
    refCount = 1;
    allocateZeroed(other.width, other.height);
    copyPixelsFrom(other);
}

SxImageRgbaBytes::SxImageRgbaBytes(const SxImageRgbaBytes* other) : ownsPixels(true), imageId(takeNextImageId())
{
    refCount = 1;
    allocateZeroed(other->width, other->height);
    if (pixels != nullptr && other->pixels != nullptr)
        std::memcpy(pixels, other->pixels, byteCount());
}

SxImageRgbaBytes::~SxImageRgbaBytes()
{
    freePixels();
    if (onDisk && imageId.isNotEmpty())
        getTemporaryFolder().getChildFile(imageId + ".tmp").deleteFile();
}

SxRef<SxImageRgbaBytes> SxImageRgbaBytes::clone() const
{
    return SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(*this));
}

// Outside the image the result is 0, the same as transparent black; getPixelIfInside leaves its
// output untouched instead.
uint32_t SxImageRgbaBytes::getPixel(int32_t x, int32_t y) const
{
    if (!isInside(x, y) || pixels == nullptr)
        return 0;
    uint32_t word;
    std::memcpy(&word, getRow(y) + size_t(x) * 4, 4);
    return word;
}

void SxImageRgbaBytes::getPixelIfInside(int32_t x, int32_t y, uint32_t& out) const
{
    if (isInside(x, y) && pixels != nullptr)
        std::memcpy(&out, getRow(y) + size_t(x) * 4, 4);
}

void SxImageRgbaBytes::setPixel(uint32_t value, int32_t x, int32_t y)
{
    // Checked in debug builds only, so the caller must ensure that the position is inside and
    // pixels are present.
    jassert(isInside(x, y));
    std::memcpy(getRow(y) + size_t(x) * 4, &value, 4);
}

void SxImageRgbaBytes::copyPixelsFrom(const SxImageRgbaBytes& source)
{
    copyPixelsToTopLeft<4>(*this, source);
}

void SxImageRgbaBytes::setGreyFromAlpha(const SxImageAlphaByte& alpha)
{
    // Only the shared top-left part is written; pixels beyond it keep their values.
    const int32_t w = juce::jmin(width, alpha.width);
    const int32_t h = juce::jmin(height, alpha.height);
    for (int32_t y = 0; y < h; ++y)
    {
        uint8_t* out = getRow(y);
        const uint8_t* in = alpha.getRow(y);
        for (int32_t x = 0; x < w; ++x, out += 4)
        {
            out[0] = 255;
            out[1] = out[2] = out[3] = in[x];
        }
    }
}

namespace
{
// 0 is alpha, 1 red and 2 green; any other number, negative ones included, means blue.
int channelOffset(int channel)
{
    return (channel >= 0 && channel <= 2) ? channel : 3;
}
} // namespace

void SxImageRgbaBytes::copyChannelTo(SxImageAlphaByte& alpha, int channel) const
{
    // One index runs through both images, so their sizes must be equal.
    jassert(alpha.width == width && alpha.height == height);
    const int offset = channelOffset(channel);
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i)
        alpha.pixels[i] = pixels[i * 4 + size_t(offset)];
}

void SxImageRgbaBytes::setChannelFrom(const SxImageAlphaByte& alpha, int channel)
{
    jassert(alpha.width == width && alpha.height == height);
    const int offset = channelOffset(channel);
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i)
        pixels[i * 4 + size_t(offset)] = alpha.pixels[i];
}
