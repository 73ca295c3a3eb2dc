/*
 * Puts Exif directories built by hand into a sample portrait, reads the result into a section list
 * shared by the whole process, edits that list and writes it out as a new JPEG. Most checks then
 * read the written file again, so they cover the reader and the writer together. The list and the
 * image record behind getJpegSections() and getJpegImageInfo() outlive a test, so a case resets
 * and fills them before it edits or writes. A file can be written only after a read that took in
 * the image data as well as the metadata. The last test covers helpers for renaming, folder
 * creation and path joining, which do not use the list.
 */
#include "imaging/JpegWriteBack.h"
#include "ExifFixtures.h"
#include "SampleFiles.h"
#include "imaging/JpegExifReader.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImageRgbaBytes.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using namespace ExifFixtures;

namespace
{
using ImageRef = SxRef<SxImageRgbaBytes>;

using SampleFiles::bytesOf;
using SampleFiles::sample;
using SampleFiles::writeBytes;

// The sample portrait with one more section right after the start of image.
juce::File portraitWith(const juce::File& file, const std::vector<uint8_t>& section)
{
    return writeBytes(file, insertAfterStart(bytesOf(sample("grace_hopper.jpg")), section));
}

// Builds an APP1 section whose first directory holds the given orientation, an X resolution of
// 180/1 and the unit 2 (inch). The entry arrives with its value already laid out in bytes, so it
// must come from a Builder with the same byte order as motorola.
std::vector<uint8_t> orientationSection(bool motorola, const Entry& orientation, bool thumbnailToo = false)
{
    Builder b(motorola);
    Directory main{{orientation, b.rationalEntry(0x011A, 180, 1), b.shortEntry(0x0128, 2)}};
    if (!thumbnailToo)
        return app1(b.section({main}));
    // Links the first directory to the second, which Exif takes as the thumbnail's. The
    // orientation then stands in two places, and clearing has to reach both.
    main.next = 1;
    return app1(b.section({main, Directory{{orientation}}}));
}

// Reads the whole file into the section list.
void readAll(const juce::File& file)
{
    setExifMessagesSuppressed(true);
    resetJpegSections();
    // A failed ASSERT leaves this helper but not the test that called it, so the test would go on
    // with whatever the list then holds. Both read flags are needed, because writeJpegFile refuses
    // a list read without image data.
    ASSERT_EQ(readJpegFile(file.getFullPathName().toRawUTF8(), kJpegReadMetadata | kJpegReadImageData), 1);
    ASSERT_TRUE(jpegSectionsHoldWholeFile());
}

ImageRef load(const juce::File& file)
{
    return loadSxImageFromFile(file);
}

// Gives the pixels as they are stored, while load() applies the orientation tag. This is the
// reference that a turned and a written-back picture are measured against.
ImageRef decodeUnturned(const juce::File& file)
{
    const auto bytes = bytesOf(file);
    return loadSxImageFromMemory(bytes.data(), bytes.size(), nullptr);
}

std::vector<int> sectionTypes()
{
    std::vector<int> types;
    for (const JpegSection& s : getJpegSections())
        types.push_back(s.type);
    return types;
}

// A section of a type with a few payload bytes.
std::vector<uint8_t> sectionBytes(std::initializer_list<uint8_t> payload)
{
    // The first two bytes are the big-endian length, which counts itself: a payload of 6 bytes
    // gives 0, 8. The high byte is fixed at 0, so a payload may have at most 253 bytes, and it
    // starts at index 2.
    std::vector<uint8_t> data{0, uint8_t(payload.size() + 2)};
    data.insert(data.end(), payload);
    return data;
}
} // namespace

