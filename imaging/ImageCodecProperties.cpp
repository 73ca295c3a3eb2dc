#include "imaging/ImageCodecProperties.h"

#include "imaging/ImageResolution.h"
#include "imaging/TiffBytes.h"

#include <cstring>

namespace
{
using ImageCodecProperties::startsWith;

constexpr int jpegComment = 0xFE;
constexpr int jpegApp0 = 0xE0;
constexpr int jpegApp14 = 0xEE;

// The encoder writes its own JFIF header, and an Adobe segment describes the
// colour transform of the old file, not of the new one.
bool isHeaderTheEncoderWrites(int marker, const juce::MemoryBlock& data)
{
    if (data.getSize() <= 4)
        return false;
    if (marker == jpegApp0 && startsWith(data, "JFIF\0", 5))
        return true;
    return (marker == jpegApp0 || marker == jpegApp14) && startsWith(data, "Adobe", 5);
}

// Where the first directory's orientation entry (one SHORT, or one LONG as
// some writers store it, held in the entry itself) lies in the TIFF-structured
// data; 0 when there is none or the header or the directory do not fit in the
// data.
size_t findOrientationEntry(TiffBytes& exif)
{
    if (exif.size < 8)
        return 0;
    if (exif.p[0] == 'I' && exif.p[1] == 'I')
        exif.little = true;
    else if (exif.p[0] == 'M' && exif.p[1] == 'M')
        exif.little = false;
    else
        return 0;
    if (exif.read16(2) != 42)
        return 0;
    const uint32_t directory = exif.read32(4);
    if (directory < 8 || !exif.holds(directory, 2))
        return 0;
    const uint32_t entries = exif.read16(directory);
    if (!exif.holds(directory + 2, uint64_t(entries) * 12))
        return 0;
    for (uint32_t i = 0; i < entries; ++i)
    {
        const size_t entry = directory + 2 + size_t(i) * 12;
        const uint32_t type = exif.read16(entry + 2);
        if (exif.read16(entry) == 0x0112 && (type == 3 || type == 4) && exif.read32(entry + 4) == 1)
            return entry;
    }
    return 0;
}
} // namespace

namespace ImageCodecProperties
{
bool startsWith(const juce::MemoryBlock& block, const char* text, size_t length)
{
    return block.getSize() >= length && std::memcmp(block.getData(), text, length) == 0;
}

void readPngProperties(const uint8_t* data, size_t size, juce::NamedValueSet& properties)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 8 || std::memcmp(data, signature, 8) != 0)
        return;
    bool hadAlpha = false;
    bool sawExif = false;
    // Chunks up to the first image data: lengths from the file are checked
    // against what is left of it.
    for (size_t at = 8; size - at >= 12;)
    {
        const uint32_t length = juce::ByteOrder::bigEndianInt(data + at);
        const uint8_t* type = data + at + 4;
        const uint8_t* body = data + at + 8;
        if (length > size - at - 12)
            break;
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0)
            break;
        if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13)
        {
            const uint8_t colourType = body[9];
            hadAlpha = (colourType & 4) != 0;
        }
        else if (std::memcmp(type, "tRNS", 4) == 0)
        {
            hadAlpha = true;
        }
        else if (std::memcmp(type, "pHYs", 4) == 0 && length == 9)
        {
            ImageResolution::fromPngPhys(juce::ByteOrder::bigEndianInt(body), juce::ByteOrder::bigEndianInt(body + 4),
                                         body[8])
                .storeIn(properties);
        }
        else if (std::memcmp(type, "eXIf", 4) == 0 && !sawExif)
        {
            // Only the first counts, as for libpng.
            sawExif = true;
            const int orientation = readExifOrientation(body, length);
            if (orientation >= 2 && orientation <= 8)
                properties.set("exifOrientation", orientation);
        }
        at += 12 + size_t(length);
    }
    properties.set("originalImageHadAlpha", hadAlpha);
}

