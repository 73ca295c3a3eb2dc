/*
 * Feeds JPEG headers, assembled in memory by the fixture builders, to the section reader and
 * checks what it leaves behind. A read leaves three traces: a return value, text on standard error
 * and shared state, which is the image info and the list of kept sections. readBytes captures the
 * first two and resets the shared state before it reads, so one test body can run several reads in
 * a row. Checks on info() and getJpegSections() must therefore stand before the next read, which
 * replaces what they look at.
 */
#include "imaging/JpegExifReader.h"
#include "ExifFixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <tuple>

using namespace ExifFixtures;

namespace
{
// Reads JPEG header bytes the way image loading does (reset, then read), and
// returns what the reader said on standard error.
struct ReadResult
{
    // What readJpegSections returned: 1 when it got through the headers, 0 when the bytes are no
    // JPEG, break off or hold no image.
    int result;
    std::string messages;
};

ReadResult readBytes(const std::vector<uint8_t>& bytes, int mode = kJpegReadForLoading)
{
    // Capturing starts before the reset, so text from either step lands in messages.
    // GetCapturedStderr ends the capture, which lets the next call start a new one.
    testing::internal::CaptureStderr();
    resetJpegSections();
    // fmemopen takes a non-const pointer, but a stream opened with "rb" does not write to the
    // buffer, so the cast leaves the caller's bytes unchanged. The stream ends exactly at
    // bytes.size(), which the truncation test relies on.
    std::FILE* f = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
    const int result = readJpegSections(f, mode);
    std::fclose(f);
    return {result, testing::internal::GetCapturedStderr()};
}

// The position in dirs is the number that b.link() and Directory::next refer to; dirs[0] is the
// directory the reader starts from.
std::vector<uint8_t> exifJpeg(const Builder& b, const std::vector<Directory>& dirs)
{
    return jpegHeaders({app1(b.section(dirs))});
}

int countOf(const std::string& text, const std::string& what)
{
    int n = 0;
    // The search resumes one character after the start of the last match, so overlapping matches
    // count too: "aa" occurs twice in "aaa".
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

class JpegExifReader : public testing::Test
{
protected:
    // Drops sections an earlier test left in the shared list. The image info is not touched here;
    // the reset before a read takes care of that.
    void SetUp() override { discardJpegSections(); }
    const JpegImageInfo& info() { return getJpegImageInfo(); }
};
} // namespace

// Builds the same photo once per byte order and orientation and expects identical fields, so a
// value decoded in the wrong order shows up as a mismatch in one half of the runs.
TEST_F(JpegExifReader, OrientationAndNumbersReadTheSameInBothByteOrders)
{
    for (const bool motorola : {false, true})
    {
        for (const uint16_t orientation : {3, 6, 8})
        {
            SCOPED_TRACE(testing::Message() << "motorola " << motorola << " orientation " << orientation);
            Builder b(motorola);
            // Rationals are numerator and denominator: 1/250 is the exposure time and 28/10 the
            // f-number 2.8 checked below.
            Directory exifDir{{b.rationalEntry(0x829A, 1, 250), b.rationalEntry(0x829D, 28, 10),
                               b.shortEntry(0x8827, 400), b.asciiEntry(0x9003, "2021:06:01 12:34:56"),
                               b.rationalEntry(0x920A, 50, 1), b.shortEntry(0x9209, 1)}};
            // The last entry links to directory 1, which is exifDir in the list passed to
            // exifJpeg. Without it the exposure, date and flash fields would stay unread.
            Directory main{{b.asciiEntry(0x010F, "Maker"), b.asciiEntry(0x0110, "Model X"),
                            b.shortEntry(0x0112, orientation), b.rationalEntry(0x011A, 300, 1),
                            b.rationalEntry(0x011B, 240, 1), b.shortEntry(0x0128, 2), b.link(0x8769, 1)}};
            const ReadResult r = readBytes(exifJpeg(b, {main, exifDir}));
            EXPECT_EQ(r.result, 1);
            EXPECT_EQ(r.messages, "");
            EXPECT_EQ(info().exifOrientation, orientation);
            EXPECT_FLOAT_EQ(info().xResolution, 300.0f);
            EXPECT_FLOAT_EQ(info().yResolution, 240.0f);
            EXPECT_EQ(info().resolutionUnit, 2);
            EXPECT_STREQ(info().cameraMake, "Maker");
            EXPECT_STREQ(info().cameraModel, "Model X");
            EXPECT_STREQ(info().dateTime, "2021:06:01 12:34:56");
            EXPECT_FLOAT_EQ(info().exposureTime, 1.0f / 250.0f);
            EXPECT_FLOAT_EQ(info().apertureFNumber, 2.8f);
            EXPECT_EQ(info().isoEquivalent, 400);
            EXPECT_FLOAT_EQ(info().focalLength, 50.0f);
            EXPECT_EQ(info().flashUsed, 1);
            EXPECT_EQ(info().dateTimeCount, 1);
            ASSERT_EQ(getJpegSections().size(), 2u); // APP1 and SOS
            EXPECT_EQ(getJpegSections()[0].type, 0xE1);
        }
    }
}

// Reads a photo full of tags, then a sparser one and a file of another type, and expects fields
// the later file does not set to be back at their defaults.
TEST_F(JpegExifReader, NothingOfTheFilesReadBeforeSurvives)
{
    Builder b(false);
    Directory withAll{{b.shortEntry(0x0112, 6), b.rationalEntry(0x011A, 300, 1), b.rationalEntry(0x011B, 300, 1),
                       b.asciiEntry(0x010F, "Maker")}};
    // These are fatal assertions because the rest proves nothing unless the first photo really
    // filled the fields.
    ASSERT_EQ(readBytes(exifJpeg(b, {withAll})).result, 1);
    ASSERT_EQ(info().exifOrientation, 6);
    ASSERT_FLOAT_EQ(info().xResolution, 300.0f);

    // A photo without resolution tags must not report the previous one's.
    Directory bare{{b.shortEntry(0x0112, 1)}};
    ASSERT_EQ(readBytes(exifJpeg(b, {bare})).result, 1);
    EXPECT_EQ(info().exifOrientation, 1);
    EXPECT_EQ(info().xResolution, 0.0f);
    EXPECT_EQ(info().yResolution, 0.0f);
    EXPECT_STREQ(info().cameraMake, "");
    EXPECT_EQ(info().jfifXDensity, 300); // the JFIF defaults of every JPEG

    // A file that is not a JPEG at all leaves no orientation either.
    ASSERT_EQ(readBytes(exifJpeg(b, {withAll})).result, 1);
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0};
    const ReadResult r = readBytes(png);
    EXPECT_EQ(r.result, 0);
    // Loading mode stays silent about a file of another type; the result of 0 is the sole sign of
    // it.
    EXPECT_EQ(r.messages, "");
    EXPECT_EQ(info().exifOrientation, 0);
    EXPECT_EQ(info().xResolution, 0.0f);
}