// Clearing changes the orientation tag in the section list and leaves the compressed picture
// alone. The stored pixels of the portrait are upright, so once the false tag 6 is gone the
// written file must open exactly like the sample.
TEST(JpegWriteBack, AQuarterTurnedPhotoIsWrittenBackUpright)
{
    const juce::File folder = TestEnvironment::makeTempFolder("writeback");
    const ImageRef original = decodeUnturned(sample("grace_hopper.jpg"));
    ASSERT_NE(original.get(), nullptr);

    for (const bool motorola : {false, true})
    {
        Builder b(motorola);
        const juce::File tagged =
            portraitWith(folder.getChildFile("tagged.jpg"), orientationSection(motorola, b.shortEntry(0x0112, 6)));
        const ImageRef turned = load(tagged);
        ASSERT_NE(turned.get(), nullptr);
        // A quarter turn swaps the sides, which proves that the tag was seen before it is cleared.
        EXPECT_EQ(turned->width, original->height);

        readAll(tagged);
        // Returns the name of the orientation that was set and puts 1 in its place in the list.
        // The file on disk changes only with the write that follows.
        EXPECT_STREQ(clearExifOrientation(), "rotate 90");
        std::ostringstream messages;
        const juce::File upright = folder.getChildFile("upright.jpg");
        ASSERT_TRUE(writeJpegFile(upright, messages)) << messages.str();

        readAll(upright);
        EXPECT_EQ(getJpegImageInfo().exifOrientation, 1);
        EXPECT_FLOAT_EQ(getJpegImageInfo().xResolution, 180.0f); // the rest of the Exif data stays
        const ImageRef reopened = load(upright);
        ASSERT_NE(reopened.get(), nullptr);
        // The sizes must match before the pixels are compared, since memcmp reads
        // original->byteCount() bytes from both buffers.
        ASSERT_EQ(reopened->width, original->width);
        ASSERT_EQ(reopened->height, original->height);
        EXPECT_EQ(std::memcmp(reopened->pixels, original->pixels, original->byteCount()), 0);
    }
}

TEST(JpegWriteBack, ClearingTheOrientationInEveryFormat)
{
    const juce::File folder = TestEnvironment::makeTempFolder("clearorientation");
    struct Case
    {
        bool motorola;
        Entry orientation;
        bool thumbnailToo;
        // The name clearing returns for the old value. Null stands for a tag that is refused,
        // after which there is nothing to write.
        const char* former;
    };
    // One builder for each byte order: the short 6 is laid out as 6, 0 for Intel, and the short 3
    // as 0, 3 for Motorola.
    Builder intel(false), motorola(true);
    const Case cases[] = {
        {false, intel.shortEntry(0x0112, 6), false, "rotate 90"},
        {true, motorola.shortEntry(0x0112, 3), true, "rotate 180"},
        {true, motorola.longEntry(0x0112, 8), false, "rotate 270"},
        {false, Entry{0x0112, kByte, 1, {5, 0, 0, 0}}, false, "transpose"},
        {false, Entry{0x0112, kRational, 1, intel.rationals({{6, 1}})}, false, nullptr}, // no such format
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.former != nullptr ? c.former : "refused");
        const juce::File file =
            portraitWith(folder.getChildFile("o.jpg"), orientationSection(c.motorola, c.orientation, c.thumbnailToo));
        readAll(file);
        // EXPECT_STREQ takes two null pointers as equal, so this line also checks the refused
        // case.
        EXPECT_STREQ(clearExifOrientation(), c.former);
        if (c.former == nullptr)
            continue;
        std::ostringstream messages;
        ASSERT_TRUE(writeJpegFile(folder.getChildFile("cleared.jpg"), messages));
        readAll(folder.getChildFile("cleared.jpg"));
        EXPECT_EQ(getJpegImageInfo().exifOrientation, 1);
        EXPECT_EQ(getExifOrientationPlaces().count, c.thumbnailToo ? 2 : 1);
        // A tag that already holds 1 is still found and gives "Normal". Null is kept for a tag
        // that is absent or in a format that cannot be changed.
        EXPECT_STREQ(clearExifOrientation(), "Normal");
    }

    // No orientation tag, no Exif at all.
    Builder b(false);
    readAll(portraitWith(folder.getChildFile("none.jpg"), app1(b.section({Directory{{b.shortEntry(0x0128, 2)}}}))));
    EXPECT_EQ(clearExifOrientation(), nullptr);
    readAll(sample("grace_hopper.jpg"));
    EXPECT_EQ(clearExifOrientation(), nullptr);
}