void readJpegProperties(const uint8_t* data, size_t size, juce::NamedValueSet& properties)
{
    properties.set("originalImageHadAlpha", false);
    int count = 0;
    bool sawJfif = false;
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
                ++at; // fill byte
                continue;
            }
            at += 2;
            if (marker == 0xD9 || marker == 0xDA)
                break; // the end, or the scan: no header segment follows
            if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
                continue; // no length
            if (size - at < 2)
                break;
            const size_t length = (size_t(data[at]) << 8) | data[at + 1];
            if (length < 2 || length > size - at)
                break;
            // The first JFIF header's density (units byte, then two big-endian numbers).
            if (marker == jpegApp0 && !sawJfif && length >= 2 + 12 && std::memcmp(data + at + 2, "JFIF\0", 5) == 0)
            {
                sawJfif = true;
                const uint8_t* density = data + at + 2 + 7;
                ImageResolution::fromJfif(density[0], (density[1] << 8) | density[2], (density[3] << 8) | density[4])
                    .storeIn(properties);
            }
            if (marker == jpegComment || (marker >= jpegApp0 && marker <= jpegApp0 + 15))
            {
                properties.set("Marker" + juce::String(count), marker);
                properties.set("MarkerData" + juce::String(count),
                               juce::var(juce::MemoryBlock(data + at + 2, length - 2)));
                ++count;
            }
            at += length;
        }
    }
    if (count > 0)
        properties.set("markerCount", count);
}

ImageWriteOptions writeOptionsFromProperties(const juce::NamedValueSet& properties, ImageFileType type)
{
    ImageWriteOptions options;
    options.resolution = ImageResolution::fromProperties(properties);
    if (type != ImageFileType::jpeg)
        return options;
    const int count = juce::jlimit(0, 0xffff, int(properties.getWithDefault("markerCount", 0)));
    for (int i = 0; i < count; ++i)
    {
        const int marker = properties.getWithDefault("Marker" + juce::String(i), 0);
        const juce::MemoryBlock* data = properties["MarkerData" + juce::String(i)].getBinaryData();
        if (data == nullptr || isHeaderTheEncoderWrites(marker, *data))
            continue;
        JpegMarkerSegment segment;
        segment.marker = marker;
        const auto* bytes = static_cast<const uint8_t*>(data->getData());
        segment.payload.assign(bytes, bytes + data->getSize());
        options.jpegMarkers.push_back(std::move(segment));
    }
    return options;
}

int readExifOrientation(const uint8_t* tiff, size_t size)
{
    if (tiff == nullptr)
        return 0;
    // The reader only reads through its pointer here.
    TiffBytes exif{const_cast<uint8_t*>(tiff), size, false};
    const size_t entry = findOrientationEntry(exif);
    if (entry == 0 || exif.read16(entry + 2) != 3)
        return 0;
    const int orientation = exif.read16(entry + 8);
    return orientation >= 1 && orientation <= 8 ? orientation : 0;
}

int takeExifOrientation(juce::NamedValueSet& properties)
{
    const int orientation = properties.getWithDefault("exifOrientation", 1);
    properties.remove("exifOrientation");
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

bool markExifUpright(uint8_t* data, size_t size)
{
    if (size < 6 + 8 || std::memcmp(data, "Exif\0\0", 6) != 0)
        return false;
    TiffBytes exif{data + 6, size - 6, false};
    const size_t entry = findOrientationEntry(exif);
    if (entry == 0)
        return false;
    exif.write16(entry + 2, 3); // a SHORT, as the tag is defined
    exif.write32(entry + 8, 0);
    exif.write16(entry + 8, 1);
    return true;
}

int markKeptMetadataUpright(juce::NamedValueSet& properties)
{
    int changed = 0;
    const int count = juce::jlimit(0, 0xffff, int(properties.getWithDefault("markerCount", 0)));
    for (int i = 0; i < count; ++i)
    {
        if (int(properties.getWithDefault("Marker" + juce::String(i), 0)) != 0xE1)
            continue;
        const juce::Identifier key("MarkerData" + juce::String(i));
        const juce::MemoryBlock* data = properties[key].getBinaryData();
        if (data == nullptr)
            continue;
        juce::MemoryBlock copy(*data);
        if (markExifUpright(static_cast<uint8_t*>(copy.getData()), copy.getSize()))
        {
            properties.set(key, juce::var(std::move(copy)));
            ++changed;
        }
    }
    return changed;
}
} // namespace ImageCodecProperties
