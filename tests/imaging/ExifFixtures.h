#pragma once

#include "support/ExifByteOrder.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Builds Exif APP1 sections and small JPEG header streams in code, in either
// byte order, so that every test states the bytes it is about.
namespace ExifFixtures
{
enum Format : uint16_t
{
    kByte = 1,
    kAscii = 2,
    kShort = 3,
    kLong = 4,
    kRational = 5,
    kUndefined = 7,
    kSRational = 10,
};

struct Entry
{
    uint16_t tag = 0;
    uint16_t format = 0;
    uint32_t count = 0;
    std::vector<uint8_t> value; // in file byte order; placed inline or in the data area
    int linkToDirectory = -1;   // when >= 0 the value is that directory's offset
    bool rawValueField = false; // the 4 value bytes are written as they stand
};

struct Directory
{
    std::vector<Entry> entries;
    int next = -1; // directory index of the next-directory link, or -1 for 0
    bool omitNextLink = false;
};

class Builder : public ExifByteOrder
{
public:
    explicit Builder(bool motorola) : ExifByteOrder(motorola) {}

    std::vector<uint8_t> rationals(std::initializer_list<std::pair<uint32_t, uint32_t>> values) const
    {
        std::vector<uint8_t> out;
        for (const auto& [n, d] : values)
        {
            append(out, u32(n));
            append(out, u32(d));
        }
        return out;
    }

    // Several values of one type, in the block's order.
    std::vector<uint8_t> u16s(std::initializer_list<uint16_t> values) const
    {
        std::vector<uint8_t> out;
        for (const uint16_t v : values)
            append(out, u16(v));
        return out;
    }
    std::vector<uint8_t> u32s(std::initializer_list<uint32_t> values) const
    {
        std::vector<uint8_t> out;
        for (const uint32_t v : values)
            append(out, u32(v));
        return out;
    }

    Entry shortEntry(uint16_t tag, uint16_t value) const
    {
        auto v = u16(value);
        v.resize(4, 0);
        return {tag, kShort, 1, v};
    }
    Entry longEntry(uint16_t tag, uint32_t value) const { return {tag, kLong, 1, u32(value)}; }
    Entry rationalEntry(uint16_t tag, uint32_t n, uint32_t d) const { return {tag, kRational, 1, rationals({{n, d}})}; }
    Entry asciiEntry(uint16_t tag, const std::string& text) const
    {
        std::vector<uint8_t> v(text.begin(), text.end());
        v.push_back(0);
        const uint32_t count = uint32_t(v.size());
        if (v.size() < 4)
            v.resize(4, 0);
        return {tag, kAscii, count, v};
    }
    Entry link(uint16_t tag, int directory) const
    {
        Entry e{tag, kLong, 1, {}};
        e.linkToDirectory = directory;
        return e;
    }

    // The APP1 section from its length bytes on: "Exif", the TIFF header with
    // the given first-directory offset (8 when 0), the directories in order,
    // then the out-of-line values.
    std::vector<uint8_t> section(const std::vector<Directory>& dirs, uint32_t firstOffset = 0,
                                 uint32_t padBeforeFirst = 0) const
    {
        std::vector<uint32_t> dirOffsets;
        uint32_t pos = 8 + padBeforeFirst;
        for (const Directory& d : dirs)
        {
            dirOffsets.push_back(pos);
            pos += 2 + 12 * uint32_t(d.entries.size()) + (d.omitNextLink ? 0 : 4);
        }
        std::vector<uint8_t> tiff;
        append(tiff, motorola ? std::vector<uint8_t>{'M', 'M'} : std::vector<uint8_t>{'I', 'I'});
        append(tiff, u16(42));
        append(tiff, u32(firstOffset != 0 ? firstOffset : 8 + padBeforeFirst));
        tiff.resize(8 + padBeforeFirst, 0);
        std::vector<uint8_t> dataArea;
        const uint32_t dataStart = pos;
        for (size_t i = 0; i < dirs.size(); ++i)
        {
            const Directory& d = dirs[i];
            append(tiff, u16(uint32_t(d.entries.size())));
            for (const Entry& e : d.entries)
            {
                append(tiff, u16(e.tag));
                append(tiff, u16(e.format));
                append(tiff, u32(e.count));
                if (e.linkToDirectory >= 0)
                    append(tiff, u32(dirOffsets[size_t(e.linkToDirectory)]));
                else if (e.value.size() <= 4 || e.rawValueField)
                {
                    std::vector<uint8_t> v = e.value;
                    v.resize(4, 0);
                    append(tiff, v);
                }
                else
                {
                    append(tiff, u32(dataStart + uint32_t(dataArea.size())));
                    append(dataArea, e.value);
                }
            }
            if (!d.omitNextLink)
                append(tiff, u32(d.next >= 0 ? dirOffsets[size_t(d.next)] : 0));
        }
        append(tiff, dataArea);

        std::vector<uint8_t> out = {0, 0, 'E', 'x', 'i', 'f', 0, 0};
        append(out, tiff);
        out[0] = uint8_t(out.size() >> 8);
        out[1] = uint8_t(out.size());
        return out;
    }

    static void append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more)
    {
        out.insert(out.end(), more.begin(), more.end());
    }
};

// A marker section: 0xFF, the marker, then the payload behind its length.
inline std::vector<uint8_t> markerSection(uint8_t marker, const std::vector<uint8_t>& payload)
{
    const size_t length = payload.size() + 2;
    std::vector<uint8_t> out = {0xFF, marker, uint8_t(length >> 8), uint8_t(length)};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// An APP1 section (with its marker) around a section built by Builder.
inline std::vector<uint8_t> app1(const std::vector<uint8_t>& sectionFromLength)
{
    std::vector<uint8_t> out = {0xFF, 0xE1};
    out.insert(out.end(), sectionFromLength.begin(), sectionFromLength.end());
    return out;
}

// Start of image, the given sections, a start-of-scan header and a few bytes
// of scan data: enough for the section reader, which stops at the scan.
inline std::vector<uint8_t> jpegHeaders(const std::vector<std::vector<uint8_t>>& parts)
{
    std::vector<uint8_t> out = {0xFF, 0xD8};
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    const auto sos = markerSection(0xDA, {1, 1, 0, 0, 63, 0});
    out.insert(out.end(), sos.begin(), sos.end());
    out.insert(out.end(), {0x12, 0x34, 0xFF, 0xD9});
    return out;
}

// A JPEG's bytes with an extra section inserted right after start of image.
inline std::vector<uint8_t> insertAfterStart(const std::vector<uint8_t>& jpeg, const std::vector<uint8_t>& section)
{
    std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), section.begin(), section.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}
} // namespace ExifFixtures