// Offsets in the expected bytes count from the 'I' at index 8, after the length and the Exif
// signature. The first directory starts at 8 and takes 2 + 2 * 12 + 4 = 30 bytes, so the date lies
// at 38 (0x26). Its 20 bytes lead to the Exif directory at 58 (0x3A), whose 18 bytes lead to the
// second date at 76 (0x4C). The thumbnail directory follows at 96 (0x60) and ends at 126 (0x7E),
// where an empty thumbnail is placed. With the 8 bytes in front that makes 134, the 0x86 of the
// length.
TEST(JpegWriteBack, MinimalExifSectionHoldsTheDate)
{
    // clang-format off
    std::vector<uint8_t> golden = {
        0x00, 0x86, 'E', 'x', 'i', 'f', 0, 0,
        'I', 'I', 0x2A, 0x00, 0x08, 0x00, 0x00, 0x00,
        0x02, 0x00,
        0x32, 0x01, 0x02, 0x00, 0x14, 0x00, 0x00, 0x00, 0x26, 0x00, 0x00, 0x00,
        0x69, 0x87, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x3A, 0x00, 0x00, 0x00,
        0x60, 0x00, 0x00, 0x00,
    };
    const char date[] = "2021:03:04 05:06:07";
    // The 20 bytes are 19 characters and the terminating zero, which Exif counts as part of the
    // text (0x14).
    golden.insert(golden.end(), date, date + 20);
    const uint8_t exifDirectory[] = {
        0x01, 0x00,
        0x03, 0x90, 0x02, 0x00, 0x14, 0x00, 0x00, 0x00, 0x4C, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00,
    };
    golden.insert(golden.end(), exifDirectory, exifDirectory + sizeof(exifDirectory));
    golden.insert(golden.end(), date, date + 20);
    const uint8_t thumbnailDirectory[] = {
        0x02, 0x00,
        0x01, 0x02, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x7E, 0x00, 0x00, 0x00,
        0x02, 0x02, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00,
    };
    // clang-format on
    golden.insert(golden.end(), thumbnailDirectory, thumbnailDirectory + sizeof(thumbnailDirectory));
    ASSERT_EQ(golden.size(), 134u);

    const juce::File folder = TestEnvironment::makeTempFolder("minimalexif");
    Builder b(false);
    // Starts from a file that already has an Exif section, so the test can tell replacing it from
    // adding a second one.
    readAll(portraitWith(folder.getChildFile("p.jpg"), orientationSection(false, b.shortEntry(0x0112, 6))));
    JpegImageInfo& info = getJpegImageInfo();
    std::strcpy(info.dateTime, date);
    // Marks the record as having a date. It comes back as 2 after the write, because the new
    // section states the date in the main and in the Exif directory.
    info.dateTimeCount = 1;
    createMinimalExifSection();

    const JpegSection* exif = findJpegSection(0xE1);
    ASSERT_NE(exif, nullptr);
    // Comparing addresses shows that the section found is the first of the list, ahead of
    // everything the portrait brought with it.
    EXPECT_EQ(&getJpegSections().front(), exif);
    EXPECT_EQ(exif->size, 134);
    EXPECT_EQ(exif->data, golden);
    const auto types = sectionTypes();
    EXPECT_EQ(std::count(types.begin(), types.end(), 0xE1), 1); // the old one is gone

    std::ostringstream messages;
    ASSERT_TRUE(writeJpegFile(folder.getChildFile("minimal.jpg"), messages));
    readAll(folder.getChildFile("minimal.jpg"));
    EXPECT_STREQ(getJpegImageInfo().dateTime, date);
    EXPECT_EQ(getJpegImageInfo().dateTimeCount, 2);
    EXPECT_EQ(getJpegImageInfo().exifOrientation, 0);
    EXPECT_EQ(getJpegImageInfo().thumbnailOffset, 126u);
    EXPECT_EQ(getJpegImageInfo().thumbnailSize, 0u);
    EXPECT_NE(load(folder.getChildFile("minimal.jpg")).get(), nullptr);

    // Without a date of its own the section takes the file time.
    readAll(sample("grace_hopper.jpg"));
    // Set after the read, which starts the record afresh, and before the section is made from it.
    getJpegImageInfo().fileDateTime = std::time_t(1600000000);
    createMinimalExifSection();
    std::tm expected{};
    const std::time_t when = 1600000000;
    // The expected text is worked out in local time as well, so the check holds in any time zone.
    localtime_r(&when, &expected);
    char text[20];
    std::strftime(text, sizeof(text), "%Y:%m:%d %H:%M:%S", &expected);
    EXPECT_STREQ(getJpegImageInfo().dateTime, text);
}

