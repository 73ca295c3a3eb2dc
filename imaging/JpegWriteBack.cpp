/*
 * Edits the JPEG section list and image record held by the reader, then writes the list out as a
 * file again. The editing functions work in place on editJpegSections() and getJpegImageInfo(), so
 * an edit reaches the disk when writeJpegFile runs afterwards. Exif edits rely on offsets left by
 * the last parse; where those could be out of date, the section is parsed again first. A section's
 * data begins with its two length bytes, so "Exif" stands at byte 2 and the TIFF data, from which
 * Exif offsets count, at byte 8. File output goes through replaceFileContents, and the remaining
 * functions deal with names and folders.
 */
#include "imaging/JpegWriteBack.h"

#include "imaging/FileReplacement.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iostream>

namespace
{
constexpr int kApp0 = 0xE0;
constexpr int kApp1 = 0xE1;
constexpr int kApp13 = 0xED;
constexpr int kComment = 0xFE;
// An APP1 section cannot end past this point of the file's 16-bit length.
constexpr uint32_t kLargestThumbnailEnd = 0x10000 - 20;
// Two length bytes, six for "Exif\0\0" and 126 bytes of TIFF data: 2 + 6 + 126 = 134.
constexpr size_t kMinimalExifSize = 134;

const char* const orientationNames[9] = {"Undefined", "Normal",    "flip horizontal", "rotate 180", "flip vertical",
                                         "transpose", "rotate 90", "transverse",      "rotate 270"};

// The minimum of 8 bytes covers the length bytes and the whole "Exif\0\0" mark, so the comparison
// stays inside the data and offset 8 is at most its end.
bool isExifSection(const JpegSection& s)
{
    return s.type == kApp1 && s.data.size() >= 8 && std::memcmp(s.data.data() + 2, "Exif", 4) == 0;
}

// The pointer refers into the shared list, so inserting or removing sections makes it unusable.
JpegSection* firstExifSection()
{
    for (JpegSection& s : editJpegSections())
        if (isExifSection(s))
            return &s;
    return nullptr;
}

// Byte-order aware stores into Exif data.
void put16(uint8_t* p, uint32_t v, bool motorola)
{
    if (motorola)
    {
        p[0] = uint8_t(v >> 8);
        p[1] = uint8_t(v);
    }
    else
    {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
    }
}

// Bytes are taken from the low end up: i = 0 is the lowest byte, which goes to p[3] in Motorola
// order and to p[0] otherwise.
void put32(uint8_t* p, uint32_t v, bool motorola)
{
    for (int i = 0; i < 4; ++i)
        p[motorola ? 3 - i : i] = uint8_t(v >> (8 * i));
}

uint16_t get16(const uint8_t* p, bool motorola)
{
    return motorola ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
}

// Reads one number in the manner of scanf's %d: blanks skipped, an optional
// sign, at least one digit; the value is limited to the int range.
bool readNumber(const char*& p, int& out)
{
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return false;
    long long value = 0;
    // The cap of 2^32 keeps a long run of digits from overflowing while the loop still consumes
    // them all; the clamp below then turns 99999999999 into INT_MAX.
    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min<long long>(value * 10 + (*p - '0'), 1LL << 32);
    value = negative ? -value : value;
    out = int(std::clamp<long long>(value, INT_MIN, INT_MAX));
    return true;
}

// The Exif thumbnail's place in its section: true when it lies inside it.
bool thumbnailPlace(const JpegSection& exif, size_t& start, size_t& length)
{
    const JpegImageInfo& info = getJpegImageInfo();
    // The recorded offset counts from the TIFF header, eight bytes into the section.
    start = 8 + size_t(info.thumbnailOffset);
    length = info.thumbnailSize;
    // The smaller of the buffer and the recorded size counts, with a negative size taken as 0.
    const size_t sectionBytes = std::min(exif.data.size(), size_t(std::max(exif.size, 0)));
    // The start is tested first because the subtraction is unsigned and would wrap round if start
    // were larger.
    return start <= sectionBytes && length <= sectionBytes - start;
}

// Fits a resolution into a 16-bit header field: the fraction is cut off, values outside 0 to 65535
// are limited, and NaN, which differs from itself, gives 0 because it has no integer conversion.
uint16_t densityOf(double v)
{
    if (!(v == v))
        return 0;
    return uint16_t(std::clamp(v, 0.0, 65535.0));
}
} // namespace

