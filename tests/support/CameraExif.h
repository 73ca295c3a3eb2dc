#pragma once

#include "imaging/ImageFileWriter.h"
#include "imaging/SxImageRgbaBytes.h"
#include "support/ExifByteOrder.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Exif blocks as cameras write them, made in code: a first directory (make,
// model, orientation, resolution, date), an Exif directory (exposure, date of
// the original, maker note, pixel size) and a thumbnail directory that points
// at a small JPEG of its own; JPEG files that carry them; and a reader of what
// a block says, written apart from the program's own.
namespace CameraExif
{
inline const std::string make = "Canon";
inline const std::string model = "Canon EOS 80D";
inline const std::string dateTime = "2026:05:17 10:42:07";
inline const std::string dateTimeOriginal = "2026:05:17 10:41:59";

struct Camera
{
    bool motorola = false;
    uint16_t orientation = 1;
    // As a LONG, as some writers store it, instead of the SHORT the tag is.
    bool orientationAsLong = false;
    // Only in the thumbnail directory, which describes the thumbnail alone.
    bool orientationOfTheThumbnailOnly = false;
    // The pixel size the Exif directory states (the stored picture's).
    uint32_t width = 0, height = 0;
    bool sizesAsLong = false;
    // ImageWidth and ImageLength in the first directory as well.
    bool mainStatesSize = false;
    // The thumbnail's bytes; none: no thumbnail directory.
    std::vector<uint8_t> thumbnail;
    // The thumbnail directory and its bytes between the first directory and
    // the Exif directory instead of at the end.
    bool thumbnailInTheMiddle = false;
};

// An Exif block (the APP1 payload, from "Exif" on) and where its parts lie,
// as offsets into the payload.
struct Block
{
    std::vector<uint8_t> payload;
    size_t nextLinkAt = 0;           // the first directory's link to the thumbnail directory
    size_t thumbnailDirectoryAt = 0; // 0 without a thumbnail
    size_t thumbnailAt = 0;
    size_t exifDirectoryAt = 0;
};

struct Field
{
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    std::vector<uint8_t> value; // in the block's byte order
};

class Writer : public ExifByteOrder
{
public:
    explicit Writer(bool motorola) : ExifByteOrder(motorola) {}

    Field shortField(uint16_t tag, uint32_t v) const { return {tag, 3, 1, u16(v)}; }
    Field longField(uint16_t tag, uint32_t v) const { return {tag, 4, 1, u32(v)}; }
    Field rational(uint16_t tag, uint32_t n, uint32_t d) const
    {
        std::vector<uint8_t> v = u32(n);
        const std::vector<uint8_t> denominator = u32(d);
        v.insert(v.end(), denominator.begin(), denominator.end());
        return {tag, 5, 1, v};
    }
    static Field ascii(uint16_t tag, const std::string& text)
    {
        std::vector<uint8_t> v(text.begin(), text.end());
        v.push_back(0);
        return {tag, 2, uint32_t(v.size()), v};
    }

    static size_t padded(size_t bytes) { return bytes + (bytes & 1); }
    // A directory's bytes with its values after it.
    static size_t bytesOf(const std::vector<Field>& fields)
    {
        size_t bytes = 2 + 12 * fields.size() + 4;
        for (const Field& f : fields)
            if (f.value.size() > 4)
                bytes += padded(f.value.size());
        return bytes;
    }
    // Appends the directory at the end of the TIFF bytes, its values after it.
    void put(std::vector<uint8_t>& tiff, const std::vector<Field>& fields, uint32_t next) const
    {
        const size_t at = tiff.size();
        size_t data = at + 2 + 12 * fields.size() + 4;
        append(tiff, u16(uint32_t(fields.size())));
        std::vector<uint8_t> values;
        for (const Field& f : fields)
        {
            append(tiff, u16(f.tag));
            append(tiff, u16(f.type));
            append(tiff, u32(f.count));
            if (f.value.size() <= 4)
            {
                std::vector<uint8_t> inline4 = f.value;
                inline4.resize(4, 0);
                append(tiff, inline4);
                continue;
            }
            append(tiff, u32(uint32_t(data + values.size())));
            append(values, f.value);
            values.resize(padded(values.size()), 0);
        }
        append(tiff, u32(next));
        append(tiff, values);
    }

    static void append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more)
    {
        out.insert(out.end(), more.begin(), more.end());
    }
};

