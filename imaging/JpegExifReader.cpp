/*
 * Reads a JPEG segment by segment up to its scan, keeps the segments worth keeping in file order,
 * and collects what they state about the photo in one record. An Exif segment is walked as a tree
 * of directories, where each entry is checked against the segment's bounds before its value is
 * used and links lead to nested directories. The record, the segment list, the parse state and the
 * byte order are process-wide, so reads must not overlap. Scanning appends to the segment list,
 * which the reset function empties first, while the record is cleared at the start of each scan.
 */
#include "imaging/JpegExifReader.h"

#include "imaging/ExifNumbers.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <limits>
#include <set>

namespace
{
// ---- Process-wide state ---------------------------------------------------

JpegImageInfo imageInfo{};
// In file order; each section's data still begins with its two length bytes, except the image
// data, which has none.
std::vector<JpegSection> sections;
// True only once the bytes after the scan header have been stored as well.
bool haveWholeFile = false;

// Byte order of the Exif block being read. The integer readers below depend on it, so it must be
// set before any of them is called.
bool motorolaOrder = false;
bool messagesSuppressed = false;

// What a single Exif section needs to remember between its entries; processExifSection starts it
// afresh.
struct ExifParseState
{
    int orientationCount = 0;
    // Counted from the TIFF header, like all offsets in the section. The first is normally the
    // photo's and the second the thumbnail's.
    uint32_t orientationPlaces[2] = {};
    int orientationFormats[2] = {};
    // Combined with the units and the image width after the walk, since these entries may lie in
    // any order.
    double focalPlaneXResolution = 0.0;
    // Millimetres in one resolution unit; 0 until the unit's entry is read, which leaves the
    // sensor width at 0.
    double focalPlaneUnits = 0.0;
    int exifImageWidth = 0;
    // Where the first directory lies once it has been read (0: not read).
    uint32_t firstDirectory = 0;
    // Directory offsets already walked in this section: a directory that
    // links back to itself (or to a sibling) is walked once, not once per path.
    std::set<uint32_t> visitedDirectories;
};
ExifParseState exif;

// A real file has a handful of directories; this bounds the work a crafted
// one can cause.
constexpr size_t kMaxExifDirectories = 64;

// Bytes per component, indexed by the Exif format code. Code 0 has size 0, so an entry of that
// format carries no bytes and numberOf gives 0 for it.
const int formatSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
constexpr int kFormatCount = 13;

// The tags this reader takes from the main, Exif and interoperability
// directories.
enum class ExifTag : int
{
    cameraMake = 0x010F,
    cameraModel = 0x0110,
    orientation = 0x0112,
    dateTimeOriginal = 0x9003,
    dateTime = 0x0132,
    dateTimeDigitized = 0x9004,
    thumbnailOffset = 0x0201,
    thumbnailLength = 0x0202,
    exposureTime = 0x829A,
    fNumber = 0x829D,
    exifDirectory = 0x8769,
    interoperabilityDirectory = 0xA005,
    exposureProgram = 0x8822,
    gpsDirectory = 0x8825,
    isoSpeed = 0x8827,
    shutterSpeedValue = 0x9201,
    apertureValue = 0x9202,
    maxApertureValue = 0x9205,
    exposureBias = 0x9204,
    subjectDistance = 0x9206,
    meteringMode = 0x9207,
    lightSource = 0x9208,
    flash = 0x9209,
    focalLength = 0x920A,
    makerNote = 0x927C,
    userComment = 0x9286,
    windowsComment = 0x9C9C,
    pixelXDimension = 0xA002,
    pixelYDimension = 0xA003,
    focalPlaneXResolution = 0xA20E,
    focalPlaneResolutionUnit = 0xA210,
    exposureIndex = 0xA215,
    exposureMode = 0xA402,
    whiteBalance = 0xA403,
    subjectDistanceRange = 0xA40C,
    digitalZoomRatio = 0xA404,
    focalLengthIn35mmFilm = 0xA405,
};

void nonfatal(const char* format, ...)
{
    if (messagesSuppressed)
        return;
    std::fputs("\nNonfatal Error : ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputs("\n", stderr);
}

void fatalMessage(const char* text)
{
    if (!messagesSuppressed)
        std::fputs(text, stderr);
}

uint16_t readUint16(const uint8_t* p)
{
    return motorolaOrder ? uint16_t((p[0] << 8) | p[1]) : uint16_t((p[1] << 8) | p[0]);
}

uint32_t readUint32(const uint8_t* p)
{
    if (motorolaOrder)
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[0]);
}

int32_t readInt32(const uint8_t* p)
{
    // The same four bytes taken as two's complement: FFFFFFFF becomes -1.
    return int32_t(readUint32(p));
}

// Conversions of values that come from the file: a value outside the target's
// range is clamped (and NaN is 0) instead of being undefined.
int32_t toInt32(double v)
{
    // Only NaN differs from itself. It has to be caught first because clamp would pass it through
    // to the cast.
    if (!(v == v))
        return 0;
    return int32_t(std::clamp(v, -2147483648.0, 2147483647.0));
}

uint32_t toUint32(double v)
{
    if (!(v == v))
        return 0;
    // Negative numbers become 0, so a negative length in the file cannot turn into a huge one.
    return uint32_t(std::clamp(v, 0.0, 4294967295.0));
}

float toFloat(double v)
{
    if (!(v == v))
        return 0.0f;
    return float(std::clamp(v, -double(std::numeric_limits<float>::max()), double(std::numeric_limits<float>::max())));
}

// Copies at most maxBytes of a text value and always terminates it.
void copyText(char* target, size_t targetSize, const uint8_t* value, size_t maxBytes)
{
    // One byte of the target is held back for the terminator. The targetSize must be at least 1,
    // or the subtraction wraps.
    const size_t limit = std::min(maxBytes, targetSize - 1);
    size_t n = 0;
    while (n < limit && value[n] != 0)
    {
        target[n] = char(value[n]);
        ++n;
    }
    // Clears the whole rest of the field, so a shorter text leaves nothing of a longer one behind
    // it.
    std::memset(target + n, 0, targetSize - n);
}

// One Exif APP1 section: the TIFF header starts at base, exifLength bytes.
struct ExifData
{
    const uint8_t* base;
    uint32_t length;

