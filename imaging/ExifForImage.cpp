#include "imaging/ExifForImage.h"

#include "imaging/ExifNumbers.h"
#include "imaging/TiffBytes.h"

#include <algorithm>
#include <cmath>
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

using ExifNumbers::typeBytes;

// A resolution number whose entry's own place cannot hold it: written as a
// RATIONAL past everything the block keeps, once its end is known.
struct AddedValue
{
    size_t entry;
    uint32_t numerator, denominator;
};

// The most an APP1 segment holds after its length bytes.
constexpr size_t kMostPayload = 65533;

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
    // False: only marks what the directories use, writing nothing.
    bool writes = true;
    // Entries whose values are not marked: those about to be stated anew.
    std::vector<size_t> unmarked = {};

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
            if (kind == Directory::main && tag == ExifNumbers::orientationTag)
            {
                // The image is upright whatever the photo's orientation and
                // however the camera stored it (SHORT, or LONG by some).
                if (writes)
                    stateNumber(t, entry, 1, true);
                continue;
            }
            if ((kind == Directory::main && (tag == 0x0100 || tag == 0x0101)) ||
                (kind == Directory::exif && (tag == 0xA002 || tag == 0xA003)))
            {
                if (writes)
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
            else if (bytes > 4 && std::find(unmarked.begin(), unmarked.end(), entry) == unmarked.end())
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
// Leaves out of a directory the entries whose tag `goes` picks: the entries
// after them move up with the link to the next directory, and the bytes
// freed at the directory's end are cleared. The directory fits (directoryFits).
template <typename Picks> void leaveOut(TiffBytes& t, uint64_t directory, Picks goes)
{
    const uint32_t count = t.read16(size_t(directory));
    const size_t entries = size_t(directory) + 2;
    const size_t linkAt = entries + size_t(count) * kEntry;
    const bool hasLink = t.holds(linkAt, 4);
    const uint32_t link = hasLink ? t.read32(linkAt) : 0;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const size_t entry = entries + size_t(i) * kEntry;
        if (goes(t.read16(entry)))
            continue;
        if (kept != i)
            std::memmove(t.p + entries + size_t(kept) * kEntry, t.p + entry, kEntry);
        ++kept;
    }
    if (kept == count)
        return;
    t.write16(size_t(directory), kept);
    size_t at = entries + size_t(kept) * kEntry;
    if (hasLink)
    {
        t.write32(at, link);
        at += 4;
    }
    std::fill(t.p + at, t.p + linkAt + (hasLink ? 4 : 0), uint8_t(0));
}

void leaveOutResolution(TiffBytes& t, uint64_t first)
{
    leaveOut(t, first,
             [](uint32_t tag)
             {
                 return tag == ExifNumbers::xResolutionTag || tag == ExifNumbers::yResolutionTag ||
                        tag == ExifNumbers::resolutionUnitTag;
             });
}

// Whether two numbers are the same but for what a float loses: the JPEG
// reader hands the photo's numbers on as floats.
bool same(double a, double b)
{
    return std::abs(a - b) <= 1.0e-7 * std::max(std::abs(a), std::abs(b));
}

// How one resolution entry comes to state its number: as it is, as a
// rational in the 8 bytes of its value, inline as a SHORT or LONG, or as a
// rational in 8 bytes added past everything the block keeps.
struct Rewrite
{
    enum
    {
        keep,
        rational,
        whole,
        added
    } how = keep;
    size_t valueAt = 0;
    uint32_t numerator = 0, denominator = 1;
};

bool anyTaken(const std::vector<uint8_t>& taken, uint64_t from, uint64_t count)
{
    for (uint64_t i = from; i < from + count && i < taken.size(); ++i)
        if (taken[size_t(i)] != 0)
            return true;
    return false;
}

// How the entry at `entry` comes to state `target` (numerator / denominator
// as toExif gave it), reusing the other entry's rational where that states
// it already (as a quarter turn swaps them). Its value's bytes are written
// only where nothing the kept directories use lies (`taken`: entries,
// values, directories, the other number once placed), or where the other
// number was placed with the same terms; else the number goes past the end.
// The bytes it keeps or writes are marked taken.
Rewrite planRewrite(const TiffBytes& t, size_t entry, size_t other, double target, uint32_t numerator,
                    uint32_t denominator, const Rewrite& otherPlan, std::vector<uint8_t>& taken)
{
    const uint32_t type = t.read16(entry + 2);
    const uint64_t bytes = typeBytes(type) * uint64_t(t.read32(entry + 4));
    const uint64_t valueAt = bytes > 4 ? t.read32(entry + 8) : 0;
    const std::optional<double> now = ExifNumbers::number(t, entry);
    if (now && same(*now, target))
    {
        if (bytes > 4)
            markRange(taken, valueAt, bytes);
        return {};
    }
    if (other != 0 && t.read16(other + 2) == 5)
    {
        const std::optional<double> theirs = ExifNumbers::number(t, other);
        if (theirs && same(*theirs, target))
        {
            const size_t at = size_t(t.read32(other + 8));
            numerator = t.read32(at);
            denominator = t.read32(at + 4);
        }
    }
    const bool sharesOther = otherPlan.how == Rewrite::rational && otherPlan.valueAt == valueAt &&
                             otherPlan.numerator == numerator && otherPlan.denominator == denominator;
    if (bytes >= 8 && t.holds(valueAt, 8) && (sharesOther || !anyTaken(taken, valueAt, 8)))
    {
        markRange(taken, valueAt, 8);
        return {Rewrite::rational, size_t(valueAt), numerator, denominator};
    }
    if (bytes <= 4 && denominator == 1)
        return {Rewrite::whole, 0, numerator, 1};
    return {Rewrite::added, 0, numerator, denominator};
}

