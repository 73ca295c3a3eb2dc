#include "imaging/PhotoshopBlockForImage.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>

namespace
{
constexpr char kHeader[] = "Photoshop 3.0"; // and its terminating zero
constexpr size_t kHeaderBytes = sizeof(kHeader);
constexpr uint32_t kThumbnailOld = 0x0409; // BGR thumbnail of Photoshop 4
constexpr uint32_t kThumbnail = 0x040C;
constexpr int kApp13 = 0xED;
// What one segment holds after its header: its length counts itself too.
constexpr size_t kResourceBytesPerSegment = 65533 - kHeaderBytes;

// The signatures image resources are written with; "8BIM" by nearly all.
bool isResourceSignature(const uint8_t* p)
{
    for (const char* s : {"8BIM", "PHUT", "AgHg", "DCSR"})
        if (std::memcmp(p, s, 4) == 0)
            return true;
    return false;
}

bool isPhotoshopSegment(const JpegMarkerSegment& segment)
{
    return segment.marker == kApp13 && isPhotoshopBlock(segment.payload.data(), segment.payload.size());
}
} // namespace

bool isPhotoshopBlock(const uint8_t* payload, size_t size)
{
    return size >= kHeaderBytes && std::memcmp(payload, kHeader, kHeaderBytes) == 0;
}

bool fitPhotoshopBlockToImage(std::vector<uint8_t>& payload)
{
    if (!isPhotoshopBlock(payload.data(), payload.size()))
        return false;
    std::vector<uint8_t> kept(payload.begin(), payload.begin() + kHeaderBytes);
    const uint8_t* const p = payload.data();
    const size_t size = payload.size();
    size_t at = kHeaderBytes;
    while (at < size)
    {
        // Zero bytes after the last resource are padding some writers add.
        if (std::all_of(p + at, p + size, [](uint8_t b) { return b == 0; }))
            break;
        // Signature, identifier, and the name's length byte.
        if (size - at < 7 || !isResourceSignature(p + at))
            return false;
        const uint32_t id = juce::ByteOrder::bigEndianShort(p + at + 4);
        const size_t nameBytes = (1 + size_t(p[at + 6]) + 1) & ~size_t(1); // length byte and name, made even
        if (size - at - 6 < nameBytes + 4)
            return false;
        const size_t sizeAt = at + 6 + nameBytes;
        const uint64_t dataBytes = juce::ByteOrder::bigEndianInt(p + sizeAt);
        const uint64_t room = size - sizeAt - 4;
        if (dataBytes > room)
            return false;
        // The data is padded to an even length; the last pad byte may be missing.
        const size_t end = size_t(sizeAt + 4 + std::min<uint64_t>(dataBytes + (dataBytes & 1), room));
        if (id != kThumbnail && id != kThumbnailOld)
            kept.insert(kept.end(), p + at, p + end);
        at = end;
    }
    if (kept.size() == kHeaderBytes)
        return false;
    payload = std::move(kept);
    return true;
}

void fitPhotoshopSegmentsToImage(std::vector<JpegMarkerSegment>& segments)
{
    const auto first = std::find_if(segments.begin(), segments.end(), isPhotoshopSegment);
    if (first == segments.end())
        return;
    std::vector<uint8_t> joined(kHeader, kHeader + kHeaderBytes);
    for (const JpegMarkerSegment& segment : segments)
        if (isPhotoshopSegment(segment))
            joined.insert(joined.end(), segment.payload.begin() + kHeaderBytes, segment.payload.end());
    const bool joinedFits = fitPhotoshopBlockToImage(joined);
    std::vector<JpegMarkerSegment> result;
    for (auto it = segments.begin(); it != segments.end(); ++it)
    {
        if (!isPhotoshopSegment(*it))
        {
            result.push_back(std::move(*it));
        }
        else if (!joinedFits)
        {
            if (fitPhotoshopBlockToImage(it->payload))
                result.push_back(std::move(*it));
        }
        else if (it == first)
        {
            for (size_t at = kHeaderBytes; at < joined.size(); at += kResourceBytesPerSegment)
            {
                JpegMarkerSegment part{kApp13, std::vector<uint8_t>(kHeader, kHeader + kHeaderBytes)};
                const size_t end = at + std::min(kResourceBytesPerSegment, joined.size() - at);
                part.payload.insert(part.payload.end(), joined.begin() + std::ptrdiff_t(at),
                                    joined.begin() + std::ptrdiff_t(end));
                result.push_back(std::move(part));
            }
        }
    }
    segments = std::move(result);
}
