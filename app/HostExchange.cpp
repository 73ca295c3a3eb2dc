/*
 * Moves an image, its selection mask and some strings between a host's binary exchange file and
 * the program's ARGB images. Primitive readers take little-endian ints and length-prefixed blocks,
 * checking a length against the bytes left before allocating for it; the record and image readers
 * are built on them and rely on the file position, so fields must be read in file order. The image
 * record then steers both pixel conversions, so one record must serve the reading and the writing
 * back. The blend functions merge a painting with the source under the mask, and a separate helper
 * joins relative paths to a base.
 */
#include "app/HostExchange.h"

#include "imaging/ImageLimits.h"
#include "imaging/PixelBlend.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/Utf8Text.h"

#include <algorithm>
#include <cstring>

namespace
{
// A string field longer than this is not a category name or settings text.
constexpr juce::int64 maxStringBytes = 16 * 1024 * 1024;

uint16_t read16(const uint8_t* p)
{
    // Low byte first whatever the machine's byte order: the bytes 00 80 give 32768.
    return uint16_t(p[0] | (p[1] << 8));
}

void write16(uint8_t* p, uint32_t v)
{
    // Only the low 16 bits are stored, so callers must scale first; the largest value written here
    // is 32768.
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// The pixel composited over opaque black, per channel.
uint32_t overBlack(const uint8_t* argb, int channel)
{
    // The product is taken before the division, which rounds down: a channel of 200 at alpha 128
    // gives 25600 / 255 = 100. Channel runs from 1 to 3, since index 0 is the alpha itself.
    return uint32_t(argb[channel]) * argb[0] / 255;
}

// Checks that rows of rowBytes, each holding width items of itemBytes,
// fit a block of blockSize bytes (the last row may end at its last item). A
// row is never longer than the block: the painting goes back in rows of the
// same length, so a single row of a length the data never showed would size
// that block (a 99-byte file asked for 1.6 GB).
bool rowsFit(int width, int height, int itemBytes, juce::int64 rowBytes, juce::int64 blockSize)
{
    // Once the row length is known to be no longer than the block, the product below stays within
    // 64 bits.
    if (rowBytes < juce::int64(width) * itemBytes || rowBytes > blockSize)
        return false;
    // For 10 x 3 pixels of 3 bytes in rows of 32, 2 * 32 + 30 = 94 bytes are enough, not 96.
    return (juce::int64(height) - 1) * rowBytes + juce::int64(width) * itemBytes <= blockSize;
}
} // namespace

int HostImageRecord::bytesPerPixel() const
{
    // Zero means a mode and plane count the converters do not know. They test for it before
    // touching pixels, so a layout added here also needs its case in both switch statements below.
    switch (imageMode)
    {
    case 1:
        return planes() == 1 ? 1 : planes() == 2 ? 2 : 0;
    case 10:
        // Two bytes whatever the plane count, unlike the other modes.
        return 2;
    case 3:
        return planes() == 3 ? 3 : planes() == 4 ? 4 : 0;
    case 11:
        // Two bytes a channel: three planes take 6 bytes, four take 8.
        return planes() == 3 ? 6 : planes() == 4 ? 8 : 0;
    default:
        return 0;
    }
}

// ---- ExchangeFile ---------------------------------------------------------------

ExchangeFile::ExchangeFile(const juce::String& path, const char* mode) : file(std::fopen(path.toRawUTF8(), mode))
{
}

ExchangeFile::~ExchangeFile()
{
    // Does nothing after an explicit close(), because that leaves the pointer null.
    close();
}

void ExchangeFile::close()
{
    if (file != nullptr)
        std::fclose(file);
    // Cleared so that a second call cannot hand the same stream to fclose again, and so the null
    // checks see the file as closed.
    file = nullptr;
}

juce::int64 ExchangeFile::remaining()
{
    // Failures answer 0, which makes the length checks of the callers reject a block with a
    // positive length.
    if (file == nullptr)
        return 0;
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return 0;
    const long end = std::ftell(file);
    // The position is put back because callers ask in the middle of parsing and read on from here.
    std::fseek(file, here, SEEK_SET);
    return end > here ? juce::int64(end - here) : 0;
}

// ---- field readers and writers -------------------------------------------------------

bool readExchangeInt(ExchangeFile& file, int32_t& value)
{
    uint8_t b[4];
    if (!file.isOpen() || std::fread(b, 1, 4, file.get()) != 4)
        return false;
    // Assembled unsigned, so that shifting a high byte into the sign bit is well defined: 10 27 00
    // 00 gives 10000, FF FF FF FF gives -1. On a short read the value keeps what it had.
    value = int32_t(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24));
    return true;
}