void applyRewrite(TiffBytes& t, size_t entry, const Rewrite& plan, std::vector<AddedValue>& added)
{
    if (plan.how == Rewrite::rational)
    {
        t.write16(entry + 2, 5);
        t.write32(entry + 4, 1);
        t.write32(plan.valueAt, plan.numerator);
        t.write32(plan.valueAt + 4, plan.denominator);
    }
    else if (plan.how == Rewrite::whole)
    {
        stateNumber(t, entry, plan.numerator);
    }
    else if (plan.how == Rewrite::added)
    {
        // The offset is set once the block's end is known; until then it
        // points at the header, which is kept anyway.
        t.write16(entry + 2, 5);
        t.write32(entry + 4, 1);
        t.write32(entry + 8, 0);
        added.push_back({entry, plan.numerator, plan.denominator});
    }
}

// States the image's resolution in the entries of the first directory that
// state one, leaving them as they are where they state it already; where an
// entry's value cannot take the number in its place (inline, or lying over
// something the block keeps), the number is added past the end (`added`).
// They go, with the unit, where the image states none and the block states
// one, and where the entries there cannot say it (one number for two, a
// bare ratio without a unit entry).
void stateResolution(TiffBytes& t, uint64_t first, const ImageResolution& image, std::vector<AddedValue>& added)
{
    using namespace ExifNumbers;
    const ResolutionEntries e = resolutionEntries(t, size_t(first));
    if (!e.statesNumbers())
        return; // a unit alone states nothing
    const bool ofNoSize = (e.x != 0 && !statesSize(t, e.x)) || (e.y != 0 && !statesSize(t, e.y));
    if (!image.isStated())
    {
        if (ofNoSize)
            return leaveOutResolution(t, first);
        // Square pixels of no unit say nothing, as the image does.
        const ImageResolution stated = ExifNumbers::resolution(t, e);
        const double x = *number(t, e.x != 0 ? e.x : e.y), y = *number(t, e.y != 0 ? e.y : e.x);
        if (!(stated.isStated() || unitOf(t, e.unit) != int(ImageResolution::Unit::none) || !same(x, y)))
            return;
        return leaveOutResolution(t, first);
    }
    ImageResolution target = image;
    if (e.unit == 0 && target.unit != ImageResolution::Unit::inch)
    {
        // Without the entry Exif means inches: a bare ratio cannot be stated.
        if (target.unit == ImageResolution::Unit::none)
            return leaveOutResolution(t, first);
        target = {ImageResolution::Unit::inch, target.dotsPerInchX(), target.dotsPerInchY()};
    }
    const ImageResolution::ExifRationals r = target.toExif();
    const double x = double(r.xNumerator) / double(r.xDenominator), y = double(r.yNumerator) / double(r.yDenominator);
    // One number alone stands for both.
    if ((e.x == 0 || e.y == 0) && !same(x, y))
        return leaveOutResolution(t, first);
    // What the kept directories use, the resolution values aside: writing a
    // number over any of it would lose an entry, a value or a directory.
    KeptWalk use{t, 0, 0, std::vector<uint8_t>(t.size, 0), {}, true, false, {e.x, e.y}};
    markRange(use.used, 0, kTiffHeader);
    use.walk(first, Directory::main, 0);
    Rewrite planX, planY;
    if (e.x != 0)
        planX = planRewrite(t, e.x, e.y, x, r.xNumerator, r.xDenominator, planY, use.used);
    if (e.y != 0)
        planY = planRewrite(t, e.y, e.x, y, r.yNumerator, r.yDenominator, planX, use.used);
    if (e.x != 0)
        applyRewrite(t, e.x, planX, added);
    if (e.y != 0)
        applyRewrite(t, e.y, planY, added);
    if (e.unit != 0 && number(t, e.unit) != std::optional<double>(double(r.unit)))
        stateNumber(t, e.unit, uint32_t(r.unit), true);
}

// The directory a link entry of the first directory (tag) leads to; 0 where
// there is none or it does not fit. The first directory is checked again: a
// value written before may lie over its count.
uint64_t linkedDirectory(const TiffBytes& t, uint64_t first, uint32_t tag)
{
    uint32_t count = 0;
    if (!directoryFits(t, first, count))
        return 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const size_t entry = size_t(first) + 2 + size_t(i) * kEntry;
        const uint32_t type = t.read16(entry + 2);
        if (t.read16(entry) == tag && (type == 4 || type == 13) && t.read32(entry + 4) == 1)
        {
            uint32_t entries = 0;
            const uint64_t at = t.read32(entry + 8);
            return at != first && directoryFits(t, at, entries) ? at : 0;
        }
    }
    return 0;
}

