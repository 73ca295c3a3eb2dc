#pragma once

#include "imaging/ImageResolution.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

class SxImageRgbaBytes;

// The one way the program writes an image file: PNG, JPEG or TIFF chosen by
// the destination's extension, written beside the destination and renamed
// over it only when every byte reached the disk, so a failed save keeps the
// old file. The encoders report failure instead of crashing (full disk,
// failing stream).

enum class ImageFileType
{
    unknown,
    png,
    jpeg,
    tiff
};

// ".png" → PNG; ".jpg", ".jpeg" → JPEG; ".tif", ".tiff" → TIFF (any case);
// anything else is unknown and is not written.
ImageFileType imageFileTypeForFile(const juce::File& file);

// One header segment copied into a written JPEG, e.g. the Exif APP1 of the
// photo the painting came from: the marker (0xE1..0xEF for APP1..APP15, 0xFE
// for a comment) and its payload without the two length bytes (at most
// 65533 bytes). Other markers are not copied.
struct JpegMarkerSegment
{
    int marker = 0;
    std::vector<uint8_t> payload;
};

struct ImageWriteOptions
{
    // JPEG quality, 1..100.
    int jpegQuality = 92;
    // The resolution, written in its unit where it states one (PNG pHYs,
    // JPEG JFIF density, TIFF X/YResolution with ResolutionUnit); nothing is
    // written where it states nothing, and a JPEG's JFIF header then says
    // "no unit, square pixels".
    ImageResolution resolution;
    // JPEG only: segments written after the JFIF header, in order.
    std::vector<JpegMarkerSegment> jpegMarkers;
    // A colour profile (ICC) for the image's RGB numbers, written in every
    // type: JPEG APP2 chunks after the segments above, a PNG iCCP chunk, the
    // TIFF ICC tag. A profile that does not describe RGB is not written.
    std::vector<uint8_t> iccProfile;
    // TIFF only: four samples with unassociated alpha even when every pixel
    // is opaque, and no compression (the form the saved painting takes).
    bool tiffAlwaysAlpha = false;
    bool tiffCompressed = true;
    // PNG only: zlib's compression level, 0 to 9; below 0 zlib's default.
    // A level given here is written for speed: one filter for every row, the
    // rows deflated in bands on all cores, level 1 with Huffman codes alone.
    int pngCompressionLevel = -1;
};

// The level paintings are saved at: they are large and full of fine texture,
// where zlib's higher levels take many times longer for a sixth of the size.
constexpr int paintingPngCompressionLevel = 1;

// True when some pixel's alpha is below 255 (flattening would change it).
bool anyPixelTransparent(const SxImageRgbaBytes& image);

// Alpha is kept in PNG (when any pixel is not opaque) and in TIFF (as
// unassociated alpha); JPEG has none and takes the colour bytes as they are
// (flatten first where transparency matters).

// Why the destination cannot be written (unknown extension, a folder, a
// missing or read-only folder, a read-only file), or empty: lets a caller
// refuse before a long render.
juce::String checkImageDestination(const juce::File& destination);

// Writes the image to the destination in the type of its extension. False
// with a sentence for the user in failureReason when anything fails; the
// destination is then untouched.
bool writeImageFile(const SxImageRgbaBytes& image, const juce::File& destination, const ImageWriteOptions& options = {},
                    juce::String* failureReason = nullptr);

// The encoders on their own, into any stream; false when the stream refuses
// a write or the image is empty. A TIFF goes to the stream as it is made and
// then back to patch its header: its stream must be able to go back to a
// position it has passed (files and memory streams can).
bool encodeImage(const SxImageRgbaBytes& image, ImageFileType type, juce::OutputStream& out,
                 const ImageWriteOptions& options = {}, juce::String* failureReason = nullptr);