bool readExchangeString(ExchangeFile& file, juce::String& text)
{
    int32_t n = 0;
    // The length comes from the file, so it is bounded before the buffer is allocated. A length of
    // 0 passes and yields an empty text.
    if (!readExchangeInt(file, n) || n < 0 || n > maxStringBytes || n > file.remaining())
        return false;
    std::vector<char> bytes(size_t(n), 0);
    if (n > 0 && std::fread(bytes.data(), 1, size_t(n), file.get()) != size_t(n))
        return false;
    // Up to the first NUL, through the checked decoder: the host's bytes need
    // not be valid UTF-8, and the framework's own decoder writes past its
    // buffer on some malformed sequences.
    const auto end = std::find(bytes.begin(), bytes.end(), '\0');
    text = Utf8Text::fromBytes(bytes.data(), size_t(end - bytes.begin()));
    return true;
}

bool readExchangeBytes(ExchangeFile& file, juce::MemoryBlock& bytes)
{
    int32_t count = 0;
    if (!readExchangeInt(file, count) || count < 0 || count > file.remaining())
        return false;
    // The block is resized before the read, so after a failure it may have the announced size
    // without the file's contents.
    bytes.setSize(size_t(count));
    return count == 0 || std::fread(bytes.getData(), 1, size_t(count), file.get()) == size_t(count);
}

bool readHostImageRecord(ExchangeFile& file, HostImageRecord& r)
{
    // Fourteen ints, 56 bytes, are read before the record is touched: a file that ends early
    // leaves it as it was.
    int32_t v[14];
    for (int32_t& value : v)
        if (!readExchangeInt(file, value))
            return false;
    // Most fields are narrower than their slot in the file and keep only the low bits: 65535
    // becomes -1 in a 16-bit field. The two row lengths keep the full 32 bits.
    r.lastPlane = int16_t(v[0]);
    r.firstPlane = int16_t(v[1]);
    r.left = int16_t(v[2]);
    r.top = int16_t(v[3]);
    r.right = int16_t(v[4]);
    r.bottom = int16_t(v[5]);
    r.imageMode = int16_t(v[6]);
    r.rowBytes = v[7];
    r.hasMask = uint8_t(v[8]);
    r.maskLeft = int16_t(v[9]);
    r.maskTop = int16_t(v[10]);
    r.maskRight = int16_t(v[11]);
    r.maskBottom = int16_t(v[12]);
    r.maskRowBytes = v[13];
    return true;
}

bool writeExchangeInt(ExchangeFile& file, int32_t value)
{
    const uint32_t u = uint32_t(value);
    // The same byte order as readExchangeInt, written out by hand so it does not depend on the
    // machine.
    const uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
    return file.isOpen() && std::fwrite(b, 1, 4, file.get()) == 4;
}

bool writeExchangeString(ExchangeFile& file, const juce::String& text)
{
    // "abc" is written as the length 4, then three letters and the NUL; readExchangeString stops
    // at that NUL and gets "abc" back.
    const size_t n = text.getNumBytesAsUTF8() + 1; // the NUL is counted
    return writeExchangeInt(file, int32_t(n)) && std::fwrite(text.toRawUTF8(), 1, n, file.get()) == n;
}

bool writeExchangeBlob(ExchangeFile& file, const void* data, size_t size)
{
    // The length field is a signed 32-bit int, and the reader refuses negative ones. Nothing has
    // been written when this returns false.
    if (size > 0x7fffffff)
        return false;
    return writeExchangeInt(file, int32_t(size)) && (size == 0 || std::fwrite(data, 1, size, file.get()) == size);
}

bool writeHostImageRecord(ExchangeFile& file, const HostImageRecord& r)
{
    // The order must stay that of readHostImageRecord, which assigns by position. A failed write
    // can leave part of the record in the file.
    const int32_t v[14] = {r.lastPlane, r.firstPlane, r.left,     r.top,     r.right,     r.bottom,     r.imageMode,
                           r.rowBytes,  r.hasMask,    r.maskLeft, r.maskTop, r.maskRight, r.maskBottom, r.maskRowBytes};
    for (int32_t value : v)
        if (!writeExchangeInt(file, value))
            return false;
    return true;
}

