#pragma once

#include "imaging/SxImageRgbaBytes.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

// Colour profiles made in code (a sound ICC version 4 header and tag table
// of our own), photos that carry them as cameras, scanners and editors
// write them, and readers of a file's profile through the libraries
// themselves, apart from the program's own code.
namespace IccProfiles
{
inline void putBig32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    out[at] = uint8_t(value >> 24);
    out[at + 1] = uint8_t(value >> 16);
    out[at + 2] = uint8_t(value >> 8);
    out[at + 3] = uint8_t(value);
}

// A profile of the device class and data colour space given (four letters
// each, e.g. "mntr" and "RGB "): a white point tag and a private tag of
// about fillBytes patterned bytes, so that chunks joined in the wrong order
// show.
inline std::vector<uint8_t> make(const char* deviceClass, const char* colourSpace, size_t fillBytes = 64)
{
    fillBytes = (fillBytes + 3) / 4 * 4;
    const size_t whitePoint = 128 + 4 + 2 * 12;
    const size_t fill = whitePoint + 20;
    std::vector<uint8_t> p(fill + 8 + fillBytes, 0);
    putBig32(p, 0, uint32_t(p.size()));
    std::memcpy(&p[4], "zovu", 4);
    putBig32(p, 8, 0x04300000);
    std::memcpy(&p[12], deviceClass, 4);
    std::memcpy(&p[16], colourSpace, 4);
    std::memcpy(&p[20], "XYZ ", 4);
    putBig32(p, 24, (2026u << 16) | 5u); // year, month
    std::memcpy(&p[36], "acsp", 4);
    putBig32(p, 68, 0x0000F6D6); // D50
    putBig32(p, 72, 0x00010000);
    putBig32(p, 76, 0x0000D32D);
    std::memcpy(&p[80], "zovu", 4);
    putBig32(p, 128, 2);
    std::memcpy(&p[132], "wtpt", 4);
    putBig32(p, 136, uint32_t(whitePoint));
    putBig32(p, 140, 20);
    std::memcpy(&p[144], "zfil", 4);
    putBig32(p, 148, uint32_t(fill));
    putBig32(p, 152, uint32_t(8 + fillBytes));
    std::memcpy(&p[whitePoint], "XYZ ", 4);
    putBig32(p, whitePoint + 8, 0x0000F6D6);
    putBig32(p, whitePoint + 12, 0x00010000);
    putBig32(p, whitePoint + 16, 0x0000D32D);
    std::memcpy(&p[fill], "zfil", 4);
    for (size_t i = 0; i < fillBytes; ++i)
        p[fill + 8 + i] = uint8_t((i * 131 + i / 251) & 0xFF);
    return p;
}