inline Block block(const Camera& c)
{
    const Writer w(c.motorola);
    auto size = [&](uint16_t tag, uint32_t v) { return c.sizesAsLong ? w.longField(tag, v) : w.shortField(tag, v); };
    std::vector<Field> main;
    if (c.mainStatesSize)
        main = {size(0x0100, c.width), size(0x0101, c.height)};
    const Field orientation =
        c.orientationAsLong ? w.longField(0x0112, c.orientation) : w.shortField(0x0112, c.orientation);
    main.push_back(Writer::ascii(0x010F, make));
    main.push_back(Writer::ascii(0x0110, model));
    if (!c.orientationOfTheThumbnailOnly)
        main.push_back(orientation);
    const std::vector<Field> rest = {w.rational(0x011A, 72, 1), w.rational(0x011B, 72, 1), w.shortField(0x0128, 2),
                                     Writer::ascii(0x0132, dateTime), w.longField(0x8769, 0)};
    main.insert(main.end(), rest.begin(), rest.end());
    // A maker note as this make writes it: a directory of its own.
    std::vector<uint8_t> makerNote = w.u16(1);
    for (const std::vector<uint8_t>& part : {w.u16(0x0006), w.u16(3), w.u32(1), w.u16(0x0A0B), w.u16(0), w.u32(0)})
        Writer::append(makerNote, part);
    const std::vector<Field> exif = {w.rational(0x829A, 1, 250), Writer::ascii(0x9003, dateTimeOriginal),
                                     Field{0x927C, 7, uint32_t(makerNote.size()), makerNote}, size(0xA002, c.width),
                                     size(0xA003, c.height)};
    std::vector<Field> thumb = {w.shortField(0x0103, 6),   w.rational(0x011A, 72, 1),
                                w.rational(0x011B, 72, 1), w.shortField(0x0128, 2),
                                w.longField(0x0201, 0),    w.longField(0x0202, uint32_t(c.thumbnail.size()))};
    if (c.orientationOfTheThumbnailOnly)
        thumb.insert(thumb.begin() + 1, orientation); // in tag order
    const bool withThumbnail = !c.thumbnail.empty();

    Block b;
    const size_t afterMain = 8 + Writer::bytesOf(main);
    size_t thumbDir = 0, thumbBytes = 0, exifDir = afterMain;
    if (withThumbnail && c.thumbnailInTheMiddle)
    {
        thumbDir = afterMain;
        thumbBytes = thumbDir + Writer::bytesOf(thumb);
        exifDir = thumbBytes + Writer::padded(c.thumbnail.size());
    }
    else if (withThumbnail)
    {
        thumbDir = exifDir + Writer::bytesOf(exif);
        thumbBytes = thumbDir + Writer::bytesOf(thumb);
    }
    main.back().value = w.u32(uint32_t(exifDir));
    thumb[c.orientationOfTheThumbnailOnly ? 5 : 4].value = w.u32(uint32_t(thumbBytes));

    std::vector<uint8_t> tiff = c.motorola ? std::vector<uint8_t>{'M', 'M'} : std::vector<uint8_t>{'I', 'I'};
    Writer::append(tiff, w.u16(42));
    Writer::append(tiff, w.u32(8));
    w.put(tiff, main, uint32_t(thumbDir));
    auto putThumbnail = [&]
    {
        w.put(tiff, thumb, 0);
        Writer::append(tiff, c.thumbnail);
        tiff.resize(Writer::padded(tiff.size()), 0);
    };
    if (withThumbnail && c.thumbnailInTheMiddle)
        putThumbnail();
    w.put(tiff, exif, 0);
    if (withThumbnail && !c.thumbnailInTheMiddle)
        putThumbnail();

    b.payload = {'E', 'x', 'i', 'f', 0, 0};
    Writer::append(b.payload, tiff);
    b.nextLinkAt = 6 + 8 + 2 + 12 * main.size();
    b.thumbnailDirectoryAt = withThumbnail ? 6 + thumbDir : 0;
    b.thumbnailAt = withThumbnail ? 6 + thumbBytes : 0;
    b.exifDirectoryAt = 6 + exifDir;
    return b;
}

// A small JPEG that is plainly not the photo: flat magenta, 160 x 120.
inline std::vector<uint8_t> thumbnailJpeg()
{
    SxImageRgbaBytes image(160, 120);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.setPixel(ColourWord::make(255, 230, 20, 200 + (x + y) % 40), x, y);
    juce::MemoryOutputStream out;
    encodeImage(image, ImageFileType::jpeg, out);
    const auto* bytes = static_cast<const uint8_t*>(out.getData());
    return std::vector<uint8_t>(bytes, bytes + out.getDataSize());
}

