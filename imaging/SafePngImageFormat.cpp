#include "imaging/SafePngImageFormat.h"

#include "imaging/IccProfile.h"
#include "imaging/ImageCodecProperties.h"
#include "imaging/ImageLimits.h"
#include "imaging/SxImageRgbaBytes.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// The best ratio deflate reaches is about 1032 to 1.
constexpr int64_t kBestDeflateRatio = 1100;

struct PngSource
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
    char message[256] = {};
};

void pngReadData(png_structp png, png_bytep out, size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->position)
        png_error(png, "the file ends before its pixel data do");
    std::memcpy(out, source->data + source->position, length);
    source->position += length;
}

void pngFail(png_structp png, png_const_charp message)
{
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(source->message, sizeof(source->message), "%s", message);
    png_longjmp(png, 1);
}

void pngIgnoreWarning(png_structp, png_const_charp)
{
}

// Whether a chunk before the image data states a length that runs past the
// end of the file; its name then goes into message. libpng reads each of
// those chunks whole, and a length past its own bound is only a warning to
// it: it still allocates what the chunk states (2 GB for an eXIf chunk of a
// 137-byte file) before the data run out. Such a file always ends in an
// error, so it is refused before libpng sees it.
bool chunkRunsPastTheEnd(const uint8_t* data, size_t size, char (&message)[256])
{
    for (size_t at = 8; at <= size && size - at >= 12;)
    {
        const uint32_t length = juce::ByteOrder::bigEndianInt(data + at);
        const char* type = reinterpret_cast<const char*>(data + at + 4);
        if (std::memcmp(type, "IDAT", 4) == 0)
            return false; // read a piece at a time, as far as the rows need
        if (length > size - at - 12)
        {
            const bool named =
                std::all_of(type, type + 4, [](char c) { return juce::CharacterFunctions::isLetter(c); });
            if (named)
                std::snprintf(message, sizeof(message), "its %.4s chunk claims %u bytes, more than the file holds",
                              type, unsigned(length));
            else
                std::snprintf(message, sizeof(message), "a chunk claims %u bytes, more than the file holds",
                              unsigned(length));
            return true;
        }
        at += 12 + size_t(length);
    }
    return false;
}

struct Header
{
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool hasAlpha = false;
    // Bytes of the filtered rows as stored (before any expansion).
    int64_t storedBytes = 0;
    // Where the chunks after the header start.
    size_t dataStart = 0;
    // The iCCP chunk's profile, as libpng checked and inflated it.
    std::vector<uint8_t> iccProfile;
};

// Every file is decoded to 8-bit B, G, R or B, G, R, A (the framework's
// order).
void setTransforms(png_structp png, png_infop info)
{
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    (void)info;
}

// Reads the header, and with a first row given every row into rows of
// lineStride bytes. Only plain data lives here: longjmp skips destructors.
bool readPng(PngSource& source, Header& header, uint8_t* firstRow, int lineStride)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, pngFail, pngIgnoreWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // The framework's limit, not libpng's default of a million pixels a side.
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_set_read_fn(png, &source, pngReadData);
    // libpng keeps only the first of an sRGB chunk and an iCCP, so a file
    // that states sRGB before its profile lost the profile; the decoder
    // converts no colour, and the profile is what the painting carries on.
    static const png_byte sRgbChunk[] = {'s', 'R', 'G', 'B', 0};
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, sRgbChunk, 1);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // A mutated chunk would almost never carry a matching CRC, and the fuzzer
    // would never get past the header.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
