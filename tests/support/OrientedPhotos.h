#pragma once

#include "imaging/ImageFileWriter.h"
#include "imaging/SxImageRgbaBytes.h"
#include "support/PngBytes.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>
#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

// Photo files stored turned or mirrored, as cameras and scanners store them,
// with the orientation that shows them upright: the Exif orientation of a
// JPEG, the eXIf chunk of a PNG or the orientation tag of a TIFF. The stored pictures are made here
// from what the eight codes mean, apart from the program's own turning.
namespace OrientedPhotos
{
// The colours of the upright photo's quadrants: top left, top right, bottom
// left, bottom right. No turn or mirror maps them onto themselves.
inline const std::array<uint32_t, 4> quadrantColours = {
    ColourWord::make(255, 220, 40, 40), ColourWord::make(255, 40, 200, 60), ColourWord::make(255, 40, 60, 220),
    ColourWord::make(255, 230, 210, 40)};

inline SxRef<SxImageRgbaBytes> uprightPhoto(int width, int height)
{
    SxRef<SxImageRgbaBytes> image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->setPixel(quadrantColours[size_t((y >= height / 2) * 2 + (x >= width / 2))], x, y);
    return image;
}

// Where the stored pixel in column c of row r is seen in the photo shown,
// of w x h pixels. The code names the sides of the photo shown on which the
// stored first row and the stored first column lie.
inline std::pair<int, int> shownPosition(int orientation, int c, int r, int w, int h)
{
    switch (orientation)
    {
    case 2:
        return {w - 1 - c, r}; // row 0 at the top, column 0 at the right
    case 3:
        return {w - 1 - c, h - 1 - r}; // row 0 at the bottom, column 0 at the right
    case 4:
        return {c, h - 1 - r}; // row 0 at the bottom, column 0 at the left
    case 5:
        return {r, c}; // row 0 at the left, column 0 at the top
    case 6:
        return {w - 1 - r, c}; // row 0 at the right, column 0 at the top
    case 7:
        return {w - 1 - r, h - 1 - c}; // row 0 at the right, column 0 at the bottom
    case 8:
        return {r, h - 1 - c}; // row 0 at the left, column 0 at the bottom
    default:
        return {c, r};
    }
}

// The picture a file with the orientation stores for the upright photo.
inline SxRef<SxImageRgbaBytes> storedPicture(const SxImageRgbaBytes& upright, int orientation)
{
    const bool sideways = orientation >= 5;
    const int w = upright.width, h = upright.height;
    SxRef<SxImageRgbaBytes> stored =
        SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(sideways ? h : w, sideways ? w : h));
    for (int r = 0; r < stored->height; ++r)
        for (int c = 0; c < stored->width; ++c)
        {
            const auto [x, y] = shownPosition(orientation, c, r, w, h);
            stored->setPixel(upright.getPixel(x, y), c, r);
        }
    return stored;
}

// The Exif segment of a camera that stored its picture turned: orientation
// (tag 0x0112) in the first directory, little-endian.
inline JpegMarkerSegment exifOrientation(uint16_t orientation)
{
    const uint8_t bytes[] = {
        'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, uint8_t(orientation),
        0,   0,   0,   0,   0, 0, 0};
    return {0xe1, std::vector<uint8_t>(std::begin(bytes), std::end(bytes))};
}

enum class Form
{
    jpeg,         // Exif orientation
    tiffStrips,   // 8-bit RGB in strips, LZW with the horizontal predictor
    tiffTiles,    // 8-bit RGB with unassociated alpha in 32 x 32 tiles
    tiff16BitRgb, // 16-bit RGB in strips
    png,          // the Exif orientation in an eXIf chunk before the image data
};

inline const char* formName(Form form)
{
    switch (form)
    {
    case Form::jpeg:
        return "jpeg";
    case Form::tiffStrips:
        return "tiff in strips";
    case Form::tiffTiles:
        return "tiff in tiles";
    case Form::tiff16BitRgb:
        return "16-bit tiff";
    case Form::png:
        return "png";
    }
    return "";
}

// One pixel's samples as the form stores them: 8-bit R, G, B (and A), or
// 16-bit R, G, B that come back as the same 8-bit values.
inline void storeSamples(Form form, uint32_t word, uint8_t* to)
{
    const uint8_t rgba[4] = {ColourWord::red(word), ColourWord::green(word), ColourWord::blue(word),
                             ColourWord::alpha(word)};
    if (form == Form::tiff16BitRgb)
    {
        for (int i = 0; i < 3; ++i)
        {
            const uint16_t wide = uint16_t(rgba[i] * 257);
            std::memcpy(to + i * 2, &wide, 2);
        }
        return;
    }
    for (int i = 0; i < (form == Form::tiffTiles ? 4 : 3); ++i)
        to[i] = rgba[i];
}

