#pragma once

#include "imaging/ImageFileWriter.h"
#include "imaging/ImageResolution.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

// A photo's resolution and its JPEG header segments travel with the decoded
// image in its property set, so that a painting saved from it keeps them:
//   "resX", "resY", "resUnit"  the resolution the file states, in its unit (see
//                              ImageResolution.h); absent where it states none
//   "originalImageHadAlpha"    bool
//   "jpegSegments"             JPEG: the kept comment and APPn segments, each with its
//                              code and bytes, in file order (jpegSegmentsOf)
//   "exifOrientation"          PNG: the orientation (2 to 8) its eXIf chunk states;
//                              the pixels are as stored, the photo loaders turn them
//   "turnedByQuarter"          JPEG: true when the pixels were turned upright by a
//                              quarter, so that the kept segments describe them turned
//   "iccProfile"               PNG: the profile of its iCCP chunk, as libpng checked and
//                              inflated it (see IccProfile.h)
// The PNG and JPEG formats of this layer set them when decoding and honour
// them when encoding.
namespace ImageCodecProperties
{
// PNG: the resolution of a pHYs chunk (ImageResolution::fromPngPhys) or of
// the first eXIf chunk before the image data (readExifResolution), the pHYs
// first unless it states only an aspect ratio and the Exif a size per unit;
// nothing without either; "originalImageHadAlpha" from the header;
// "exifOrientation" from that eXIf chunk (where viewers read it), when it
// states a turn or a mirror.
void readPngProperties(const uint8_t* data, size_t size, juce::NamedValueSet& properties);

// The orientation code of Exif data that starts at its TIFF header, as a
// PNG's eXIf chunk holds it: the first directory's orientation, 1 to 8, read
// as the JPEG reader reads it (ExifNumbers: one number of any number type, a
// LONG as well as the SHORT the tag is); 0 when there is none or the data is
// damaged. Every offset is checked against the data.
int readExifOrientation(const uint8_t* tiff, size_t size);

// The resolution the first directory of Exif data states (XResolution,
// YResolution and ResolutionUnit, inches without it), read as the JPEG reader
// and the Exif fitting read it (ExifNumbers::resolution): of the stored rows;
// one stated alone stands for both; nothing where either is of no size (0,
// 1/0) or the unit is none of Exif's. Every offset is checked.
ImageResolution readExifResolution(const uint8_t* tiff, size_t size);

// Removes "exifOrientation" from the properties and returns it: 1 (as
// stored) when it is absent or not a code from 1 to 8.
int takeExifOrientation(juce::NamedValueSet& properties);

// The kept header segments of a JPEG, in file order, within bounds: a photo
// has a handful, and one holding thousands is hostile or broken. Each kind of
// content (Exif, XMP, extended XMP, ICC chunks, Photoshop blocks, comments) is
// bounded on its own, and segments of no such kind (FlashPix, multi-picture
// indexes, JFIF, segments of unknown makers) have bounds of their own, so
// that a flood of one never crowds out another. Segments are added in file
// order; one past its bounds is dropped.
class JpegSegmentKeeper
{
public:
    // An ICC profile takes up to 255 APP2 chunks, the most any kind of
    // content needs. A segment holds at most 65533 bytes, so that bounds a
    // kind's bytes too.
    static constexpr size_t mostOfOneKind = 256;
    static constexpr size_t mostSegmentBytes = 65533;
    // Segments that carry none of the kinds above: at most mostOfOneKind of
    // each marker and this many bytes in all.
    static constexpr size_t mostOtherBytes = size_t(32) << 20;

    // False when the segment was dropped.
    bool add(int marker, const uint8_t* payload, size_t size);
    bool isEmpty() const { return segments.empty(); }
    // Stores what was kept as "jpegSegments" (nothing when nothing was).
    void storeIn(juce::NamedValueSet& properties);

private:
    enum Kind
    {
        exif,
        xmp,
        extendedXmp,
        iccChunk,
        photoshop,
        comment,
        contentKinds
    };
    std::vector<JpegMarkerSegment> segments;
    size_t perKind[contentKinds] = {};
    size_t otherPerMarker[256] = {};
    size_t otherBytes = 0;
};

// The kept header segments in the properties, in file order; empty when
// there are none. The list is shared by copies of the properties (so two
// decodes of one file hold equal lists that do not compare equal as
// properties): change it through setJpegSegments, which removes an empty one.
const std::vector<JpegMarkerSegment>& jpegSegmentsOf(const juce::NamedValueSet& properties);
void setJpegSegments(juce::NamedValueSet& properties, std::vector<JpegMarkerSegment> segments);

// JPEG: every comment and APP0..APP15 segment before the scan is kept, within
// the keeper's bounds, and the resolution of the first JFIF header
// (ImageResolution::fromJfif).
// "originalImageHadAlpha" is false.
void readJpegProperties(const uint8_t* data, size_t size, juce::NamedValueSet& properties);

// What the writer needs from the properties: the resolution (none where they
// state none) and, for JPEG, the kept segments except the headers the
// encoder writes itself (JFIF, Adobe).
ImageWriteOptions writeOptionsFromProperties(const juce::NamedValueSet& properties, ImageFileType type);

// Sets the orientation of an Exif segment ("Exif\0\0" then a TIFF header)
// to 1, upright, in place, as a SHORT also where the photo stored it as
// another number type (the readers honour every one); where it was a quarter
// turn (5 to 8) the X and Y resolution swap too (swapExifResolution). False
// when the segment holds no orientation number or is damaged; every offset is
// checked against the segment.
bool markExifUpright(uint8_t* data, size_t size);

// Marks every kept Exif segment upright: the pixels were turned by their
// orientation, so a saved copy must not ask viewers to turn them again.
// Notes too whether that turn was by a quarter (5 to 8), which swaps what
// every kept resolution measures (turnedByQuarter). Returns the number of
// segments changed.
int markKeptMetadataUpright(juce::NamedValueSet& properties, int orientation);

// True when the pixels were turned upright by a quarter on loading: the
// resolutions the kept segments state (XMP, Photoshop) swap across and down.
bool turnedByQuarter(const juce::NamedValueSet& properties);
} // namespace ImageCodecProperties