// ---- the image exchange file ------------------------------------------------------------

juce::String readHostExchangeImage(ExchangeFile& file, HostExchangeImage& image, bool headerOnly)
{
    // An empty return value means success; otherwise it is the reason for the failure.
    if (!file.isOpen())
        return "the image exchange file cannot be opened";
    if (!readExchangeString(file, image.categoryName))
        return "the category name does not fit the file";
    if (!readExchangeInt(file, image.actionDataSize))
        return "the file ends before the action size";
    // Checked here because seeking beyond the end of a file can succeed, so the fseek below would
    // not reveal a size that is too large.
    if (image.actionDataSize < 0 || image.actionDataSize > file.remaining())
        return "the action size " + juce::String(image.actionDataSize) + " does not fit the file";
    // The position is now at the first byte of the action block, and the record, pixels and mask
    // of the image are left untouched.
    if (headerOnly)
        return {};
    if (image.actionDataSize > 0 && std::fseek(file.get(), long(image.actionDataSize), SEEK_CUR) != 0)
        return "the action block cannot be skipped";
    if (!readHostImageRecord(file, image.record))
        return "the file ends inside the image record";
    if (!readExchangeBytes(file, image.pixels))
        return "the pixel block does not fit the file";
    // The mask's length field is required even when there is no mask: a length of 0 then gives an
    // empty block.
    if (!readExchangeBytes(file, image.mask))
        return "the mask block does not fit the file";
    return {};
}

SxRef<SxImageRgbaBytes> hostPixelsToImage(const HostExchangeImage& image, juce::String& reason)
{
    const HostImageRecord& r = image.record;
    const int width = r.width(), height = r.height();
    // Checked before the size is used in the row arithmetic or for an allocation. The reason is
    // set only when an empty reference is returned.
    if (!isSaneImageSize(width, height))
    {
        reason = "the image rectangle " + juce::String(width) + " x " + juce::String(height) + " is not usable";
        return {};
    }
    // An unknown layout still has to bring at least a byte a pixel: the
    // image allocated for it is paid for by the file.
    const int bpp = r.bytesPerPixel();
    if (r.rowBytes < 0 || !rowsFit(width, height, std::max(bpp, 1), r.rowBytes, juce::int64(image.pixels.getSize())))
    {
        reason = "rows of " + juce::String(r.rowBytes) + " bytes do not fit the pixel block of " +
                 juce::String(juce::int64(image.pixels.getSize())) + " bytes";
        return {};
    }

    SxRef<SxImageRgbaBytes> out = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(width, height));
    // Needed for unknown layouts, which return this image without writing a pixel.
    clear(*out);
    if (bpp == 0)
        return out; // a layout the program does not know: transparent black

    const auto* data = static_cast<const uint8_t*>(image.pixels.getData());
    for (int y = 0; y < height; ++y)
    {
        // Rows start rowBytes apart, so padding after the last pixel is skipped.
        const uint8_t* s = data + size_t(y) * size_t(r.rowBytes);
        uint8_t* d = out->getRow(y);
        for (int x = 0; x < width; ++x, s += bpp, d += 4)
        {
            switch (r.imageMode)
            {
            case 1:
                // With two planes the second byte is the alpha; with one the pixel is opaque.
                d[0] = bpp == 2 ? s[1] : 255;
                d[1] = d[2] = d[3] = s[0];
                break;
            case 10:
                d[0] = 255;
                // 16384 / 128 gives 128, while 32768 / 128 gives 256 and has to be capped to fit a
                // byte.
                d[1] = d[2] = d[3] = uint8_t(std::min(255, read16(s) / 128));
                break;
            case 3:
                // The host keeps alpha last, the program first, so the channels shift by one.
                d[0] = bpp == 4 ? s[3] : 255;
                d[1] = s[0];
                d[2] = s[1];
                d[3] = s[2];
                break;
            case 11:
                // 32768 stands for full intensity: 16384 * 255 / 32768 gives 127. The field can
                // hold up to 65535, which would give 509, hence the cap.
                for (int c = 0; c < 3; ++c)
                    d[1 + c] = uint8_t(std::min(255, read16(s + 2 * c) * 255 / 32768));
                d[0] = bpp == 8 ? uint8_t(std::min(255, read16(s + 6) * 255 / 32768)) : 255;
                break;
            default:
                break;
            }
        }
    }
    return out;
}

