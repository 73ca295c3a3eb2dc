#include "imaging/PhotoshopBlockForImage.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace
{
constexpr char kHeader[] = "Photoshop 3.0"; // and its terminating zero
constexpr size_t kHeaderBytes = sizeof(kHeader);
constexpr uint32_t kThumbnailOld = 0x0409; // BGR thumbnail of Photoshop 4
constexpr uint32_t kThumbnail = 0x040C;
// ResolutionInfo: hRes (16.16 fixed, pixels per inch), hResUnit, widthUnit,
// vRes, vResUnit, heightUnit, all big-endian.
constexpr uint32_t kResolutionInfo = 0x03ED;
constexpr size_t kResolutionInfoBytes = 16;
constexpr int kApp13 = 0xED;
// What one segment holds after its header: its length counts itself too.
constexpr size_t kResourceBytesPerSegment = 65533 - kHeaderBytes;

// The signatures the format allows image resources: "8BIM" by nearly all
// writers, "MeSa" by ImageReady, and the older ones.
bool isResourceSignature(const uint8_t* p)
{
    for (const char* s : {"8BIM", "MeSa", "PHUT", "AgHg", "DCSR"})
        if (std::memcmp(p, s, 4) == 0)
            return true;
    return false;
}

bool isPhotoshopSegment(const JpegMarkerSegment& segment)
{
    return segment.marker == kApp13 && isPhotoshopBlock(segment.payload.data(), segment.payload.size());
}

// What is kept of a block: the header and every whole resource but the
// thumbnails, in order.
struct FittedBlock
{
    std::vector<uint8_t> bytes;
    bool damaged = false; // a resource did not fit: it and all after it are left out

    size_t resourceBytes() const { return bytes.size() - kHeaderBytes; }
};

// One whole resource of a block: where it starts and ends, with its padding,
// and where its data lies.
struct Resource
{
    uint32_t id = 0;
    size_t start = 0;
    size_t dataAt = 0;
    size_t dataBytes = 0;
    size_t end = 0;
};

// Calls take(resource) for each resource of the block in order. A resource
// that does not fit, or that ends past wholeUpTo (where the block's bytes stop
// being trustworthy), ends the walk: what comes after a damaged resource
// cannot be found again, and the resources before it are whole. True when
// the walk ended at such a resource.
template <typename Take> bool walkResources(const uint8_t* p, size_t size, size_t wholeUpTo, Take&& take)
{
    size_t at = kHeaderBytes;
    while (at < size)
    {
        // Zero bytes after the last resource are padding some writers add.
        if (std::all_of(p + at, p + size, [](uint8_t b) { return b == 0; }))
            return false;
        // Signature, identifier, and the name's length byte.
        if (size - at < 7 || !isResourceSignature(p + at))
            return true;
        const size_t nameBytes = (1 + size_t(p[at + 6]) + 1) & ~size_t(1); // length byte and name, made even
        if (size - at - 6 < nameBytes + 4)
            return true;
        const size_t sizeAt = at + 6 + nameBytes;
        const uint64_t dataBytes = juce::ByteOrder::bigEndianInt(p + sizeAt);
        const uint64_t room = size - sizeAt - 4;
        if (dataBytes > room || sizeAt + 4 + dataBytes > wholeUpTo)
            return true;
        // The data is padded to an even length; the last pad byte may be missing.
        const size_t end = size_t(sizeAt + 4 + std::min<uint64_t>(dataBytes + (dataBytes & 1), room));
        take(Resource{juce::ByteOrder::bigEndianShort(p + at + 4), at, sizeAt + 4, size_t(dataBytes), end});
        at = end;
    }
    return false;
}

// ResolutionInfo stating the image's resolution in place of the photo's;
// false where it cannot: the image states none or only an aspect ratio (the
// resource holds pixels per inch), or more than 16.16 fixed point holds.
// The units the photo chose to show each in (1 per inch, 2 per centimetre)
// stay; another code gives way to the image's unit.
bool stateResolution(uint8_t* data, const ImageResolution& image)
{
    if (!image.hasUnit())
        return false;
    const uint16_t shown = image.unit == ImageResolution::Unit::centimetre ? 2 : 1;
    for (const auto& [at, perInch] : {std::pair<size_t, double>{0, image.dotsPerInchX()}, {8, image.dotsPerInchY()}})
    {
        const double fixed = std::round(perInch * 65536.0);
        if (!(fixed >= 1.0 && fixed <= 4294967295.0))
            return false;
        const uint32_t value = uint32_t(fixed);
        const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
        std::copy(bytes, bytes + 4, data + at);
        const uint16_t unit = juce::ByteOrder::bigEndianShort(data + at + 4);
        if (unit != 1 && unit != 2)
        {
            data[at + 4] = uint8_t(shown >> 8);
            data[at + 5] = uint8_t(shown);
        }
    }
    return true;
}

// Keeps every whole resource but the thumbnails, in order, with the image's
// resolution in ResolutionInfo; with no image given, the resources as they
// are (to tell how much a reading keeps).
FittedBlock fitResources(const std::vector<uint8_t>& payload, const ImageResolution* image, size_t wholeUpTo = SIZE_MAX)
{
    FittedBlock fitted;
    fitted.bytes.assign(payload.begin(), payload.begin() + kHeaderBytes);
    const uint8_t* const p = payload.data();
    fitted.damaged =
        walkResources(p, payload.size(), wholeUpTo,
                      [&](const Resource& r)
                      {
                          if (r.id == kThumbnail || r.id == kThumbnailOld)
                              return;
                          const size_t at = fitted.bytes.size();
                          fitted.bytes.insert(fitted.bytes.end(), p + r.start, p + r.end);
                          // One too short to hold the numbers states none.
                          if (image != nullptr && r.id == kResolutionInfo && r.dataBytes >= kResolutionInfoBytes &&
                              !stateResolution(fitted.bytes.data() + at + (r.dataAt - r.start), *image))
                              fitted.bytes.resize(at); // it would state another resolution
                      });
    return fitted;
}

// The Photoshop segments in file order, joined as one block.
std::vector<uint8_t> joinedBlock(const std::vector<const JpegMarkerSegment*>& parts)
{
    std::vector<uint8_t> joined(kHeader, kHeader + kHeaderBytes);
    for (const JpegMarkerSegment* part : parts)
        joined.insert(joined.end(), part->payload.begin() + kHeaderBytes, part->payload.end());
    return joined;
}

// Where the joined block stops being trustworthy: the end of the first
// segment but the last that is shorter than the longest. Writers fill every
// segment but the last, so a short one was cut, and what follows it in the
// joined block is out of place. SIZE_MAX when there is none.
size_t endOfFirstShortSegment(const std::vector<const JpegMarkerSegment*>& parts)
{
    size_t longest = 0;
    for (const JpegMarkerSegment* part : parts)
        longest = std::max(longest, part->payload.size());
    size_t end = kHeaderBytes;
    for (size_t i = 0; i + 1 < parts.size(); ++i)
    {
        end += parts[i]->payload.size() - kHeaderBytes;
        if (parts[i]->payload.size() < longest)
            return end;
    }
    return SIZE_MAX;
}

std::vector<const JpegMarkerSegment*> photoshopSegments(const std::vector<JpegMarkerSegment>& segments)
{
    std::vector<const JpegMarkerSegment*> parts;
    for (const JpegMarkerSegment& segment : segments)
        if (isPhotoshopSegment(segment))
            parts.push_back(&segment);
    return parts;
}

// How a block over several segments is read: as one block, whole up to
// wholeUpTo, or as a block in each segment.
struct BlockReading
{
    bool eachAlone = false;
    size_t wholeUpTo = SIZE_MAX;
};

// A damaged block is read both ways, as one block (cut at a short segment)
// and as a block in each segment (as some writers put them), and the reading
// that keeps more whole resources is taken. On a tie the segments alone: a
// resource read across a segment's end in a damaged block may hold bytes of
// the next one.
BlockReading readingOf(const std::vector<const JpegMarkerSegment*>& parts, const std::vector<uint8_t>& joined)
{
    BlockReading reading;
    if (!fitResources(joined, nullptr).damaged)
        return reading;
    reading.wholeUpTo = endOfFirstShortSegment(parts);
    size_t aloneBytes = 0;
    for (const JpegMarkerSegment* part : parts)
        aloneBytes += fitResources(part->payload, nullptr).resourceBytes();
    reading.eachAlone = aloneBytes >= fitResources(joined, nullptr, reading.wholeUpTo).resourceBytes();
    return reading;
}
} // namespace