const char* exifOrientationName(int code)
{
    return code >= 0 && code <= 8 ? orientationNames[code] : nullptr;
}

bool parseExifDateTime(std::tm& record, const char* text)
{
    int numbers[6] = {0, 0, 0, 0, 0, 0};
    int count = 0;
    const char* p = text;
    // Three date numbers each followed by any one character, then the time
    // numbers separated by colons.
    for (; count < 6; ++count)
    {
        // On failure count is the number of values read so far, which decides below whether the
        // text was enough.
        if (!readNumber(p, numbers[count]))
            break;
        if (count < 3)
        {
            // The text ended right after a number: that number still counts, and p must not step
            // past the terminator.
            if (*p == 0)
            {
                ++count;
                break;
            }
            ++p;
        }
        else if (count < 5)
        {
            // Without a colon the time ends here, with this number counted. "2024:05:17 10:30"
            // stops after the minutes with count 5, so it is accepted with 0 seconds.
            if (*p != ':')
            {
                ++count;
                break;
            }
            ++p;
        }
    }
    if (count < 5)
        return false;
    int year = numbers[0], month = numbers[1], day = numbers[2];
    // "05.17.2024 10:30" reads as 5, 17, 2024 and becomes 17 May 2024; the dot at text[2] requires
    // a two-character month.
    if (numbers[0] <= 12 && numbers[2] > 2000 && std::strlen(text) > 2 && text[2] == '.')
    {
        month = numbers[0];
        day = numbers[1];
        year = numbers[2];
    }
    // The caller's record is untouched up to this point, so a failed parse leaves it as it was.
    record = std::tm{};
    record.tm_year = year - 1900;
    record.tm_mon = month - 1;
    record.tm_mday = day;
    record.tm_hour = numbers[3];
    record.tm_min = numbers[4];
    record.tm_sec = numbers[5];
    // -1 marks the weekday as not worked out; in tm_isdst it lets mktime decide about daylight
    // saving time.
    record.tm_wday = -1;
    record.tm_isdst = -1;
    return true;
}

const char* clearExifOrientation()
{
    JpegSection* exif = firstExifSection();
    if (exif == nullptr)
        return nullptr;
    // The places belong to the last section parsed: parse this one again.
    processExifSection(exif->data.data(), uint32_t(std::min<size_t>(exif->data.size(), size_t(exif->size))));
    const ExifOrientationPlaces places = getExifOrientationPlaces();
    if (places.count == 0)
        return nullptr;
    const bool motorola = exifUsesMotorolaOrder();
    // This first pass checks every place before anything is written, so a value with another
    // format or one outside the data returns null with the section unchanged.
    for (int i = 0; i < places.count; ++i)
    {
        const size_t at = 8 + size_t(places.offsets[i]);
        const int format = places.formats[i];
        // Bytes per value by Exif format: one for 1 and 6, two for 3, four for 4 and 9; 0 marks a
        // format that is not handled.
        const size_t bytes = (format == 1 || format == 6) ? 1 : format == 3 ? 2 : (format == 4 || format == 9) ? 4 : 0;
        if (bytes == 0 || at + bytes > exif->data.size())
            return nullptr;
    }
    JpegImageInfo& info = getJpegImageInfo();
    // The name has to be taken before the record is set to 1 below.
    const char* former = exifOrientationName(info.exifOrientation);
    for (int i = 0; i < places.count; ++i)
    {
        uint8_t* value = exif->data.data() + 8 + places.offsets[i];
        switch (places.formats[i])
        {
        case 1:
        case 6:
            value[0] = 1;
            break;
        case 3:
            put16(value, 1, motorola);
            break;
        // Formats 4 and 9 arrive here, the first pass having turned away the others.
        default:
            put32(value, 1, motorola);
            break;
        }
    }
    info.exifOrientation = 1;
    return former;
}

