// Property-set, stream and temporary-file forms of the image classes.
#include "imaging/SxImagePersistence.h"
#include "imaging/MemoryBlockText.h"
#include "imaging/PixelMemory.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxPropertySet.h"

#include "platform/UserFolders.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int32_t imageChunkTag = 0x47414d49; // "IMAG" read little-endian
constexpr int tempFileBufferSize = 16384;
// The compact, chunk and file forms hold sizes in 16 signed bits.
constexpr int32_t maxStoredSide = 32767;
// The plain form stores sizes as decimal text; beyond this they are damage.
constexpr int32_t maxPlainSide = 1 << 20;

bool fitsStoredForm(int32_t width, int32_t height)
{
    return width >= 0 && height >= 0 && width <= maxStoredSide && height <= maxStoredSide;
}

// Reads exactly `size` bytes into `block`, growing it only as data arrives, so
// that a size promised by damaged data never allocates more than the data holds.
bool readExactly(juce::InputStream& in, size_t size, juce::MemoryBlock& block)
{
    constexpr size_t chunk = size_t(1) << 20;
    block.reset();
    size_t filled = 0;
    while (filled < size)
    {
        const size_t want = std::min(chunk, size - filled);
        if (filled + want > block.getSize())
            block.setSize(std::min(size, std::max(filled + want, block.getSize() * 2)), false);
        const int got = in.read(static_cast<char*>(block.getData()) + filled, int(want));
        if (got <= 0)
            break;
        filled += size_t(got);
    }
    block.setSize(filled, false);
    return filled == size;
}

// The layout shared by the compact property-set form and the "IMAG" chunk:
// flag byte, int16 width, int16 height, then the pixels.
juce::MemoryBlock compressImage(const uint8_t* pixels, int32_t width, int32_t height, size_t byteCount, int level)
{
    juce::MemoryOutputStream out;
    {
        juce::GZIPCompressorOutputStream zipped(out, level);
        zipped.writeByte(0);
        zipped.writeShort(int16_t(width));
        zipped.writeShort(int16_t(height));
        if (pixels != nullptr && byteCount > 0)
            zipped.write(pixels, byteCount);
    }
    return out.getMemoryBlock();
}

struct DecodedImage
{
    bool valid = false; // false: damaged data, the caller gives null
    uint8_t flag = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool complete = false; // both sizes non-zero and every pixel byte read
    juce::MemoryBlock pixels;
};

// Reads the flag, the sizes and the pixels from an inflating stream. A size of
// 0 ends the read early (an image without pixels); a negative size, or pixels
// cut short, make the data invalid instead of leaving a half-zero image.
DecodedImage readImageLayout(juce::InputStream& in, int bytesPerPixel)
{
    DecodedImage image;
    uint8_t flag = 0;
    if (in.read(&flag, 1) != 1)
    {
        image.valid = true;
        return image;
    }
    image.flag = flag;
    char size[2];
    if (in.read(size, 2) != 2)
    {
        image.valid = true;
        return image;
    }
    image.width = int16_t(juce::ByteOrder::littleEndianShort(size));
    if (image.width < 0)
        return image;
    if (image.width == 0)
    {
        image.valid = true;
        return image;
    }
    if (in.read(size, 2) != 2)
    {
        image.valid = true;
        return image;
    }
    image.height = int16_t(juce::ByteOrder::littleEndianShort(size));
    if (image.height < 0)
        return image;
    if (image.height == 0)
    {
        image.valid = true;
        return image;
    }
    const size_t byteCount = size_t(image.width) * size_t(image.height) * size_t(bytesPerPixel);
    if (!readExactly(in, byteCount, image.pixels))
        return image;
    image.valid = true;
    image.complete = true;
    return image;
}

DecodedImage inflateImage(const void* data, size_t size, int bytesPerPixel)
{
    juce::MemoryInputStream source(data, size, false);
    juce::GZIPDecompressorInputStream inflating(&source, false, juce::GZIPDecompressorInputStream::zlibFormat);
    return readImageLayout(inflating, bytesPerPixel);
}

SxRef<SxImageRgbaBytes> makeColourImage(const DecodedImage& decoded)
{
    if (!decoded.valid)
        return nullptr;
    if (!decoded.complete)
    {
        // An image of the sizes read so far, without pixels.
        auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes());
        image->width = decoded.width;
        image->height = decoded.height;
        image->ownsPixels = true;
        return image;
    }
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(decoded.width, decoded.height));
    std::memcpy(image->pixels, decoded.pixels.getData(), image->byteCount());
    if (decoded.flag != 0)
    {
        // Written on a machine of the other byte order: every pixel reversed.
        for (size_t i = 0; i < image->byteCount(); i += 4)
        {
            std::swap(image->pixels[i], image->pixels[i + 3]);
            std::swap(image->pixels[i + 1], image->pixels[i + 2]);
        }
    }
    return image;
}

SxRef<SxImageAlphaByte> makeAlphaImage(const DecodedImage& decoded)
{
    if (!decoded.valid)
        return nullptr;
    if (!decoded.complete)
    {
        auto image = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte());
        image->width = decoded.width;
        image->height = decoded.height;
        return image;
    }
    auto image = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(decoded.width, decoded.height));
    std::memcpy(image->pixels, decoded.pixels.getData(), image->byteCount());
    return image;
}