SxRef<SxImageAlphaByte> hostSelectionToMask(const HostExchangeImage& image, juce::String& reason)
{
    const HostImageRecord& r = image.record;
    const int width = r.width(), height = r.height();
    if (!isSaneImageSize(width, height))
    {
        reason = "the image rectangle is not usable";
        return {};
    }
    SxRef<SxImageAlphaByte> mask = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(width, height));
    // One fill from the first row covers byteCount() bytes, the whole image rather than a row.
    std::fill_n(mask->getRow(0), mask->byteCount(), uint8_t(0));
    // Without a mask the zeros stay, and blendHostSelection then mixes in none of the source's
    // colour.
    if (r.hasMask == 0 || image.mask.getSize() == 0)
        return mask;
    if (!rowsFit(width, height, 1, r.maskRowBytes, juce::int64(image.mask.getSize())))
    {
        reason = "mask rows of " + juce::String(r.maskRowBytes) + " bytes do not fit the mask block of " +
                 juce::String(juce::int64(image.mask.getSize())) + " bytes";
        return {};
    }
    const auto* data = static_cast<const uint8_t*>(image.mask.getData());
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* s = data + size_t(y) * size_t(r.maskRowBytes);
        uint8_t* d = mask->getRow(y);
        // The host's sense is inverted: its 0 becomes 255, where the source shows through fully,
        // and its 255 becomes 0, where the painting stays.
        for (int x = 0; x < width; ++x)
            d[x] = uint8_t(255 - s[x]);
    }
    return mask;
}

juce::MemoryBlock imageToHostPixels(const SxImageRgbaBytes& painting, const HostImageRecord& r)
{
    const int width = r.width(), height = r.height();
    const int bpp = r.bytesPerPixel();
    // An empty block is the sign of failure. The total is computed in 64 bits and kept within what
    // the signed length field of writeExchangeBlob can carry.
    if (width != painting.width || height != painting.height || !isSaneImageSize(width, height) || r.rowBytes < 0 ||
        (bpp > 0 && r.rowBytes < juce::int64(width) * bpp) || juce::int64(height) * r.rowBytes > 0x7fffffff)
        return {};
    // Zeros wherever nothing is written: padding, and unknown layouts.
    juce::MemoryBlock block(size_t(height) * size_t(r.rowBytes), true);
    if (bpp == 0)
        return block;
    auto* data = static_cast<uint8_t*>(block.getData());
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* s = painting.getRow(y);
        uint8_t* d = data + size_t(y) * size_t(r.rowBytes);
        for (int x = 0; x < width; ++x, s += 4, d += bpp)
        {
            switch (r.imageMode)
            {
            case 1:
                // A single plane has no room for alpha, so transparency is darkened into the grey;
                // with two planes the colour stays unmultiplied and the alpha goes beside it.
                if (bpp == 1)
                    d[0] = uint8_t((overBlack(s, 1) + overBlack(s, 2) + overBlack(s, 3)) / 3);
                else
                {
                    d[0] = uint8_t((uint32_t(s[1]) + s[2] + s[3]) / 3);
                    d[1] = s[0];
                }
                break;
            case 10:
                // The average is divided before it is scaled: 200 becomes 25600, which
                // hostPixelsToImage divides by 128 to get exactly 200 again. The maximum is 255 *
                // 128 = 32640.
                write16(d, (overBlack(s, 1) + overBlack(s, 2) + overBlack(s, 3)) / 3 * 128);
                break;
            case 3:
                if (bpp == 3)
                    for (int c = 0; c < 3; ++c)
                        d[c] = uint8_t(overBlack(s, 1 + c));
                else
                {
                    d[0] = s[1];
                    d[1] = s[2];
                    d[2] = s[3];
                    d[3] = s[0];
                }
                break;
            case 11:
                // 255 becomes 32768 and 128 becomes 16448; the product fits easily in 32 bits.
                for (int c = 0; c < 3; ++c)
                    write16(d + 2 * c, uint32_t(s[1 + c]) * 32768 / 255);
                if (bpp == 8)
                    write16(d + 6, uint32_t(s[0]) * 32768 / 255);
                break;
            default:
                break;
            }
        }
    }
    return block;
}