void createMinimalExifSection()
{
    removeJpegSectionType(kApp1);
    JpegImageInfo& info = getJpegImageInfo();

    // "YYYY:MM:DD HH:MM:SS" takes 19 characters and a terminating zero, matching the count of 20
    // in both date entries.
    char date[20] = {};
    if (info.dateTimeCount != 0)
    {
        // At most 19 bytes are copied, so the last byte of date stays zero.
        std::memcpy(date, info.dateTime, std::min(sizeof(date) - 1, sizeof(info.dateTime)));
    }
    else
    {
        std::tm local{};
        const std::time_t when = info.fileDateTime;
        localtime_r(&when, &local);
        std::strftime(date, sizeof(date), "%Y:%m:%d %H:%M:%S", &local);
    }

    std::vector<uint8_t> s(kMinimalExifSize, 0);
    uint8_t* tiff = s.data() + 8;
    // Writes one 12-byte directory entry: tag, format, count, then the value or the offset of the
    // data. Positions count from the TIFF header, and false selects the low-byte-first order
    // announced by "II".
    const auto entry = [&](size_t at, uint32_t tag, uint32_t format, uint32_t count, uint32_t value)
    {
        put16(tiff + at, tag, false);
        put16(tiff + at + 2, format, false);
        put32(tiff + at + 4, count, false);
        put32(tiff + at + 8, value, false);
    };
    // The section length is high byte first whatever the TIFF order: 134 gives 0x00, 0x86.
    s[0] = uint8_t(kMinimalExifSize >> 8);
    s[1] = uint8_t(kMinimalExifSize);
    std::memcpy(s.data() + 2, "Exif\0\0", 6);
    std::memcpy(tiff, "II", 2);
    put16(tiff + 2, 42, false);
    put32(tiff + 4, 8, false);
    // Main directory: the date and the link to the Exif directory; then the
    // thumbnail directory.
    put16(tiff + 8, 2, false);
    // The offsets depend on one another. The main directory at 8 takes 2 + 2 * 12 + 4 bytes and
    // ends at 38, where its date starts; 20 bytes later, at 58, comes the Exif directory. Adding
    // or resizing an entry shifts everything behind it.
    entry(10, 0x0132, 2, 20, 38);
    entry(22, 0x8769, 4, 1, 58);
    put32(tiff + 34, 96, false);
    std::memcpy(tiff + 38, date, 20);
    // Exif directory: the date of the original.
    put16(tiff + 58, 1, false);
    // With one entry this directory takes 2 + 12 + 4 bytes, so its date lies at 58 + 18 = 76 and
    // the thumbnail directory follows at 96.
    entry(60, 0x9003, 2, 20, 76);
    put32(tiff + 72, 0, false);
    std::memcpy(tiff + 76, date, 20);
    // Thumbnail directory: an empty thumbnail at the end of the data.
    put16(tiff + 96, 2, false);
    // The directory at 96 takes 30 bytes, so the thumbnail offset is 126, exactly the end of the
    // TIFF data, with a length of 0.
    entry(98, 0x0201, 4, 1, 126);
    entry(110, 0x0202, 4, 1, 0);
    put32(tiff + 122, 0, false);

    insertJpegSection(kApp1, s);
    // insertJpegSection puts an APP1 section at the front, so this search finds the new one even
    // if another APP1 remains.
    const JpegSection* inserted = findJpegSection(kApp1);
    processExifSection(inserted->data.data(), uint32_t(kMinimalExifSize));
}

JpegSection* findJpegSection(int type)
{
    for (JpegSection& s : editJpegSections())
        if (s.type == type)
            return &s;
    return nullptr;
}

