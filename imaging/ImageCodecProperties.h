#pragma once

#include "imaging/ImageFileWriter.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

// A photo's resolution and its JPEG header segments travel with the decoded
// image in its property set, so that a painting saved from it keeps them:
//   "resX", "resY", "resUnit"  the resolution the file states, in its unit (see
//                              ImageResolution.h); absent where it states none
//   "originalImageHadAlpha"    bool
//   "markerCount"              JPEG: number of kept comment and APPn segments
//   "Marker<i>", "MarkerData<i>"  each kept segment's code and bytes, in file order
//   "exifOrientation"          PNG: the orientation (2 to 8) its eXIf chunk states;
//                              the pixels are as stored, the photo loaders turn them
//   "iccProfile"               PNG: the profile of its iCCP chunk, as libpng checked and
//                              inflated it (see IccProfile.h)
// The PNG and JPEG formats of this layer set them when decoding and honour
// them when encoding.
namespace ImageCodecProperties
{
// Whether a segment's bytes begin with the first length bytes of text (its
// identifier, such as "Exif\0\0").
bool startsWith(const juce::MemoryBlock& segment, const char* text, size_t length);

// PNG: the resolution of a pHYs chunk (ImageResolution::fromPngPhys), nothing
// without one; "originalImageHadAlpha" from the header;
// "exifOrientation" from the first eXIf chunk before the image data (where
// viewers read it), when it states a turn or a mirror.
void readPngProperties(const uint8_t* data, size_t size, juce::NamedValueSet& properties);

// The orientation code of Exif data that starts at its TIFF header, as a
// PNG's eXIf chunk holds it: the first directory's orientation (one SHORT),
// 1 to 8; 0 when there is none or the data is damaged. Every offset is
// checked against the data.
int readExifOrientation(const uint8_t* tiff, size_t size);

// Removes "exifOrientation" from the properties and returns it: 1 (as
// stored) when it is absent or not a code from 1 to 8.
int takeExifOrientation(juce::NamedValueSet& properties);

// JPEG: every comment and APP0..APP15 segment before the scan is kept, and
// the resolution of the first JFIF header (ImageResolution::fromJfif).
// "originalImageHadAlpha" is false.
void readJpegProperties(const uint8_t* data, size_t size, juce::NamedValueSet& properties);

// What the writer needs from the properties: the resolution (none where they
// state none) and, for JPEG, the kept segments except the headers the
// encoder writes itself (JFIF, Adobe).
ImageWriteOptions writeOptionsFromProperties(const juce::NamedValueSet& properties, ImageFileType type);

// Sets the orientation of an Exif segment ("Exif\0\0" then a TIFF header)
// to 1, upright, in place, as a SHORT also where the photo stored a LONG (the
// JPEG reader honours both). False when the segment holds no orientation or
// is damaged; every offset is checked against the segment.
bool markExifUpright(uint8_t* data, size_t size);

// Marks every kept Exif segment upright: the pixels were turned by their
// orientation, so a saved copy must not ask viewers to turn them again.
// Returns the number of segments changed.
int markKeptMetadataUpright(juce::NamedValueSet& properties);
} // namespace ImageCodecProperties
