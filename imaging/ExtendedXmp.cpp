/*
 * Cuts an extended XMP packet into JPEG segment payloads and joins such payloads back into the
 * packet. Both directions share one layout: the header, the GUID, the whole length and the part's
 * offset as big-endian 32-bit numbers, then the part itself. join does not recompute the MD5; it
 * relies on the GUID text, the lengths and the offsets.
 */
#include "imaging/ExtendedXmp.h"

#include "imaging/SmallHelpers.h"

#include <juce_core/juce_core.h>
#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>

namespace
{
// A segment's 16-bit length counts its own two bytes, which leaves 65535 - 2 for the payload.
constexpr size_t kLargestPayload = 65533;
constexpr size_t kLengthAt = ExtendedXmp::kHeader.size() + ExtendedXmp::kGuidLength;
constexpr size_t kOffsetAt = kLengthAt + 4;
// With 35 bytes of header and 32 of GUID, the length lies at 67, the offset at 71 and the part at
// 75.
constexpr size_t kPartAt = kOffsetAt + 4;
} // namespace

namespace ExtendedXmp
{
bool isPart(const uint8_t* payload, size_t size)
{
    return startsWith(payload, size, kHeader);
}

// When this returns false, packet may hold its old text or only a beginning of the new one.
bool join(const std::vector<std::vector<uint8_t>>& segments, std::string_view guid, std::string& packet)
{
    struct Part
    {
        uint32_t offset;
        const std::vector<uint8_t>* segment;
    };
    std::vector<Part> parts;
    uint32_t length = 0;
    for (const std::vector<uint8_t>& s : segments)
    {
        // The size is tested before the GUID is looked at, so the fixed fields read below are
        // known to be present.
        if (!isPart(s.data(), s.size()) || s.size() < kPartAt ||
            std::string_view(reinterpret_cast<const char*>(s.data()) + kHeader.size(), kGuidLength) != guid)
            continue;
        const uint32_t full = juce::ByteOrder::bigEndianInt(s.data() + kLengthAt);
        if (!parts.empty() && full != length)
            return false;
        length = full;
        parts.push_back({juce::ByteOrder::bigEndianInt(s.data() + kOffsetAt), &s});
    }
    // Segments may come in any order; sorting also brings repeated parts next to each other, where
    // one look back finds them.
    std::stable_sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.offset < b.offset; });
    packet.clear();
    const Part* previous = nullptr;
    for (const Part& p : parts)
    {
        const size_t size = p.segment->size() - kPartAt;
        if (previous != nullptr && p.offset == previous->offset && *p.segment == *previous->segment)
            continue;
        // Each part must start exactly where the text so far ends, so a gap and an overlap both
        // fail here. The text never grows past length, so the subtraction cannot wrap.
        if (p.offset != packet.size() || size > length - packet.size())
            return false;
        packet.append(reinterpret_cast<const char*>(p.segment->data()) + kPartAt, size);
        previous = &p;
    }
    // Also false when no segment matched, as length is then still 0.
    return length > 0 && packet.size() == length;
}

std::string guidOf(const std::string& packet)
{
    return juce::MD5(packet.data(), packet.size()).toHexString().toUpperCase().toStdString();
}

std::vector<std::vector<uint8_t>> split(const std::string& packet, std::string_view guid)
{
    std::vector<std::vector<uint8_t>> out;
    // Each part carries up to 65458 bytes: a packet of 100000 gives one of 65458 at offset 0 and
    // one of 34542 at offset 65458.
    const size_t part = kLargestPayload - kPartAt;
    const uint32_t length = uint32_t(packet.size());
    for (size_t offset = 0; offset < packet.size(); offset += part)
    {
        std::vector<uint8_t> segment(kHeader.begin(), kHeader.end());
        segment.insert(segment.end(), guid.begin(), guid.end());
        for (const uint32_t n : {length, uint32_t(offset)})
            segment.insert(segment.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
        const size_t size = std::min(part, packet.size() - offset);
        segment.insert(segment.end(), packet.begin() + std::ptrdiff_t(offset),
                       packet.begin() + std::ptrdiff_t(offset + size));
        out.push_back(std::move(segment));
    }
    return out;
}
} // namespace ExtendedXmp
