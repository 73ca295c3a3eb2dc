/*
 * Carries a photo's metadata from the encoded file into the property set of the decoded image and
 * from there to the writer. readPngProperties and readJpegProperties walk the file's headers
 * without decoding pixels; JPEG segments pass through a JpegSegmentKeeper into a shared list that
 * is replaced, not edited. Once a loader has turned the pixels, markKeptMetadataUpright rewrites
 * the kept Exif to match, and writeOptionsFromProperties later selects what the encoder is given.
 * The Exif functions use ExifNumbers on a TiffBytes view, where directory or entry 0 means there
 * is none.
 */
#include "imaging/ImageCodecProperties.h"

#include "imaging/ExifForImage.h"
#include "imaging/ExifNumbers.h"
#include "imaging/IccProfile.h"
#include "imaging/ImageResolution.h"
#include "imaging/PhotoshopBlockForImage.h"
#include "imaging/SmallHelpers.h"
#include "imaging/TiffBytes.h"
#include "imaging/XmpForImage.h"

#include <cstring>

namespace
{
constexpr int jpegComment = 0xFE;
constexpr int jpegApp0 = 0xE0;
constexpr int jpegApp1 = 0xE1;
constexpr int jpegApp13 = 0xED;
constexpr int jpegApp14 = 0xEE;

// The encoder writes its own JFIF header, and an Adobe segment describes the
// colour transform of the old file, not of the new one.
bool isHeaderTheEncoderWrites(int marker, const std::vector<uint8_t>& data)
{
    // The comparisons below read five bytes.
    if (data.size() <= 4)
        return false;
    if (marker == jpegApp0 && std::memcmp(data.data(), "JFIF\0", 5) == 0)
        return true;
    return (marker == jpegApp0 || marker == jpegApp14) && std::memcmp(data.data(), "Adobe", 5) == 0;
}

// The list behind "jpegSegments": copies of the properties share it, so it
// is never changed once stored.
struct SegmentList : juce::ReferenceCountedObject
{
    explicit SegmentList(std::vector<JpegMarkerSegment> list) : segments(std::move(list)) {}
    const std::vector<JpegMarkerSegment> segments;
};

constexpr const char* segmentsKey = "jpegSegments";
constexpr const char* turnedKey = "turnedByQuarter";
} // namespace

namespace ImageCodecProperties
{
void readPngProperties(const uint8_t* data, size_t size, juce::NamedValueSet& properties)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 8 || std::memcmp(data, signature, 8) != 0)
        return;
    bool hadAlpha = false;
    bool sawExif = false;
    ImageResolution phys, exif;
    // Chunks up to the first image data: lengths from the file are checked
    // against what is left of it.
    for (size_t at = 8; size - at >= 12;)
    {
        // A chunk takes 12 bytes besides its body: length, type and checksum. The loop's condition
        // ensures that these are there.
        const uint32_t length = juce::ByteOrder::bigEndianInt(data + at);
        const uint8_t* type = data + at + 4;
        const uint8_t* body = data + at + 8;
        // Comparing with what is left, instead of adding to a length from the file, cannot
        // overflow. It also keeps at from passing size, so size - at in the loop condition does
        // not wrap.
        if (length > size - at - 12)
            break;
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0)
            break;
        if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13)
        {
            // Bit 4 of the colour type marks an alpha channel: types 4 and 6 have it, while 0, 2
            // and 3 can still become transparent through a tRNS chunk.
            const uint8_t colourType = body[9];
            hadAlpha = (colourType & 4) != 0;
        }
        else if (std::memcmp(type, "tRNS", 4) == 0)
        {
            hadAlpha = true;
        }
        else if (std::memcmp(type, "pHYs", 4) == 0 && length == 9)
        {
            phys = ImageResolution::fromPngPhys(juce::ByteOrder::bigEndianInt(body),
                                                juce::ByteOrder::bigEndianInt(body + 4), body[8]);
        }
        else if (std::memcmp(type, "eXIf", 4) == 0 && !sawExif)
        {
            // Only the first counts, as for libpng.
            sawExif = true;
            // Orientation 1 is not stored, since takeExifOrientation returns 1 when the property
            // is absent.
            const int orientation = readExifOrientation(body, length);
            if (orientation >= 2 && orientation <= 8)
                properties.set("exifOrientation", orientation);
            exif = readExifResolution(body, length);
        }
        at += 12 + size_t(length);
    }
    // The PNG's own chunk first, unless it states only an aspect ratio and
    // the Exif a size per unit.
    const bool exifFirst = exif.hasUnit() ? !phys.hasUnit() : !phys.isStated();
    (exifFirst ? exif : phys).storeIn(properties);
    // Reached after an early break as well, so a PNG that is cut short still gets the property:
    // false if its header could not be read.
    properties.set("originalImageHadAlpha", hadAlpha);
}

