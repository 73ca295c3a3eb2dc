#pragma once

#include <juce_graphics/juce_graphics.h>

// The first bytes of a preset file, read once and checked against the file's
// length, for every reader of presets: the application applying one, the
// preview renderer, the preset files and the preset strip's thumbnails.
//
//   "VER3"  int32 thumbnail offset, int32 thumbnail length, binary pairs, then
//           the JPEG thumbnail from the offset to the end of the file;
//   "VER2"  binary pairs straight after the magic, no thumbnail;
//   other   the whole file is an XML property list.
//
// Presets are shared between users, so the offset stored in the file is
// outside input: a thumbnail is offered only when it lies after the header,
// inside the file and within kMaxPresetThumbnailBytes.
enum class PresetFileForm
{
    propertyList,
    ver2,
    ver3
};

struct PresetFileHeader
{
    PresetFileForm form = PresetFileForm::propertyList;
    // Where the binary pairs start (4 or 12); 0 for a property list.
    juce::int64 settingsOffset = 0;
    // The embedded thumbnail's bytes; length 0 when there is none that can be trusted.
    juce::int64 thumbnailOffset = 0;
    juce::int64 thumbnailLength = 0;

    bool isBinary() const { return form != PresetFileForm::propertyList; }
    bool hasThumbnail() const { return thumbnailLength > 0; }
};

// A thumbnail is a 400 x 400 JPEG of some tens of kilobytes; anything larger
// than this is not one. The same holds for a thumbnail beside the preset.
constexpr juce::int64 kMaxPresetThumbnailBytes = 4 * 1024 * 1024;
// A thumbnail that claims more pixels than this is damaged: decoding it
// would take the memory and time of a huge photo for a few hundred pixels
// shown (a photo-sized picture used as a thumbnail still passes).
constexpr juce::int64 kMaxPresetThumbnailPixels = juce::int64(4096) * 4096;
// The strip decodes thumbnails while it paints, and a progressive JPEG costs
// a pass over all of its pixels for every scan, however few bytes the scan
// holds (16 megapixels in 80 scans took a second, in 14 scans refining bit by
// bit a quarter of one). A thumbnail's scans times its pixels stay within
// this: 16 scans of 2048 x 2048, libjpeg's 10 of colour up to 6.7 megapixels,
// a baseline picture of any size the pixel bound lets through; one with more
// is shown as a damaged one.
constexpr juce::int64 kMaxPresetThumbnailScanPixels = juce::int64(16) * 2048 * 2048;
constexpr juce::int64 kPresetVer3HeaderBytes = 12;

// Reads the header from the start of the stream, whose total length must be
// known for a thumbnail to be offered. Leaves the stream where it stopped.
PresetFileHeader readPresetFileHeader(juce::InputStream& in);
// The same for a file; a file that cannot be opened reads as a property list
// with no thumbnail.
PresetFileHeader readPresetFileHeader(const juce::File& file);

// The embedded thumbnail's bytes (empty when there is none to trust).
juce::MemoryBlock readPresetThumbnailBytes(juce::InputStream& in);
// The side of the square thumbnails the program writes.
constexpr int kPresetThumbnailSide = 400;

// Thumbnails are JPEG, decoded for showing in a square of `shownSide`: no
// larger than it takes to cover that square (see decodeJpegToCover), and
// refused past kMaxPresetThumbnailPixels or kMaxPresetThumbnailScanPixels. A null
// image when there is none, it is not a JPEG, it is damaged or claims too
// much.
juce::Image decodePresetThumbnail(const void* jpeg, size_t size, int shownSide = kPresetThumbnailSide);
// The embedded thumbnail of a preset file.
juce::Image loadPresetThumbnail(juce::InputStream& in, int shownSide = kPresetThumbnailSide);
juce::Image loadPresetThumbnail(const juce::File& presetFile, int shownSide = kPresetThumbnailSide);
// A thumbnail file beside the preset (the same name with ".jpg"), refused
// past kMaxPresetThumbnailBytes.
juce::Image loadPresetThumbnailFile(const juce::File& thumbnailFile, int shownSide = kPresetThumbnailSide);
