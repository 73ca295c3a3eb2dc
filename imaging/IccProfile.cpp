/*
 * Collects the ICC profile a painting can take over from a photo and checks it before use.
 * rgbProfileOfPhoto starts from the binary property under propertyName or, without one, from the
 * APP2 chunks that joinJpegChunks puts together. Both routes end in describesRgb, so a caller gets
 * either a profile that passed or an empty vector. The functions keep no state between calls.
 */
#include "imaging/IccProfile.h"

#include "imaging/ImageCodecProperties.h"

#include <cstring>
#include <map>

namespace
{
constexpr size_t kHeaderBytes = 128;
constexpr int kApp2 = 0xE2;
constexpr char kChunkName[] = "ICC_PROFILE"; // followed by a zero byte
constexpr size_t kChunkHeaderBytes = 14;     // name, zero, sequence, count

// Reads four bytes with no bound of its own: the caller must know that at + 4 lies within the
// data.
bool signatureAt(const uint8_t* data, size_t at, const char* text)
{
    return std::memcmp(data + at, text, 4) == 0;
}
} // namespace

namespace IccProfile
{
const char* const propertyName = "iccProfile";

bool describesRgb(const uint8_t* data, size_t size)
{
    // The size test comes before the read of the stated size, and it also covers the header
    // signatures and the tag count read below.
    if (data == nullptr || size < kHeaderBytes + 4 || juce::ByteOrder::bigEndianInt(data) != size)
        return false;
    if (!signatureAt(data, 36, "acsp") || !signatureAt(data, 16, "RGB "))
        return false;
    // Device links and abstract or named-colour profiles do not say what an
    // image's numbers are.
    if (!signatureAt(data, 12, "scnr") && !signatureAt(data, 12, "mntr") && !signatureAt(data, 12, "prtr") &&
        !signatureAt(data, 12, "spac"))
        return false;
    if (!signatureAt(data, 20, "XYZ ") && !signatureAt(data, 20, "Lab "))
        return false;
    const uint32_t tags = juce::ByteOrder::bigEndianInt(data + kHeaderBytes);
    // Dividing what is left avoids multiplying a count taken from the file. With 156 bytes, (156 -
    // 128 - 4) / 12 allows 2 tags.
    if (tags == 0 || tags > (size - kHeaderBytes - 4) / 12)
        return false;
    for (uint32_t i = 0; i < tags; ++i)
    {
        const uint8_t* entry = data + kHeaderBytes + 4 + size_t(i) * 12;
        const uint32_t offset = juce::ByteOrder::bigEndianInt(entry + 4);
        const uint32_t length = juce::ByteOrder::bigEndianInt(entry + 8);
        // The offset is checked first, so size - offset cannot wrap.
        if (offset < kHeaderBytes + 4 || offset > size || length > size - offset)
            return false;
    }
    return true;
}

bool isJpegChunk(int marker, const uint8_t* payload, size_t size)
{
    // sizeof counts the terminating zero, so 12 bytes are compared; the size test makes bytes 12
    // and 13 readable for joinJpegChunks.
    return marker == kApp2 && payload != nullptr && size >= kChunkHeaderBytes &&
           std::memcmp(payload, kChunkName, sizeof(kChunkName)) == 0;
}

std::vector<uint8_t> joinJpegChunks(const juce::NamedValueSet& properties)
{
    // Ordered by sequence number, so chunks may arrive in any order. The pointers refer to
    // payloads owned by the list in the properties, which stays unchanged here.
    std::map<int, const std::vector<uint8_t>*> chunks;
    int expected = 0;
    for (const JpegMarkerSegment& segment : ImageCodecProperties::jpegSegmentsOf(properties))
    {
        const uint8_t* bytes = segment.payload.data();
        if (!isJpegChunk(segment.marker, bytes, segment.payload.size()))
            continue;
        const int sequence = bytes[12];
        const int total = bytes[13];
        if (total == 0 || sequence == 0 || sequence > total || (expected != 0 && total != expected) ||
            chunks.count(sequence) != 0)
            return {};
        expected = total;
        chunks[sequence] = &segment.payload;
    }
    // The numbers are distinct and lie between 1 and expected, so equal counts prove that none is
    // missing: chunks 1 and 3 of 3 give 2 and fail.
    if (expected == 0 || int(chunks.size()) != expected)
        return {};
    std::vector<uint8_t> profile;
    for (const auto& [sequence, payload] : chunks)
        profile.insert(profile.end(), payload->begin() + kChunkHeaderBytes, payload->end());
    return profile;
}

std::vector<uint8_t> rgbProfileOfPhoto(const juce::NamedValueSet& properties)
{
    std::vector<uint8_t> profile;
    // A binary property takes precedence even if it then fails the check; the chunks are not tried
    // after it.
    if (const juce::MemoryBlock* kept = properties[propertyName].getBinaryData())
    {
        const auto* bytes = static_cast<const uint8_t*>(kept->getData());
        profile.assign(bytes, bytes + kept->getSize());
    }
    else
        profile = joinJpegChunks(properties);
    if (!describesRgb(profile.data(), profile.size()))
        profile.clear();
    return profile;
}
} // namespace IccProfile
