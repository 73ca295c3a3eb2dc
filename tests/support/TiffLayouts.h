#pragma once

#include "imaging/SxImageRgbaBytes.h"

#include <juce_core/juce_core.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

// TIFF files laid out as editors, converters and cameras write them, made
// through libtiff: samples of any kind and depth (half floats, CIELab, CMYK),
// and files of several images (previews, transparency masks, SubIFDs).
namespace TiffLayouts
{
// How the samples of a pixel are stored.
struct Samples
{
    uint16_t photometric = PHOTOMETRIC_RGB;
    uint16_t bits = 8;
    uint16_t format = SAMPLEFORMAT_UINT;
    uint16_t perPixel = 3;
    uint16_t compression = COMPRESSION_NONE;
    uint16_t predictor = PREDICTOR_NONE;
    std::vector<float> whitePoint; // x and y; none stated when empty
};

// The samples of the pixel at (x, y) as stored, 8 or 16 bits each (half
// floats as their bits, signed numbers as their two's complement).
using SamplesAt = std::function<std::vector<uint16_t>(int x, int y)>;

inline bool write(const juce::File& file, const Samples& layout, int width, int height, const SamplesAt& samplesAt)
{
    TIFF* tiff = TIFFOpen(file.getFullPathName().toRawUTF8(), "w");
    if (tiff == nullptr)
        return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, layout.format);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, layout.perPixel);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression);
    if (layout.predictor != PREDICTOR_NONE)
        TIFFSetField(tiff, TIFFTAG_PREDICTOR, layout.predictor);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(8));
    const uint16_t colours = layout.photometric == PHOTOMETRIC_MINISBLACK  ? 1
                             : layout.photometric == PHOTOMETRIC_SEPARATED ? 4
                                                                           : 3;
    if (layout.perPixel > colours)
    {
        const std::vector<uint16_t> extra(size_t(layout.perPixel - colours), EXTRASAMPLE_UNASSALPHA);
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(extra.size()), extra.data());
    }
    if (layout.whitePoint.size() == 2)
        TIFFSetField(tiff, TIFFTAG_WHITEPOINT, layout.whitePoint.data());
    const size_t sampleBytes = layout.bits / 8;
    std::vector<uint8_t> row(size_t(width) * layout.perPixel * sampleBytes);
    bool written = true;
    for (int y = 0; y < height && written; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const std::vector<uint16_t> samples = samplesAt(x, y);
            for (size_t s = 0; s < layout.perPixel; ++s)
            {
                uint8_t* to = row.data() + (size_t(x) * layout.perPixel + s) * sampleBytes;
                if (sampleBytes == 2)
                    std::memcpy(to, &samples[s], 2);
                else
                    *to = uint8_t(samples[s]);
            }
        }
        // libtiff's predictors rewrite the row they are given.
        std::vector<uint8_t> copy = row;
        written = TIFFWriteScanline(tiff, copy.data(), uint32_t(y), 0) >= 0;
    }
    TIFFClose(tiff);
    return written;
}

// A number as a half float (IEEE 754 binary16), rounded to the nearest; for
// 0 and numbers within the half floats' normal range.
inline uint16_t half(float value)
{
    if (value == 0.0f)
        return 0;
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    const uint32_t sign = (bits >> 16) & 0x8000;
    const uint32_t exponent = ((bits >> 23) & 0xff) - 127 + 15;
    const uint32_t mantissa = bits & 0x7fffff;
    return uint16_t((sign | (exponent << 10) | (mantissa >> 13)) + ((mantissa >> 12) & 1));
}

// L*, a* and b* as a CIELab TIFF stores them at 8 or 16 bits a sample.
inline std::vector<uint16_t> lab(int bits, float lightness, float a, float b)
{
    if (bits == 8)
        return {uint16_t(std::lround(lightness * 255.0f / 100.0f)), uint16_t(uint8_t(int8_t(std::lround(a)))),
                uint16_t(uint8_t(int8_t(std::lround(b))))};
    return {uint16_t(std::lround(lightness * 65535.0f / 100.0f)), uint16_t(int16_t(std::lround(a * 256.0f))),
            uint16_t(int16_t(std::lround(b * 256.0f)))};
}

