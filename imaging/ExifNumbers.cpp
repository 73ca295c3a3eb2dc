/*
 * Reads numbers out of the entries of a TIFF directory and derives resolution, unit and
 * orientation from them. firstDirectory has to run first, as it sets the byte order the later
 * reads depend on. An entry is then looked up by its tag and handed on as a byte offset, where 0
 * stands for no entry. Values are taken through firstNumber, which checks that they lie inside the
 * bytes; number adds the demand for exactly one value.
 */
#include "imaging/ExifNumbers.h"

#include <cmath>
#include <cstring>

namespace ExifNumbers
{
namespace
{
// An entry holds a tag (2 bytes), a type (2), a count (4) and the value or its offset (4), hence
// the steps of 2, 4 and 8 from its start.
constexpr size_t kEntry = 12;

// Where the entry's value lies: in the entry itself where it fits in four
// bytes, else at the offset the entry states.
uint64_t valueAt(const TiffBytes& tiff, size_t entry, uint64_t bytes)
{
    // Two SHORTs (4 bytes) still lie in the entry, while one RATIONAL (8 bytes) lies at the stated
    // offset. That offset comes from the file unchecked, so the caller must test it before reading
    // there.
    return bytes <= 4 ? entry + 8 : tiff.read32(entry + 8);
}
} // namespace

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
        // A width of 0 makes firstNumber give up on the entry, as the length of its value cannot
        // be told.
        return 0;
    }
}

std::optional<double> number(const TiffBytes& tiff, size_t entry)
{
    if (tiff.read32(entry + 4) != 1)
        return std::nullopt;
    return firstNumber(tiff, entry);
}

std::optional<double> firstNumber(const TiffBytes& tiff, size_t entry)
{
    const uint32_t type = tiff.read16(entry + 2);
    const uint64_t bytes = typeBytes(type);
    // Held in 64 bits because a count of 4294967295 times 8 bytes would wrap in 32 bits and could
    // pass the bounds check as a short value.
    const uint64_t count = tiff.read32(entry + 4);
    // Text, undefined bytes and directory offsets (types 2, 7 and 13) have a width but state no
    // number.
    if (count == 0 || bytes == 0 || type == 2 || type == 7 || type == 13)
        return std::nullopt;
    // All the values must lie inside for the first to be read, as a reader
    // checks the entry's whole value before taking any of it.
    const uint64_t at64 = valueAt(tiff, entry, bytes * count);
    if (!tiff.holds(at64, bytes * count))
        return std::nullopt;
    const size_t at = size_t(at64);
    switch (type)
    {
    case 1:
        return double(tiff.p[at]);
    case 6:
        return double(int8_t(tiff.p[at]));
    case 3:
        return double(tiff.read16(at));
    case 8:
        return double(int16_t(uint16_t(tiff.read16(at))));
    case 4:
        return double(tiff.read32(at));
    case 9:
        return double(int32_t(tiff.read32(at)));
    case 5:
    case 10:
    {
        const uint32_t n = tiff.read32(at), d = tiff.read32(at + 4);
        if (d == 0)
            return std::nullopt;
        if (type == 5)
            return double(n) / double(d);
        // Both terms are signed, so -1 over -2 gives 0.5. Dividing as doubles also avoids the
        // integer overflow of the smallest int32 over -1.
        return double(int32_t(n)) / double(int32_t(d));
    }
    case 11:
    {
        const uint32_t word = tiff.read32(at);
        float f;
        std::memcpy(&f, &word, sizeof(f));
        return double(f);
    }
    case 12:
    {
        const uint64_t first = tiff.read32(at), second = tiff.read32(at + 4);
        // The two halves follow the byte order too: in a little-endian block the low word comes
        // first.
        const uint64_t word = tiff.little ? second << 32 | first : first << 32 | second;
        double d;
        std::memcpy(&d, &word, sizeof(d));
        return d;
    }
    default:
        return std::nullopt;
    }
}

bool directoryFits(const TiffBytes& tiff, size_t directory)
{
    // The header fills the first 8 bytes, so no directory starts before them, which also keeps 0
    // free to mean none. The count is read only once its two bytes are known to be there: a
    // directory at 8 with 2 entries needs 2 + 24 bytes, so 34 in all.
    return directory >= 8 && tiff.holds(directory, 2) &&
           tiff.holds(directory + 2, uint64_t(tiff.read16(directory)) * kEntry);
}