// The APP2 payloads that carry a profile in chunks of at most chunkBytes.
inline std::vector<std::vector<uint8_t>> jpegChunks(const std::vector<uint8_t>& profile, size_t chunkBytes)
{
    std::vector<std::vector<uint8_t>> chunks;
    const size_t count = (profile.size() + chunkBytes - 1) / chunkBytes;
    for (size_t i = 0; i < count; ++i)
    {
        std::vector<uint8_t> chunk = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
        chunk.push_back(uint8_t(i + 1));
        chunk.push_back(uint8_t(count));
        const size_t start = i * chunkBytes;
        chunk.insert(chunk.end(), profile.begin() + long(start),
                     profile.begin() + long(std::min(profile.size(), start + chunkBytes)));
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}

enum class Kind
{
    rgb,
    grey,
    cmyk
};

struct JpegErrors
{
    jpeg_error_mgr base;
    jmp_buf jump;
};

inline void jpegFail(j_common_ptr info)
{
    longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// A pixel's samples in RGB, grey or CMYK (ink: 0 is none).
inline void putSamples(uint32_t pixel, Kind kind, uint8_t* out)
{
    const int r = ColourWord::red(pixel), g = ColourWord::green(pixel), b = ColourWord::blue(pixel);
    if (kind == Kind::rgb)
        out[0] = uint8_t(r), out[1] = uint8_t(g), out[2] = uint8_t(b);
    else if (kind == Kind::grey)
        out[0] = uint8_t((r * 30 + g * 59 + b * 11) / 100);
    else
    {
        const int k = 255 - std::max({r, g, b});
        out[0] = uint8_t(255 - r - k), out[1] = uint8_t(255 - g - k), out[2] = uint8_t(255 - b - k);
        out[3] = uint8_t(k);
    }
}

// A JPEG photo of the image's pixels in RGB, grey or CMYK (inverted, as
// Adobe's programs store it), with the profile in APP2 chunks of at most
// chunkBytes written last chunk first when asked.
inline bool writeJpegPhoto(const SxImageRgbaBytes& image, Kind kind, const std::vector<uint8_t>& profile,
                           size_t chunkBytes, bool chunksReversed, const juce::File& file)
{
    const int components = kind == Kind::rgb ? 3 : kind == Kind::grey ? 1 : 4;
    std::vector<uint8_t> rows(size_t(image.width) * size_t(image.height) * size_t(components));
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
        {
            uint8_t* out = &rows[(size_t(y) * size_t(image.width) + size_t(x)) * size_t(components)];
            putSamples(image.getPixel(x, y), kind, out);
            if (kind == Kind::cmyk)
                for (int i = 0; i < 4; ++i)
                    out[i] = uint8_t(255 - out[i]);
        }
    std::vector<std::vector<uint8_t>> chunks;
    if (!profile.empty())
        chunks = jpegChunks(profile, chunkBytes);
    if (chunksReversed)
        std::reverse(chunks.begin(), chunks.end());
    unsigned char* encoded = nullptr;
    unsigned long encodedSize = 0;
    jpeg_compress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jpegFail;
    if (setjmp(errors.jump) != 0)
    {
        jpeg_destroy_compress(&info);
        std::free(encoded);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &encoded, &encodedSize);
    info.image_width = JDIMENSION(image.width);
    info.image_height = JDIMENSION(image.height);
    info.input_components = components;
    info.in_color_space = kind == Kind::rgb ? JCS_RGB : kind == Kind::grey ? JCS_GRAYSCALE : JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 92, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (const std::vector<uint8_t>& chunk : chunks)
        jpeg_write_marker(&info, JPEG_APP0 + 2, chunk.data(), unsigned(chunk.size()));
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW row = &rows[size_t(info.next_scanline) * size_t(image.width) * size_t(components)];
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    file.deleteFile();
    const bool written = file.replaceWithData(encoded, size_t(encodedSize));
    std::free(encoded);
    return written;
}

// The profile of a JPEG file as libjpeg joins it; empty without one.
inline std::vector<uint8_t> jpegProfile(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        return {};
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jpegFail;
    JOCTET* profile = nullptr;
    unsigned int size = 0;
    if (setjmp(errors.jump) != 0)
    {
        jpeg_destroy_decompress(&info);
        return {};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, static_cast<const unsigned char*>(bytes.getData()), (unsigned long)bytes.getSize());
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    std::vector<uint8_t> result;
    if (jpeg_read_icc_profile(&info, &profile, &size) && profile != nullptr)
        result.assign(profile, profile + size);
    std::free(profile);
    jpeg_destroy_decompress(&info);
    return result;
}

// A PNG photo, RGB or grey, with the profile in an iCCP chunk when one is
// given.
inline bool writePngPhoto(const SxImageRgbaBytes& image, Kind kind, const std::vector<uint8_t>& profile,
                          const juce::File& file)
{
    const int channels = kind == Kind::grey ? 1 : 3;
    std::vector<uint8_t> rows(size_t(image.width) * size_t(image.height) * size_t(channels));
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
        {
            const uint32_t p = image.getPixel(x, y);
            uint8_t* out = &rows[(size_t(y) * size_t(image.width) + size_t(x)) * size_t(channels)];
            if (kind == Kind::grey)
                out[0] =
                    uint8_t((ColourWord::red(p) * 30 + ColourWord::green(p) * 59 + ColourWord::blue(p) * 11) / 100);
            else
                out[0] = uint8_t(ColourWord::red(p)), out[1] = uint8_t(ColourWord::green(p)),
                out[2] = uint8_t(ColourWord::blue(p));
        }
    FILE* out = std::fopen(file.getFullPathName().toRawUTF8(), "wb");
    if (out == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 kind == Kind::grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!profile.empty())
        png_set_iCCP(png, info, "photo", PNG_COMPRESSION_TYPE_BASE, profile.data(), png_uint_32(profile.size()));
    png_write_info(png, info);
    for (int32_t y = 0; y < image.height; ++y)
        png_write_row(png, &rows[size_t(y) * size_t(image.width) * size_t(channels)]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(out) == 0;
}

// The iCCP profile of a PNG file as libpng inflates it; empty without one.
inline void readPngProfile(FILE* in, std::vector<uint8_t>* result)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) == 0)
    {
        png_init_io(png, in);
        png_read_info(png, info);
        png_charp name = nullptr;
        int compression = 0;
        png_bytep profile = nullptr;
        png_uint_32 size = 0;
        if (png_get_iCCP(png, info, &name, &compression, &profile, &size) == PNG_INFO_iCCP)
            result->assign(profile, profile + size);
    }
    png_destroy_read_struct(&png, &info, nullptr);
}

