#include "imaging/ExifForImage.h"

#include "imaging/TiffBytes.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
constexpr size_t kExifHeader = 6; // "Exif\0\0" before the TIFF structure
constexpr size_t kTiffHeader = 8;
constexpr size_t kEntry = 12;
// Directories reachable from the first one: the Exif, GPS and
// interoperability directories. Deeper chains are not followed.
constexpr int kDeepestDirectory = 3;

enum class Directory
{
    main,
    exif,
    other
};

// Bytes per value of a TIFF field type; 0 for types this reader does not know.
uint64_t typeBytes(uint32_t type)
{
    switch (type)
    {
    case 1: // BYTE
    case 2: // ASCII
    case 6: // SBYTE
    case 7: // UNDEFINED
        return 1;
    case 3: // SHORT
    case 8: // SSHORT
        return 2;
    case 4:  // LONG
    case 9:  // SLONG
    case 11: // FLOAT
    case 13: // IFD
        return 4;
    case 5:  // RATIONAL
    case 10: // SRATIONAL
    case 12: // DOUBLE
        return 8;
    default:
        return 0;
    }
}

void markRange(std::vector<uint8_t>& mask, uint64_t from, uint64_t count)
{
    const uint64_t end = std::min<uint64_t>(mask.size(), from + std::min<uint64_t>(count, mask.size()));
    for (uint64_t i = from; i < end; ++i)
        mask[size_t(i)] = 1;
}

// Where a directory's entries lie: false when its count or entries do not fit.
bool directoryFits(const TiffBytes& t, uint64_t at, uint32_t& count)
{
    if (at < kTiffHeader || !t.holds(at, 2))
        return false;
    count = t.read16(size_t(at));
    return t.holds(at + 2, uint64_t(count) * kEntry);
}

// One inline SHORT or LONG, the form a pixel size takes; always a SHORT where
// the tag is defined as one.
void stateNumber(TiffBytes& t, size_t entry, uint32_t value, bool alwaysShort = false)
{
    const bool asShort = (alwaysShort || t.read16(entry + 2) == 3) && value <= 0xFFFF;
    t.write16(entry + 2, asShort ? 3 : 4);
    t.write32(entry + 4, 1);
    t.write32(entry + 8, 0);
    if (asShort)
        t.write16(entry + 8, value);
    else
        t.write32(entry + 8, value);
}

// The directories kept, walked from the first: every byte they use is marked,
// the pixel sizes are stated anew, and `whole` is cleared when something
// refers to bytes this walk cannot place.
struct KeptWalk
{
    TiffBytes& t;
    uint32_t width, height;
    std::vector<uint8_t> used;
    std::vector<uint64_t> visited;
    bool whole = true;
    bool turnedQuarter = false; // the orientation stated was 5 to 8

    void walk(uint64_t at, Directory kind, int depth)
    {
        if (depth > kDeepestDirectory || std::find(visited.begin(), visited.end(), at) != visited.end())
            return;
        visited.push_back(at);
        uint32_t count = 0;
        if (!directoryFits(t, at, count))
        {
            // A link to nowhere refers to nothing inside; a directory cut off
            // at the end may refer to anything.
            whole = whole && !(at >= kTiffHeader && at < t.size);
            return;
        }
        const uint64_t entries = at + 2;
        markRange(used, at, 2 + uint64_t(count) * kEntry + 4); // the next link, where it fits
        for (uint32_t i = 0; i < count; ++i)
        {
            const size_t entry = size_t(entries + uint64_t(i) * kEntry);
            const uint32_t tag = t.read16(entry);
            const uint32_t type = t.read16(entry + 2);
            const uint64_t values = t.read32(entry + 4);
            if (kind == Directory::main && tag == 0x0112)
            {
                const uint32_t was = type == 3 ? t.read16(entry + 8) : t.read32(entry + 8);
                turnedQuarter = values == 1 && (type == 3 || type == 4) && was >= 5 && was <= 8;
                // The image is upright whatever the photo's orientation and
                // however the camera stored it (SHORT, or LONG by some).
                stateNumber(t, entry, 1, true);
                continue;
            }
            if ((kind == Directory::main && (tag == 0x0100 || tag == 0x0101)) ||
                (kind == Directory::exif && (tag == 0xA002 || tag == 0xA003)))
            {
                stateNumber(t, entry, tag == 0x0100 || tag == 0xA002 ? width : height);
                continue;
            }
            const bool link = (type == 4 || type == 13) && values == 1;
            if (link && kind == Directory::main && (tag == 0x8769 || tag == 0x8825))
            {
                walk(t.read32(entry + 8), tag == 0x8769 ? Directory::exif : Directory::other, depth + 1);
                continue;
            }
            if (link && kind == Directory::exif && tag == 0xA005)
            {
                walk(t.read32(entry + 8), Directory::other, depth + 1);
                continue;
            }
            // Further image directories (SubIFDs) are not followed: where they
            // lie is not known, so nothing past the kept bytes may go.
            if (tag == 0x014A || type == 13)
                whole = false;
            const uint64_t bytes = typeBytes(type) * values;
            if (typeBytes(type) == 0)
                whole = false;
            else if (bytes > 4)
                markRange(used, t.read32(entry + 8), t.holds(t.read32(entry + 8), bytes) ? bytes : 0);
        }
    }
};

