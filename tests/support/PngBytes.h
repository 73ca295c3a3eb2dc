#pragma once

#include <zlib.h>

#include <cstdint>
#include <vector>

// PNG files put together byte by byte, for tests that need one no writer
// makes: a file claiming sizes it does not hold, or a photo too large to hold
// in memory while it is written.
namespace PngBytes
{
inline void appendBig32(std::vector<uint8_t>& out, uint32_t value)
{
    out.insert(out.end(), {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)});
}

inline void appendChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    appendBig32(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    appendBig32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// The signature, a header stating width x height in the given pixel form,
// and the compressed rows as they are given.
inline std::vector<uint8_t> file(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colourType,
                                 const std::vector<uint8_t>& compressedRows)
{
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    appendBig32(header, width);
    appendBig32(header, height);
    header.insert(header.end(), {bitDepth, colourType, 0, 0, 0});
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", compressedRows);
    appendChunk(png, "IEND", {});
    return png;
}
} // namespace PngBytes
