#pragma once

// What an image file says about its resolution, read from its own tags and
// bytes (libtiff, the JFIF header, the pHYs chunk) and not through the
// program's readers, as one short text per format:
//   TIFF  "inch 300x150", "cm 118.11x118.11", "none 2x1"  (ResolutionUnit)
//   JPEG  "dpi 300x300", "dpcm 118x118", "aspect 2x1"     (JFIF units 1, 2, 0)
//   PNG   "per metre 11811x11811", "aspect 3x2"           (pHYs units 1, 0)
// and "nothing" where the file states none (for a JFIF header, which always
// has numbers: no unit and 1 x 1). And photos that state a resolution in
// each way their formats allow.

#include "imaging/ExifFixtures.h"
#include "imaging/ImageFileWriter.h"
#include "imaging/SxImageRgbaBytes.h"
#include "support/PngBytes.h"

#include <juce_core/juce_core.h>

#include <tiffio.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace StatedResolution
{
inline juce::String pair(const char* unit, double x, double y)
{
    char text[96];
    std::snprintf(text, sizeof(text), "%s %gx%g", unit, x, y);
    return text;
}

// The whole numbers of JFIF and pHYs, each written out in full.
inline juce::String wholePair(const char* unit, uint32_t x, uint32_t y)
{
    return juce::String(unit) + " " + juce::String(x) + "x" + juce::String(y);
}

inline juce::String ofTiff(const juce::File& file)
{
    TIFFSetWarningHandler(nullptr);
    TIFFErrorHandler previous = TIFFSetErrorHandler(nullptr);
    juce::String said = "unreadable";
    if (TIFF* tiff = TIFFOpen(file.getFullPathName().toRawUTF8(), "r"))
    {
        float x = 0.0f, y = 0.0f;
        uint16_t unit = 0;
        if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) != 1 || TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y) != 1)
            said = "nothing";
        else if (TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &unit) != 1)
            said = pair("no ResolutionUnit", x, y);
        else
            said = pair(unit == RESUNIT_INCH ? "inch" : unit == RESUNIT_CENTIMETER ? "cm" : "none", x, y);
        TIFFClose(tiff);
    }
    TIFFSetErrorHandler(previous);
    return said;
}

inline juce::String ofJpeg(const juce::MemoryBlock& bytes)
{
    const auto* d = static_cast<const uint8_t*>(bytes.getData());
    // Start of image, then the JFIF APP0: "JFIF\0", version, units, densities.
    if (bytes.getSize() < 20 || d[2] != 0xFF || d[3] != 0xE0 || std::memcmp(d + 6, "JFIF", 5) != 0)
        return "no JFIF header";
    const int units = d[13], x = (d[14] << 8) | d[15], y = (d[16] << 8) | d[17];
    if (units == 0 && x == 1 && y == 1)
        return "nothing";
    return wholePair(units == 1 ? "dpi" : units == 2 ? "dpcm" : "aspect", uint32_t(x), uint32_t(y));
}

inline juce::String ofPng(const juce::MemoryBlock& bytes)
{
    const auto* d = static_cast<const uint8_t*>(bytes.getData());
    for (size_t at = 8; at + 12 <= bytes.getSize();)
    {
        const uint32_t length = juce::ByteOrder::bigEndianInt(d + at);
        if (length > bytes.getSize() - at - 12 || std::memcmp(d + at + 4, "IDAT", 4) == 0)
            break;
        if (std::memcmp(d + at + 4, "pHYs", 4) == 0 && length == 9)
        {
            const uint8_t* body = d + at + 8;
            return wholePair(body[8] == 1 ? "per metre" : "aspect", juce::ByteOrder::bigEndianInt(body),
                             juce::ByteOrder::bigEndianInt(body + 4));
        }
        at += 12 + size_t(length);
    }
    return "nothing";
}

struct Rational
{
    uint32_t numerator = 0, denominator = 0;
    double value() const { return double(numerator) / double(denominator); }
};