bool isPhotoshopBlock(const uint8_t* payload, size_t size)
{
    return size >= kHeaderBytes && std::memcmp(payload, kHeader, kHeaderBytes) == 0;
}

bool fitPhotoshopBlockToImage(std::vector<uint8_t>& payload, const ImageResolution& resolution)
{
    if (!isPhotoshopBlock(payload.data(), payload.size()))
        return false;
    FittedBlock fitted = fitResources(payload, &resolution);
    if (fitted.resourceBytes() == 0)
        return false;
    payload = std::move(fitted.bytes);
    return true;
}

void fitPhotoshopSegmentsToImage(std::vector<JpegMarkerSegment>& segments, const ImageResolution& resolution)
{
    const std::vector<const JpegMarkerSegment*> parts = photoshopSegments(segments);
    if (parts.empty())
        return;
    const std::vector<uint8_t> joined = joinedBlock(parts);
    const BlockReading reading = readingOf(parts, joined);
    const bool eachAlone = reading.eachAlone;
    const FittedBlock whole = fitResources(joined, &resolution, reading.wholeUpTo);
    std::vector<JpegMarkerSegment> result;
    bool firstDone = false;
    for (JpegMarkerSegment& segment : segments)
    {
        if (!isPhotoshopSegment(segment))
        {
            result.push_back(std::move(segment));
        }
        else if (eachAlone)
        {
            if (fitPhotoshopBlockToImage(segment.payload, resolution))
                result.push_back(std::move(segment));
        }
        else if (!firstDone)
        {
            firstDone = true;
            const std::vector<uint8_t>& kept = whole.bytes;
            for (size_t at = kHeaderBytes; at < kept.size(); at += kResourceBytesPerSegment)
            {
                JpegMarkerSegment part{kApp13, std::vector<uint8_t>(kHeader, kHeader + kHeaderBytes)};
                const size_t end = at + std::min(kResourceBytesPerSegment, kept.size() - at);
                part.payload.insert(part.payload.end(), kept.begin() + std::ptrdiff_t(at),
                                    kept.begin() + std::ptrdiff_t(end));
                result.push_back(std::move(part));
            }
        }
    }
    segments = std::move(result);
}