// Where the first directory's entries start and how many there are; false
// when the header or the entries do not fit.
bool firstDirectory(const TiffBytes& t, uint64_t& entries, uint32_t& count)
{
    if (!(t.p[0] == t.p[1] && (t.p[0] == 'I' || t.p[0] == 'M')) || t.read16(2) != 42)
        return false;
    const uint64_t first = t.read32(4);
    if (!directoryFits(t, first, count))
        return false;
    entries = first + 2;
    return true;
}

// The thumbnail directory and what it refers to: its entries, its values
// and the thumbnail's bytes, where they lie inside.
void markThumbnail(const TiffBytes& t, uint64_t at, std::vector<uint8_t>& thumbnail)
{
    uint32_t count = 0;
    if (!directoryFits(t, at, count))
        return;
    markRange(thumbnail, at, 2 + uint64_t(count) * kEntry + 4);
    uint64_t start = 0, length = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const size_t entry = size_t(at + 2 + uint64_t(i) * kEntry);
        const uint32_t tag = t.read16(entry);
        const uint32_t type = t.read16(entry + 2);
        const uint64_t values = t.read32(entry + 4);
        const uint64_t bytes = typeBytes(type) * values;
        const uint64_t number = type == 3 ? t.read16(entry + 8) : t.read32(entry + 8);
        if (tag == 0x0201 && values == 1)
            start = number;
        else if (tag == 0x0202 && values == 1)
            length = number;
        else if (bytes > 4 && t.holds(t.read32(entry + 8), bytes))
            markRange(thumbnail, t.read32(entry + 8), bytes);
    }
    if (start != 0 && start < t.size)
        markRange(thumbnail, start, std::min<uint64_t>(length, t.size - start));
}
// A resolution entry that states no size a reader can use: a zero, a
// rational with a zero term (1/0, 0/0, 0/n) or below zero, or a value that
// lies outside the block. Numbers of other types are left to their readers.
bool statesNoResolution(const TiffBytes& t, size_t entry)
{
    const uint32_t type = t.read16(entry + 2);
    if (t.read32(entry + 4) != 1)
        return false;
    if (type == 3)
        return t.read16(entry + 8) == 0;
    if (type == 4)
        return t.read32(entry + 8) == 0;
    if (type != 5 && type != 10)
        return false;
    const uint64_t at = t.read32(entry + 8);
    if (!t.holds(at, 8))
        return true;
    const uint32_t numerator = t.read32(size_t(at)), denominator = t.read32(size_t(at) + 4);
    if (type == 5)
        return numerator == 0 || denominator == 0;
    return int32_t(numerator) == 0 || int32_t(denominator) == 0 ||
           (int32_t(numerator) < 0) != (int32_t(denominator) < 0);
}

// Leaves out of the first directory the resolution entries that state no
// size, so that the block never copies 1/0 into an image that states its
// resolution elsewhere; the unit goes too once neither number is left. The
// entries after them move up with the link to the next directory, and the
// bytes freed at the directory's end are cleared.
void leaveOutResolutionsOfNoSize(TiffBytes& t, uint64_t first)
{
    constexpr uint32_t xTag = 0x011A, yTag = 0x011B, unitTag = 0x0128;
    const uint32_t count = t.read16(size_t(first));
    const size_t entries = size_t(first) + 2;
    bool hasX = false, hasY = false, dropX = false, dropY = false;
    for (uint32_t i = 0; i < count; ++i)
    {
        const size_t entry = entries + size_t(i) * kEntry;
        const uint32_t tag = t.read16(entry);
        if (tag == xTag || tag == yTag)
        {
            (tag == xTag ? hasX : hasY) = true;
            if (statesNoResolution(t, entry))
                (tag == xTag ? dropX : dropY) = true;
        }
    }
    if (!dropX && !dropY)
        return;
    const bool dropUnit = (!hasX || dropX) && (!hasY || dropY);
    const size_t linkAt = entries + size_t(count) * kEntry;
    const bool hasLink = t.holds(linkAt, 4);
    const uint32_t link = hasLink ? t.read32(linkAt) : 0;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const size_t entry = entries + size_t(i) * kEntry;
        const uint32_t tag = t.read16(entry);
        if ((tag == xTag && dropX) || (tag == yTag && dropY) || (tag == unitTag && dropUnit))
            continue;
        std::memmove(t.p + entries + size_t(kept) * kEntry, t.p + entry, kEntry);
        ++kept;
    }
    t.write16(size_t(first), kept);
    size_t at = entries + size_t(kept) * kEntry;
    if (hasLink)
    {
        t.write32(at, link);
        at += 4;
    }
    std::fill(t.p + at, t.p + linkAt + (hasLink ? 4 : 0), uint8_t(0));
}
} // namespace