inline std::vector<uint8_t> pngProfile(const juce::File& file)
{
    std::vector<uint8_t> result;
    if (FILE* in = std::fopen(file.getFullPathName().toRawUTF8(), "rb"))
    {
        readPngProfile(in, &result);
        std::fclose(in);
    }
    return result;
}

// A TIFF photo, RGB, grey or CMYK, with the profile in its ICC tag when one
// is given.
inline bool writeTiffPhoto(const SxImageRgbaBytes& image, Kind kind, const std::vector<uint8_t>& profile,
                           const juce::File& file)
{
    TIFF* tiff = TIFFOpen(file.getFullPathName().toRawUTF8(), "w");
    if (tiff == nullptr)
        return false;
    const uint16_t samples = kind == Kind::rgb ? 3 : kind == Kind::grey ? 1 : 4;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(image.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(image.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                 uint16_t(kind == Kind::rgb    ? PHOTOMETRIC_RGB
                          : kind == Kind::grey ? PHOTOMETRIC_MINISBLACK
                                               : PHOTOMETRIC_SEPARATED));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(16));
    if (!profile.empty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(profile.size()), profile.data());
    std::vector<uint8_t> row(size_t(image.width) * samples);
    bool written = true;
    for (int32_t y = 0; y < image.height && written; ++y)
    {
        for (int32_t x = 0; x < image.width; ++x)
        {
            putSamples(image.getPixel(x, y), kind, &row[size_t(x) * samples]);
        }
        written = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) >= 0;
    }
    TIFFClose(tiff);
    return written;
}

// The ICC tag of a TIFF file's first directory as libtiff reads it; empty
// without one.
inline std::vector<uint8_t> tiffProfile(const juce::File& file)
{
    TIFFSetWarningHandler(nullptr);
    TIFF* tiff = TIFFOpen(file.getFullPathName().toRawUTF8(), "r");
    if (tiff == nullptr)
        return {};
    uint32_t size = 0;
    void* data = nullptr;
    std::vector<uint8_t> result;
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &size, &data) == 1 && data != nullptr)
        result.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    TIFFClose(tiff);
    return result;
}

// The profile of an image file of any of the three kinds, by its ending.
inline std::vector<uint8_t> profileOf(const juce::File& file)
{
    const juce::String ending = file.getFileExtension().toLowerCase();
    if (ending == ".png")
        return pngProfile(file);
    if (ending == ".tif" || ending == ".tiff")
        return tiffProfile(file);
    return jpegProfile(file);
}
} // namespace IccProfiles