inline void writeTiff(const SxImageRgbaBytes& stored, int orientation, Form form, const juce::File& file)
{
    TIFF* tiff = TIFFOpen(file.getFullPathName().toRawUTF8(), "w");
    ASSERT_NE(tiff, nullptr);
    const uint16_t samples = form == Form::tiffTiles ? 4 : 3;
    const size_t pixelBytes = form == Form::tiff16BitRgb ? 6 : samples;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(stored.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(stored.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, form == Form::tiff16BitRgb ? 16 : 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, uint16_t(orientation));
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    if (samples == 4)
    {
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    if (form == Form::tiffTiles)
    {
        const int side = 32;
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, uint32_t(side));
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, uint32_t(side));
        for (int top = 0; top < stored.height; top += side)
            for (int left = 0; left < stored.width; left += side)
            {
                // Libtiff rewrites the buffer with the predictor: a fresh one each tile.
                std::vector<uint8_t> tile(size_t(side * side) * pixelBytes);
                for (int r = 0; r < side && top + r < stored.height; ++r)
                    for (int c = 0; c < side && left + c < stored.width; ++c)
                        storeSamples(form, stored.getPixel(left + c, top + r),
                                     tile.data() + (size_t(r) * side + size_t(c)) * pixelBytes);
                ASSERT_GE(TIFFWriteTile(tiff, tile.data(), uint32_t(left), uint32_t(top), 0, 0), 0);
            }
    }
    else
    {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
        for (int y = 0; y < stored.height; ++y)
        {
            std::vector<uint8_t> row(size_t(stored.width) * pixelBytes);
            for (int x = 0; x < stored.width; ++x)
                storeSamples(form, stored.getPixel(x, y), row.data() + size_t(x) * pixelBytes);
            ASSERT_GE(TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0), 0);
        }
    }
    TIFFClose(tiff);
}

// The upright photo as a file of the form that stores it with the
// orientation; the name gets the form's extension.
inline juce::File writeOriented(const SxImageRgbaBytes& upright, int orientation, Form form, const juce::File& file)
{
    const SxRef<SxImageRgbaBytes> stored = storedPicture(upright, orientation);
    if (form == Form::jpeg)
    {
        const juce::File jpeg = file.withFileExtension("jpg");
        ImageWriteOptions options;
        options.jpegQuality = 95;
        options.jpegMarkers.push_back(exifOrientation(uint16_t(orientation)));
        juce::String reason;
        EXPECT_TRUE(writeImageFile(*stored, jpeg, options, &reason)) << reason;
        return jpeg;
    }
    if (form == Form::png)
    {
        const juce::File png = file.withFileExtension("png");
        juce::String reason;
        EXPECT_TRUE(writeImageFile(*stored, png, {}, &reason)) << reason;
        juce::MemoryBlock written;
        EXPECT_TRUE(png.loadFileAsData(written));
        const auto* bytes = static_cast<const uint8_t*>(written.getData());
        // The chunk holds the Exif data from its TIFF header on, right after
        // the header chunk (8 bytes of signature, 25 of IHDR).
        const std::vector<uint8_t> segment = exifOrientation(uint16_t(orientation)).payload;
        std::vector<uint8_t> withExif(bytes, bytes + 33);
        PngBytes::appendChunk(withExif, "eXIf", std::vector<uint8_t>(segment.begin() + 6, segment.end()));
        withExif.insert(withExif.end(), bytes + 33, bytes + written.getSize());
        EXPECT_TRUE(png.replaceWithData(withExif.data(), withExif.size()));
        return png;
    }
    const juce::File tif = file.withFileExtension("tif");
    writeTiff(*stored, orientation, form, tif);
    return tif;
}

// The mean colour of the middle half of each quadrant, in the order of
// quadrantColours, away from the edges that a JPEG or a painting blurs.
inline std::array<juce::Colour, 4> quadrantMeans(const SxImageRgbaBytes& image)
{
    std::array<juce::Colour, 4> means;
    const int w = image.width / 2, h = image.height / 2;
    for (size_t q = 0; q < 4; ++q)
    {
        const int left = int(q % 2) * w + w / 4, top = int(q / 2) * h + h / 4;
        double sum[3] = {};
        int count = 0;
        for (int y = top; y < top + h / 2; ++y)
            for (int x = left; x < left + w / 2; ++x, ++count)
            {
                const uint32_t word = image.getPixel(x, y);
                sum[0] += ColourWord::red(word);
                sum[1] += ColourWord::green(word);
                sum[2] += ColourWord::blue(word);
            }
        means[q] =
            juce::Colour(uint8_t(sum[0] / count + 0.5), uint8_t(sum[1] / count + 0.5), uint8_t(sum[2] / count + 0.5));
    }
    return means;
}

// The largest difference of one channel between a colour and a quadrant's.
inline int channelDistance(juce::Colour colour, uint32_t quadrant)
{
    return std::max({std::abs(colour.getRed() - ColourWord::red(quadrant)),
                     std::abs(colour.getGreen() - ColourWord::green(quadrant)),
                     std::abs(colour.getBlue() - ColourWord::blue(quadrant))});
}
} // namespace OrientedPhotos