// ---- Property-set forms ----------------------------------------------------------

void savePlain(SxPropertySet& set, const juce::String& key, const uint8_t* pixels, int32_t width, int32_t height,
               size_t byteCount)
{
    set.setFloatValue(key + "_width", float(width));
    set.setFloatValue(key + "_height", float(height));
    set.setStringValue(key + "_data", MemoryBlockText::encode(pixels, pixels != nullptr ? byteCount : 0));
}

void saveCompact(SxPropertySet& set, const juce::String& key, const uint8_t* pixels, int32_t width, int32_t height,
                 size_t byteCount)
{
    // Sizes beyond 16 bits would be stored wrapped around; such an image is not stored.
    if (!fitsStoredForm(width, height))
        return;
    const auto compressed = compressImage(pixels, width, height, byteCount, 9);
    set.setStringValue(key + "_data", MemoryBlockText::encode(compressed.getData(), compressed.getSize()));
}

// Plain-form sizes come from text of outside origin: a size that is not a
// whole number in range, or a pixel block that does not hold the image, is
// damage (false).
bool readPlainSize(const SxPropertySet& set, const juce::String& key, int bytesPerPixel, int32_t& width,
                   int32_t& height, juce::MemoryBlock& block)
{
    const double w = set.getDoubleValue(key + "_width", 0.0);
    const double h = set.getDoubleValue(key + "_height", 0.0);
    if (!std::isfinite(w) || !std::isfinite(h) || w < 0.0 || h < 0.0 || w >= maxPlainSide || h >= maxPlainSide)
        return false;
    width = int32_t(w);
    height = int32_t(h);
    MemoryBlockText::decode(set.getValue(key + "_data"), block);
    return uint64_t(width) * uint64_t(height) * uint64_t(bytesPerPixel) <= block.getSize();
}

DecodedImage readCompact(const SxPropertySet& set, const juce::String& key, int bytesPerPixel)
{
    const juce::String text = set.getValue(key + "_data");
    if (text.isEmpty())
        return {};
    juce::MemoryBlock compressed;
    if (!MemoryBlockText::decode(text, compressed))
        return {};
    return inflateImage(compressed.getData(), compressed.getSize(), bytesPerPixel);
}

// ---- Temporary files ---------------------------------------------------------------

// A plain file name inside the temporary folder; names that would reach
// elsewhere (separators, "..") are refused.
bool isPlainFileName(const juce::String& name)
{
    return name.isNotEmpty() && name != "." && name != ".." && !name.containsAnyOf("/\\") && !name.containsChar(0);
}

// Writes width, height and pixels under a temporary name beside the target and
// renames it into place, so a failed write leaves the old file untouched.
bool writeImageFile(const juce::File& target, const SxImageRgbaBytes& image)
{
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0 || !fitsStoredForm(image.width, image.height))
        return false;
    juce::TemporaryFile temporary(target);
    {
        juce::FileOutputStream out(temporary.getFile(), tempFileBufferSize);
        if (!out.openedOk())
            return false;
        const bool written = out.writeShort(int16_t(image.width)) && out.writeShort(int16_t(image.height)) &&
                             out.write(image.pixels, image.byteCount());
        out.flush();
        if (!written || out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

// Reads a file written by writeImageFile. The stated sizes are checked against
// the file's length before anything is allocated; a short file is refused.
bool readImageFile(const juce::File& file, int32_t& width, int32_t& height, uint8_t*& pixels)
{
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return false;
    const int32_t w = in.readShort();
    const int32_t h = in.readShort();
    if (w <= 0 || h <= 0)
        return false;
    const size_t byteCount = size_t(w) * size_t(h) * 4;
    if (in.getTotalLength() < juce::int64(4 + byteCount))
        return false;
    std::unique_ptr<uint8_t, void (*)(uint8_t*)> buffer(allocatePixelMemory(byteCount), releasePixelMemory);
    if (buffer == nullptr)
        return false;
    for (size_t done = 0; done < byteCount;)
    {
        const int want = int(std::min(byteCount - done, size_t(1) << 20));
        if (in.read(buffer.get() + done, want) != want)
            return false;
        done += size_t(want);
    }
    width = w;
    height = h;
    pixels = buffer.release();
    return true;
}
} // namespace

juce::File getTemporaryFolder()
{
    // Spill and temporary files are the program's own working data, not settings.
    return UserFolders::localApplicationFolder();
}

// ---- Property-set forms -------------------------------------------------------------

void SxImageRgbaBytes::saveToPropertySet(SxPropertySet& set, const juce::String& key, bool plainForm) const
{
    if (plainForm)
        savePlain(set, key, pixels, width, height, byteCount());
    else
        saveCompact(set, key, pixels, width, height, byteCount());
}

SxRef<SxImageRgbaBytes> SxImageRgbaBytes::loadFromPropertySet(const SxPropertySet& set, const juce::String& key,
                                                              bool plainForm)
{
    if (!plainForm)
        return makeColourImage(readCompact(set, key, 4));

    int32_t w = 0, h = 0;
    juce::MemoryBlock block;
    if (!readPlainSize(set, key, 4, w, h, block))
        return nullptr;
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(w, h));
    if (image->pixels != nullptr)
        std::memcpy(image->pixels, block.getData(), image->byteCount());
    return image;
}