bool blendHostSelection(SxImageRgbaBytes& result, const SxImageRgbaBytes& source, const SxImageAlphaByte& mask)
{
    // The loops below index the three images alike, so unequal sizes are refused before a pixel
    // changes.
    if (result.width != source.width || result.height != source.height || mask.width != source.width ||
        mask.height != source.height)
        return false;
    for (int y = 0; y < result.height; ++y)
    {
        uint8_t* r = result.getRow(y);
        const uint8_t* s = source.getRow(y);
        const uint8_t* m = mask.getRow(y);
        for (int x = 0; x < result.width; ++x, r += 4, s += 4)
        {
            // The mask is weighted by the source's own alpha: a mask of 128 on an alpha of 200
            // gives 25600 / 255 = 100.
            const uint32_t coverage = uint32_t(m[x]) * s[0] / 255;
            if (coverage != 0)
                blendColourOver(r, ColourWord::make(uint8_t(coverage), s[1], s[2], s[3]));
            // Must follow the blend, which works on the painting's unreduced alpha. Where the
            // source is transparent the result becomes so too: 255 with a source alpha of 200 ends
            // as 200.
            r[0] = uint8_t(uint32_t(r[0]) * s[0] / 255);
        }
    }
    return true;
}

bool blendHostSelectionInto(SxImageRgbaBytes& destination, const SxImageRgbaBytes& painting,
                            const SxImageRgbaBytes& source, const SxImageAlphaByte& mask, const PixelBox& box)
{
    const int w = source.width, h = source.height;
    // Empty images are refused as well, since the clip below goes up to w - 1 and h - 1.
    if (w <= 0 || h <= 0 || destination.width != w || destination.height != h || painting.width != w ||
        painting.height != h || mask.width != w || mask.height != h)
        return false;
    // The edges are inclusive: in an image 100 wide, a box from 90 to 120 is clipped to 90..99,
    // ten pixels. Fractions are cut off by the conversion to int.
    PixelBox clipped = box;
    clipped.clipTo(PixelBox(0.0f, 0.0f, float(w - 1), float(h - 1)));
    const int x0 = int(clipped.left), x1 = int(clipped.right), y0 = int(clipped.top), y1 = int(clipped.bottom);
    for (int y = y0; y <= y1; ++y)
    {
        uint8_t* r = destination.getRow(y) + size_t(x0) * 4;
        const uint8_t* p = painting.getRow(y) + size_t(x0) * 4;
        const uint8_t* s = source.getRow(y) + size_t(x0) * 4;
        const uint8_t* m = mask.getRow(y);
        // Starting again from the painting keeps repeated calls on one box from adding up the
        // blend and the alpha reduction. Pixels outside the box keep the destination's earlier
        // contents.
        std::memcpy(r, p, size_t(x1 - x0 + 1) * 4);
        for (int x = x0; x <= x1; ++x, r += 4, s += 4)
        {
            const uint32_t coverage = uint32_t(m[x]) * s[0] / 255;
            if (coverage != 0)
                blendColourOver(r, ColourWord::make(uint8_t(coverage), s[1], s[2], s[3]));
            r[0] = uint8_t(uint32_t(r[0]) * s[0] / 255);
        }
    }
    return true;
}

juce::String resolveRelativePath(const juce::String& relativePath, const juce::String& basePath)
{
    // Double backslashes go first; the other way round they would become two slashes.
    juce::String relative = relativePath.replace("\\\\", "/").replace("\\", "/");
    juce::String base = basePath;
    // Tested before the single dot, which also matches "..". Only one leading ".." is resolved:
    // "../img/a.png" against "/home/u/docs/" gives "/home/u/img/a.png", and a further ".." stays
    // in the path.
    if (relative.startsWith(".."))
    {
        // Trailing slashes have to go first, or the cut at the last slash would remove only them
        // and not the directory's name.
        while (base.endsWith("/"))
            base = base.dropLastCharacters(1);
        const int slash = base.lastIndexOfChar('/');
        base = slash >= 0 ? base.substring(0, slash) : juce::String();
        relative = relative.substring(2);
    }
    else if (relative.startsWith("."))
        relative = relative.substring(1);
    else if (!base.endsWith("/") && !relative.startsWith("/"))
        base += "/";
    // Leaves a single slash at the join: "./a" has become "/a" by now, and a base of "/x/" gives
    // "/x/a".
    if (base.endsWith("/") && relative.startsWith("/"))
        relative = relative.substring(1);
    return base + relative;
}