// XResolution and YResolution as a TIFF holds them in its first directory,
// read from its bytes (libtiff would hand back a float and hide a zero term),
// and where each lies in the file.
inline bool tiffRationals(const juce::MemoryBlock& bytes, Rational& x, Rational& y, size_t* xAt = nullptr,
                          size_t* yAt = nullptr)
{
    const auto* d = static_cast<const uint8_t*>(bytes.getData());
    const size_t size = bytes.getSize();
    if (size < 8)
        return false;
    const bool little = d[0] == 'I';
    const auto get = [&](size_t at, int count)
    {
        uint32_t v = 0;
        for (int i = 0; i < count; ++i)
            v |= uint32_t(d[at + size_t(i)]) << (8 * (little ? i : count - 1 - i));
        return v;
    };
    const size_t first = get(4, 4);
    if (first + 2 > size)
        return false;
    const size_t count = get(first, 2);
    bool sawX = false, sawY = false;
    for (size_t i = 0; i < count && first + 2 + 12 * (i + 1) <= size; ++i)
    {
        const size_t entry = first + 2 + 12 * i;
        const uint32_t tag = get(entry, 2), at = get(entry + 8, 4);
        if ((tag != 282 && tag != 283) || get(entry + 2, 2) != 5 || size_t(at) + 8 > size)
            continue;
        (tag == 282 ? x : y) = {get(at, 4), get(at + 4, 4)};
        (tag == 282 ? sawX : sawY) = true;
        if (size_t* where = tag == 282 ? xAt : yAt)
            *where = at;
    }
    return sawX && sawY;
}

inline bool tiffRationals(const juce::File& file, Rational& x, Rational& y)
{
    juce::MemoryBlock bytes;
    return file.loadFileAsData(bytes) && tiffRationals(bytes, x, y);
}

// By the file's content.
inline juce::String of(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes) || bytes.getSize() < 8)
        return "unreadable";
    const auto* d = static_cast<const uint8_t*>(bytes.getData());
    if (d[0] == 0xFF && d[1] == 0xD8)
        return ofJpeg(bytes);
    if (d[0] == 0x89 && d[1] == 'P')
        return ofPng(bytes);
    return ofTiff(file);
}

// A photo stating its resolution in one of the ways its format allows.
struct Photo
{
    const char* name;
    const char* ending; // ".tif", ".jpg" or ".png"
    // TIFF: ResolutionUnit (0: no resolution tags); JPEG: JFIF units; PNG:
    // pHYs unit (-1: no chunk).
    int unit;
    double x, y;
    // JPEG: the Exif XResolution and YResolution (numerator over
    // denominator) and ResolutionUnit (0: no unit entry; -1: no Exif).
    int exifUnit = -1;
    uint32_t exifNumerator = 0, exifDenominator = 1;
    // The orientation the rows are stored in: TIFF's tag, or an Exif block
    // (JPEG) or eXIf chunk (PNG) that states it. The pixels are left as they
    // are: only what the resolution becomes is looked at.
    uint16_t orientation = 1;
    // The Exif YResolution's numerator where it differs from XResolution's.
    uint32_t exifYNumerator = 0;
    // JPEG: a Photoshop block stating this resolution (ResolutionInfo, pixels
    // per inch) where it is not 0.
    double photoshopX = 0, photoshopY = 0;
    // The Exif YResolution's denominator where it differs from XResolution's
    // (-1: the same).
    int64_t exifYDenominator = -1;
};

// A Photoshop block (APP13) whose one resource is ResolutionInfo: across and
// down in pixels per inch as 16.16 fixed, each shown per inch.
inline std::vector<uint8_t> photoshopBlockOf(double x, double y)
{
    std::vector<uint8_t> block = {'P', 'h', 'o', 't', 'o', 's',  'h',  'o', 'p', ' ', '3', '.', '0',
                                  0,   '8', 'B', 'I', 'M', 0x03, 0xED, 0,   0,   0,   0,   0,   16};
    for (const double value : {x, y})
    {
        PngBytes::appendBig32(block, uint32_t(value * 65536.0 + 0.5));
        block.insert(block.end(), {0, 1, 0, 1});
    }
    return block;
}