size_t firstDirectory(TiffBytes& tiff)
{
    if (tiff.size < 8)
        return 0;
    // The order mark must be settled before the 42 and the directory's offset are read, as both
    // are stored in that order.
    if (tiff.p[0] == 'I' && tiff.p[1] == 'I')
        tiff.little = true;
    else if (tiff.p[0] == 'M' && tiff.p[1] == 'M')
        tiff.little = false;
    else
        return 0;
    if (tiff.read16(2) != 42)
        return 0;
    const uint32_t directory = tiff.read32(4);
    return directoryFits(tiff, directory) ? size_t(directory) : 0;
}

ResolutionEntries resolutionEntries(const TiffBytes& tiff, size_t directory)
{
    ResolutionEntries found;
    if (!directoryFits(tiff, directory))
        return found;
    const uint32_t count = tiff.read16(directory);
    for (uint32_t i = 0; i < count; ++i)
    {
        const size_t entry = directory + 2 + size_t(i) * kEntry;
        const uint32_t tag = tiff.read16(entry);
        // Any other tag also ends up referring to the unit here; the test of the tag below keeps
        // it from being stored. Testing for 0 lets the first of several equal tags win.
        size_t& place = tag == xResolutionTag ? found.x : tag == yResolutionTag ? found.y : found.unit;
        if ((tag == xResolutionTag || tag == yResolutionTag || tag == resolutionUnitTag) && place == 0)
            place = entry;
    }
    return found;
}

namespace
{
bool isSize(double value)
{
    // NaN fails the comparison, so only infinity needs a test of its own.
    return value > 0.0 && std::isfinite(value);
}
} // namespace

bool statesSize(const TiffBytes& tiff, size_t entry)
{
    const std::optional<double> value = number(tiff, entry);
    return value && isSize(*value);
}

int unitOf(const TiffBytes& tiff, size_t entry)
{
    return unitOf(entry == 0 ? std::nullopt : firstNumber(tiff, entry));
}

int unitOf(std::optional<double> value)
{
    // Compared as the number it is: a unit past every int is no unit either.
    for (const ImageResolution::Unit unit :
         {ImageResolution::Unit::none, ImageResolution::Unit::inch, ImageResolution::Unit::centimetre})
        if (value && *value == double(int(unit)))
            return int(unit);
    return int(ImageResolution::Unit::inch);
}

ImageResolution resolution(const TiffBytes& tiff, const ResolutionEntries& entries)
{
    const auto stated = [&tiff](size_t entry) -> std::optional<double>
    {
        if (entry == 0)
            return std::nullopt;
        return number(tiff, entry).value_or(0.0); // a value that cannot be read is of no size
    };
    return resolution(unitOf(tiff, entries.unit), stated(entries.x), stated(entries.y));
}

ImageResolution resolution(int unit, std::optional<double> x, std::optional<double> y)
{
    // A missing number and a bad one differ: X 300 without Y gives 300 by 300, but X 300 with Y 0
    // gives no resolution at all.
    if ((!x && !y) || (x && !isSize(*x)) || (y && !isSize(*y)))
        return {};
    const ImageResolution stated = ImageResolution::fromTiffUnit(unit, x ? *x : *y, y ? *y : *x);
    return stated.isStated() ? stated : ImageResolution{};
}

int orientation(const TiffBytes& tiff, size_t entry)
{
    if (entry == 0)
        return 0;
    const std::optional<double> value = firstNumber(tiff, entry);
    // The range is tested in a form that NaN fails, and before the cast, so the conversion to int
    // is always defined. A fraction such as 6.5 is refused rather than cut to 6.
    if (!value || !(*value >= 1.0 && *value <= 8.0) || *value != std::floor(*value))
        return 0;
    return int(*value);
}

size_t orientationEntry(const TiffBytes& tiff, size_t directory)
{
    if (!directoryFits(tiff, directory))
        return 0;
    const uint32_t count = tiff.read16(directory);
    for (uint32_t i = 0; i < count; ++i)
    {
        const size_t entry = directory + 2 + size_t(i) * kEntry;
        if (tiff.read16(entry) == orientationTag)
            return entry;
    }
    return 0;
}
} // namespace ExifNumbers