bool fitExifToImage(std::vector<uint8_t>& payload, uint32_t width, uint32_t height)
{
    if (payload.size() < kExifHeader + kTiffHeader || std::memcmp(payload.data(), "Exif\0\0", kExifHeader) != 0)
        return false;
    TiffBytes t{payload.data() + kExifHeader, payload.size() - kExifHeader, payload[kExifHeader] == 'I'};
    if (!(t.p[0] == t.p[1] && (t.p[0] == 'I' || t.p[0] == 'M')) || t.read16(2) != 42)
        return false;
    const uint64_t first = t.read32(4);
    uint32_t count = 0;
    if (!directoryFits(t, first, count))
        return false;
    leaveOutResolutionsOfNoSize(t, first);
    count = t.read16(size_t(first));

    KeptWalk kept{t, width, height, std::vector<uint8_t>(t.size, 0), {}, true};
    markRange(kept.used, 0, kTiffHeader);
    kept.walk(first, Directory::main, 0);
    if (kept.turnedQuarter)
        swapExifResolution(payload.data(), payload.size());

    const uint64_t linkAt = first + 2 + uint64_t(count) * kEntry;
    if (!t.holds(linkAt, 4) || t.read32(size_t(linkAt)) == 0)
        return true; // no thumbnail directory: nothing more changes
    const uint64_t thumbnailDirectory = t.read32(size_t(linkAt));
    t.write32(size_t(linkAt), 0);

    std::vector<uint8_t> thumbnail(t.size, 0);
    markThumbnail(t, thumbnailDirectory, thumbnail);
    for (size_t i = 0; i < t.size; ++i)
        if (thumbnail[i] != 0 && kept.used[i] == 0)
            t.p[i] = 0;

    // The end: past the last byte the kept directories use when they are
    // known whole; otherwise only the thumbnail's bytes at the end go, with
    // the pad byte after them.
    size_t end = t.size;
    const auto thumbnailEnd = [&](size_t i)
    { return thumbnail[i] != 0 || (t.p[i] == 0 && i > 0 && thumbnail[i - 1] != 0 && i + 1 == t.size); };
    while (end > kTiffHeader && kept.used[end - 1] == 0 && (kept.whole || thumbnailEnd(end - 1)))
        --end;
    payload.resize(kExifHeader + end);
    return true;
}

bool swapExifResolution(uint8_t* payload, size_t size)
{
    if (size < kExifHeader + kTiffHeader || std::memcmp(payload, "Exif\0\0", kExifHeader) != 0)
        return false;
    TiffBytes t{payload + kExifHeader, size - kExifHeader, payload[kExifHeader] == 'I'};
    uint64_t entries = 0;
    uint32_t count = 0;
    if (!firstDirectory(t, entries, count))
        return false;
    constexpr uint32_t xTag = 0x011A, yTag = 0x011B;
    size_t x = 0, y = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const size_t entry = size_t(entries + uint64_t(i) * kEntry);
        const uint32_t tag = t.read16(entry);
        if (tag == xTag && x == 0)
            x = entry;
        else if (tag == yTag && y == 0)
            y = entry;
    }
    if (x != 0 && y != 0)
    {
        // The values where they are alike in kind and lie inside, so that
        // equal ones leave every byte as it was; else type, count and value
        // or offset. The tags stay where they are.
        const uint32_t type = t.read16(x + 2);
        const uint64_t bytes = typeBytes(type) * uint64_t(t.read32(x + 4));
        const bool alike = t.read16(y + 2) == type && t.read32(y + 4) == t.read32(x + 4) && bytes > 0;
        const uint64_t xValue = bytes <= 4 ? x + 8 : t.read32(x + 8), yValue = bytes <= 4 ? y + 8 : t.read32(y + 8);
        const bool apart = xValue + bytes <= yValue || yValue + bytes <= xValue;
        if (alike && t.holds(xValue, bytes) && t.holds(yValue, bytes) && (apart || xValue == yValue))
            std::swap_ranges(t.p + xValue, t.p + xValue + (xValue == yValue ? 0 : bytes), t.p + yValue);
        else
            std::swap_ranges(t.p + x + 2, t.p + x + kEntry, t.p + y + 2);
        return true;
    }
    // The two tags are neighbours: one alone may take the other's number.
    if (x != 0)
        t.write16(x, yTag);
    else if (y != 0)
        t.write16(y, xTag);
    return x != 0 || y != 0;
}
