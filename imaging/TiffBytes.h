#pragma once

#include <cstddef>
#include <cstdint>

// The bytes of a TIFF structure, as an Exif block holds them, read and
// written in the structure's byte order. Nothing here checks an offset:
// callers check it against `size` first (holds).
struct TiffBytes
{
    uint8_t* p;
    size_t size;
    bool little; // "II": least significant byte first; "MM": most

    uint32_t read16(size_t at) const
    {
        return little ? uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 : uint32_t(p[at]) << 8 | uint32_t(p[at + 1]);
    }
    uint32_t read32(size_t at) const
    {
        return little ? read16(at) | read16(at + 2) << 16 : read16(at) << 16 | read16(at + 2);
    }
    void write16(size_t at, uint32_t v)
    {
        p[at + (little ? 0 : 1)] = uint8_t(v);
        p[at + (little ? 1 : 0)] = uint8_t(v >> 8);
    }
    void write32(size_t at, uint32_t v)
    {
        write16(at + (little ? 0 : 2), v & 0xFFFF);
        write16(at + (little ? 2 : 0), v >> 16);
    }
    // Whether count bytes from the offset lie inside.
    bool holds(uint64_t offset, uint64_t count) const { return offset <= size && count <= size - offset; }
};