// The return value of readJpegFile depends on the mode: for the same text file, loading mode gives
// 1 without a word, while metadata mode gives 0 and names the file.
TEST_F(JpegExifReader, ReadJpegFileInLoadingModeAcceptsAnyFileSilently)
{
    const juce::File folder = TestEnvironment::makeTempFolder("exif-files");
    const juce::File notJpeg = folder.getChildFile("photo.jpg");
    ASSERT_TRUE(notJpeg.replaceWithText("not a jpeg at all"));
    const std::string path = notJpeg.getFullPathName().toStdString();

    testing::internal::CaptureStderr();
    resetJpegSections();
    // The 1 here differs from readJpegSections, which returns 0 for foreign bytes even in loading
    // mode, as the PNG case above shows.
    EXPECT_EQ(readJpegFile(path.c_str(), kJpegReadForLoading), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    testing::internal::CaptureStderr();
    EXPECT_EQ(readJpegFile(path.c_str(), kJpegReadMetadata), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Not JPEG: " + path + "\n");

    testing::internal::CaptureStderr();
    const std::string missing = folder.getChildFile("missing.jpg").getFullPathName().toStdString();
    // A file that cannot be opened fails in loading mode too, and with a message, so silence
    // covers the content of a file but not its absence.
    EXPECT_EQ(readJpegFile(missing.c_str(), kJpegReadForLoading), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "can't open '" + missing + "'\n");
}

// Runs chains of directories with one orientation each. The first directory describes the photo
// and the second its thumbnail, so the value of the first alone decides the result.
TEST_F(JpegExifReader, OrientationValuesAndCounts)
{
    Builder b(true);
    struct Case
    {
        std::vector<uint16_t> orientations; // one per directory, chained by next links; 0: none there
        int expected;
        // Null leaves the messages unchecked, an empty text demands silence, and other text must
        // occur somewhere in the messages.
        const char* message;
    };
    // In the last row the third orientation draws the message, yet the 6 from the first directory
    // stays in force.
    const Case cases[] = {
        {{9}, 0, "Undefined rotation value 9 in Exif"},
        {{0xFFFF}, 0, nullptr}, // unsigned short: 65535 is also undefined
        {{6, 3}, 6, ""},        // the thumbnail's orientation does not count
        {{0, 6}, 0, ""},        // not even where the photo states none
        {{6, 3, 8}, 6, "More than two orientation in Exif"},
    };
    for (const Case& c : cases)
    {
        std::vector<Directory> dirs;
        for (size_t i = 0; i < c.orientations.size(); ++i)
        {
            // A directory without an orientation gets a camera make instead, so it still holds one
            // entry and differs from the others in the tag alone.
            Directory d{
                {c.orientations[i] != 0 ? b.shortEntry(0x0112, c.orientations[i]) : b.asciiEntry(0x010F, "Cam")}};
            // Chains the directories in list order, with -1 for no successor: for {6, 3, 8} the
            // links are 1, 2 and -1.
            d.next = i + 1 < c.orientations.size() ? int(i + 1) : -1;
            dirs.push_back(d);
        }
        const ReadResult r = readBytes(exifJpeg(b, dirs));
        EXPECT_EQ(info().exifOrientation, c.expected);
        if (c.message != nullptr && *c.message != 0)
        {
            EXPECT_NE(r.messages.find(c.message), std::string::npos) << r.messages;
        }
        else if (c.message != nullptr)
        {
            EXPECT_EQ(r.messages, "");
        }
    }

    // A signed orientation of -1 is undefined as well.
    Entry negative{0x0112, 8, 1, b.u16(0xFFFF)};
    // Format 8 is a signed 16-bit number. The value field of an entry is four bytes wide and a
    // shorter value sits at its front, so the two bytes FF FF are filled up with zeros.
    negative.value.resize(4, 0);
    const ReadResult r = readBytes(exifJpeg(b, {Directory{{negative}}}));
    EXPECT_NE(r.messages.find("Undefined rotation value -1 in Exif"), std::string::npos) << r.messages;
    EXPECT_EQ(info().exifOrientation, 0);
}

// The TIFF header takes eight bytes, so offset 8 is the earliest place for the first directory.
// The test tries a larger offset, which is fine, and one that is refused.
TEST_F(JpegExifReader, FirstDirectoryOffsetChecks)
{
    Builder b(false);
    Directory d{{b.shortEntry(0x0112, 8)}};

    // Offset 20 in a section of at least 100 bytes: a first directory may
    // lie anywhere after the header, so a good photo is read without a word.
    std::vector<uint8_t> section = b.section({d}, 0, 12);
    // The 12 extra bytes after the header put the directory at 8 + 12 = 20. The section is then
    // padded with zeros, and its big-endian length, which counts its own two bytes, is rewritten
    // to 100 to match.
    section.resize(100, 0);
    section[0] = 0;
    section[1] = 100;
    ReadResult r = readBytes(jpegHeaders({app1(section)}));
    EXPECT_EQ(r.messages, "");
    EXPECT_EQ(info().exifOrientation, 8);

    // With 4 as the second argument the first directory offset is refused, and the orientation of
    // 8 that the builder wrote is not picked up.
    r = readBytes(jpegHeaders({app1(b.section({d}, 4))}));
    EXPECT_NE(r.messages.find("invalid offset for first Exif IFD value"), std::string::npos);
    EXPECT_EQ(info().exifOrientation, 0);
}

// The four-byte link to the next directory may be absent when the data stops right after the last
// entry, but the entries themselves must be complete.
TEST_F(JpegExifReader, DirectoryEndingAtTheEndOfTheDataIsAccepted)
{
    Builder b(false);
    Directory d{{b.shortEntry(0x0112, 3)}};
    d.omitNextLink = true;
    const ReadResult r = readBytes(exifJpeg(b, {d}));
    EXPECT_EQ(r.messages, "");
    EXPECT_EQ(info().exifOrientation, 3);

    // One byte short of the last entry is refused.
    std::vector<uint8_t> section = b.section({d});
    section.pop_back();
    // The declared length has to shrink along with the data; otherwise the section would take in
    // the first byte of the marker behind it and the directory would not be short.
    section[1] = uint8_t(section[1] - 1);
    const ReadResult cut = readBytes(jpegHeaders({app1(section)}));
    EXPECT_NE(cut.messages.find("Illegally sized Exif subdirectory (1 entries)"), std::string::npos);
    // The missing byte is mere padding behind the value 3, yet the directory is refused as a whole
    // instead of being read as far as it goes.
    EXPECT_EQ(info().exifOrientation, 0);
}

// Covers three kinds of links: nested ones up to the depth limit, the chain from photo to
// thumbnail, and offsets outside the data.
TEST_F(JpegExifReader, NestingAndLinks)
{
    Builder b(false);
    // Six directories, each linking to the next as its Exif directory: the one
    // at level 5 is refused.
    std::vector<Directory> chain;
    for (int i = 0; i < 6; ++i)
    {
        Directory d;
        // Directory i links to i + 1, so its index equals its nesting level. The last one has no
        // link, as there is no directory 6.
        if (i + 1 < 6)
            d.entries.push_back(b.link(0x8769, i + 1));
        // Markers on either side of the limit: the metering mode at level 4 must be read, the
        // light source at level 5 must not.
        if (i == 4)
            d.entries.push_back(b.shortEntry(0x9207, 5));
        if (i == 5)
            d.entries.push_back(b.shortEntry(0x9208, 7));
        chain.push_back(d);
    }
    ReadResult r = readBytes(exifJpeg(b, chain));
    // The refused directory is reported once, and the levels above it keep their values.
    EXPECT_EQ(countOf(r.messages, "Maximum Exif directory nesting exceeded (corrupt Exif header)"), 1);
    EXPECT_EQ(info().meteringMode, 5);
    EXPECT_EQ(info().lightSource, 0);

    // A resolution in the thumbnail directory is not the photo's.
    Directory main{{b.rationalEntry(0x011A, 72, 1)}};
    main.next = 1;
    Directory thumb{{b.rationalEntry(0x011A, 600, 1), b.rationalEntry(0x011B, 600, 1)}};
    readBytes(exifJpeg(b, {main, thumb}));
    EXPECT_FLOAT_EQ(info().xResolution, 72.0f);
    // The photo gives a horizontal resolution alone. The vertical one follows it with 72 instead
    // of being filled from the 600 of the thumbnail.
    EXPECT_FLOAT_EQ(info().yResolution, 72.0f);

    // Links outside the data.
    Entry badExif = b.longEntry(0x8769, 5000);
    Entry badGps = b.longEntry(0x8825, 5000);
    // Offset 5000 lies far beyond this section of a few dozen bytes. Both links are reported, so
    // the first bad one does not end the walk through the directory.
    r = readBytes(exifJpeg(b, {Directory{{badExif, badGps}}}));
    EXPECT_NE(r.messages.find("Illegal Exif or interop ofset directory link"), std::string::npos);
    EXPECT_NE(r.messages.find("Illegal GPS directory link in Exif"), std::string::npos);
    EXPECT_EQ(info().gpsPresent, 0);
}

TEST_F(JpegExifReader, DirectoriesThatLinkInCirclesAreWalkedOnce)
{
    // Every entry of a large directory links back to the directory itself and
    // to a sibling: walking every path would take longer than the universe.
    Builder b(false);
    // Even entries link to directory 0 and odd ones to directory 1, so both directories lead to
    // themselves and to each other, and the two next links below close a further circle.
    Directory a, c;
    for (int i = 0; i < 2000; ++i)
        a.entries.push_back(b.link(0x8769, i % 2));
    for (int i = 0; i < 2000; ++i)
        c.entries.push_back(b.link(0xA005, i % 2));
    a.next = 1;
    c.next = 0;
    // The section length field holds 16 bits: keep it inside.
    a.entries.resize(2400);
    // The 400 default entries added to each directory are filled in by the loop below. With 2400
    // entries of 12 bytes, the two directories take 57600 bytes.
    c.entries.resize(2400);
    for (int i = 2000; i < 2400; ++i)
    {
        // The metering mode stands behind the 2000 links, so its value shows that the walk got
        // past them and did not give up at the first repeated directory.
        a.entries[size_t(i)] = b.shortEntry(0x9207, 2);
        c.entries[size_t(i)] = b.shortEntry(0x9207, 2);
    }
    const std::vector<uint8_t> bytes = exifJpeg(b, {a, c});
    // The whole file is measured, which is stricter than needed: when it is below 65536 bytes, the
    // section inside it fits its length field as well.
    ASSERT_LT(bytes.size(), 65536u);
    const ReadResult r = readBytes(bytes);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(info().meteringMode, 2);
}

// Offers eleven date fields, one more than the reader counts, and then a photo with a single date
// of lower rank.
TEST_F(JpegExifReader, DateFields)
{
    Builder b(true);
    Directory d{{b.asciiEntry(0x9003, "2020:01:02 03:04:05"), b.asciiEntry(0x0132, "1999:09:09 09:09:09")}};
    for (int i = 0; i < 9; ++i)
        d.entries.push_back(b.asciiEntry(0x9004, "1999:09:09 09:09:09"));
    const ReadResult r = readBytes(exifJpeg(b, {d}));
    EXPECT_STREQ(info().dateTime, "2020:01:02 03:04:05");
    // One 0x9003, one 0x0132 and nine 0x9004 entries make eleven dates. The count stops at 10, and
    // the eleventh draws the message once.
    EXPECT_EQ(info().dateTimeCount, 10);
    EXPECT_EQ(countOf(r.messages, "More than 10 date fields in Exif.  This is nuts"), 1);

    // A DateTime alone fills the date.
    readBytes(exifJpeg(b, {Directory{{b.asciiEntry(0x0132, "2001:02:03 04:05:06")}}}));
    // The same tag lost to 0x9003 in the photo before; here nothing competes with it.
    EXPECT_STREQ(info().dateTime, "2001:02:03 04:05:06");
}

TEST_F(JpegExifReader, CommentsFromExifAndComSections)
{
    Builder b(false);
    // An Exif user comment starts with eight bytes that name its character code. The expected
    // "Hello" has lost that prefix as well as the trailing blanks.
    const uint8_t userComment[16] = {'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'H', 'e', 'l', 'l', 'o', ' ', ' ', ' '};
    Entry e{0x9286, kUndefined, 16, std::vector<uint8_t>(userComment, userComment + 16)};
    readBytes(exifJpeg(b, {Directory{{e}}}));
    EXPECT_STREQ(info().comment, "Hello");

    const std::string first = "line one\r\nline two\x01";
    const auto com1 = markerSection(0xFE, std::vector<uint8_t>(first.begin(), first.end()));
    const auto com2 = markerSection(0xFE, {'s', 'e', 'c', 'o', 'n', 'd'});
    readBytes(jpegHeaders({com1, com2}));
    // The carriage return is dropped, the line feed kept, and the control byte 01 turned into a
    // question mark. The first comment section wins over the second.
    EXPECT_STREQ(info().comment, "line one\nline two?");
    ASSERT_EQ(getJpegSections().size(), 2u); // the first COM and SOS; the second COM is discarded
    EXPECT_EQ(getJpegSections()[0].type, 0xFE);
}

// The guess comes from comparing the stored table with a reference: all ones mean the finest steps
// and 100, the reference table itself means 50.
TEST_F(JpegExifReader, QualityGuessFromQuantisationTables)
{
    // One byte for precision and table number, followed by 64 values.
    std::vector<uint8_t> ones(65, 1);
    ones[0] = 0x00; // table 0, 8-bit
    readBytes(jpegHeaders({markerSection(0xDB, ones)}));
    EXPECT_EQ(info().qualityGuess, 100);

    // The standard luminance table in zig-zag order is quality 50.
    const uint8_t luminance[64] = {16, 11, 12,  14,  12,  10, 16, 14,  13,  14,  18,  17,  16, 19,  24,  40,
                                   26, 24, 22,  22,  24,  49, 35, 37,  29,  40,  58,  51,  61, 60,  57,  51,
                                   56, 55, 64,  72,  92,  78, 64, 68,  87,  69,  55,  56,  80, 109, 81,  87,
                                   95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99};
    std::vector<uint8_t> table = {0x00};
    table.insert(table.end(), luminance, luminance + 64);
    readBytes(jpegHeaders({markerSection(0xDB, table)}));
    EXPECT_EQ(info().qualityGuess, 50);

    // A table cut short is not read.
    table.resize(40);
    // After the cut 39 of 64 values remain behind the leading byte, while the section itself is
    // well formed. The read succeeds, and the 0 means no guess, not the 50 of the table before.
    const ReadResult r = readBytes(jpegHeaders({markerSection(0xDB, table)}));
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(info().qualityGuess, 0);
}

// Degrees, minutes and seconds arrive as three rationals and a separate letter, and the reader
// turns them into one text.
TEST_F(JpegExifReader, GpsCoordinatesAndAltitude)
{
    Builder b(true);
    // A reference is a letter with its closing zero, count 2, padded to the four bytes of the
    // value field.
    Entry latRef{1, kAscii, 2, {'N', 0, 0, 0}};
    Entry lat{2, kRational, 3, b.rationals({{48, 1}, {51, 1}, {2975, 100}})};
    Entry lonRef{3, kAscii, 2, {'E', 0, 0, 0}};
    Entry lon{4, kRational, 3, b.rationals({{2, 1}, {21, 1}, {5, 10}})};
    // The reference byte 1 means below sea level, so 1234/10 metres becomes -123.40m.
    Entry altRef{5, kByte, 1, {1, 0, 0, 0}};
    Entry alt{6, kRational, 1, b.rationals({{1234, 10}})};
    Directory main{{b.link(0x8825, 1)}};
    Directory gps{{latRef, lat, lonRef, lon, altRef, alt}};
    readBytes(exifJpeg(b, {main, gps}));
    EXPECT_EQ(info().gpsPresent, 1);
    EXPECT_STREQ(info().gpsLatitude, "N 48d 51m 29.75s");
    // Degrees and seconds are padded to a fixed width, hence the two blanks before 2d and 0.5s.
    EXPECT_STREQ(info().gpsLongitude, "E  2d 21m  0.5s");
    EXPECT_STREQ(info().gpsAltitude, "-123.40m");

    // Coordinates with fewer than three components are left as they were.
    Entry shortLat{2, kRational, 1, b.rationals({{48, 1}})};
    // A fresh read starts from the text "? ?", and a latitude with one component does not replace
    // it, nor does the 48 degrees of the last photo show through.
    readBytes(exifJpeg(b, {main, Directory{{shortLat}}}));
    EXPECT_STREQ(info().gpsLatitude, "? ?");
}

TEST_F(JpegExifReader, CanonMakerNoteIsLittleEndianInAnyFile)
{
    Builder b(true); // the file is Motorola order
    Builder le(false);
    // Maker note directory (little-endian, offsets from the TIFF header): tag 1
    // with 17 shorts whose element 16 is ISO code 18 (200), tag 4 with 20
    // shorts whose element 7 is white balance 4 and element 19 a distance.
    std::vector<uint8_t> tag1Values, tag4Values;
    for (int i = 0; i < 17; ++i)
        Builder::append(tag1Values, le.u16(i == 16 ? 18 : 0));
    for (int i = 0; i < 20; ++i)
        Builder::append(tag4Values, le.u16(i == 7 ? 4 : i == 19 ? 250 : 0));

    // Lay the note out by hand: it needs absolute offsets.
    Directory main{{b.asciiEntry(0x010F, "Canon"), b.link(0x8769, 1)}};
    // The note entry is a placeholder for now, since its offset depends on the size of the section
    // around it. The metering mode comes after it on purpose, to be read once the note is done.
    Directory exifDir{{Entry{0x927C, kUndefined, 0, {}}, b.shortEntry(0x9207, 3)}};
    std::vector<uint8_t> probe = b.section({main, exifDir});
    // The section has eight bytes before its TIFF header, two of length and six of Exif signature.
    // Offsets count from the TIFF header, so they are left out.
    const uint32_t tiffSize = uint32_t(probe.size() - 8);
    const uint32_t noteStart = tiffSize; // appended right after the section's data
    std::vector<uint8_t> note;
    Builder::append(note, le.u16(2));
    // The note begins with a count of 2 bytes, two entries of 12 and a next link of 4, so its
    // first values lie 30 bytes in. The 17 shorts take 34 bytes, which puts the second block at
    // 64.
    const uint32_t values1 = noteStart + 2 + 24 + 4;
    const uint32_t values4 = values1 + uint32_t(tag1Values.size());
    for (const auto& [tag, count, where] : {std::tuple<int, int, uint32_t>{1, 17, values1}, {4, 20, values4}})
    {
        Builder::append(note, le.u16(uint32_t(tag)));
        Builder::append(note, le.u16(3));
        Builder::append(note, le.u32(uint32_t(count)));
        Builder::append(note, le.u32(where));
    }
    Builder::append(note, le.u32(0));
    Builder::append(note, tag1Values);
    Builder::append(note, tag4Values);

    exifDir.entries[0].count = uint32_t(note.size());
    // The entry belongs to the file's own directory, so its offset is written in Motorola order
    // although the note behind it is little-endian.
    exifDir.entries[0].value = b.u32(noteStart);
    // Keeps these four bytes in the entry as they are. The rebuilt section then has the same size
    // as the probe, and noteStart still holds.
    exifDir.entries[0].rawValueField = true;
    std::vector<uint8_t> section = b.section({main, exifDir});
    Builder::append(section, note);
    // The note was appended after the builder wrote the length, so the length is set again to
    // include it.
    section[0] = uint8_t(section.size() >> 8);
    section[1] = uint8_t(section.size());

    const ReadResult r = readBytes(jpegHeaders({app1(section)}));
    EXPECT_EQ(r.messages, "");
    EXPECT_EQ(info().isoEquivalent, 200);
    // White balance 4 of the note maps to light source 2, and the distance 250 below counts
    // hundredths: 2.5.
    EXPECT_EQ(info().lightSource, 2);
    EXPECT_FLOAT_EQ(info().subjectDistance, 2.5f);
    EXPECT_EQ(info().meteringMode, 3); // read in the file's order again after the note
}

TEST_F(JpegExifReader, MalformedSectionsAreNotReadOutside)
{
    Builder b(false);
    // Values that point past the data and absurd component counts are skipped.
    Entry pastEnd{0x010F, kAscii, 100, {}};
    // The offset 60000 is meant to reach the reader untouched; the raw flag stops the builder from
    // treating it as text to store.
    pastEnd.value = b.u32(60000);
    pastEnd.rawValueField = true;
    Entry huge{0x0110, kAscii, 70000, b.u32(8)};
    huge.rawValueField = true;
    // 0x20000000 × 8 is exactly 2 to the power of 32, which leaves 0 in 32 bits, so a check of the
    // product alone would see an empty value. The count itself has to be limited.
    Entry wrap{0x011A, kRational, 0x20000000, b.u32(8)}; // count × 8 wraps 32 bits
    wrap.rawValueField = true;
    Entry badFormat{0x0112, 14, 1, b.u16(6)};
    Entry empty{0x0112, kShort, 0, {}}; // no value at all
    // The entries are judged one by one: each of the first four draws its own message, and the
    // read as a whole still returns 1.
    const ReadResult r = readBytes(exifJpeg(b, {Directory{{pastEnd, huge, wrap, badFormat, empty}}}));
    EXPECT_EQ(r.result, 1);
    EXPECT_NE(r.messages.find("Illegal value pointer for tag 010f in Exif"), std::string::npos);
    EXPECT_NE(r.messages.find("Too many components 70000 for tag 0110 in Exif"), std::string::npos);
    EXPECT_NE(r.messages.find("Too many components 536870912 for tag 011a in Exif"), std::string::npos);
    EXPECT_NE(r.messages.find("Illegal number format 14 for tag 0112 in Exif"), std::string::npos);
    EXPECT_STREQ(info().cameraMake, "");
    EXPECT_EQ(info().xResolution, 0.0f);

    // Sections too short for what they announce: an APP1 with only "Exif",
    // a frame header of two bytes, a JFIF header of five.
    const ReadResult shortOnes =
        readBytes(jpegHeaders({markerSection(0xE1, {'E', 'x', 'i', 'f'}), markerSection(0xC0, {8, 1}),
                               markerSection(0xE0, {'J', 'F', 'I', 'F', 0})}));
    EXPECT_EQ(shortOnes.result, 1);
    EXPECT_NE(shortOnes.messages.find("Incorrect Exif header"), std::string::npos);
    EXPECT_NE(shortOnes.messages.find("Jfif header too short"), std::string::npos);
    // The frame header stops after its precision and one byte of the height, so no size is taken
    // from it.
    EXPECT_EQ(info().imageWidth, 0u);
}

TEST_F(JpegExifReader, EveryTruncationOfARealHeaderEndsCleanly)
{
    Builder b(true);
    Directory main{{b.asciiEntry(0x010F, "Maker"), b.shortEntry(0x0112, 6), b.link(0x8769, 1)}};
    Directory exifDir{{b.rationalEntry(0x829A, 1, 60), b.asciiEntry(0x9003, "2021:06:01 12:34:56")}};
    // The frame data is precision 8, then height 30 before width 40, each in two bytes, then 3
    // components, which is what makes the picture count as colour.
    std::vector<uint8_t> bytes =
        jpegHeaders({markerSection(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 1, 0, 72, 0, 72, 0, 0}),
                     app1(b.section({main, exifDir})), markerSection(0xC0, {8, 0, 30, 0, 40, 3})});
    const ReadResult whole = readBytes(bytes);
    ASSERT_EQ(whole.result, 1);
    ASSERT_EQ(info().exifOrientation, 6);
    EXPECT_EQ(info().imageWidth, 40u);
    EXPECT_EQ(info().imageHeight, 30u);
    EXPECT_EQ(info().jfifXDensity, 72);
    EXPECT_EQ(info().isColour, 1);

    const std::vector<uint8_t> all = bytes;
    // The loop stops short of the final twelve bytes, because a prefix that includes the scan
    // header would count as a complete read.
    const size_t sosAt = all.size() - 12;
    for (size_t n = 0; n < sosAt; ++n)
    {
        // Copies the first n bytes, from none up to all but the scan. The stream ends there, so
        // each round breaks off at a different place in a marker, length or section.
        bytes.assign(all.begin(), all.begin() + long(n));
        EXPECT_EQ(readBytes(bytes).result, 0) << n;
    }
    EXPECT_EQ(readBytes({}).result, 0);
}

TEST_F(JpegExifReader, ImageDataIsKeptOnlyWhenAskedFor)
{
    const std::vector<uint8_t> bytes = jpegHeaders({});
    // The modes are bit flags and can be combined.
    readBytes(bytes, kJpegReadMetadata | kJpegReadImageData);
    ASSERT_EQ(getJpegSections().size(), 2u);
    EXPECT_TRUE(jpegSectionsHoldWholeFile());
    EXPECT_EQ(getJpegSections()[1].type, kJpegSectionImageData);
    // The image data is kept as one pseudo section that runs to the end of the file, end-of-image
    // marker included.
    EXPECT_EQ(getJpegSections()[1].data, (std::vector<uint8_t>{0x12, 0x34, 0xFF, 0xD9}));

    readBytes(bytes);
    // Without the image data only the scan header stays in the list, so the sections no longer
    // make up the whole file.
    EXPECT_EQ(getJpegSections().size(), 1u);
    EXPECT_FALSE(jpegSectionsHoldWholeFile());

    // An end of image before any scan is no image.
    const std::vector<uint8_t> empty = {0xFF, 0xD8, 0xFF, 0xD9, 0x00, 0x02};
    const ReadResult r = readBytes(empty);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.messages, "No image in jpeg!\n");

    // Padding before a marker is skipped, with a note when there is a lot.
    std::vector<uint8_t> padded = {0xFF, 0xD8};
    padded.insert(padded.end(), 12, 0xFF);
    const std::vector<uint8_t> rest(bytes.begin() + 2, bytes.end());
    // The rest begins with the FF of its marker, which is skipped here because the padding
    // supplies it. Of the twelve FF bytes one belongs to the marker DA, which leaves the 11
    // reported below.
    padded.insert(padded.end(), rest.begin() + 1, rest.end());
    const ReadResult p = readBytes(padded);
    EXPECT_EQ(p.result, 1);
    EXPECT_NE(p.messages.find("Extraneous 11 padding bytes before section DA"), std::string::npos) << p.messages;
}