// The Exif block of a photo (from "Exif" on), or nothing where it has none.
inline std::vector<uint8_t> exifOf(const Photo& photo)
{
    if (photo.exifUnit < 0 && photo.orientation == 1)
        return {};
    ExifFixtures::Builder b(false);
    ExifFixtures::Directory first;
    if (photo.orientation != 1)
        first.entries.push_back(b.shortEntry(0x0112, photo.orientation));
    if (photo.exifUnit >= 0)
    {
        const uint32_t y = photo.exifYNumerator != 0 ? photo.exifYNumerator : photo.exifNumerator;
        const uint32_t yDenominator =
            photo.exifYDenominator >= 0 ? uint32_t(photo.exifYDenominator) : photo.exifDenominator;
        first.entries.push_back(b.rationalEntry(0x011A, photo.exifNumerator, photo.exifDenominator));
        first.entries.push_back(b.rationalEntry(0x011B, y, yDenominator));
        if (photo.exifUnit > 0)
            first.entries.push_back(b.shortEntry(0x0128, uint16_t(photo.exifUnit)));
    }
    const std::vector<uint8_t> exif = b.section({first});
    return std::vector<uint8_t>(exif.begin() + 2, exif.end());
}

inline bool writeTiffPhoto(const SxImageRgbaBytes& image, const Photo& photo, const juce::File& file)
{
    TIFF* tiff = TIFFOpen(file.getFullPathName().toRawUTF8(), "w");
    if (tiff == nullptr)
        return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(image.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(image.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(image.height));
    if (photo.unit != 0)
    {
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, uint16_t(photo.unit));
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(photo.x));
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(photo.y));
    }
    if (photo.orientation != 1)
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, photo.orientation);
    bool written = true;
    std::vector<uint8_t> row(size_t(image.width) * 3);
    for (int y = 0; y < image.height && written; ++y)
    {
        for (int x = 0; x < image.width; ++x)
            for (int c = 0; c < 3; ++c)
                row[size_t(x) * 3 + size_t(c)] = image.getRow(y)[x * 4 + 1 + c];
        written = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) >= 0;
    }
    TIFFClose(tiff);
    return written;
}

inline bool writePhoto(const SxImageRgbaBytes& image, const Photo& photo, const juce::File& file)
{
    const juce::String ending(photo.ending);
    if (ending == ".tif")
        return writeTiffPhoto(image, photo, file);
    ImageWriteOptions options;
    const std::vector<uint8_t> exif = exifOf(photo);
    if (ending == ".jpg" && !exif.empty())
        options.jpegMarkers.push_back({0xE1, exif});
    if (ending == ".jpg" && photo.photoshopX != 0)
        options.jpegMarkers.push_back({0xED, photoshopBlockOf(photo.photoshopX, photo.photoshopY)});
    juce::MemoryOutputStream encoded;
    if (!encodeImage(image, ending == ".png" ? ImageFileType::png : ImageFileType::jpeg, encoded, options))
        return false;
    std::vector<uint8_t> bytes(static_cast<const uint8_t*>(encoded.getData()),
                               static_cast<const uint8_t*>(encoded.getData()) + encoded.getDataSize());
    if (ending == ".jpg")
    {
        // The encoder's JFIF header states nothing: units and densities as
        // the photo has them.
        if (std::memcmp(bytes.data() + 6, "JFIF", 5) != 0)
            return false;
        const uint16_t x = uint16_t(photo.x), y = uint16_t(photo.y);
        const uint8_t density[5] = {uint8_t(photo.unit), uint8_t(x >> 8), uint8_t(x), uint8_t(y >> 8), uint8_t(y)};
        std::memcpy(bytes.data() + 13, density, 5);
    }
    else
    {
        // pHYs and eXIf right after the header, where writers place them.
        std::vector<uint8_t> chunks;
        if (photo.unit >= 0)
        {
            std::vector<uint8_t> chunk;
            PngBytes::appendBig32(chunk, uint32_t(photo.x));
            PngBytes::appendBig32(chunk, uint32_t(photo.y));
            chunk.push_back(uint8_t(photo.unit));
            PngBytes::appendChunk(chunks, "pHYs", chunk);
        }
        if (!exif.empty())
            PngBytes::appendChunk(chunks, "eXIf", std::vector<uint8_t>(exif.begin() + 6, exif.end()));
        bytes.insert(bytes.begin() + 33, chunks.begin(), chunks.end());
    }
    return file.replaceWithData(bytes.data(), bytes.size());
}

// A photo and what its paintings state in each format ("nothing" where they
// state no resolution).
constexpr const char* nothing = "nothing";
struct Case
{
    Photo photo;
    const char* tif;
    const char* jpg;
    const char* png;
};
} // namespace StatedResolution