// Writes the numbers no entry's place could hold past the block's end, each
// a RATIONAL starting on a word as TIFF values do; where the segment cannot
// grow that far, the resolution entries go instead.
void addValues(std::vector<uint8_t>& payload, uint64_t first, const std::vector<AddedValue>& added)
{
    if (added.empty())
        return;
    size_t at = payload.size() - kExifHeader;
    at += at % 2;
    const size_t size = kExifHeader + at + 8 * added.size();
    if (size > kMostPayload)
    {
        TiffBytes t{payload.data() + kExifHeader, payload.size() - kExifHeader, payload[kExifHeader] == 'I'};
        return leaveOutResolution(t, first);
    }
    payload.resize(size, 0);
    TiffBytes t{payload.data() + kExifHeader, payload.size() - kExifHeader, payload[kExifHeader] == 'I'};
    for (const AddedValue& value : added)
    {
        t.write32(value.entry + 8, uint32_t(at));
        t.write32(at, value.numerator);
        t.write32(at + 4, value.denominator);
        at += 8;
    }
}
} // namespace

bool fitExifToImage(std::vector<uint8_t>& payload, uint32_t width, uint32_t height, const ImageResolution& resolution)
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
    std::vector<AddedValue> added;
    stateResolution(t, first, resolution, added);
    // The orientation belongs to the first directory; one in the Exif
    // directory (a writer's mistake) would still turn the image for some
    // readers, and the image is upright.
    if (const uint64_t exif = linkedDirectory(t, first, 0x8769); exif != 0)
        leaveOut(t, exif, [](uint32_t tag) { return tag == ExifNumbers::orientationTag; });
    count = t.read16(size_t(first));

    KeptWalk kept{t, width, height, std::vector<uint8_t>(t.size, 0), {}, true};
    markRange(kept.used, 0, kTiffHeader);
    kept.walk(first, Directory::main, 0);

    const uint64_t linkAt = first + 2 + uint64_t(count) * kEntry;
    if (t.holds(linkAt, 4) && t.read32(size_t(linkAt)) != 0)
    {
        const uint64_t thumbnailDirectory = t.read32(size_t(linkAt));
        t.write32(size_t(linkAt), 0);

        std::vector<uint8_t> thumbnail(t.size, 0);
        markThumbnail(t, thumbnailDirectory, thumbnail);
        for (size_t i = 0; i < t.size; ++i)
            if (thumbnail[i] != 0 && kept.used[i] == 0)
                t.p[i] = 0;

        // The end: past the last byte the kept directories use when they are
        // known whole; otherwise only the thumbnail's bytes at the end go,
        // with the pad byte after them.
        size_t end = t.size;
        const auto thumbnailEnd = [&](size_t i)
        { return thumbnail[i] != 0 || (t.p[i] == 0 && i > 0 && thumbnail[i - 1] != 0 && i + 1 == t.size); };
        while (end > kTiffHeader && kept.used[end - 1] == 0 && (kept.whole || thumbnailEnd(end - 1)))
            --end;
        payload.resize(kExifHeader + end);
    }
    addValues(payload, first, added);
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
        // The values where they are alike in kind, lie inside and hold
        // nothing else the block uses, so that equal ones leave every byte as
        // it was; else type, count and value or offset, which writes no byte
        // a value's offset points at (one into the Exif directory broke it).
        // The tags stay where they are.
        const uint32_t type = t.read16(x + 2);
        const uint64_t bytes = typeBytes(type) * uint64_t(t.read32(x + 4));
        const bool alike = t.read16(y + 2) == type && t.read32(y + 4) == t.read32(x + 4) && bytes > 0;
        const uint64_t xValue = bytes <= 4 ? x + 8 : t.read32(x + 8), yValue = bytes <= 4 ? y + 8 : t.read32(y + 8);
        const bool apart = xValue + bytes <= yValue || yValue + bytes <= xValue;
        bool inPlace = alike && t.holds(xValue, bytes) && t.holds(yValue, bytes) && (apart || xValue == yValue);
        if (inPlace && bytes > 4 && xValue != yValue)
        {
            const uint64_t first = entries - 2;
            KeptWalk use{t, 0, 0, std::vector<uint8_t>(t.size, 0), {}, true, false, {x, y}};
            markRange(use.used, 0, kTiffHeader);
            use.walk(first, Directory::main, 0);
            // The thumbnail's directory is still there.
            if (const uint64_t linkAt = entries + uint64_t(count) * kEntry; t.holds(linkAt, 4))
                use.walk(t.read32(size_t(linkAt)), Directory::other, 0);
            inPlace = !anyTaken(use.used, xValue, bytes) && !anyTaken(use.used, yValue, bytes);
        }
        if (inPlace)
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