bool JpegSegmentKeeper::add(int marker, const uint8_t* payload, size_t size)
{
    // The marker is an index into otherPerMarker, so its range has to be checked here. A null
    // payload is accepted when the size is 0.
    if (marker < 0 || marker > 0xFF || size > mostSegmentBytes || (payload == nullptr && size > 0))
        return false;
    // contentKinds stands for none of the known kinds. APP1 carries three different kinds, so the
    // payload decides along with the marker.
    int kind = contentKinds;
    if (marker == jpegComment)
        kind = comment;
    else if (marker == jpegApp1 && startsWith(payload, size, "Exif\0"))
        kind = exif;
    else if (marker == jpegApp1 && isXmpPacket(payload, size))
        kind = xmp;
    else if (marker == jpegApp1 && isExtendedXmp(payload, size))
        kind = extendedXmp;
    else if (IccProfile::isJpegChunk(marker, payload, size))
        kind = iccChunk;
    else if (marker == jpegApp13 && isPhotoshopBlock(payload, size))
        kind = photoshop;

    if (kind < contentKinds)
    {
        // Each kind has its own count: after 256 comments the next one is dropped, but an Exif
        // segment is still taken.
        if (perKind[kind] >= mostOfOneKind)
            return false;
        ++perKind[kind];
    }
    else
    {
        // otherBytes never exceeds mostOtherBytes, so the subtraction cannot wrap. With 33500000
        // of the 33554432 bytes used, a segment of 60000 is dropped and one of 50000 still fits. A
        // dropped segment uses up neither limit.
        if (otherPerMarker[marker] >= mostOfOneKind || size > mostOtherBytes - otherBytes)
            return false;
        ++otherPerMarker[marker];
        otherBytes += size;
    }
    // The bytes are copied, so the caller's buffer need not outlive the call.
    segments.push_back({marker, std::vector<uint8_t>(payload, payload + size)});
    return true;
}

void JpegSegmentKeeper::storeIn(juce::NamedValueSet& properties)
{
    // With nothing kept, a list already in the properties is left alone; setJpegSegments would
    // remove it if given an empty one.
    if (!segments.empty())
        setJpegSegments(properties, std::move(segments));
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    segments.clear();
}

const std::vector<JpegMarkerSegment>& jpegSegmentsOf(const juce::NamedValueSet& properties)
{
    // Gives the returned reference something to refer to when there is no list. Otherwise the
    // reference stays valid only while some copy of the properties holds the list, so copy the
    // segments before replacing it.
    static const std::vector<JpegMarkerSegment> none;
    // The cast yields null for a value of another type under this name, which then counts as no
    // list.
    if (const juce::var* value = properties.getVarPointer(segmentsKey))
        if (const auto* list = dynamic_cast<const SegmentList*>(value->getObject()))
            return list->segments;
    return none;
}

void setJpegSegments(juce::NamedValueSet& properties, std::vector<JpegMarkerSegment> segments)
{
    // An empty list is removed rather than stored, so having no segments has one form. A stored
    // list is reference counted and freed with the last property set that holds it.
    if (segments.empty())
        properties.remove(segmentsKey);
    else
        properties.set(segmentsKey, juce::var(new SegmentList(std::move(segments))));
}

void readJpegProperties(const uint8_t* data, size_t size, juce::NamedValueSet& properties)
{
    // Set before the signature is checked, so data that is no JPEG gets it too.
    properties.set("originalImageHadAlpha", false);
    bool sawJfif = false;
    JpegSegmentKeeper kept;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8)
    {
        size_t at = 2;
        while (at + 1 < size)
        {
            if (data[at] != 0xFF)
                break;
            const int marker = data[at + 1];
            if (marker == 0xFF)
            {
                // Moves one byte, not two, so that in FF FF E1 the second FF pairs with E1.
                ++at; // fill byte
                continue;
            }
            at += 2;
            if (marker == 0xD9 || marker == 0xDA)
                break; // the end, or the scan: no header segment follows
            // These markers stand alone; reading a length after one would take the next marker for
            // a number.
            if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
                continue; // no length
            if (size - at < 2)
                break;
            // The length counts its own two bytes: 00 10 means 16, so 14 bytes of payload follow.
            // Anything below 2 is damaged, and would make length - 2 wrap further down.
            const size_t length = (size_t(data[at]) << 8) | data[at + 1];
            if (length < 2 || length > size - at)
                break;
            // The first JFIF header's density (units byte, then two big-endian numbers).
            if (marker == jpegApp0 && !sawJfif && length >= 2 + 12 && std::memcmp(data + at + 2, "JFIF\0", 5) == 0)
            {
                sawJfif = true;
                // In the payload the name takes 5 bytes and the version 2, so the density starts
                // at 7. Its five bytes end at 12, hence the minimum length of 2 + 12. The bytes 00
                // 48 read as 72.
                const uint8_t* density = data + at + 2 + 7;
                ImageResolution::fromJfif(density[0], (density[1] << 8) | density[2], (density[3] << 8) | density[4])
                    .storeIn(properties);
            }
            // The result is ignored: a segment over its bounds is left out and the walk goes on.
            if (marker == jpegComment || (marker >= jpegApp0 && marker <= jpegApp0 + 15))
                kept.add(marker, data + at + 2, length - 2);
            at += length;
        }
    }
    // Runs after a break at damaged data too, so the segments before the damage are kept.
    kept.storeIn(properties);
}