void SxImageAlphaByte::saveToPropertySet(SxPropertySet& set, const juce::String& key, bool plainForm) const
{
    if (plainForm)
        savePlain(set, key, pixels, width, height, byteCount());
    else
        saveCompact(set, key, pixels, width, height, byteCount());
}

SxRef<SxImageAlphaByte> SxImageAlphaByte::loadFromPropertySet(const SxPropertySet& set, const juce::String& key,
                                                              bool plainForm)
{
    if (!plainForm)
        return makeAlphaImage(readCompact(set, key, 1));

    int32_t w = 0, h = 0;
    juce::MemoryBlock block;
    if (!readPlainSize(set, key, 1, w, h, block))
        return nullptr;
    auto image = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(w, h));
    if (image->pixels != nullptr)
        std::memcpy(image->pixels, block.getData(), image->byteCount());
    return image;
}

// ---- Stream chunk ---------------------------------------------------------------------

void writeToStream(const SxImageRgbaBytes& img, juce::OutputStream& stream)
{
    if (!fitsStoredForm(img.width, img.height))
        return;
    const auto compressed = compressImage(img.pixels, img.width, img.height, img.byteCount(), 1);
    stream.writeInt(imageChunkTag);
    stream.writeInt(int(compressed.getSize()));
    stream.write(compressed.getData(), compressed.getSize());
}

SxRef<SxImageRgbaBytes> readSxImageFromStream(juce::InputStream& stream)
{
    const juce::int64 start = stream.getPosition();
    if (stream.readInt() == imageChunkTag)
    {
        const int32_t count = stream.readInt();
        const juce::int64 remaining = stream.getNumBytesRemaining();
        if (count < 0 || (remaining >= 0 && count > remaining))
            return nullptr;
        juce::MemoryBlock compressed;
        if (!readExactly(stream, size_t(count), compressed))
            return nullptr;
        DecodedImage decoded = inflateImage(compressed.getData(), compressed.getSize(), 4);
        if (!decoded.complete)
            return nullptr;
        decoded.flag = 0; // the chunk's flag byte is not acted on
        return makeColourImage(decoded);
    }

    // An untagged zlib stream of the same layout.
    if (!stream.setPosition(start))
        return nullptr;
    juce::GZIPDecompressorInputStream inflating(&stream, false, juce::GZIPDecompressorInputStream::zlibFormat);
    DecodedImage decoded = readImageLayout(inflating, 4);
    decoded.flag = 0;
    return makeColourImage(decoded);
}

// ---- Temporary and spill files ---------------------------------------------------------

bool spillToDisk(SxImageRgbaBytes& img, bool force, bool freeAfter)
{
    if (!img.ownsPixels || img.pixels == nullptr)
        return false;
    if (img.onDisk && !force)
    {
        // The file still holds these pixels.
        if (freeAfter)
            freeSpilledPixels(img);
        return false;
    }
    const juce::File file = getTemporaryFolder().getChildFile(img.imageId + ".tmp");
    img.onDisk = img.imageId.isNotEmpty() && writeImageFile(file, img);
    if (!img.onDisk)
    {
        // An older spill file holds stale pixels now; nothing would delete it later.
        file.deleteFile();
        return false;
    }
    if (freeAfter)
        freeSpilledPixels(img);
    return true;
}

void freeSpilledPixels(SxImageRgbaBytes& img)
{
    if (img.ownsPixels && img.onDisk)
    {
        releasePixelMemory(img.pixels);
        img.pixels = nullptr;
    }
}

bool reloadFromDisk(SxImageRgbaBytes& img, bool deleteAfter)
{
    if (!img.onDisk || img.pixels != nullptr)
        return false;
    img.ownsPixels = true;
    const juce::File file = getTemporaryFolder().getChildFile(img.imageId + ".tmp");
    if (!readImageFile(file, img.width, img.height, img.pixels))
        return false;
    if (deleteAfter)
    {
        file.deleteFile();
        img.onDisk = false;
    }
    return true;
}

bool writeTempFile(const SxImageRgbaBytes& img, const juce::String& name)
{
    if (!isPlainFileName(name))
        return false;
    return writeImageFile(getTemporaryFolder().getChildFile(name), img);
}

bool readTempFile(SxImageRgbaBytes& img, const juce::String& name, bool deleteAfter)
{
    // The image takes over whatever it reads; it must never delete a spill
    // file under an old id.
    img.freePixels();
    img.ownsPixels = true;
    img.imageId = juce::String();
    img.onDisk = false;
    img.width = 0;
    img.height = 0;
    if (!isPlainFileName(name))
        return false;
    const juce::File file = getTemporaryFolder().getChildFile(name);
    if (!readImageFile(file, img.width, img.height, img.pixels))
        return false;
    if (deleteAfter)
        file.deleteFile();
    return true;
}