bool removeJpegSectionType(int type)
{
    auto& sections = editJpegSections();
    // The last entry is left out because writeJpegFile writes it without a marker, as the data
    // that ends the file. The form i + 1 < size also copes with an empty list, where size - 1
    // would wrap.
    for (size_t i = 0; i + 1 < sections.size(); ++i)
    {
        if (sections[i].type == type)
        {
            sections.erase(sections.begin() + std::ptrdiff_t(i));
            return true;
        }
    }
    return false;
}

bool removeUnknownJpegSections()
{
    const auto kept = [](int type)
    {
        // The range 0xC0 to 0xCF holds the frame headers and, at 0xC4, the Huffman tables.
        const bool frame = type >= 0xC0 && type <= 0xCF && type != 0xC8 && type != 0xCC;
        // 0xD8 to 0xDB are start of image, end of image, start of scan and quantisation tables;
        // 0xDD is the restart interval. An APP2 section (0xE2), for instance, is removed.
        return frame || (type >= 0xD8 && type <= 0xDB) || type == 0xDD || type == kApp0 || type == kApp1 ||
               type == kApp13 || type == kComment || type == kJpegSectionXmp;
    };
    auto& sections = editJpegSections();
    // Stepping back from end() below needs at least one element.
    if (sections.empty())
        return false;
    const auto last = sections.end() - 1;
    // Kept sections move forward in their old order, and the leftover gap before the last section
    // is then erased.
    const auto end = std::remove_if(sections.begin(), last, [&](const JpegSection& s) { return !kept(s.type); });
    if (end == last)
        return false;
    sections.erase(end, last);
    return true;
}

void keepOnlyMetadataSections()
{
    auto& sections = editJpegSections();
    std::vector<JpegSection> kept;
    // Moves the first match into kept, or does nothing without one; the order of the calls below
    // sets the order of the new list.
    const auto take = [&](auto matches)
    {
        auto it = std::find_if(sections.begin(), sections.end(), matches);
        if (it != sections.end())
            kept.push_back(std::move(*it));
    };
    take(isExifSection);
    take([](const JpegSection& s) { return s.type == kComment; });
    take([](const JpegSection& s) { return s.type == kApp13; });
    take([](const JpegSection& s) { return s.type == kJpegSectionXmp; });
    sections = std::move(kept);
}

// The data must begin with its two length bytes, since writeJpegFile puts out just the marker in
// front of it.
void insertJpegSection(int type, std::vector<uint8_t> data)
{
    auto& sections = editJpegSections();
    size_t at = 0;
    if (type != kApp1)
    {
        // At most three leading sections are passed: with APP0, APP1, DQT a comment goes to index
        // 2, before the DQT.
        while (at < 3 && at < sections.size() && (sections[at].type == kApp0 || sections[at].type == kApp1))
            ++at;
    }
    JpegSection s;
    s.type = type;
    s.size = int32_t(data.size());
    s.data = std::move(data);
    sections.insert(sections.begin() + std::ptrdiff_t(at), std::move(s));
}

