/*
 * Turns the contents of JPEG header sections, and the record parsed from them, into readable text
 * on a stream. The section printers take a pointer to a section's length bytes and its stored
 * length, and check offsets and sizes against that length before they read. The Exif listing walks
 * linked directories and resolves each entry to a checked value, which it hands to the value
 * printer. The two summary printers read the process-wide record instead, so a file must have been
 * read before they run. Formatted text goes through one small helper with a fixed buffer, while
 * text of unbounded length is written to the stream directly.
 */
#include "imaging/JpegInfoPrinters.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>
#include <string>

namespace
{
struct TagName
{
    int tag;
    const char* name;
};

// Searched from the start for the first equal number.
const TagName tagNames[] = {
    {0x0001, "InteropIndex"},
    {0x0002, "InteropVersion"},
    {0x0100, "ImageWidth"},
    {0x0101, "ImageLength"},
    {0x0102, "BitsPerSample"},
    {0x0103, "Compression"},
    {0x0106, "PhotometricInterpretation"},
    {0x010A, "FillOrder"},
    {0x010D, "DocumentName"},
    {0x010E, "ImageDescription"},
    {0x010F, "Make"},
    {0x0110, "Model"},
    {0x0111, "StripOffsets"},
    {0x0112, "Orientation"},
    {0x0115, "SamplesPerPixel"},
    {0x0116, "RowsPerStrip"},
    {0x0117, "StripByteCounts"},
    {0x011A, "XResolution"},
    {0x011B, "YResolution"},
    {0x011C, "PlanarConfiguration"},
    {0x0128, "ResolutionUnit"},
    {0x012D, "TransferFunction"},
    {0x0131, "Software"},
    {0x0132, "DateTime"},
    {0x013B, "Artist"},
    {0x013E, "WhitePoint"},
    {0x013F, "PrimaryChromaticities"},
    {0x0156, "TransferRange"},
    {0x0200, "JPEGProc"},
    {0x0201, "ThumbnailOffset"},
    {0x0202, "ThumbnailLength"},
    {0x0211, "YCbCrCoefficients"},
    {0x0212, "YCbCrSubSampling"},
    {0x0213, "YCbCrPositioning"},
    {0x0214, "ReferenceBlackWhite"},
    {0x1001, "RelatedImageWidth"},
    {0x1002, "RelatedImageLength"},
    {0x828D, "CFARepeatPatternDim"},
    {0x828E, "CFAPattern"},
    {0x828F, "BatteryLevel"},
    {0x8298, "Copyright"},
    {0x829A, "ExposureTime"},
    {0x829D, "FNumber"},
    {0x83BB, "IPTC/NAA"},
    {0x8769, "ExifOffset"},
    {0x8773, "InterColorProfile"},
    {0x8822, "ExposureProgram"},
    {0x8824, "SpectralSensitivity"},
    {0x8825, "GPS Dir offset"},
    {0x8827, "ISOSpeedRatings"},
    {0x8828, "OECF"},
    {0x9000, "ExifVersion"},
    {0x9003, "DateTimeOriginal"},
    {0x9004, "DateTimeDigitized"},
    {0x9101, "ComponentsConfiguration"},
    {0x9102, "CompressedBitsPerPixel"},
    {0x9201, "ShutterSpeedValue"},
    {0x9202, "ApertureValue"},
    {0x9203, "BrightnessValue"},
    {0x9204, "ExposureBiasValue"},
    {0x9205, "MaxApertureValue"},
    {0x9206, "SubjectDistance"},
    {0x9207, "MeteringMode"},
    {0x9208, "LightSource"},
    {0x9209, "Flash"},
    {0x920A, "FocalLength"},
    {0x927C, "MakerNote"},
    {0x9286, "UserComment"},
    {0x9290, "SubSecTime"},
    {0x9291, "SubSecTimeDigitized"},
    {0x9C9B, "Windows-XP Title"},
    {0x9C9C, "Windows-XP comment"},
    {0x9C9D, "Windows-XP author"},
    {0x9C9E, "Windows-XP keywords"},
    {0x9C9F, "Windows-XP subject"},
    {0xA000, "FlashPixVersion"},
    {0xA001, "ColorSpace"},
    {0xA002, "ExifImageWidth"},
    {0xA003, "ExifImageLength"},
    {0xA004, "RelatedAudioFile"},
    {0xA005, "InteroperabilityOffset"},
    {0xA20B, "FlashEnergy"},
    {0xA20C, "SpatialFrequencyResponse"},
    {0xA20E, "FocalPlaneXResolution"},
    {0xA20F, "FocalPlaneYResolution"},
    {0xA210, "FocalPlaneResolutionUnit"},
    {0xA214, "SubjectLocation"},
    {0xA215, "ExposureIndex"},
    {0xA217, "SensingMethod"},
    {0xA300, "FileSource"},
    {0xA301, "SceneType"},
    {0xA302, "CFA Pattern"},
    {0xA401, "CustomRendered"},
    {0xA402, "ExposureMode"},
    {0xA403, "WhiteBalance"},
    {0xA404, "DigitalZoomRatio"},
    {0xA405, "FocalLengthIn35mmFilm"},
    {0x9214, "SubjectArea"},
    {0xA406, "SceneCaptureType"},
    {0xA407, "GainControl"},
    {0xA408, "Contrast"},
    {0xA409, "Saturation"},
    {0xA40A, "Sharpness"},
    {0xA40C, "SubjectDistanceRange"},
    {0xA420, "ImageUniqueId"},
};

// Indexed by the GPS tag number, 0 to 30. The names are padded to 16 characters so that the equals
// signs of a GPS listing line up.
const char* const gpsNames[31] = {
    "VersionID       ", "LatitudeRef     ", "Latitude        ", "LongitudeRef    ", "Longitude       ",
    "AltitudeRef     ", "Altitude        ", "TimeStamp       ", "Satellites      ", "Status          ",
    "MeasureMode     ", "DOP             ", "SpeedRef        ", "Speed           ", "TrackRef        ",
    "Track           ", "ImgDirectionRef ", "ImgDirection    ", "MapDatum        ", "DestLatitudeRef ",
    "DestLatitude    ", "DestLongitudeRef", "DestLongitude   ", "DestBearingRef  ", "DestBearing     ",
    "DestDistanceRef ", "DestDistance    ", "ProcessingMethod", "AreaInformation ", "DateStamp       ",
    "Differential    ",
};

// Indexed by the Exif orientation value 1 to 8; the caller checks that range before indexing.
const char* const orientationNames[9] = {"Undefined", "Normal",    "flip horizontal", "rotate 180", "flip vertical",
                                         "transpose", "rotate 90", "transverse",      "rotate 270"};

// Bytes per component, indexed by the Exif format code 1 to 12. Entry 0 is only a filler with size
// 0, so a code has to be range-checked before its size is used as a divisor.
const int formatSizes[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

// printf-style text into the stream.
void printTo(std::ostream& out, const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    // The result is the length the full text would have had, which can exceed the buffer. The
    // write below therefore stops at 511 characters, and longer text loses its end, including a
    // closing newline. A negative result, a formatting error, writes nothing.
    const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (n > 0)
        out.write(buffer, std::min<std::streamsize>(n, std::streamsize(sizeof(buffer) - 1)));
}

// The caller guarantees two readable bytes. With motorola set, the bytes 01 02 give 0x0102,
// otherwise 0x0201.
uint16_t get16(const uint8_t* p, bool motorola)
{
    return motorola ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
}

uint32_t get32(const uint8_t* p, bool motorola)
{
    // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    if (motorola)
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// One number of a value, in the given byte order.
double numberAt(const uint8_t* p, int format, bool motorola)
{
    switch (format)
    {
    case 1:
        return p[0];
    case 6:
        // The signed codes 6, 8 and 9 are read as unsigned bytes first and then reinterpreted, so
        // a stored FF FF in format 8 gives -1 rather than 65535.
        return int8_t(p[0]);
    case 3:
        return get16(p, motorola);
    case 8:
        return int16_t(get16(p, motorola));
    case 4:
        return get32(p, motorola);
    case 9:
        return int32_t(get32(p, motorola));
    case 5:
    case 10:
    {
        const uint32_t n = get32(p, motorola);
        const uint32_t d = get32(p + 4, motorola);
        // A zero denominator gives 0 instead of an infinity or a NaN.
        if (d == 0)
            return 0.0;
        return format == 5 ? double(n) / double(d) : double(int32_t(n)) / double(int32_t(d));
    }
    case 11:
    {
        float f;
        std::memcpy(&f, p, 4);
        return f;
    }
    case 12:
    {
        double d;
        std::memcpy(&d, p, 8);
        return d;
    }
    default:
        return 0.0;
    }
}

// The listing walk over one Exif section, every offset checked.
class ExifLister
{
public:
    // Keeps the stream by reference and the section by pointer, without a copy, so both must
    // outlive the lister. Offsets passed to the walk count from tiffIn.
    ExifLister(std::ostream& outIn, const uint8_t* tiffIn, uint32_t lengthIn, bool motorolaIn, bool dumpMapIn)
        : out(outIn), tiff(tiffIn), length(lengthIn), motorola(motorolaIn), dumpMap(dumpMapIn)
    {
    }

    // Lists one directory, then recurses into the directories its entries and its trailing link
    // point to. The offsets come from the file and may form loops, so an offset is entered once,
    // at most five levels deep (0 to 4), and the walk stops taking new ones after 64. The offset
    // is recorded before its bounds are checked, so bad offsets count toward the 64 too.
    void directory(uint32_t offset, int level)
    {
        if (level > 4 || !visited.insert(offset).second || visited.size() > 64 || !holds(offset, 2))
            return;
        const uint32_t count = get16(tiff + offset, motorola);
        // Two count bytes plus 12 bytes per entry, summed in 64 bits so that an offset near the
        // 32-bit limit can't wrap. Offset 8 with 10 entries ends at 130, which the map shows as
        // 00008-00129.
        const uint64_t end = uint64_t(offset) + 2 + 12 * uint64_t(count);
        // A table that doesn't fit as a whole is not listed at all. readEntry relies on this
        // check, because it reads its 12 bytes without testing them again.
        if (end > length)
            return;
        if (dumpMap)
            printTo(out, "Map: %05u-%05u: Directory\n", offset, unsigned(end - 1));
        const std::string indent(size_t(level) * 4, ' ');
        for (uint32_t i = 0; i < count; ++i)
        {
            Entry entry;
            // An entry that is passed over leaves no line in the listing, and the walk goes on
            // with the next one.
            if (!readEntry(offset + 2 + 12 * i, entry))
                continue;
            const auto& [tag, format, components, bytes, value] = entry;

            if (const char* name = exifTagName(tag))
                printTo(out, "%s    %s = ", indent.c_str(), name);
            else
                printTo(out, "%s    Unknown Tag %04x Value = ", indent.c_str(), unsigned(tag));
            // Maker notes have no common layout, so they are shown as a few raw bytes instead of
            // by their format code.
            if (tag == 0x927C)
                makerNote(value, bytes);
            else
                printExifValue(out, value, format, components, bytes, motorola);
            out << "\n";

            // These tags hold the offset of a further directory, which is listed directly under
            // the pointer's own line and indented one step more. The size test ensures that four
            // bytes can be read whatever format the entry claims.
            if ((tag == 0x8769 || tag == 0xA005) && bytes >= 4)
                directory(get32(value, motorola), level + 1);
            else if (tag == 0x8825 && bytes >= 4)
                gps(get32(value, motorola));
        }
        // The offset of the next directory follows the last entry. A section that ends right after
        // its entries simply has no link, and a stored 0 ends the chain. A linked directory counts
        // as one level deeper, so long chains run into the depth limit as well.
        if (end + 4 <= length)
        {
            const uint32_t next = get32(tiff + end, motorola);
            if (next != 0)
                directory(next, level + 1);
        }
    }

private:
    // One decoded directory entry. bytes is components times the size of the format, and value
    // points into the section itself, so it is valid only as long as that data is.
    struct Entry
    {
        int tag;
        int format;
        uint32_t components;
        uint32_t bytes;
        const uint8_t* value;
    };

    // Tells whether count bytes from offset lie within the section. Comparing with the remaining
    // length avoids a sum that could overflow: with length 100, offset 98 and count 4, the test is
    // 4 <= 2 and fails.
    bool holds(uint64_t offset, uint64_t count) const { return offset <= length && count <= length - offset; }

    // The 12-byte entry at the offset (which the caller has checked) with its
    // value; false for an entry to pass over.
    bool readEntry(uint32_t at, Entry& entry) const
    {
        const uint8_t* e = tiff + at;
        entry.tag = get16(e, motorola);
        entry.format = get16(e + 2, motorola);
        entry.components = get32(e + 4, motorola);
        // Both limits are needed by the next step: the format indexes the size table, and 65536
        // components of at most 8 bytes make 524288, which can't overflow 32 bits.
        if (entry.format < 1 || entry.format > 12 || entry.components > 65536)
            return false;
        entry.bytes = entry.components * uint32_t(formatSizes[entry.format]);
        // A value of up to four bytes sits in the entry itself, at its ninth byte; a larger one is
        // stored elsewhere and the entry holds its offset. Two 16-bit numbers (4 bytes) are
        // inline, three (6 bytes) are not.
        const uint32_t valueOffset = entry.bytes > 4 ? get32(e + 8, motorola) : at + 8;
        if (!holds(valueOffset, entry.bytes))
            return false;
        entry.value = tiff + valueOffset;
        return true;
    }

    // Shows at most the first 11 bytes in hex, then the full size, so that a note of many
    // kilobytes still takes one line.
    void makerNote(const uint8_t* value, uint32_t bytes)
    {
        for (uint32_t i = 0; i < std::min<uint32_t>(bytes, 11); ++i)
            printTo(out, " %02x", value[i]);
        if (bytes > 11)
            out << "...";
        printTo(out, " (%u bytes)", bytes);
    }

    // Lists the GPS directory, whose tag numbers have their own name table and would otherwise be
    // mistaken for ordinary tags. It shares the visited set with directory, so an offset already
    // listed there is not listed again.
    void gps(uint32_t offset)
    {
        if (!visited.insert(offset).second || !holds(offset, 2))
            return;
        const uint32_t count = get16(tiff + offset, motorola);
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint64_t entry = uint64_t(offset) + 2 + 12 * uint64_t(i);
            // Bounds are tested per entry here, not for the whole table, so a table that is cut
            // short still lists the entries that fit. The test also makes the narrowing to 32 bits
            // below lossless.
            if (!holds(entry, 12))
                return;
            Entry item;
            if (!readEntry(uint32_t(entry), item))
                continue;
            if (const char* name = gpsTagName(item.tag))
            {
                printTo(out, "        GPS%s =", name);
                printExifValue(out, item.value, item.format, item.components, item.bytes, motorola);
            }
            else
            {
                // An unknown tag shows its number but not its value.
                printTo(out, "        Illegal GPS tag %04x=", unsigned(item.tag));
            }
            out << "\n";
        }
    }

    std::ostream& out;
    // Start of the TIFF header, the point from which every offset in the section counts.
    const uint8_t* tiff;
    // Bytes available from the TIFF header on, not the stored length of the whole section.
    uint32_t length;
    bool motorola;
    bool dumpMap;
    // Offsets of the directories entered so far, ordinary and GPS alike; this is what breaks loops
    // between them.
    std::set<uint32_t> visited;
};

// Names the start-of-frame marker. 0xC4, 0xC8 and 0xCC are left out on purpose of the format: they
// lie in the same range but don't start a frame, so they fall to the default.
const char* processName(int marker)
{
    switch (marker)
    {
    case 0xC0:
        return "Baseline";
    case 0xC1:
        return "Extended sequential";
    case 0xC2:
        return "Progressive";
    case 0xC3:
        return "Lossless";
    case 0xC5:
        return "Differential sequential";
    case 0xC6:
        return "Differential progressive";
    case 0xC7:
        return "Differential lossless";
    case 0xC9:
        return "Extended sequential, arithmetic coding";
    case 0xCA:
        return "Progressive, arithmetic coding";
    case 0xCB:
        return "Lossless, arithmetic coding";
    case 0xCD:
        return "Differential sequential, arithmetic coding";
    case 0xCE:
        return "Differential progressive, arithmetic coding";
    case 0xCF:
        return "Differential lossless, arithmetic coding";
    default:
        return "Unknown";
    }
}

// The flash value's firing, mode, red-eye and return-light bits in words.
std::string flashText(int value)
{
    // Bit 0 says whether the flash fired, bits 1 and 2 describe the return light, bits 3 and 4 the
    // mode, bit 5 the lack of a flash and bit 6 red-eye reduction. 0x19 has bit 0 and mode 3 and
    // gives "Yes (auto)"; 0x5F gives "Yes (auto, red eye reduction mode, return light detected)".
    std::string text = (value & 1) != 0 ? "Yes" : "No";
    // Without a flash the remaining bits carry no meaning, so they are not looked at.
    if ((value & 0x20) != 0)
        return text + " (no flash function)";
    // Mode 0 states no mode, and its null entry keeps it out of the text.
    static const char* const modes[4] = {nullptr, "manual", "off", "auto"};
    std::string detail;
    const auto add = [&detail](const char* part) { detail += (detail.empty() ? "" : ", ") + std::string(part); };
    if (const char* mode = modes[(value >> 3) & 3])
        add(mode);
    if ((value & 0x40) != 0)
        add("red eye reduction mode");
    // The values 0 and 1 of this two-bit field add no words.
    if (((value >> 1) & 3) == 2)
        add("return light not detected");
    else if (((value >> 1) & 3) == 3)
        add("return light detected");
    return detail.empty() ? text : text + " (" + detail + ")";
}

// UTF-16 little-endian code units to UTF-8; broken surrogates become U+FFFD.
std::string wideToUtf8(const uint8_t* bytes, size_t units)
{
    std::string out;
    // Appends one code point as one to four bytes. It does no checking of its own: the loop below
    // passes neither surrogates nor values above 0x10FFFF. For example, 0x20AC becomes E2 82 AC.
    const auto put = [&out](uint32_t c)
    {
        if (c < 0x80)
            out += char(c);
        else if (c < 0x800)
            out += {char(0xC0 | c >> 6), char(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            out += {char(0xE0 | c >> 12), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
        else
            out += {char(0xF0 | c >> 18), char(0x80 | ((c >> 12) & 0x3F)), char(0x80 | ((c >> 6) & 0x3F)),
                    char(0x80 | (c & 0x3F))};
    };
    for (size_t i = 0; i < units; ++i)
    {
        uint32_t c = uint32_t(bytes[2 * i]) | uint32_t(bytes[2 * i + 1]) << 8;
        // A zero unit ends the text even if more units follow.
        if (c == 0)
            break;
        // A high surrogate is paired only if another unit follows. As the last unit it fails this
        // test and is replaced in the branch for stray surrogates below.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units)
        {
            const uint32_t low = uint32_t(bytes[2 * i + 2]) | uint32_t(bytes[2 * i + 3]) << 8;
            if (low >= 0xDC00 && low < 0xE000)
            {
                // Each half contributes ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600. The extra step of i consumes the second unit.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
            else
            {
                // Only the high surrogate is replaced. The unit after it is not consumed, so it is
                // decoded by itself in the next round.
                c = 0xFFFD;
            }
        }
        else if (c >= 0xD800 && c < 0xE000)
        {
            c = 0xFFFD;
        }
        put(c);
    }
    return out;
}

// The Photoshop and IPTC structures are big-endian whatever byte order the Exif section of the
// same file uses, so these two helpers take no order flag.
uint16_t big16(const uint8_t* p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

uint32_t big32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Returns null for a number without a label, which the caller uses to tell known fields from
// unknown ones. Number 0 is handled by the caller before it asks here.
const char* iptcLabel(int record)
{
    switch (record)
    {
    case 5:
        return "Object Name";
    case 10:
        return "(C)Flag";
    case 15:
        return "Category";
    case 20:
        return "SuplementalCategories";
    case 25:
        return "Keywords";
    case 40:
        return "Spec. Instr.";
    case 45:
        return "Country Code";
    case 55:
        return "DateCreated";
    case 60:
        return "Time Created";
    case 80:
        return "Byline";
    case 85:
        return "Byline Title";
    case 90:
        return "City";
    case 92:
        return "Sub Location";
    case 95:
        return "State";
    case 100:
        return "Ref. Service";
    case 101:
        return "Country";
    case 103:
        return "OriginalTransmissionReference";
    case 105:
        return "Headline";
    case 110:
        return "Credit";
    case 115:
        return "Source";
    case 116:
        return "(C)Notice";
    case 120:
        return "Caption";
    case 122:
        return "Author";
    case 130:
        return "Image type";
    default:
        return nullptr;
    }
}
} // namespace

const char* exifTagName(int tag)
{
    // The table is not fully sorted (0x9214 comes after 0xA405), so a binary search could miss
    // entries. The result points to static text and is null for an unknown tag.
    for (const TagName& t : tagNames)
        if (t.tag == tag)
            return t.name;
    return nullptr;
}

// The range matches the 31 entries of the name table; any other number gives null, which the GPS
// listing reports as illegal.
const char* gpsTagName(int tag)
{
    return tag >= 0 && tag <= 30 ? gpsNames[tag] : nullptr;
}

// Prints a value according to its format code. The caller guarantees that byteCount bytes are
// readable at value; components alone is not trusted for that.
void printExifValue(std::ostream& out, const uint8_t* value, int format, uint32_t components, uint32_t byteCount,
                    bool motorola)
{
    // Text and undefined data are shown as a quoted string of at most 200 bytes. Bytes below 32,
    // including the terminating zero, are dropped, and bytes from 0x80 up pass through unchanged.
    if (format == 2 || format == 7)
    {
        out << '"';
        for (uint32_t i = 0; i < byteCount && i < 200; ++i)
            if (value[i] >= 32)
                out << char(value[i]);
        out << '"';
        return;
    }
    // Guards both the index into the size table and the division by that size below.
    if (format < 1 || format > 12)
        return;
    const uint32_t size = uint32_t(formatSizes[format]);
    // Limits the output to the components that the bytes can really hold, and to 16. Twenty 16-bit
    // numbers in 40 bytes give min(20, 20, 16) = 16, and the dots after the loop mark the rest.
    const uint32_t shown = std::min({components, byteCount / size, 16u});
    for (uint32_t i = 0; i < shown; ++i)
    {
        if (i > 0)
            out << ", ";
        const uint8_t* p = value + i * size;
        // Fractions are printed as stored, such as 1/125, which keeps the exact value and leaves a
        // zero denominator visible.
        if (format == 5 || format == 10)
        {
            const uint32_t n = get32(p, motorola);
            const uint32_t d = get32(p + 4, motorola);
            if (format == 5)
                printTo(out, "%u/%u", n, d);
            else
                printTo(out, "%d/%d", int32_t(n), int32_t(d));
        }
        else if (format == 11 || format == 12)
        {
            printTo(out, "%g", numberAt(p, format, motorola));
        }
        else
        {
            // A double holds every 32-bit integer exactly, so signed and unsigned numbers of all
            // widths can share this format without loss.
            printTo(out, "%.0f", numberAt(p, format, motorola));
        }
    }
    if (components > 16)
        out << "...";
}

// Checks the section's framing and then walks it from the first directory. Sections with another
// signature or byte-order mark print nothing, so other APP1 contents can be passed in without harm
// to the output.
void printExifListing(std::ostream& out, const uint8_t* data, uint32_t length, bool dumpMap)
{
    // Two length bytes, the six-byte signature and the eight-byte TIFF header make 16, the least
    // needed for the reads below.
    if (length < 16 || std::memcmp(data + 2, "Exif\0\0", 6) != 0)
        return;
    bool motorola;
    if (std::memcmp(data + 8, "II", 2) == 0)
        motorola = false;
    else if (std::memcmp(data + 8, "MM", 2) == 0)
        motorola = true;
    else
        return;
    const uint8_t* tiff = data + 8;
    const uint32_t tiffLength = length - 8;
    // The last four bytes of the TIFF header give the offset of the first directory. The lister is
    // a temporary, so each listing starts with an empty set of visited offsets.
    ExifLister(out, tiff, tiffLength, motorola, dumpMap).directory(get32(tiff + 4, motorola), 0);
    if (!dumpMap)
        return;
    // The dump shows ten bytes per row, labelled with offsets from the TIFF header, the same base
    // as the directory ranges printed above it.
    for (uint32_t row = 0; row < tiffLength; row += 10)
    {
        printTo(out, "%05u:", row);
        for (uint32_t i = row; i < std::min(row + 10, tiffLength); ++i)
            printTo(out, " %02x", tiff[i]);
        out << "\n";
    }
}

// Lists the Huffman tables of one section, which may hold several in a row. Each is one
// identifying byte, 16 counts of codes per bit length, and then the codes themselves.
void printDhtTables(std::ostream& out, const uint8_t* data, uint32_t length)
{
    printTo(out, "DHT (length %u bytes)\n", length);
    uint32_t position = 2;
    // Continues only while the fixed 17 bytes of a table fit. A table with 12 codes takes 29
    // bytes, so one that starts at 2 puts the next at 31.
    while (position + 17 <= length)
    {
        printTo(out, "  table %d\n", data[position] & 0x0F);
        const uint8_t* counts = data + position + 1;
        uint32_t codes = position + 17;
        for (int bits = 1; bits <= 16; ++bits)
        {
            const uint32_t n = counts[bits - 1];
            printTo(out, "  bits %2d (codes=%3u) ", bits, n);
            // The counts come from the file and may promise more codes than the section has, so
            // each code is checked by itself. The position still advances by the full count, which
            // then ends the outer loop.
            for (uint32_t i = 0; i < n && codes + i < length; ++i)
                printTo(out, "%02x ", data[codes + i]);
            out << "\n";
            codes += n;
        }
        position = codes;
    }
}

// Prints each quantization table of the section as an 8 by 8 grid and, for tables 0 and 1,
// estimates the quality setting by comparison with a reference table.
void printDqtTables(std::ostream& out, const uint8_t* data, uint32_t length)
{
    // Maps the zigzag position in which a value is stored to its row-by-row index. The third
    // stored value (position 2) goes to index 8, the start of the second row.
    static const uint8_t naturalOrder[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                             12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                             35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                             58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    // Reference values for table 0, and below them those for table 1. Both are in row order, so
    // they compare directly with the reordered values and not with the stored sequence.
    static const uint8_t luminance[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                          14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                          18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                          49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
    static const uint8_t chrominance[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                            24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                            99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                            99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
    uint32_t position = 2;
    while (position < length)
    {
        const int table = data[position] & 0x0F;
        const int precision = data[position] >> 4;
        ++position;
        // A non-zero precision means 64 big-endian 16-bit values, zero means 64 single bytes.
        const uint32_t bytes = precision != 0 ? 128 : 64;
        // The position can't exceed the length here, so the subtraction can't wrap. A table that
        // is cut short ends the listing before its heading is printed.
        if (bytes > length - position)
            return;
        printTo(out, "DQT:  table %d precision %d\n", table, precision);
        int natural[64];
        for (int i = 0; i < 64; ++i)
        {
            const uint8_t* p = data + position + (precision != 0 ? 2 * i : i);
            natural[naturalOrder[i]] = precision != 0 ? (p[0] << 8 | p[1]) : p[0];
        }
        position += bytes;
        for (int row = 0; row < 8; ++row)
        {
            out << "            ";
            for (int column = 0; column < 8; ++column)
                printTo(out, "%4d ", natural[row * 8 + column]);
            out << "\n";
        }
        // Only tables 0 and 1 have a reference, so the others are printed without an estimate.
        if (table > 1)
            continue;
        const uint8_t* reference = table == 0 ? luminance : chrominance;
        double sum = 0.0, squares = 0.0;
        bool allOnes = true;
        for (int i = 0; i < 64; ++i)
        {
            // Each value as a percentage of its reference; a table that is the reference scaled by
            // one factor gives nearly the same percentage throughout.
            const double x = 100.0 * natural[i] / reference[i];
            sum += x;
            squares += x * x;
            allOnes = allOnes && natural[i] == 1;
        }
        const double mean = sum / 64.0;
        // The mean of the squares less the square of the mean. A value near 0 says the table is
        // close to a scaled reference, so the estimate carries weight; a large one says it is a
        // different kind of table.
        const double variance = squares / 64.0 - mean * mean;
        // Inverts the scaling rule of the common libjpeg encoder. A mean of 50 gives (200 - 50) /
        // 2 = 75, a mean of 200 gives 5000 / 200 = 25, and both branches meet at 50 for a mean of
        // 100. A table of ones is taken as 100 directly, because its values can't go lower and
        // their percentages would give less.
        const double quality = allOnes ? 100.0 : mean <= 100.0 ? (200.0 - mean) / 2.0 : 5000.0 / mean;
        printTo(out, "Approximate quality factor for qtable %d: %.0f (scale %.2f, var %.2f)\n", table, quality, mean,
                variance);
    }
}

// Prints the packet as text, starting after the length bytes. Zero bytes are dropped, so text
// before and after one runs together.
void printXmpSection(std::ostream& out, const uint8_t* data, uint32_t length)
{
    std::string line;
    const auto flush = [&]
    {
        // Lines of nothing but blanks are left out, which hides the whitespace padding that XMP
        // packets usually carry.
        if (line.find_first_not_of(" \t\r") != std::string::npos)
            out << line << "\n";
        line.clear();
    };
    for (uint32_t i = 2; i < length; ++i)
    {
        const char c = char(data[i]);
        if (c == '\n')
        {
            flush();
            continue;
        }
        if (c == 0)
            continue;
        line += c;
        // Breaks the output after 100 bytes, since a packet may be written without any newline.
        if (line.size() >= 100)
            flush();
    }
    // Writes what follows the last newline.
    flush();
}

// Prints one labelled line per known value of the record. Numeric fields are mostly tested against
// 0 or a valid range first, so a property the file didn't state takes no line.
void printJpegImageInfo(std::ostream& out)
{
    const JpegImageInfo& info = getJpegImageInfo();
    // Copies a character field up to its terminator or its full size, so a field filled to the
    // last byte is not read beyond its end.
    const auto text = [](const char* field, size_t size) { return std::string(field, strnlen(field, size)); };
    printTo(out, "File name    : %s\n", text(info.fileName, sizeof(info.fileName)).c_str());
    printTo(out, "File size    : %u bytes\n", info.fileSize);
    if (info.fileDateTime != 0)
    {
        std::tm local{};
        const std::time_t when = info.fileDateTime;
        localtime_r(&when, &local);
        char date[32];
        std::strftime(date, sizeof(date), "%Y:%m:%d %H:%M:%S", &local);
        printTo(out, "File date    : %s\n", date);
    }
    if (info.cameraMake[0] != 0)
    {
        printTo(out, "Camera make  : %s\n", text(info.cameraMake, sizeof(info.cameraMake)).c_str());
        printTo(out, "Camera model : %s\n", text(info.cameraModel, sizeof(info.cameraModel)).c_str());
    }
    if (info.dateTime[0] != 0)
        printTo(out, "Date/Time    : %s\n", text(info.dateTime, sizeof(info.dateTime)).c_str());
    printTo(out, "Resolution   : %u x %u\n", info.imageWidth, info.imageHeight);
    // The normal orientation, 1, is not worth a line, and the upper limit keeps the index within
    // the name table.
    if (info.exifOrientation > 1 && info.exifOrientation <= 8)
        printTo(out, "Orientation  : %s\n", orientationNames[info.exifOrientation]);
    if (info.isColour == 0)
        printTo(out, "Color/bw     : Black and white\n");
    // A negative value prints no line, while 0 is a real answer and prints "No".
    if (info.flashUsed >= 0)
        printTo(out, "Flash used   : %s\n", flashText(info.flashUsed).c_str());
    if (info.focalLength != 0.0f)
    {
        printTo(out, "Focal length : %4.1fmm", double(info.focalLength));
        if (info.focalLength35mm != 0)
            printTo(out, "  (35mm equivalent: %dmm)", info.focalLength35mm);
        out << "\n";
    }
    if (info.digitalZoomRatio > 1.0f)
        printTo(out, "Digital Zoom : %1.3fx\n", double(info.digitalZoomRatio));
    if (info.ccdWidth != 0.0f)
        printTo(out, "CCD width    : %4.2fmm\n", double(info.ccdWidth));
    if (info.exposureTime != 0.0f)
    {
        printTo(out, "Exposure time: %6.3f s ", double(info.exposureTime));
        // Short times are also given as a fraction. Rounding matters because a float holds 0.008
        // only roughly, and it still has to give 1/125. The cap of 1e9 keeps the result within an
        // int for extremely small times.
        if (info.exposureTime <= 0.5f)
            printTo(out, " (1/%d)", int(std::lround(std::min(1e9, 1.0 / info.exposureTime))));
        out << "\n";
    }
    if (info.apertureFNumber != 0.0f)
        printTo(out, "Aperture     : f/%3.1f\n", double(info.apertureFNumber));
    if (info.subjectDistance != 0.0f)
    {
        // A negative distance stands for infinity; 0 has already been passed over as not stated.
        if (info.subjectDistance > 0.0f)
            printTo(out, "Focus dist.  : %4.2fm\n", double(info.subjectDistance));
        else
            printTo(out, "Focus dist.  : Infinite\n");
    }
    if (info.isoEquivalent != 0)
        printTo(out, "ISO equiv.   : %2d\n", info.isoEquivalent);
    if (info.exposureBias != 0.0f)
        printTo(out, "Exposure bias: %4.2f\n", double(info.exposureBias));
    if (info.whiteBalance == 0 || info.whiteBalance == 1)
        printTo(out, "Whitebalance : %s\n", info.whiteBalance == 0 ? "Auto" : "Manual");
    // Covers the values 1 to 4. The two further values that are named, 9 and 11, lie apart and are
    // handled separately instead of leaving gaps in the table.
    static const char* const lights[] = {nullptr, "Daylight", "Fluorescent", "Incandescent", "Flash"};
    if (info.lightSource >= 1 && info.lightSource <= 4)
        printTo(out, "Light Source : %s\n", lights[info.lightSource]);
    else if (info.lightSource == 9 || info.lightSource == 11)
        printTo(out, "Light Source : %s\n", info.lightSource == 9 ? "Fine weather" : "Shade");
    static const char* const metering[] = {nullptr,      "average", "center weight", "spot",
                                           "multi spot", "matrix",  "partial"};
    if (info.meteringMode >= 1 && info.meteringMode <= 6)
        printTo(out, "Metering Mode: %s\n", metering[info.meteringMode]);
    static const char* const programs[] = {nullptr,
                                           "Manual",
                                           "program (auto)",
                                           "aperture priority (semi-auto)",
                                           "shutter priority (semi-auto)",
                                           "Creative Program (based towards depth of field)",
                                           "Action program (based towards fast shutter speed)",
                                           "Portrait mode",
                                           "LandscapeMode"};
    if (info.exposureProgram >= 1 && info.exposureProgram <= 8)
        printTo(out, "Exposure     : %s\n", programs[info.exposureProgram]);
    if (info.exposureMode == 1 || info.exposureMode == 2)
        printTo(out, "Exposure Mode: %s\n", info.exposureMode == 1 ? "Manual" : "Auto bracketing");
    static const char* const ranges[] = {nullptr, "macro", "close", "distant"};
    if (info.distanceRange >= 1 && info.distanceRange <= 3)
        printTo(out, "Focus range  : %s\n", ranges[info.distanceRange]);
    // Baseline, 0xC0, is the ordinary case and 0 means no process was recorded, so neither takes a
    // line.
    if (info.jpegProcess != 0xC0 && info.jpegProcess != 0)
        printTo(out, "Jpeg process : %s\n", processName(info.jpegProcess));
    if (info.gpsPresent != 0)
    {
        printTo(out, "GPS Latitude : %s\n", text(info.gpsLatitude, sizeof(info.gpsLatitude)).c_str());
        printTo(out, "GPS Longitude: %s\n", text(info.gpsLongitude, sizeof(info.gpsLongitude)).c_str());
        if (info.gpsAltitude[0] != 0)
            printTo(out, "GPS Altitude : %s\n", text(info.gpsAltitude, sizeof(info.gpsAltitude)).c_str());
    }
    if (info.qualityGuess != 0)
        printTo(out, "JPEG Quality : %d\n", info.qualityGuess);

    if (info.commentWideChars != 0)
    {
        // The count is in two-byte units and is clamped to 0 at the bottom and to half the field,
        // 1000 units, at the top, so that the conversion stays within the field whatever the
        // record says.
        const size_t units = std::min(size_t(std::max(info.commentWideChars, 0)), sizeof(info.comment) / 2);
        out << "Comment      : " << wideToUtf8(reinterpret_cast<const uint8_t*>(info.comment), units) << "\n";
    }
    else if (info.comment[0] != 0)
    {
        out << "Comment      : ";
        const size_t n = strnlen(info.comment, sizeof(info.comment));
        for (size_t i = 0; i < n; ++i)
        {
            // A newline inside the comment starts a new labelled line; one at the very end gets no
            // label, since no text would follow it.
            if (info.comment[i] == '\n' && i + 1 < n)
                out << "\nComment      : ";
            else
                out << info.comment[i];
        }
        out << "\n";
    }
}

// The one-line form of the summary, from the same record. Values that are not set are left out,
// and the flash appears only if it fired.
void printConciseJpegImageInfo(std::ostream& out)
{
    const JpegImageInfo& info = getJpegImageInfo();
    out << '"' << std::string(info.fileName, strnlen(info.fileName, sizeof(info.fileName))) << '"';
    printTo(out, " %ux%u", info.imageWidth, info.imageHeight);
    if (info.exposureTime != 0.0f)
    {
        if (info.exposureTime <= 0.5f)
            printTo(out, " (1/%d)", int(std::lround(std::min(1e9, 1.0 / info.exposureTime))));
        else
            printTo(out, " (%1.1f)", double(info.exposureTime));
    }
    if (info.apertureFNumber != 0.0f)
        printTo(out, " f/%3.1f", double(info.apertureFNumber));
    if (info.focalLength35mm != 0)
        printTo(out, " f(35)=%dmm", info.focalLength35mm);
    if (info.flashUsed >= 0 && (info.flashUsed & 1) != 0)
        out << " (flash)";
    if (info.isColour == 0)
        out << " (bw)";
    out << "\n";
}

// Walks the Photoshop resource blocks of an APP13 section to the first IPTC block and lists its
// fields. With showTags set it also reports a missing signature and unknown fields; sizes that run
// past the data are reported in either case.
void printIptcSection(std::ostream& out, const uint8_t* data, uint32_t length, bool showTags)
{
    // The payload after the length bytes: "Photoshop 3.0", a zero, then
    // resource blocks "8BIM", type, padded name, size, padded data.
    static const char signature[] = "Photoshop 3.0";
    // The array's size of 14 counts its terminating zero, so the comparison covers the zero in the
    // file too and the first block starts at byte 16.
    if (length <= 24 || std::memcmp(data + 2, signature, sizeof(signature)) != 0 ||
        std::memcmp(data + 2 + sizeof(signature), "8BIM", 4) != 0)
    {
        if (showTags)
            out << "IPTC type signature mismatch\n";
        return;
    }
    uint32_t position = 2 + sizeof(signature);
    // Twelve bytes are the smallest possible block: signature 4, type 2, an empty padded name 2
    // and size 4.
    while (position + 12 <= length)
    {
        if (std::memcmp(data + position, "8BIM", 4) != 0)
        {
            if (showTags)
                out << "IPTC type signature mismatch\n";
            return;
        }
        const uint16_t type = big16(data + position + 4);
        // Adding 2 and clearing the lowest bit counts the length byte and rounds up to even: an
        // empty name takes 2 bytes, one of 3 characters takes 4, one of 4 takes 6.
        const uint32_t nameBytes = (uint32_t(data[position + 6]) + 2) & ~1u; // length byte + name, even
        const uint64_t sizeAt = uint64_t(position) + 6 + nameBytes;
        if (sizeAt + 4 > length)
            break;
        const uint32_t blockSize = big32(data + sizeAt);
        const uint64_t blockStart = sizeAt + 4;
        // The size field was just found to lie within the section, so the subtraction can't wrap.
        if (blockSize > length - blockStart)
        {
            out << "Pointer corruption in IPTC\n";
            return;
        }
        // 0x0404 is the Photoshop resource that holds IPTC data. Other blocks are stepped over,
        // with their data rounded up to an even size, so 5 bytes of data advance by 6.
        if (type != 0x0404)
        {
            position = uint32_t(blockStart + ((uint64_t(blockSize) + 1) & ~uint64_t(1)));
            continue;
        }

        out << "======= IPTC data: =======\n";
        uint64_t at = blockStart;
        const uint64_t end = blockStart + blockSize;
        // A field starts with five bytes: the marker 0x1C, a record number, the field number and a
        // 16-bit size.
        while (at + 5 <= end)
        {
            // Anything that doesn't start like a field ends the list without a message.
            if (data[at] != 0x1C || (data[at + 1] != 0x01 && data[at + 1] != 0x02))
                break;
            const int record = data[at + 2];
            const uint32_t size = big16(data + at + 3);
            at += 5;
            if (size > end - at)
            {
                out << "Pointer corruption in IPTC\n";
                return;
            }
            const char* text = reinterpret_cast<const char*>(data + at);
            if (record == 0)
            {
                // The version is a 16-bit number rather than text; a field too short to hold it
                // prints 0.
                printTo(out, "Record vers.  : %d\n", size >= 2 ? big16(data + at) : 0);
            }
            else if (const char* label = iptcLabel(record))
            {
                std::string field(label);
                // Pads short labels to 14 characters so the colons line up; longer labels are kept
                // whole.
                field.resize(std::max<size_t>(field.size(), 14), ' ');
                out << field << ":" << ' ';
                // Written directly because a field can be up to 65535 bytes, far more than
                // printTo's buffer, and has no terminator.
                out.write(text, std::streamsize(size));
                out << "\n";
            }
            else if (showTags)
            {
                printTo(out, "Unrecognised IPTC tag: %d\n", record);
            }
            at += size;
        }
        // Blocks after the first IPTC block are not looked at.
        return;
    }
}
