#pragma once

#include "imaging/ImageResolution.h"
#include "imaging/TiffBytes.h"

#include <cstddef>
#include <cstdint>
#include <optional>

// The numbers an Exif block states in its entries, read one way for every
// reader of Exif here: the JPEG reader, the PNG eXIf chunk's reader and the
// fitting of a painting's block, so that a photo's resolution and orientation
// mean the same whichever file holds them. Every offset is checked against
// the bytes; nothing from the file is converted to an integer unchecked.
namespace ExifNumbers
{
constexpr uint32_t orientationTag = 0x0112;
constexpr uint32_t xResolutionTag = 0x011A;
constexpr uint32_t yResolutionTag = 0x011B;
constexpr uint32_t resolutionUnitTag = 0x0128;

// Bytes per value of a TIFF field type; 0 for a type no reader knows.
uint64_t typeBytes(uint32_t type);

// The one number of the entry at `entry` (whose 12 bytes the caller has
// checked): a single value of a number type (BYTE, SHORT, LONG, RATIONAL,
// their signed kinds, FLOAT or DOUBLE); nothing for another type or count, a
// value outside the bytes, or a rational with a zero term below.
std::optional<double> number(const TiffBytes& tiff, size_t entry);

// The first number of an entry of one or more values of such a type (all of
// them inside the bytes), as readers take an orientation or a unit stored
// twice (6, 6); nothing otherwise.
std::optional<double> firstNumber(const TiffBytes& tiff, size_t entry);

// Where the first directory lies, with the byte order taken from the header;
// 0 when the header or the directory's entries do not fit in the bytes.
size_t firstDirectory(TiffBytes& tiff);

// Whether the directory's count and entries fit in the bytes.
bool directoryFits(const TiffBytes& tiff, size_t directory);

// The first entry of each resolution tag in a directory that fits; 0 where
// there is none.
struct ResolutionEntries
{
    size_t x = 0;
    size_t y = 0;
    size_t unit = 0;

    bool statesNumbers() const { return x != 0 || y != 0; }
};
ResolutionEntries resolutionEntries(const TiffBytes& tiff, size_t directory);

// Whether an X or Y entry states a size: one positive, finite number. One of
// no size (0, 1/0, 0/n, below zero, a value that cannot be read) means the
// block states no resolution at all.
bool statesSize(const TiffBytes& tiff, size_t entry);

// The ResolutionUnit a unit entry states, 1 to 3 (its first value); 2
// (inches) without the entry, as Exif means it, and for any other number or
// a value that cannot be read, as libtiff reads a unit it does not know.
int unitOf(const TiffBytes& tiff, size_t entry);

// The same for a unit as any place states it (an XMP packet's
// tiff:ResolutionUnit too): nothing stated, or a number that cannot be read,
// is inches.
int unitOf(std::optional<double> value);

// The resolution the entries state: X and Y per the unit, one stated alone
// standing for both. Nothing where neither is there or either is of no size
// (see ImageResolution::isStated for the rest).
ImageResolution resolution(const TiffBytes& tiff, const ResolutionEntries& entries);

// The same rule for the numbers as any place states them (an XMP packet's
// tiff:XResolution and tiff:YResolution too), so that every reader takes a
// resolution alike: x and y as stated, nothing where the place states none,
// a number of no size (0 or NaN for one that cannot be read) where it states
// one that is not a size; unit as unitOf gives it.
ImageResolution resolution(int unit, std::optional<double> x, std::optional<double> y);

// The orientation an entry states (its first value), 1 to 8; 0 for any other
// number or none.
int orientation(const TiffBytes& tiff, size_t entry);

// The first orientation entry of a directory that fits; 0 where there is none.
size_t orientationEntry(const TiffBytes& tiff, size_t directory);
} // namespace ExifNumbers