#endif
    png_read_info(png, info);
    if (firstRow == nullptr)
    {
        header.width = png_get_image_width(png, info);
        header.height = png_get_image_height(png, info);
        header.dataStart = source.position;
        png_charp name = nullptr;
        int compression = 0;
        png_bytep profile = nullptr;
        png_uint_32 profileSize = 0;
        if (png_get_iCCP(png, info, &name, &compression, &profile, &profileSize) == PNG_INFO_iCCP)
            header.iccProfile.assign(profile, profile + profileSize);
        // Checked before the decoder is asked to size its rows: it allocates
        // a row buffer (and more for interlaced files) from the claimed
        // width, gigabytes for a 68-byte file. The caller says why.
        if (!isSaneImageSize(header.width, header.height))
        {
            png_destroy_read_struct(&png, &info, nullptr);
            return true;
        }
        // Only a checked size is multiplied: the largest a header can claim
        // comes to more than 2^63 bytes.
        const int64_t bits = int64_t(png_get_channels(png, info)) * png_get_bit_depth(png, info);
        header.storedBytes = int64_t(header.height) * (1 + (int64_t(header.width) * bits + 7) / 8);
        // A size the data cannot hold is refused before the decoder sizes its
        // rows too: a strip of 200 million pixels a row is a row buffer of
        // hundreds of megabytes, allocated and cleared for a 48-byte file.
        if (!couldHoldPixelData(int64_t(source.size - header.dataStart), header.storedBytes, kBestDeflateRatio))
        {
            png_destroy_read_struct(&png, &info, nullptr);
            return true;
        }
    }
    setTransforms(png, info);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (firstRow == nullptr)
        header.hasAlpha = png_get_channels(png, info) == 4;
    else
    {
        if (png_get_rowbytes(png, info) != size_t(header.width) * (header.hasAlpha ? 4 : 3))
            png_error(png, "unexpected row layout");
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < header.height; ++y)
                png_read_row(png, firstRow + size_t(y) * size_t(lineStride), nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

juce::Image SafePngImageFormat::decodeImage(juce::InputStream& input)
{
    ImageDecodeReport report;
    return decodeReporting(input, report);
}

juce::Image SafePngImageFormat::decodeReporting(juce::InputStream& input, ImageDecodeReport& report)
{
    juce::MemoryBlock block;
    input.readIntoMemoryBlock(block);
    PngSource source;
    source.data = static_cast<const uint8_t*>(block.getData());
    source.size = block.getSize();
    Header header;
    if (source.size == 0 || chunkRunsPastTheEnd(source.data, source.size, source.message) ||
        !readPng(source, header, nullptr, 0))
    {
        report.failure = "The PNG file is damaged (" + juce::String(source.message) + ").";
        return {};
    }
    report.failure = imageSizeProblem(header.width, header.height);
    if (report.failure.isNotEmpty())
        return {};
    if (!couldHoldPixelData(int64_t(source.size - header.dataStart), header.storedBytes, kBestDeflateRatio))
    {
        report.failure = "The PNG file is damaged: its " + juce::String(int64_t(source.size)) + " bytes cannot hold " +
                         juce::String(header.width) + " x " + juce::String(header.height) + " pixels.";
        return {};
    }

    const int width = int(header.width);
    const int height = int(header.height);
    juce::Image image(header.hasAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, false,
                      juce::SoftwareImageType());
    juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::writeOnly);
    // The framework leaves an image without pixels where its buffer was
    // refused; the rows are not read into nothing.
    if (bitmap.data == nullptr)
    {
        report.failure = "There is not enough memory to open the image.";
        return {};
    }
    source.position = 0;
    if (!readPng(source, header, bitmap.getLinePointer(0), bitmap.lineStride))
    {
        report.failure = "The PNG file is damaged (" + juce::String(source.message) + ").";
        return {};
    }
    if (header.hasAlpha)
    {
        // The framework keeps ARGB premultiplied.
        for (int y = 0; y < height; ++y)
        {
            auto* p = reinterpret_cast<juce::PixelARGB*>(bitmap.getLinePointer(y));
            for (int x = 0; x < width; ++x)
                p[x].premultiply();
        }
    }
    ImageCodecProperties::readPngProperties(source.data, source.size, *image.getProperties());
    if (!header.iccProfile.empty())
        image.getProperties()->set(IccProfile::propertyName,
                                   juce::MemoryBlock(header.iccProfile.data(), header.iccProfile.size()));
    return image;
}

bool SafePngImageFormat::writeImageToStream(const juce::Image& image, juce::OutputStream& out)
{
    if (!image.isValid())
        return false;
    const SxImageRgbaBytes pixels(image);
    return encodeImage(pixels, ImageFileType::png, out,
                       ImageCodecProperties::writeOptionsFromProperties(*image.getProperties(), ImageFileType::png));
}
