#pragma once

#include <cstdint>
#include <vector>

// Numbers as an Exif block stores them: in Motorola (big-endian) or Intel
// (little-endian) byte order, as its header says.
struct ExifByteOrder
{
    explicit ExifByteOrder(bool motorolaOrder) : motorola(motorolaOrder) {}

    std::vector<uint8_t> u16(uint32_t v) const
    {
        return motorola ? std::vector<uint8_t>{uint8_t(v >> 8), uint8_t(v)}
                        : std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8)};
    }
    std::vector<uint8_t> u32(uint32_t v) const
    {
        return motorola ? std::vector<uint8_t>{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}
                        : std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    }

    bool motorola;
};