// The multi-picture index a camera puts in APP2: its previews lie past the
// photo's end.
inline JpegMarkerSegment multiPictureIndex()
{
    return {0xE2, {'M', 'P', 'F', 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0, 0xB0, 7, 0, 4, 0, 0, 0, '0', '1', '0', '0'}};
}

// The image as a JPEG file with the segments right after its start, as a
// camera puts them (the writer would fit an Exif block to the image).
inline bool writeJpegWithSegments(const SxImageRgbaBytes& image, const std::vector<JpegMarkerSegment>& segments,
                                  const juce::File& file)
{
    juce::MemoryOutputStream encoded;
    if (!encodeImage(image, ImageFileType::jpeg, encoded) || encoded.getDataSize() < 2)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(encoded.getData());
    std::vector<uint8_t> out(bytes, bytes + 2);
    for (const JpegMarkerSegment& s : segments)
    {
        const size_t length = s.payload.size() + 2;
        Writer::append(out, {0xFF, uint8_t(s.marker), uint8_t(length >> 8), uint8_t(length)});
        Writer::append(out, s.payload);
    }
    out.insert(out.end(), bytes + 2, bytes + encoded.getDataSize());
    file.deleteFile();
    return file.replaceWithData(out.data(), out.size());
}

// The header segments of a JPEG file up to its scan, in order.
inline std::vector<JpegMarkerSegment> headerSegments(const juce::MemoryBlock& file)
{
    std::vector<JpegMarkerSegment> segments;
    const auto* p = static_cast<const uint8_t*>(file.getData());
    const size_t size = file.getSize();
    for (size_t at = 2; at + 4 <= size && p[at] == 0xFF && p[at + 1] != 0xDA;)
    {
        const size_t length = size_t(p[at + 2]) << 8 | p[at + 3];
        if (length < 2 || at + 2 + length > size)
            break;
        segments.push_back({p[at + 1], std::vector<uint8_t>(p + at + 4, p + at + 2 + length)});
        at += 2 + length;
    }
    return segments;
}

// One tag as a block states it.
struct Tag
{
    uint32_t type = 0, count = 0;
    std::vector<uint8_t> bytes; // the value's bytes, wherever they lie
    bool motorola = false;

    uint32_t number() const
    {
        if (type == 3 && bytes.size() >= 2)
            return motorola ? uint32_t(bytes[0]) << 8 | bytes[1] : uint32_t(bytes[1]) << 8 | bytes[0];
        if (type == 4 && bytes.size() >= 4)
            return motorola ? uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3]
                            : uint32_t(bytes[3]) << 24 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[1]) << 8 | bytes[0];
        return 0xFFFFFFFF;
    }
    std::string text() const { return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0)); }
};

// What a block says: the tags of its first and Exif directories and the
// first directory's link to a further one. Not readable: all empty.
struct View
{
    bool readable = false;
    uint32_t nextLink = 0;
    std::map<uint16_t, Tag> main, exif;
};

inline View read(const std::vector<uint8_t>& payload)
{
    View view;
    if (payload.size() < 14 || std::memcmp(payload.data(), "Exif\0\0", 6) != 0)
        return view;
    const uint8_t* t = payload.data() + 6;
    const size_t n = payload.size() - 6;
    const bool motorola = t[0] == 'M';
    auto get = [&](size_t at, size_t bytes) -> uint32_t
    {
        uint32_t v = 0;
        for (size_t i = 0; i < bytes; ++i)
            v |= uint32_t(t[at + i]) << (8 * (motorola ? bytes - 1 - i : i));
        return v;
    };
    const size_t sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    auto directory = [&](size_t at, std::map<uint16_t, Tag>& tags) -> bool
    {
        if (at + 2 > n || at + 2 + 12 * get(at, 2) + 4 > n)
            return false;
        const size_t count = get(at, 2);
        for (size_t i = 0; i < count; ++i)
        {
            const size_t e = at + 2 + 12 * i;
            Tag tag;
            tag.type = get(e + 2, 2);
            tag.count = get(e + 4, 4);
            tag.motorola = motorola;
            const size_t bytes = tag.type < 13 ? sizes[tag.type] * tag.count : 0;
            const size_t from = bytes <= 4 ? e + 8 : get(e + 8, 4);
            if (from + bytes <= n)
                tag.bytes.assign(t + from, t + from + bytes);
            tags[uint16_t(get(e, 2))] = tag;
        }
        return true;
    };
    const size_t first = get(4, 4);
    if (!directory(first, view.main))
        return view;
    view.nextLink = get(first + 2 + 12 * get(first, 2), 4);
    if (view.main.count(0x8769) != 0)
        directory(view.main[0x8769].number(), view.exif);
    view.readable = true;
    return view;
}
} // namespace CameraExif