// One image of a file of several: the photo, a preview (reduced resolution)
// or a transparency mask, with the images a SubIFD tag lists under it,
// stored as 8-bit RGB or in a way that cannot be read or is no photo.
struct Page
{
    enum Kind
    {
        photo,
        preview,
        mask,
        markedMask // a photo's pixels marked as a transparency mask, as a tag editor leaves them
    };
    enum Storage
    {
        rgb,
        cutShort, // 8-bit RGB whose pixel data stops after its first strip
        cmyk16,   // CMYK at 16 bits a sample, which the reader refuses
        oneBit    // black and white, set where red is 128 or more
    };
    const SxImageRgbaBytes* image;
    Kind kind;
    float dpi;
    std::vector<Page> subImages;
    Storage storage = rgb;
    uint16_t orientation = 0; // none stated when 0
};

// Writes the page's directory and then those of its SubIFDs; a mask at one
// bit a pixel, set where the image is not clear.
inline bool writePage(TIFF* tiff, const Page& page)
{
    const SxImageRgbaBytes& image = *page.image;
    const bool mask = page.kind == Page::mask;
    const bool bits = mask || page.storage == Page::oneBit;
    const bool cmyk = !mask && page.storage == Page::cmyk16;
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE,
                 uint32_t(page.kind == Page::preview              ? FILETYPE_REDUCEDIMAGE
                          : mask || page.kind == Page::markedMask ? FILETYPE_MASK
                                                                  : 0));
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(image.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(image.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits ? 1 : cmyk ? 16 : 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, bits ? 1 : cmyk ? 4 : 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                 mask   ? PHOTOMETRIC_MASK
                 : bits ? PHOTOMETRIC_MINISBLACK
                 : cmyk ? PHOTOMETRIC_SEPARATED
                        : PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 8);
    if (page.dpi > 0.0f) // none stated at 0
    {
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, page.dpi);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, page.dpi);
    }
    if (page.orientation != 0)
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, page.orientation);
    if (!page.subImages.empty())
    {
        // libtiff fills in the offsets as the next directories are written.
        const std::vector<uint64_t> offsets(page.subImages.size(), 0);
        TIFFSetField(tiff, TIFFTAG_SUBIFD, uint16_t(offsets.size()), offsets.data());
    }
    std::vector<uint8_t> row(bits ? size_t(image.width + 7) / 8 : size_t(image.width) * (cmyk ? 8 : 3));
    const int rows = page.storage == Page::cutShort ? std::min(8, image.height) : image.height;
    for (int y = 0; y < rows; ++y)
    {
        std::fill(row.begin(), row.end(), uint8_t(0));
        for (int x = 0; x < image.width; ++x)
        {
            const uint8_t* p = image.getRow(y) + x * 4;
            if (bits)
                row[size_t(x) / 8] |= uint8_t((mask ? p[0] != 0 : p[1] >= 128) ? 0x80 >> (x % 8) : 0);
            else if (cmyk)
                for (int c = 0; c < 3; ++c)
                {
                    const uint16_t ink = uint16_t((255 - p[1 + c]) * 257);
                    std::memcpy(&row[size_t(x) * 8 + size_t(c) * 2], &ink, 2);
                }
            else
                for (int c = 0; c < 3; ++c)
                    row[size_t(x) * 3 + size_t(c)] = p[1 + c];
        }
        if (TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) < 0)
            return false;
    }
    if (TIFFWriteDirectory(tiff) == 0)
        return false;
    for (const Page& sub : page.subImages)
        if (!writePage(tiff, sub))
            return false;
    return true;
}

inline bool writePages(const juce::File& file, bool big, const std::vector<Page>& pages)
{
    TIFF* tiff = TIFFOpen(file.getFullPathName().toRawUTF8(), big ? "w8" : "w");
    if (tiff == nullptr)
        return false;
    bool written = true;
    for (const Page& page : pages)
        written = written && writePage(tiff, page);
    TIFFClose(tiff);
    return written;
}
} // namespace TiffLayouts