    // Subtracts instead of adding, so no large offset and count can wrap round and pass. In 100
    // bytes, offset 96 holds a count of 4 but not 5.
    bool holds(uint64_t offset, uint64_t count) const { return offset <= length && count <= length - offset; }
};

// The same bytes for the readers shared with the other readers of Exif, in
// the section's byte order; they only read through the pointer.
TiffBytes tiffBytesOf(const ExifData& data)
{
    return {const_cast<uint8_t*>(data.base), data.length, !motorolaOrder};
}

// A value of an entry: where it lies and how many bytes of it may be read.
struct ExifValue
{
    uint32_t offset;
    uint32_t available;
};

// The converted number of a value, or 0 when the value is too short for one.
double numberOf(const ExifData& data, const ExifValue& value, int format)
{
    // A value must hold one whole component: a rational needs 8 bytes, so one whose count is 0 has
    // only the 4 inline bytes and reads as 0.
    if (format <= 0 || format >= kFormatCount || uint32_t(formatSizes[format]) > value.available)
        return 0.0;
    return convertExifFormat(data.base + value.offset, format);
}

void processExifDirectory(const ExifData& data, uint32_t dirOffset, int level);

// One 12-byte directory entry with its value located inside the data.
struct DirectoryEntry
{
    int tag = 0;
    int format = 0;
    uint32_t components = 0;
    uint32_t byteCount = 0;
    ExifValue value{0, 0};
};

// What each kind of directory says about a skipped entry; without a
// tooManyComponents message the count is limited only by the value check.
struct EntryMessages
{
    const char* badFormat;         // number format %d, tag %04x
    const char* tooManyComponents; // components %d, tag %04x
    const char* badPointer;        // tag %04x
};

// Reads the entry at entryOffset (12 bytes the caller has checked) and locates
// its value. False, after the message, for an entry to skip: a number format
// outside lowestFormat..12, too many components, a value outside the data.
bool readDirectoryEntry(const ExifData& data, uint32_t entryOffset, int lowestFormat, const EntryMessages& messages,
                        DirectoryEntry& entry)
{
    const uint8_t* e = data.base + entryOffset;
    entry.tag = readUint16(e);
    entry.format = readUint16(e + 2);
    entry.components = readUint32(e + 4);
    if (entry.format < lowestFormat || entry.format >= kFormatCount)
    {
        nonfatal(messages.badFormat, entry.format, entry.tag);
        return false;
    }
    // Limits the work and the sizes taken from the file. The GPS reader passes no message here and
    // relies on the bounds test below.
    if (messages.tooManyComponents != nullptr && entry.components > 65536)
    {
        nonfatal(messages.tooManyComponents, int(entry.components), entry.tag);
        return false;
    }
    // In 64 bits, as a 32-bit count times 8 could wrap to a small number and pass the test.
    const uint64_t byteCount = uint64_t(entry.components) * uint64_t(formatSizes[entry.format]);
    // Values of up to four bytes lie in the entry itself, in its last four bytes. Callers may
    // therefore read four bytes of any accepted value, however few components it states.
    entry.value = {entryOffset + 8, 4};
    if (byteCount > 4)
    {
        // Longer values lie elsewhere and the entry holds their offset. Three rationals take 24
        // bytes, so all 24 must fit behind it.
        const uint32_t offset = readUint32(e + 8);
        if (!data.holds(offset, byteCount))
        {
            nonfatal(messages.badPointer, entry.tag);
            return false;
        }
        entry.value = {offset, uint32_t(byteCount)};
    }
    entry.byteCount = uint32_t(byteCount);
    return true;
}

void processGpsDirectory(const ExifData& data, uint32_t dirOffset)
{
    if (!data.holds(dirOffset, 2))
        return;
    const int count = readUint16(data.base + dirOffset);
    // Set even when no entry can be used. The texts start as a reference letter, a blank and the
    // numbers, each unknown, and the entries fill in the parts they state.
    imageInfo.gpsPresent = 1;
    std::strcpy(imageInfo.gpsLatitude, "? ?");
    std::strcpy(imageInfo.gpsLongitude, "? ?");
    imageInfo.gpsAltitude[0] = 0;

    for (int i = 0; i < count; ++i)
    {
        const uint64_t entry = uint64_t(dirOffset) + 2 + 12 * uint64_t(i);
        // Checked per entry, so a directory cut short still gives the entries before the cut.
        if (!data.holds(entry, 12))
        {
            nonfatal("GPS info directory goes past end of exif");
            return;
        }
        static const EntryMessages messages{"Illegal number format %d for Exif gps tag %04x", nullptr,
                                            "Illegal value pointer for Exif gps tag %04x"};
        DirectoryEntry item;
        if (!readDirectoryEntry(data, uint32_t(entry), 1, messages, item))
            continue;
        const auto& [tag, format, components, byteCount, value] = item;
        const uint8_t* v = data.base + value.offset;

        switch (tag)
        {
        case 1:
            // Only the letter is replaced; the numbers go in from the third character, so the two
            // entries may come in either order.
            imageInfo.gpsLatitude[0] = char(v[0]);
            break;
        case 3:
            imageInfo.gpsLongitude[0] = char(v[0]);
            break;
        case 5:
            // The reference decides the sign in the first character; the altitude's digits are
            // written behind it.
            imageInfo.gpsAltitude[0] = v[0] != 0 ? '-' : ' ';
            break;
        case 6:
            if (components >= 1)
                std::snprintf(imageInfo.gpsAltitude + 1, sizeof(imageInfo.gpsAltitude) - 1, "%.2fm",
                              numberOf(data, value, format));
            break;
        case 2:
        case 4:
        {
            if (format != 5)
                nonfatal("Inappropriate format (%d) for Exif GPS coordinates!", format);
            const uint32_t size = uint32_t(formatSizes[format]);
            if (components < 3)
                break;
            // Each group is seven characters long, so the width digit of group a lies at 1 + 7a
            // and its precision digit at 3 + 7a.
            char pattern[] = "%0.0fd %0.0fm %0.0fs";
            double values[3];
            for (uint32_t a = 0; a < 3; ++a)
            {
                int denominator = 0;
                // Formats narrower than a rational may have no denominator inside the value; 0
                // then leaves the number without decimals.
                if (4 + a * size + 4 <= value.available)
                    denominator = readInt32(v + 4 + a * size);
                int digits = 0;
                // Counts the decimals the denominator stands for: 100 is divided twice, giving two
                // digits and the pattern %5.2f.
                while (denominator > 1 && digits <= 6)
                {
                    denominator /= 10;
                    ++digits;
                }
                // Six is the most that keeps the width a single character: 2 + 6 + 1 is 9.
                digits = std::min(digits, 6);
                pattern[1 + a * 7] = char('2' + digits + (digits != 0 ? 1 : 0));
                pattern[3 + a * 7] = char('0' + digits);
                values[a] = convertExifFormat(v + a * size, format);
            }
            char text[64];
            std::snprintf(text, sizeof(text), pattern, values[0], values[1], values[2]);
            char* target = tag == 2 ? imageInfo.gpsLatitude : imageInfo.gpsLongitude;
            // Keep room for the terminator behind the reference letter and blank.
            copyText(target + 2, sizeof(imageInfo.gpsLatitude) - 2, reinterpret_cast<const uint8_t*>(text), 29);
            break;
        }
        default:
            break;
        }
    }
}

void processCanonMakerNote(const ExifData& data, uint32_t dirOffset)
{
    if (!data.holds(dirOffset, 2))
        return;
    const int count = readUint16(data.base + dirOffset);
    // Unlike the GPS directory, the whole table must fit before any entry is read, so the entry
    // offsets below need no test of their own.
    if (!data.holds(dirOffset, 2 + 12 * uint64_t(count)))
    {
        nonfatal("Illegally sized Exif makernote subdir (%d entries)", count);
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        static const EntryMessages messages{"Illegal Exif number format %d for maker tag %04x",
                                            "Too many components (%d) for Exif maker tag %04x",
                                            "Illegal value pointer for Exif maker tag %04x"};
        DirectoryEntry item;
        if (!readDirectoryEntry(data, dirOffset + 2 + 12 * uint32_t(i), 1, messages, item))
            continue;
        const auto& [tag, format, components, byteCount, value] = item;
        const uint8_t* v = data.base + value.offset;

        // The code is the seventeenth 16-bit number, bytes 32 and 33, hence the 34 bytes.
        if (tag == 1 && components > 16 && value.available >= 34)
        {
            const int isoCode = readUint16(v + 32);
            // Each step doubles the sensitivity: 16 gives 50, 18 gives 200 and 24 gives 12800.
            // Codes outside the range leave the ISO value as it is.
            if (isoCode >= 16 && isoCode <= 24)
                imageInfo.isoEquivalent = 50 << (isoCode - 16);
        }
        if (tag == 4 && format == 3)
        {
            // The eighth number, at byte 14. Its codes are translated to the ones the Exif light
            // source entry uses.
            if (components > 7)
            {
                switch (readUint16(v + 14))
                {
                case 1:
                case 2:
                    imageInfo.lightSource = 1;
                    break;
                case 3:
                    imageInfo.lightSource = 3;
                    break;
                case 4:
                    imageInfo.lightSource = 2;
                    break;
                case 5:
                    imageInfo.lightSource = 4;
                    break;
                default:
                    break;
                }
            }
            // Only fills in a distance not yet known. The twentieth number is in hundredths, so
            // 250 becomes 2.5, and 0xFFFF is stored as -1.
            if (components >= 20 && imageInfo.subjectDistance <= 0)
            {
                const int distance = readUint16(v + 38);
                imageInfo.subjectDistance = distance == 0xFFFF ? -1.0f : float(distance) / 100.0f;
            }
        }
    }
}

void processMakerNote(const ExifData& data, const ExifValue& value)
{
    // Relies on the camera make having been read already. Directories are sorted by tag, so the
    // make comes before the link to the Exif directory that holds the maker note.
    if (std::strstr(imageInfo.cameraMake, "Canon") == nullptr)
        return;
    // The maker note is read as little-endian whatever the file uses. The file's order must come
    // back afterwards, as the entries that follow are read with the same flag.
    const bool fileOrder = motorolaOrder;
    motorolaOrder = false;
    // The same data is passed on, so offsets inside the maker note count from the TIFF header and
    // not from the note.
    processCanonMakerNote(data, value.offset);
    motorolaOrder = fileOrder;
}

void processUserComment(const ExifData& data, const ExifValue& value, uint32_t byteCount)
{
    // A comment already found is kept.
    if (imageInfo.comment[0] != 0)
        return;
    const uint32_t usable = std::min<uint32_t>({byteCount, value.available, 1999});
    // A copy, because blanks at the end are turned into terminators and the section itself must
    // stay as the file has it.
    std::vector<uint8_t> text(data.base + value.offset, data.base + value.offset + usable);
    for (size_t i = text.size(); i-- > 0;)
    {
        if (text[i] != ' ')
            break;
        text[i] = 0;
    }
    // The text follows an eight-byte character code. The search starts behind the five letters and
    // skips zeros and blanks: in ASCII, three zeros and Hi, the text begins at 8. With nothing
    // found up to byte 9 the comment stays empty.
    if (usable >= 6 && std::memcmp(text.data(), "ASCII", 5) == 0)
    {
        for (uint32_t start = 5; start < 10 && start < usable; ++start)
        {
            if (text[start] != 0 && text[start] != ' ')
            {
                copyText(imageInfo.comment, sizeof(imageInfo.comment), text.data() + start, usable - start);
                return;
            }
        }
        return;
    }
    copyText(imageInfo.comment, sizeof(imageInfo.comment), text.data(), usable);
}

void storeDateTimeOffset(uint32_t offset)
{
    // Ten places are recorded at most; later ones are reported and dropped.
    if (imageInfo.dateTimeCount >= 10)
    {
        nonfatal("More than %d date fields in Exif.  This is nuts", 10);
        return;
    }
    imageInfo.dateTimeOffsets[imageInfo.dateTimeCount++] = int32_t(offset);
}

void followDirectoryLink(const ExifData& data, const ExifValue& value, int level, bool gps)
{
    // Four bytes are readable at any accepted value, so the link needs no length test here; the
    // directory it leads to checks its own bounds.
    const uint32_t link = readUint32(data.base + value.offset);
    if (link > data.length)
    {
        nonfatal(gps ? "Illegal GPS directory link in Exif" : "Illegal Exif or interop ofset directory link");
        return;
    }
    if (gps)
        processGpsDirectory(data, link);
    else
        processExifDirectory(data, link, level + 1);
}

// What one entry of an Exif directory says, stored in imageInfo (and in the
// parse state); directory links are followed from here. The thumbnail's
// offset comes back through thumbnailOffset: it is placed only once the whole
// directory, with its length tag, has been read.
void applyExifEntry(const ExifData& data, uint32_t entryAt, const DirectoryEntry& item, int level,
                    uint32_t& thumbnailOffset)
{
    // The lambda below goes through item and not through these names, because C++17 does not let a
    // lambda capture structured bindings.
    const auto& [tag, format, components, byteCount, value] = item;
    const uint8_t* v = data.base + value.offset;
    // Records the furthest value outside the entries, which later tells whether the thumbnail lies
    // behind all of them.
    if (byteCount > 4)
        imageInfo.largestExifOffset = std::max(imageInfo.largestExifOffset, value.offset);
    // Only the tags that hold numbers convert their value.
    const auto number = [&] { return numberOf(data, item.value, item.format); };

    switch (ExifTag(tag))
    {
    case ExifTag::cameraMake:
        copyText(imageInfo.cameraMake, sizeof(imageInfo.cameraMake), v, std::min(byteCount, 31u));
        break;
    case ExifTag::cameraModel:
        copyText(imageInfo.cameraModel, sizeof(imageInfo.cameraModel), v, std::min(byteCount, 39u));
        break;
    case ExifTag::orientation:
        // The two arrays hold two places, and this test keeps the count within them.
        if (exif.orientationCount >= 2)
        {
            nonfatal("More than two orientation in Exif");
            break;
        }
        // Recorded at every level, so the thumbnail's orientation can be found too, though only
        // the first directory sets the photo's.
        exif.orientationPlaces[exif.orientationCount] = value.offset;
        exif.orientationFormats[exif.orientationCount] = format;
        // Only the first directory describes the photo; the next one
        // describes its thumbnail.
        if (level == 0)
        {
            // Read as every reader of Exif here reads it (ExifNumbers).
            const TiffBytes tiff = tiffBytesOf(data);
            imageInfo.exifOrientation = ExifNumbers::orientation(tiff, entryAt);
            const std::optional<double> stated = ExifNumbers::firstNumber(tiff, entryAt);
            if (imageInfo.exifOrientation == 0 && stated && *stated != 0.0)
                nonfatal("Undefined rotation value %d in Exif", toInt32(*stated));
        }
        ++exif.orientationCount;
        break;
    case ExifTag::dateTimeOriginal:
        // Overwrites unconditionally, while the two other dates are taken only where no date
        // stands yet; the time of the shot wins in either order.
        copyText(imageInfo.dateTime, sizeof(imageInfo.dateTime), v, std::min(byteCount, 19u));
        storeDateTimeOffset(value.offset);
        break;
    case ExifTag::dateTime:
    case ExifTag::dateTimeDigitized:
        if (!(imageInfo.dateTime[0] >= '0' && imageInfo.dateTime[0] <= '9'))
            copyText(imageInfo.dateTime, sizeof(imageInfo.dateTime), v, std::min(byteCount, 19u));
        storeDateTimeOffset(value.offset);
        break;
    case ExifTag::thumbnailOffset:
        thumbnailOffset = toUint32(number());
        break;
    case ExifTag::thumbnailLength:
        imageInfo.thumbnailSize = toUint32(number());
        imageInfo.thumbnailSizeOffset = int32_t(value.offset);
        break;
    case ExifTag::exposureTime:
        // A stated time replaces one derived from the shutter speed, whichever entry comes first.
        imageInfo.exposureTime = toFloat(number());
        break;
    case ExifTag::fNumber:
        imageInfo.apertureFNumber = toFloat(number());
        break;
    case ExifTag::exifDirectory:
    case ExifTag::interoperabilityDirectory:
        followDirectoryLink(data, value, level, false);
        break;
    case ExifTag::exposureProgram:
        imageInfo.exposureProgram = toInt32(number());
        break;
    case ExifTag::gpsDirectory:
        followDirectoryLink(data, value, level, true);
        break;
    case ExifTag::isoSpeed:
        imageInfo.isoEquivalent = toInt32(number());
        break;
    // The value is a power of two: 7 means 1/128 of a second. Used only while no exposure time is
    // known.
    case ExifTag::shutterSpeedValue:
        if (imageInfo.exposureTime == 0.0f)
            imageInfo.exposureTime = toFloat(1.0 / std::exp(number() * std::log(2.0)));
        break;
    // Also logarithmic, in steps of the square root of two: 4 gives f/4 and 6 gives f/8. A stated
    // F number replaces it.
    case ExifTag::apertureValue:
    case ExifTag::maxApertureValue:
        if (imageInfo.apertureFNumber == 0.0f)
            imageInfo.apertureFNumber = toFloat(std::exp(number() * std::log(2.0) * 0.5));
        break;
    case ExifTag::exposureBias:
        imageInfo.exposureBias = toFloat(number());
        break;
    case ExifTag::subjectDistance:
        imageInfo.subjectDistance = toFloat(number());
        break;
    case ExifTag::meteringMode:
        imageInfo.meteringMode = toInt32(number());
        break;
    case ExifTag::lightSource:
        imageInfo.lightSource = toInt32(number());
        break;
    case ExifTag::flash:
        imageInfo.flashUsed = toInt32(number());
        break;
    case ExifTag::focalLength:
        imageInfo.focalLength = toFloat(number());
        break;
    case ExifTag::makerNote:
        processMakerNote(data, value);
        break;
    case ExifTag::userComment:
        processUserComment(data, value, byteCount);
        break;
    case ExifTag::windowsComment:
        // Stored as raw two-byte characters, without a terminator. The character count set here
        // tells readers that the comment is not plain bytes.
        if (imageInfo.comment[0] == 0 && byteCount >= 2)
        {
            const uint32_t n = std::min<uint32_t>(byteCount, sizeof(imageInfo.comment));
            std::memcpy(imageInfo.comment, v, n);
            imageInfo.commentWideChars = int32_t(n / 2);
        }
        break;
    case ExifTag::pixelXDimension:
    case ExifTag::pixelYDimension:
        // Keeps the larger of width and height, so a photo of 4000 x 6000 gives 6000 whichever
        // entry comes first.
        exif.exifImageWidth = std::max(exif.exifImageWidth, toInt32(number()));
        break;
    case ExifTag::focalPlaneXResolution:
        exif.focalPlaneXResolution = number();
        break;
    case ExifTag::focalPlaneResolutionUnit:
        // Turned into millimetres per unit, so that pixels times units over resolution gives
        // millimetres.
        switch (toInt32(number()))
        {
        case 1:
        case 2:
            exif.focalPlaneUnits = 25.4;
            break;
        case 3:
            exif.focalPlaneUnits = 10.0;
            break;
        case 4:
            exif.focalPlaneUnits = 1.0;
            break;
        case 5:
            exif.focalPlaneUnits = 0.001;
            break;
        default:
            break;
        }
        break;
    case ExifTag::exposureIndex:
        // Stands in for the ISO speed only while none is known; an ISO entry read later overwrites
        // it.
        if (imageInfo.isoEquivalent == 0)
            imageInfo.isoEquivalent = toInt32(number());
        break;
    case ExifTag::exposureMode:
        imageInfo.exposureMode = toInt32(number());
        break;
    case ExifTag::whiteBalance:
        imageInfo.whiteBalance = toInt32(number());
        break;
    case ExifTag::subjectDistanceRange:
        imageInfo.distanceRange = toInt32(number());
        break;
    case ExifTag::digitalZoomRatio:
        imageInfo.digitalZoomRatio = toFloat(number());
        break;
    case ExifTag::focalLengthIn35mmFilm:
        imageInfo.focalLength35mm = toInt32(number());
        break;
    default:
        break;
    }
}

void processExifDirectory(const ExifData& data, uint32_t dirOffset, int level)
{
    // Bounds the recursion. Next-directory links count as levels too, so a long chain of siblings
    // also ends here.
    if (level > 4)
    {
        nonfatal("Maximum Exif directory nesting exceeded (corrupt Exif header)");
        return;
    }
    // Marks the offset before anything is read, so a link back to this directory from one of its
    // own entries returns at once. Past the limit the walk ends without a message.
    if (!exif.visitedDirectories.insert(dirOffset).second || exif.visitedDirectories.size() > kMaxExifDirectories)
        return;

    if (!data.holds(dirOffset, 2))
    {
        nonfatal("Illegally sized Exif subdirectory (%d entries)", 0);
        return;
    }
    const int count = readUint16(data.base + dirOffset);
    // In 64 bits, as the offset comes from the file. Once the size test below has passed, all
    // entries lie inside the data.
    const uint64_t end = uint64_t(dirOffset) + 2 + 12 * uint64_t(count);
    // A directory without room for the next-directory link is still accepted
    // when it ends exactly at (or two bytes before) the end of the data.
    if (end + 4 > data.length && end != data.length && end + 2 != data.length)
    {
        nonfatal("Illegally sized Exif subdirectory (%d entries)", count);
        return;
    }
    // Remembered only after the size test, so the resolution is never looked up in a directory
    // that was refused.
    if (level == 0)
        exif.firstDirectory = dirOffset;

    // Held back until the loop ends, because the length entry may come after the offset entry and
    // the size has to be trimmed against both.
    uint32_t thumbnailOffset = 0;
    for (int i = 0; i < count; ++i)
    {
        static const EntryMessages messages{"Illegal number format %d for tag %04x in Exif",
                                            "Too many components %d for tag %04x in Exif",
                                            "Illegal value pointer for tag %04x in Exif"};
        DirectoryEntry item;
        const uint32_t entryAt = dirOffset + 2 + 12 * uint32_t(i);
        // Format 0 is let through here, unlike in the GPS and maker note directories. Its value is
        // read as empty text or as 0.
        if (!readDirectoryEntry(data, entryAt, 0, messages, item))
            continue;
        applyExifEntry(data, entryAt, item, level, thumbnailOffset);
    }

    // The link to the next directory (the thumbnail's follows the main one).
    if (end + 4 <= data.length)
    {
        const uint32_t link = readUint32(data.base + end);
        if (link != 0)
        {
            // A following directory counts as used data too, even when its link turns out to lie
            // outside the section.
            imageInfo.largestExifOffset = std::max(imageInfo.largestExifOffset, link);
            if (link > data.length)
            {
                // A link that overshoots by less than 20 bytes is ignored without a message.
                if (uint64_t(link) >= uint64_t(data.length) + 20)
                    nonfatal("Illegal subdirectory link in Exif header");
            }
            else
            {
                processExifDirectory(data, link, level + 1);
            }
        }
    }

    if (thumbnailOffset != 0)
    {
        imageInfo.thumbnailAtEnd = 0;
        if (thumbnailOffset <= data.length)
        {
            // Trimmed to the section: at offset 900 of 1000 bytes a stated size of 300 becomes
            // 100.
            imageInfo.thumbnailSize = std::min(imageInfo.thumbnailSize, data.length - thumbnailOffset);
            imageInfo.thumbnailOffset = thumbnailOffset;
        }
    }
}

// The reference quantisation tables of the JPEG standard (luminance and
// chrominance) in natural order; files store tables in zig-zag order.
const uint8_t referenceLuminanceNatural[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                               14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                               18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                               49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
const uint8_t referenceChrominanceNatural[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                                 24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                                 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                                 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
// Gives the natural place of each number in file order: the third one in the file belongs at 8,
// the start of the second row.
const uint8_t zigZagToNatural[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                     12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                     35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                     58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

int referenceValue(const uint8_t* naturalTable, int zigZagIndex)
{
    return naturalTable[zigZagToNatural[zigZagIndex]];
}

// Estimates the quality from how the photo's quantisation numbers compare with the standard ones.
// The data starts with the two length bytes and may hold several tables in a row.
void processDqtTables(const uint8_t* data, uint32_t length)
{
    double sum = 0.0;
    double sumOfSquares = 0.0;
    bool allOnes = true;
    const uint8_t* reference = nullptr;
    uint32_t position = 2;
    while (position < length)
    {
        // One byte describes a table: the low half is its index, the high half tells whether its
        // numbers take one byte or two.
        const int index = data[position] & 0x0F;
        const bool wide = (data[position] >> 4) != 0;
        ++position;
        const uint32_t tableBytes = wide ? 128 : 64;
        // Position never exceeds length here, so the difference cannot wrap. A table cut short
        // ends the walk.
        if (tableBytes > length - position)
            break;
        if (index == 0)
            reference = referenceLuminanceNatural;
        else if (index == 1)
            reference = referenceChrominanceNatural;
        for (int i = 0; i < 64; ++i)
        {
            const int value = wide ? (data[position] << 8) | data[position + 1] : data[position];
            position += wide ? 2 : 1;
            if (reference != nullptr)
            {
                // Each number as a percentage of the standard one, so their mean is the scale the
                // encoder applied to the table.
                const double x = 100.0 * value / referenceValue(reference, i);
                sum += x;
                sumOfSquares += x * x;
                if (value != 1)
                    allOnes = false;
            }
        }
        if (reference != nullptr)
        {
            // The mean scale is turned back into libjpeg's quality setting: a mean of 50 gives 75,
            // one of 200 gives 25. A table of nothing but ones is taken as 100, since rounding up
            // to 1 hides the true scale.
            sum /= 64.0;
            sumOfSquares /= 64.0;
            double quality;
            if (allOnes)
                quality = 100.0;
            else if (sum <= 100.0)
                quality = (200.0 - sum) / 2.0;
            else
                quality = 5000.0 / sum;
            // Only the luminance table decides the guess; adding one half rounds it to the nearest
            // whole number.
            if (index == 0)
                imageInfo.qualityGuess = toInt32(quality + 0.5);
        }
    }
}

// Replaces any comment found before. Text starts behind the two length bytes.
void processJpegComment(const uint8_t* data, uint32_t length)
{
    length = std::min<uint32_t>(length, 2000);
    uint32_t n = 0;
    for (uint32_t i = 2; i < length && n < 1998; ++i)
    {
        const uint8_t c = data[i];
        // Drops the first half of a carriage return and line feed pair, leaving one line break. A
        // carriage return on its own becomes a question mark, like other control characters.
        if (c == '\r' && i + 1 < length && data[i + 1] == '\n')
            continue;
        imageInfo.comment[n++] = (c >= 32 || c == '\n' || c == '\t') ? char(c) : '?';
    }
    std::memset(imageInfo.comment + n, 0, sizeof(imageInfo.comment) - n);
    // The text is plain bytes, even if an earlier comment was stored as wide characters.
    imageInfo.commentWideChars = 0;
}

void processStartOfFrame(const uint8_t* data, uint32_t length, int marker)
{
    if (length < 8)
        return;
    // Byte 2 is the sample precision; height comes before width, and byte 7 is the number of
    // components.
    imageInfo.imageHeight = uint32_t((data[3] << 8) | data[4]);
    imageInfo.imageWidth = uint32_t((data[5] << 8) | data[6]);
    imageInfo.isColour = data[7] == 3 ? 1 : 0;
    imageInfo.jpegProcess = marker;
}

void processJfifHeader(const uint8_t* data, uint32_t length)
{
    if (length < 7 || std::memcmp(data + 2, "JFIF", 5) != 0)
        fatalMessage("Header missing JFIF marker\n");
    // A JFIF header without a thumbnail is exactly 16 bytes long with its length bytes, so this
    // accepts the shortest complete one.
    if (length > 15)
    {
        imageInfo.jfifPresent = 1;
        imageInfo.jfifUnits = data[9];
        imageInfo.jfifXDensity = int16_t((data[10] << 8) | data[11]);
        imageInfo.jfifYDensity = int16_t((data[12] << 8) | data[13]);
    }
    else
    {
        fatalMessage("Jfif header too short\n");
    }
}

bool isStartOfFrame(int marker)
{
    // The three markers left out lie in the same range but start no frame: Huffman tables, a
    // reserved marker and arithmetic coding conditions.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Clears what a read sets, keeping the fields that describe the file for the
// information printers, so that no value of an earlier photo survives.
void clearReaderFields()
{
    char fileName[sizeof(imageInfo.fileName)];
    std::memcpy(fileName, imageInfo.fileName, sizeof(fileName));
    const std::time_t fileDateTime = imageInfo.fileDateTime;
    const uint32_t fileSize = imageInfo.fileSize;
    // Resetting the whole record covers fields added later as well. Only the three saved around it
    // survive, so a new field that describes the file has to be saved here too.
    imageInfo = JpegImageInfo{};
    std::memcpy(imageInfo.fileName, fileName, sizeof(fileName));
    imageInfo.fileDateTime = fileDateTime;
    imageInfo.fileSize = fileSize;
}
} // namespace

JpegImageInfo& getJpegImageInfo()
{
    // The live record, not a copy: the next read changes what the caller sees.
    return imageInfo;
}

const std::vector<JpegSection>& getJpegSections()
{
    return sections;
}

std::vector<JpegSection>& editJpegSections()
{
    // Changes go straight into the shared list, and the whole-file flag does not follow them.
    return sections;
}

ExifOrientationPlaces getExifOrientationPlaces()
{
    ExifOrientationPlaces places;
    places.count = exif.orientationCount;
    for (int i = 0; i < exif.orientationCount; ++i)
    {
        places.offsets[i] = exif.orientationPlaces[i];
        places.formats[i] = exif.orientationFormats[i];
    }
    return places;
}

bool exifUsesMotorolaOrder()
{
    return motorolaOrder;
}

bool jpegSectionsHoldWholeFile()
{
    return haveWholeFile;
}

void setExifMessagesSuppressed(bool suppressed)
{
    messagesSuppressed = suppressed;
}

void resetJpegSections()
{
    // Makes room for a new read without touching the record; the discard below clears the record
    // too.
    sections.clear();
    sections.shrink_to_fit();
    sections.reserve(5);
    haveWholeFile = false;
}

void discardJpegSections()
{
    sections.clear();
    sections.shrink_to_fit();
    haveWholeFile = false;
    imageInfo = JpegImageInfo{};
}

// The value must hold a whole component of the format, as no length is known here; numberOf checks
// this first.
double convertExifFormat(const uint8_t* value, int format)
{
    switch (format)
    {
    case 1:
        return double(value[0]);
    case 6:
        return double(int8_t(value[0]));
    case 3:
        return double(readUint16(value));
    case 8:
        return double(int16_t(readUint16(value)));
    case 4:
        return double(readUint32(value));
    case 9:
        return double(readInt32(value));
    case 5:
    case 10:
    {
        const int32_t numerator = readInt32(value);
        const int32_t denominator = readInt32(value + 4);
        // A rational over 0 has no value and is read as 0.
        if (denominator == 0)
            return 0.0;
        // The unsigned format is read through the same signed helper and cast back, so terms above
        // 2147483647 keep their value.
        if (format == 5)
            return double(uint32_t(numerator)) / double(uint32_t(denominator));
        return double(numerator) / double(denominator);
    }
    case 11:
    {
        float f;
        std::memcpy(&f, value, sizeof(f));
        return double(f);
    }
    case 12:
    {
        double d;
        std::memcpy(&d, value, sizeof(d));
        return d;
    }
    default:
        nonfatal("Illegal format code %d in Exif header", format);
        return 0.0;
    }
}

void processExifSection(const uint8_t* data, uint32_t length)
{
    // Cleared before the header is checked, so a refused section does not leave the places of an
    // earlier photo behind.
    exif = ExifParseState{};

    if (length < 16 || std::memcmp(data + 2, "Exif\0\0", 6) != 0)
    {
        nonfatal("Incorrect Exif header");
        return;
    }
    // Must come before any number is read: the check value and the first offset below already
    // depend on the order.
    if (std::memcmp(data + 8, "II", 2) == 0)
        motorolaOrder = false;
    else if (std::memcmp(data + 8, "MM", 2) == 0)
        motorolaOrder = true;
    else
    {
        nonfatal("Invalid Exif alignment marker.");
        return;
    }
    if (readUint16(data + 10) != 0x2A)
    {
        nonfatal("Invalid Exif start (1)");
        return;
    }
    // The first directory may lie anywhere after the header: cameras and
    // editors that put it further on write good photos.
    const uint32_t firstOffset = readUint32(data + 12);
    // Offsets count from the TIFF header, whose own eight bytes no directory may overlap. Those of
    // 8 to 16 skip the length test here and are checked by the directory reader. The length is at
    // least 16, so the subtraction cannot wrap.
    if (firstOffset < 8 || (firstOffset > 16 && firstOffset > length - 16))
    {
        nonfatal("invalid offset for first Exif IFD value");
        return;
    }

    // Leaves out the two length bytes and the six of the Exif identifier, so that offsets from the
    // file can be added to base directly.
    const ExifData exifData{data + 8, length - 8};
    processExifDirectory(exifData, firstOffset, 0);
    if (exif.firstDirectory != 0)
    {
        // The photo's resolution, read as every reader of Exif here reads it.
        const TiffBytes tiff = tiffBytesOf(exifData);
        const ImageResolution stated =
            ExifNumbers::resolution(tiff, ExifNumbers::resolutionEntries(tiff, exif.firstDirectory));
        // Without a usable resolution the fields stay as they were cleared, instead of showing a
        // made-up one.
        if (stated.isStated())
        {
            imageInfo.xResolution = toFloat(stated.x);
            imageInfo.yResolution = toFloat(stated.y);
            imageInfo.resolutionUnit = int32_t(stated.unit);
        }
    }

    // Needs the finished walk: only now is the furthest offset of any value or directory known.
    imageInfo.thumbnailAtEnd = imageInfo.thumbnailOffset >= imageInfo.largestExifOffset ? 1 : 0;

    if (exif.focalPlaneXResolution != 0.0 && exif.exifImageWidth != 0)
    {
        // Pixels over pixels per unit, in millimetres: 2400 pixels at 1000 per centimetre are 24
        // mm wide.
        imageInfo.ccdWidth = toFloat(exif.exifImageWidth * exif.focalPlaneUnits / exif.focalPlaneXResolution);
        if (imageInfo.focalLength != 0.0f && imageInfo.focalLength35mm == 0 && imageInfo.ccdWidth != 0.0f)
            imageInfo.focalLength35mm = toInt32(double(imageInfo.focalLength) / imageInfo.ccdWidth * 36.0 + 0.5);
    }
}

int readJpegSections(std::FILE* file, int mode)
{
    // Clears the record only. Sections are added behind those already in the list, so callers
    // wanting this file alone empty it first.
    clearReaderFields();
    imageInfo.exifOrientation = 0;

    if (std::fgetc(file) != 0xFF || std::fgetc(file) != 0xD8)
        return 0;

    // Stand until a JFIF header overwrites them.
    imageInfo.jfifXDensity = 300;
    imageInfo.jfifYDensity = 300;
    imageInfo.jfifUnits = 1;
    bool commentSeen = false;

    for (;;)
    {
        int previous = 0;
        int count = 0;
        int marker = 0;
        for (;;)
        {
            marker = std::fgetc(file);
            if (marker == EOF)
                return 0;
            // A marker is the first byte other than FF after an FF, as any number of FF bytes may
            // pad it: FF FF E1 gives E1 and one padding byte.
            if (previous == 0xFF && marker != 0xFF)
                break;
            previous = marker;
            ++count;
        }
        if (count > 10)
            nonfatal("Extraneous %d padding bytes before section %02X", count - 1, marker);

        const int high = std::fgetc(file);
        const int low = std::fgetc(file);
        if (high == EOF || low == EOF)
            return 0;
        const uint32_t length = uint32_t((high << 8) | low);
        // The length counts its own two bytes, so less than 2 is impossible and would wrap the
        // payload size below.
        if (length < 2)
            return 0;

        JpegSection section;
        section.type = marker;
        section.size = int32_t(length);
        section.data.resize(length);
        // The length bytes stay in front, so the payload starts at index 2 in every segment
        // processor.
        section.data[0] = uint8_t(high);
        section.data[1] = uint8_t(low);
        if (std::fread(section.data.data() + 2, 1, length - 2, file) != length - 2)
            return 0;
        const uint8_t* data = section.data.data();

        bool keep = true;
        switch (marker)
        {
        case 0xD9:
            fatalMessage("No image in jpeg!\n");
            return 0;
        case 0xDA:
            // The length covers only the scan header. The compressed data behind it has no length
            // of its own, so the walk ends here, successfully, in either mode.
            sections.push_back(std::move(section));
            if ((mode & kJpegReadImageData) != 0)
            {
                const long start = std::ftell(file);
                if (start < 0 || std::fseek(file, 0, SEEK_END) != 0)
                    return 0;
                // Everything up to the end of the file becomes one section, the end marker and any
                // trailing bytes included.
                const long end = std::ftell(file);
                if (end < start || std::fseek(file, start, SEEK_SET) != 0)
                    return 0;
                JpegSection rest;
                rest.type = kJpegSectionImageData;
                rest.size = int32_t(end - start);
                rest.data.resize(size_t(end - start));
                if (std::fread(rest.data.data(), 1, rest.data.size(), file) != rest.data.size())
                    return 0;
                sections.push_back(std::move(rest));
                haveWholeFile = true;
            }
            return 1;
        case 0xC4:
            break; // Huffman tables: kept, listed only in verbose mode
        case 0xDB:
            processDqtTables(data, length);
            break;
        case 0xE0:
            processJfifHeader(data, length);
            // Its numbers are kept in the record; the segment itself does not enter the list.
            keep = false;
            break;
        case 0xE1:
            keep = false;
            if ((mode & kJpegReadMetadata) != 0)
            {
                // Exif and XMP share this marker and are told apart by their first letters. An
                // Exif segment is kept even when its contents are refused.
                if (length >= 6 && std::memcmp(data + 2, "Exif", 4) == 0)
                {
                    processExifSection(data, length);
                    keep = true;
                }
                else if (length >= 7 && std::memcmp(data + 2, "http:", 5) == 0)
                {
                    // A type of its own, so that a search for the Exif marker does not find the
                    // XMP segment.
                    section.type = kJpegSectionXmp;
                    keep = true;
                }
            }
            break;
        case 0xED:
            keep = (mode & kJpegReadMetadata) != 0;
            break;
        case 0xFE:
            keep = false;
            // Only the first comment is read and kept; further ones are dropped.
            if ((mode & kJpegReadMetadata) != 0 && !commentSeen)
            {
                processJpegComment(data, length);
                commentSeen = true;
                keep = true;
            }
            break;
        default:
            if (isStartOfFrame(marker))
                processStartOfFrame(data, length, marker);
            break;
        }
        // The section is moved from here on, so its data must have been processed before.
        if (keep)
            sections.push_back(std::move(section));
    }
}

int readJpegFile(const char* path, int mode)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
    {
        if (!messagesSuppressed)
            std::fprintf(stderr, "can't open '%s'\n", path);
        return 0;
    }
    int result = readJpegSections(file, mode);
    if (result == 0)
    {
        // In the loading mode a file that cannot be parsed to its scan still counts as read, with
        // whatever was collected so far. Only a file that does not open gives 0 there.
        if (mode == kJpegReadForLoading)
            result = 1;
        else if (!messagesSuppressed)
            std::fprintf(stderr, "Not JPEG: %s\n", path);
    }
    std::fclose(file);
    // Empties the list and the whole record, the file's name and date included, so nothing half
    // read remains.
    if (result == 0)
        discardJpegSections();
    return result;
}