bool writeJpegFile(const juce::File& destination, std::ostream& messages)
{
    const auto& sections = editJpegSections();
    if (!jpegSectionsHoldWholeFile() || sections.empty())
    {
        messages << "Invalid JPEG sections: the whole file was not read\n";
        return false;
    }
    const JpegImageInfo& info = getJpegImageInfo();
    juce::String reason;
    const bool written = replaceFileContents(
        destination,
        [&](juce::OutputStream& out, juce::String&)
        {
            bool ok = out.writeByte(char(0xFF)) && out.writeByte(char(0xD8));
            if (sections.front().type != kApp0 && sections.front().type != kApp1)
            {
                uint8_t units = info.jfifUnits;
                uint16_t xDensity = uint16_t(info.jfifXDensity);
                uint16_t yDensity = uint16_t(info.jfifYDensity);
                // Exif units 2 (inch) and 3 (centimetre) correspond to JFIF units 1 and 2, hence
                // the minus one; otherwise the stored JFIF values are used.
                if (info.resolutionUnit == 2 || info.resolutionUnit == 3)
                {
                    units = uint8_t(info.resolutionUnit - 1);
                    xDensity = densityOf(info.xResolution);
                    yDensity = densityOf(info.yResolution);
                }
                // The length of 16 counts itself and the 14 bytes after it but not the marker; the
                // two closing zeros declare a JFIF thumbnail of no width and height.
                const uint8_t jfif[18] = {0xFF,
                                          0xE0,
                                          0,
                                          16,
                                          'J',
                                          'F',
                                          'I',
                                          'F',
                                          0,
                                          1,
                                          1,
                                          units,
                                          uint8_t(xDensity >> 8),
                                          uint8_t(xDensity),
                                          uint8_t(yDensity >> 8),
                                          uint8_t(yDensity),
                                          0,
                                          0};
                ok = ok && out.write(jfif, sizeof(jfif));
            }
            for (size_t i = 0; ok && i < sections.size(); ++i)
            {
                const JpegSection& s = sections[i];
                const size_t bytes = std::min(s.data.size(), size_t(std::max(s.size, 0)));
                // The last section gets no marker and its bytes follow the previous section
                // directly. For the others the low byte of the type is the marker.
                if (i + 1 < sections.size())
                    ok = out.writeByte(char(0xFF)) && out.writeByte(char(s.type & 0xFF));
                ok = ok && out.write(s.data.data(), bytes);
            }
            return ok;
        },
        &reason);
    if (!written)
        messages << "Could not write " << destination.getFullPathName().toStdString() << ": " << reason.toStdString()
                 << "\n";
    return written;
}

bool saveExifThumbnail(const juce::String& path, std::ostream& messages)
{
    const JpegSection* exif = firstExifSection();
    const JpegImageInfo& info = getJpegImageInfo();
    if (exif == nullptr || info.thumbnailOffset == 0 || info.thumbnailSize == 0)
    {
        messages << "Image contains no thumbnail\n";
        return false;
    }
    size_t start = 0, length = 0;
    if (!thumbnailPlace(*exif, start, length))
    {
        messages << "Thumbnail lies outside its Exif section\n";
        return false;
    }
    const uint8_t* bytes = exif->data.data() + start;
    if (path == "-")
    {
        std::cout.write(reinterpret_cast<const char*>(bytes), std::streamsize(length));
        // Flushing before the stream is tested lets a failed write show in the result.
        std::cout.flush();
        return bool(std::cout);
    }
    juce::String reason;
    const juce::File file = joinPath(juce::File::getCurrentWorkingDirectory(), path);
    const bool written = replaceFileContents(
        file, [&](juce::OutputStream& out, juce::String&) { return out.write(bytes, length); }, &reason);
    if (!written)
        messages << "Unable to open or write to file " << path.toStdString() << ": " << reason.toStdString() << "\n";
    return written;
}