TEST(JpegWriteBack, ParsesExifDatesInBothOrders)
{
    struct Case
    {
        const char* text;
        bool parsed;
        // These follow std::tm: years count from 1900 and months from 0, so March 2021 is 121 and
        // 2.
        int year, month, day, hour, minute, second;
    };
    // A first number up to 12 followed by the year last is read as month, day, year: "03.04.2021"
    // is 4 March. Hour and minute are required, while missing seconds become 0. The parts are not
    // checked against the calendar, hence day 2021 in the fourth case, and a year too large for an
    // int stops at 2147483647.
    const Case cases[] = {
        {"2021:03:04 05:06:07", true, 121, 2, 4, 5, 6, 7},
        {"03.04.2021 05:06", true, 121, 2, 4, 5, 6, 0},
        {"2021-03-04T05:06:07", true, 121, 2, 4, 5, 6, 7},
        {"13.04.2021 05:06", true, 13 - 1900, 3, 2021, 5, 6, 0}, // 13 is no month: year first
        {"2021:03:04 05", false, 0, 0, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0, 0, 0},
        {"2021:03:04", false, 0, 0, 0, 0, 0, 0},
        {"99999999999:01:01 00:00", true, 2147483647 - 1900, 0, 1, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        std::tm record{};
        ASSERT_EQ(parseExifDateTime(record, c.text), c.parsed) << c.text;
        if (!c.parsed)
            continue;
        EXPECT_EQ(record.tm_year, c.year) << c.text;
        EXPECT_EQ(record.tm_mon, c.month) << c.text;
        EXPECT_EQ(record.tm_mday, c.day) << c.text;
        EXPECT_EQ(record.tm_hour, c.hour) << c.text;
        EXPECT_EQ(record.tm_min, c.minute) << c.text;
        EXPECT_EQ(record.tm_sec, c.second) << c.text;
        EXPECT_EQ(record.tm_wday, -1);
        // A negative value makes mktime work out for itself whether daylight saving time applies.
        EXPECT_EQ(record.tm_isdst, -1);
    }
}

TEST(JpegWriteBack, WritingNeedsTheWholeFileAndAWritableDestination)
{
    const juce::File folder = TestEnvironment::makeTempFolder("writejpeg");
    // A comment before the Exif data: the list does not start with APP0 or
    // APP1, so a JFIF header is written from the Exif resolution (dots per inch).
    Builder b(true);
    // Each insertion goes directly after the start of image, so the section inserted last, the
    // comment, stands first in the file.
    const auto withComment = insertAfterStart(
        insertAfterStart(bytesOf(sample("grace_hopper.jpg")), orientationSection(true, b.shortEntry(0x0112, 1))),
        markerSection(0xFE, {'h', 'i'}));
    readAll(writeBytes(folder.getChildFile("comment.jpg"), withComment));
    ASSERT_EQ(getJpegSections().front().type, 0xFE);
    std::ostringstream messages;
    const juce::File out = folder.getChildFile("out.jpg");
    ASSERT_TRUE(writeJpegFile(out, messages));
    const auto written = bytesOf(out);
    // Start of image, then APP0 of length 16: "JFIF", version 1.1, unit 1 (dots per inch), 180 by
    // 180 and no thumbnail, followed by the comment. The Exif data gives an X resolution only, and
    // it serves for both directions.
    const std::vector<uint8_t> jfif = {0xFF, 0xD8, 0xFF, 0xE0, 0,   16, 'J', 'F',  'I',  'F', 0, 1,   1,
                                       1,    0,    180,  0,    180, 0,  0,   0xFF, 0xFE, 0,   4, 'h', 'i'};
    ASSERT_GT(written.size(), jfif.size());
    EXPECT_TRUE(std::equal(jfif.begin(), jfif.end(), written.begin()));
    EXPECT_NE(load(out).get(), nullptr);

    // A destination that cannot be written is reported and the old file kept.
    const juce::File plain = folder.getChildFile("plain");
    // An ordinary file cannot have children, so a path below it can never be opened for writing.
    plain.replaceWithText("x");
    std::ostringstream refused;
    EXPECT_FALSE(writeJpegFile(plain.getChildFile("x.jpg"), refused));
    EXPECT_NE(refused.str(), "");
    const juce::File asFolder = folder.getChildFile("folder.jpg");
    ASSERT_TRUE(asFolder.createDirectory().wasOk());
    EXPECT_FALSE(writeJpegFile(asFolder, refused));
    EXPECT_TRUE(asFolder.isDirectory());

    // Sections read without the image data cannot make a file.
    resetJpegSections();
    // Reads the metadata alone, so the list lacks the compressed picture. The refusal must come
    // before the destination is created.
    ASSERT_EQ(readJpegFile(out.getFullPathName().toRawUTF8(), kJpegReadMetadata), 1);
    std::ostringstream partial;
    EXPECT_FALSE(writeJpegFile(folder.getChildFile("partial.jpg"), partial));
    EXPECT_FALSE(folder.getChildFile("partial.jpg").exists());
    EXPECT_EQ(bytesOf(out), written);
}

TEST(JpegWriteBack, ThumbnailsAreSavedReplacedAndRemoved)
{
    const juce::File folder = TestEnvironment::makeTempFolder("thumbnail");
    readAll(sample("grace_hopper.jpg"));
    std::ostringstream none;
    EXPECT_FALSE(saveExifThumbnail(folder.getChildFile("t.jpg").getFullPathName(), none));
    EXPECT_EQ(none.str(), "Image contains no thumbnail\n");
    std::ostringstream noReplace;
    // A null file asks for the thumbnail to be removed. Even that needs a thumbnail entry to be
    // present.
    EXPECT_FALSE(replaceExifThumbnail(nullptr, noReplace));
    EXPECT_EQ(noReplace.str(), "Image contains no thumbnail to replace - add is not possible\n");

    getJpegImageInfo().dateTimeCount = 0;
    createMinimalExifSection(); // an empty thumbnail at the end of the Exif data
    std::vector<uint8_t> small(100);
    // Multiplying by 7 gives 100 different byte values, so a shifted or shortened copy would show.
    // They form no JPEG, so the thumbnail is handled as plain bytes.
    for (size_t i = 0; i < small.size(); ++i)
        small[i] = uint8_t(i * 7);
    const juce::File smallFile = writeBytes(folder.getChildFile("small.bin"), small);
    std::ostringstream messages;
    ASSERT_TRUE(replaceExifThumbnail(&smallFile, messages)) << messages.str();
    // The empty section of 134 bytes plus the 100 of the thumbnail.
    EXPECT_EQ(findJpegSection(0xE1)->size, 234);

    ASSERT_TRUE(writeJpegFile(folder.getChildFile("with.jpg"), messages));
    readAll(folder.getChildFile("with.jpg"));
    EXPECT_EQ(getJpegImageInfo().thumbnailSize, 100u);
    const juce::File saved = folder.getChildFile("saved.bin");
    ASSERT_TRUE(saveExifThumbnail(saved.getFullPathName(), messages)) << messages.str();
    EXPECT_EQ(bytesOf(saved), small);

    // Too large for the section's 16-bit length: refused, nothing changed.
    const juce::File big = writeBytes(folder.getChildFile("big.bin"), std::vector<uint8_t>(65516 - 126 + 1, 1));
    std::ostringstream tooLarge;
    // The file has 65391 bytes, one more than 65516 less the thumbnail's offset of 126.
    EXPECT_FALSE(replaceExifThumbnail(&big, tooLarge));
    EXPECT_EQ(tooLarge.str(), "Thumbnail is too large to insert into exif header\n");
    EXPECT_EQ(findJpegSection(0xE1)->size, 234);

    // A record that places the thumbnail outside its section is refused.
    getJpegImageInfo().thumbnailSize = 5000;
    std::ostringstream outside;
    // The record now claims 5000 bytes in a section of 234. Both calls have to compare it with the
    // section before they copy anything or create a file.
    EXPECT_FALSE(saveExifThumbnail(folder.getChildFile("bad.bin").getFullPathName(), outside));
    EXPECT_FALSE(replaceExifThumbnail(&smallFile, outside));
    EXPECT_FALSE(folder.getChildFile("bad.bin").exists());
    // Puts the true size back, since the removal below works from the same record.
    getJpegImageInfo().thumbnailSize = 100;

    ASSERT_TRUE(replaceExifThumbnail(nullptr, messages));
    EXPECT_EQ(findJpegSection(0xE1)->size, 134);
    ASSERT_TRUE(writeJpegFile(folder.getChildFile("without.jpg"), messages));
    readAll(folder.getChildFile("without.jpg"));
    EXPECT_EQ(getJpegImageInfo().thumbnailSize, 0u);
}

TEST(JpegWriteBack, EditingTheSectionList)
{
    resetJpegSections();
    const auto add = [](int type)
    {
        JpegSection s;
        s.type = type;
        s.data = sectionBytes({uint8_t(type)});
        s.size = int32_t(s.data.size());
        editJpegSections().push_back(s);
    };
    // The list ends with a second 0xE2 in the place where a file read whole has its image data. It
    // shows that the removing functions spare the last entry whatever its type.
    for (int type : {0xE0, 0xE2, 0xDB, 0xFE, 0xED, 0xC8, 0xC4, 0xC0, kJpegSectionXmp, 0xDA, 0xE2})
        add(type);

    EXPECT_EQ(findJpegSection(0xFE)->data[2], 0xFE);
    EXPECT_EQ(findJpegSection(0xE1), nullptr);
    EXPECT_TRUE(removeUnknownJpegSections()); // APP2 and 0xC8 go; the last entry always stays
    EXPECT_EQ(sectionTypes(), (std::vector<int>{0xE0, 0xDB, 0xFE, 0xED, 0xC4, 0xC0, kJpegSectionXmp, 0xDA, 0xE2}));
    EXPECT_FALSE(removeUnknownJpegSections());
    EXPECT_FALSE(removeJpegSectionType(0xE2)); // only among all but the last
    EXPECT_TRUE(removeJpegSectionType(0xDB));

    // The new comment lands before the one already there, and the Exif section goes to the very
    // front, ahead of APP0.
    insertJpegSection(0xFE, sectionBytes({1}));
    insertJpegSection(0xE1, sectionBytes({'E', 'x', 'i', 'f', 0, 0}));
    EXPECT_EQ(sectionTypes(),
              (std::vector<int>{0xE1, 0xE0, 0xFE, 0xFE, 0xED, 0xC4, 0xC0, kJpegSectionXmp, 0xDA, 0xE2}));

    keepOnlyMetadataSections();
    // One comment is kept, the first. Unlike the removals above, this also drops the last entry,
    // so the list can no longer make a file.
    EXPECT_EQ(sectionTypes(), (std::vector<int>{0xE1, 0xFE, 0xED, kJpegSectionXmp}));
    EXPECT_EQ(getJpegSections()[1].data[2], 1); // the first comment
    // Leaves no hand-made sections behind for tests that run later in the same process.
    resetJpegSections();
}

TEST(JpegWriteBack, FileHelpers)
{
    const juce::File folder = TestEnvironment::makeTempFolder("filehelpers");
    // Each file holds its own name as text, so its content still tells where it came from after
    // the renaming.
    for (const char* name : {"photo.jpg", "photo.txt", "photo", "other.jpg"})
        folder.getChildFile(name).replaceWithText(name);
    ASSERT_TRUE(folder.getChildFile("photo.dir").createDirectory().wasOk());
    std::ostringstream listing;
    // Three files share the stem "photo", and each keeps its own extension or lack of one. The
    // folder photo.dir is not counted and stays.
    EXPECT_EQ(renameAssociatedFiles(folder.getChildFile("photo.jpg"), folder.getChildFile("renamed"), listing), 3);
    for (const char* name : {"renamed.jpg", "renamed.txt", "renamed", "other.jpg", "photo.dir"})
        EXPECT_TRUE(folder.getChildFile(name).exists()) << name;
    EXPECT_EQ(folder.getChildFile("renamed.txt").loadFileAsString(), "photo.txt");
    EXPECT_NE(listing.str().find(folder.getChildFile("photo.txt").getFullPathName().toStdString() + " --> " +
                                 folder.getChildFile("renamed.txt").getFullPathName().toStdString() + "\n"),
              std::string::npos);

    std::ostringstream messages;
    EXPECT_TRUE(createPathFolders(folder.getChildFile("a/b/c/file.jpg"), messages));
    EXPECT_TRUE(folder.getChildFile("a/b/c").isDirectory());
    EXPECT_FALSE(createPathFolders(folder.getChildFile("other.jpg/d/file.jpg"), messages));
    // Both calls wrote to the same stream, so this also shows that the successful one reported
    // nothing.
    EXPECT_EQ(messages.str(), "Can't create path '" +
                                  folder.getChildFile("other.jpg/d/file.jpg").getFullPathName().toStdString() +
                                  "' due to file conflict\n");

    // A plain name goes below the folder, an absolute path replaces it, and a path starting with
    // "./" is taken from the current working directory.
    EXPECT_EQ(joinPath(folder, "x.jpg"), folder.getChildFile("x.jpg"));
    EXPECT_EQ(joinPath(folder, "/tmp/y.jpg"), juce::File("/tmp/y.jpg"));
    EXPECT_EQ(joinPath(folder, "./z.jpg"), juce::File::getCurrentWorkingDirectory().getChildFile("z.jpg"));
}