ImageWriteOptions writeOptionsFromProperties(const juce::NamedValueSet& properties, ImageFileType type)
{
    ImageWriteOptions options;
    // Other file types get the resolution alone, as marker segments belong to JPEG.
    options.resolution = ImageResolution::fromProperties(properties);
    if (type != ImageFileType::jpeg)
        return options;
    for (const JpegMarkerSegment& segment : jpegSegmentsOf(properties))
        if (!isHeaderTheEncoderWrites(segment.marker, segment.payload))
            options.jpegMarkers.push_back(segment);
    return options;
}

int readExifOrientation(const uint8_t* tiff, size_t size)
{
    if (tiff == nullptr)
        return 0;
    // The reader only reads through its pointer here.
    TiffBytes exif{const_cast<uint8_t*>(tiff), size, false};
    const size_t directory = ExifNumbers::firstDirectory(exif);
    // A directory without the tag gives entry 0, which is passed on to ExifNumbers::orientation as
    // it is.
    return directory == 0 ? 0 : ExifNumbers::orientation(exif, ExifNumbers::orientationEntry(exif, directory));
}

ImageResolution readExifResolution(const uint8_t* tiff, size_t size)
{
    if (tiff == nullptr)
        return {};
    // The reader only reads through its pointer here.
    TiffBytes exif{const_cast<uint8_t*>(tiff), size, false};
    const size_t directory = ExifNumbers::firstDirectory(exif);
    if (directory == 0)
        return {};
    return ExifNumbers::resolution(exif, ExifNumbers::resolutionEntries(exif, directory));
}

int takeExifOrientation(juce::NamedValueSet& properties)
{
    const int orientation = properties.getWithDefault("exifOrientation", 1);
    // Removed as it is read, so that a second call returns 1 and the same turn is not applied
    // twice.
    properties.remove("exifOrientation");
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

bool markExifUpright(uint8_t* data, size_t size)
{
    // Six bytes of name and at least the eight of a TIFF header must be there.
    if (size < 6 + 8 || std::memcmp(data, "Exif\0\0", 6) != 0)
        return false;
    // A view into the segment itself, so the writes below change the caller's bytes. Its offsets
    // count from the TIFF header, six bytes in.
    TiffBytes exif{data + 6, size - 6, false};
    const size_t directory = ExifNumbers::firstDirectory(exif);
    const size_t entry = directory == 0 ? 0 : ExifNumbers::orientationEntry(exif, directory);
    // Nothing has been written yet, so a segment refused here is unchanged.
    if (entry == 0 || !ExifNumbers::firstNumber(exif, entry))
        return false;
    // A quarter turn swaps what a pixel measures across and down.
    if (ExifNumbers::orientation(exif, entry) >= 5)
        swapExifResolution(data, size);
    // Has to follow the quarter turn test, which needs the old orientation. An entry holds its
    // type at 2, its count at 4 and its value at 8.
    exif.write16(entry + 2, 3); // a SHORT, as the tag is defined
    exif.write32(entry + 4, 1);
    // A SHORT fills just the first two of the four value bytes, so all four are cleared first and
    // nothing of a wider old number remains.
    exif.write32(entry + 8, 0);
    exif.write16(entry + 8, 1);
    return true;
}

int markKeptMetadataUpright(juce::NamedValueSet& properties, int orientation)
{
    // The mark is removed for other orientations, so one left from an earlier call does not
    // survive.
    if (orientation >= 5 && orientation <= 8)
        properties.set(turnedKey, true);
    else
        properties.remove(turnedKey);
    int changed = 0;
    // A copy, because the stored list is shared with other property sets and must not change under
    // them.
    std::vector<JpegMarkerSegment> segments = jpegSegmentsOf(properties);
    for (JpegMarkerSegment& segment : segments)
        if (segment.marker == 0xE1 && markExifUpright(segment.payload.data(), segment.payload.size()))
            ++changed;
    // Without a changed segment the copy is discarded and the properties go on sharing the old
    // list.
    if (changed > 0)
        setJpegSegments(properties, std::move(segments));
    return changed;
}

bool turnedByQuarter(const juce::NamedValueSet& properties)
{
    return properties.getWithDefault(turnedKey, false);
}
} // namespace ImageCodecProperties