bool replaceExifThumbnail(const juce::File* thumbnail, std::ostream& messages)
{
    JpegSection* exif = firstExifSection();
    JpegImageInfo& info = getJpegImageInfo();
    // The thumbnail must be the last thing in the data, because the replacement cuts everything
    // from its start.
    if (exif == nullptr || info.thumbnailOffset == 0 || info.thumbnailAtEnd == 0)
    {
        messages << "Image contains no thumbnail to replace - add is not possible\n";
        return false;
    }
    size_t start = 0, length = 0;
    // The place of the length value, also counted from the TIFF header. The lower limit of 6 keeps
    // the format field, read six bytes before it, within the TIFF data.
    const size_t sizeValue = 8 + size_t(info.thumbnailSizeOffset);
    if (!thumbnailPlace(*exif, start, length) || info.thumbnailSizeOffset < 6 || sizeValue + 4 > exif->data.size())
    {
        messages << "Thumbnail lies outside its Exif section\n";
        return false;
    }

    juce::MemoryBlock replacement;
    if (thumbnail != nullptr)
    {
        // Testing the size first avoids loading a file that could not fit anyway.
        if (thumbnail->getSize() > juce::int64(kLargestThumbnailEnd) || !thumbnail->loadFileAsData(replacement))
        {
            messages << (thumbnail->existsAsFile() ? "Thumbnail is too large to insert into exif header\n"
                                                   : "Could not read thumbnail file\n");
            return false;
        }
    }
    // The limit is 65516, so with the 8 bytes ahead of the TIFF data the section reaches at most
    // 65524 bytes and fits its 16-bit length.
    if (info.thumbnailOffset + replacement.getSize() > kLargestThumbnailEnd)
    {
        messages << "Thumbnail is too large to insert into exif header\n";
        return false;
    }

    // With no replacement file the inserted range is empty, and the section simply ends where the
    // thumbnail began.
    exif->data.resize(start);
    exif->data.insert(exif->data.end(), static_cast<const uint8_t*>(replacement.getData()),
                      static_cast<const uint8_t*>(replacement.getData()) + replacement.getSize());
    // The length value in the format its entry gives (the format field lies
    // six bytes before an inline value).
    const bool motorola = exifUsesMotorolaOrder();
    uint8_t* value = exif->data.data() + sizeValue;
    const uint32_t newLength = uint32_t(replacement.getSize());
    // Format 3 is a 16-bit value, which the size limit above guarantees is wide enough.
    if (get16(value - 6, motorola) == 3)
        put16(value, newLength, motorola);
    else
        put32(value, newLength, motorola);
    info.thumbnailSize = newLength;
    // The recorded size and the two length bytes must follow the new data size, as the writer uses
    // the smaller of size and data: 1008 bytes give 0x03, 0xF0.
    exif->size = int32_t(exif->data.size());
    exif->data[0] = uint8_t(exif->size >> 8);
    exif->data[1] = uint8_t(exif->size);
    return true;
}

int renameAssociatedFiles(const juce::File& path, const juce::File& newBase, std::ostream& messages)
{
    const juce::String base = path.getFileNameWithoutExtension();
    int renamed = 0;
    for (const juce::File& file :
         path.getParentDirectory().findChildFiles(juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
    {
        if (file.getFileNameWithoutExtension() != base)
            continue;
        // The whole file name of newBase is used, so a base with a dot keeps it: "trip.1" and
        // ".jpg" give "trip.1.jpg".
        const juce::File target = newBase.getSiblingFile(newBase.getFileName() + file.getFileExtension());
        if (file == target)
            continue;
        // A file that cannot be moved is neither listed nor counted, and the loop goes on with the
        // next.
        if (file.moveFileTo(target))
        {
            messages << file.getFullPathName().toStdString() << " --> " << target.getFullPathName().toStdString()
                     << "\n";
            ++renamed;
        }
    }
    return renamed;
}

bool createPathFolders(const juce::File& path, std::ostream& messages)
{
    const juce::File folder = path.getParentDirectory();
    if (folder.isDirectory())
        return true;
    // Find the first missing folder from the top; a file in the way stops.
    for (juce::File f = folder; f != f.getParentDirectory(); f = f.getParentDirectory())
    {
        if (f.existsAsFile())
        {
            messages << "Can't create path '" << path.getFullPathName().toStdString() << "' due to file conflict\n";
            return false;
        }
    }
    if (folder.createDirectory().failed() || !folder.isDirectory())
    {
        messages << "Could not create directory '" << folder.getFullPathName().toStdString() << "'\n";
        return false;
    }
    return true;
}

juce::File joinPath(const juce::File& folder, const juce::String& name)
{
    if (juce::File::isAbsolutePath(name))
        return juce::File(name);
    // This covers "./a.jpg" and "../a.jpg" as well as a plain name such as ".a.jpg"; for these the
    // folder argument is ignored.
    if (name.startsWithChar('.'))
        return juce::File::getCurrentWorkingDirectory().getChildFile(name);
    return folder.getChildFile(name);
}
