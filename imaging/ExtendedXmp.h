#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Extended XMP: the part of a packet too large for one JPEG segment, in APP1
// segments of its own. Each holds its header, the GUID of the whole extended
// packet (the MD5 of its text, 32 hexadecimal digits), the packet's length
// and the offset of the part, then the part.
namespace ExtendedXmp
{
constexpr std::string_view kHeader("http://ns.adobe.com/xmp/extension/\0", 35); // with its zero byte
constexpr size_t kGuidLength = 32;

// True for a segment's payload (without its length bytes) that starts as an
// extension part does.
bool isPart(const uint8_t* payload, size_t size);

// The extended packet the GUID names, joined from its parts in the order of
// their offsets; false where a part is missing or overlaps another, or the
// parts disagree on the whole length. A part repeated as it was is one.
// Parts of other GUIDs and other segments are passed over.
bool join(const std::vector<std::vector<uint8_t>>& segments, std::string_view guid, std::string& packet);

// The GUID of a packet's text, as writers name it.
std::string guidOf(const std::string& packet);

// The packet in as many segments' payloads as it needs, under the GUID.
std::vector<std::vector<uint8_t>> split(const std::string& packet, std::string_view guid);
} // namespace ExtendedXmp