ImageResolution resolutionStatedInPhotoshop(const std::vector<JpegMarkerSegment>& segments)
{
    const std::vector<const JpegMarkerSegment*> parts = photoshopSegments(segments);
    if (parts.empty())
        return {};
    // The first one in the block, read as fitting reads the block: past
    // damage nothing can be trusted.
    ImageResolution stated;
    bool found = false;
    const auto take = [&](const uint8_t* p, const Resource& r)
    {
        if (found || r.id != kResolutionInfo || r.dataBytes < kResolutionInfoBytes)
            return;
        found = true;
        // Pixels per inch, whichever unit the resolution is shown in.
        stated = {ImageResolution::Unit::inch, juce::ByteOrder::bigEndianInt(p + r.dataAt) / 65536.0,
                  juce::ByteOrder::bigEndianInt(p + r.dataAt + 8) / 65536.0};
    };
    const std::vector<uint8_t> joined = joinedBlock(parts);
    const BlockReading reading = readingOf(parts, joined);
    if (reading.eachAlone)
    {
        for (const JpegMarkerSegment* part : parts)
        {
            const uint8_t* p = part->payload.data();
            walkResources(p, part->payload.size(), SIZE_MAX, [&](const Resource& r) { take(p, r); });
        }
    }
    else
    {
        walkResources(joined.data(), joined.size(), reading.wholeUpTo,
                      [&](const Resource& r) { take(joined.data(), r); });
    }
    return stated.isStated() ? stated : ImageResolution{};
}
