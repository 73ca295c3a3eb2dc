/*
 * Compares the text written by the JPEG info printers with expected output. The summary and
 * one-line printers take no picture as argument but print the shared image info, so a sample
 * portrait is read first and single fields are then changed in place. The listing printers work on
 * raw section bytes, starting with the two length bytes, and need no read beforehand. Damaged
 * sections are passed in as well, to see where a listing stops.
 */
#include "imaging/JpegInfoPrinters.h"
#include "ExifFixtures.h"
#include "imaging/JpegExifReader.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using namespace ExifFixtures;

namespace
{
juce::File sample(const char* name)
{
    return TestEnvironment::sourceDir().getChildFile("samples").getChildFile(name);
}

// Reads the sample portrait with the given sections after its start of image.
void readPortraitWith(const std::vector<std::vector<uint8_t>>& sections)
{
    juce::MemoryBlock block;
    sample("grace_hopper.jpg").loadFileAsData(block);
    const auto* p = static_cast<const uint8_t*>(block.getData());
    std::vector<uint8_t> bytes(p, p + block.getSize());
    // Each insertion lands directly after the start of image, in front of earlier ones. Going
    // backwards keeps the given order: for A and B, B goes in first and A ends up before it.
    for (auto it = sections.rbegin(); it != sections.rend(); ++it)
        bytes = insertAfterStart(bytes, *it);
    const juce::File file = TestEnvironment::makeTempFolder("printers").getChildFile("p.jpg");
    file.replaceWithData(bytes.data(), bytes.size());
    setExifMessagesSuppressed(true);
    // The reader adds to shared state, so what an earlier test read has to go first.
    resetJpegSections();
    // A fatal assertion needs a function that returns void, so the helper hands its result over
    // through the shared image info.
    ASSERT_EQ(readJpegFile(file.getFullPathName().toRawUTF8(), kJpegReadMetadata), 1);
}

std::vector<uint8_t> cameraExif(bool motorola)
{
    Builder b(motorola);
    Directory main{
        {b.asciiEntry(0x010F, "Zov"), b.asciiEntry(0x0110, "Model Z"), b.shortEntry(0x0112, 6), b.link(0x8769, 1)}};
    // Flash value 0x19 has bit 0 set for fired and bits 3 and 4 set for automatic mode, which the
    // summary shows as "Yes (auto)". Tag 0x1234 has no name and must not disturb the rest.
    Directory exif{{b.rationalEntry(0x829A, 1, 125), b.rationalEntry(0x829D, 28, 10), b.shortEntry(0x8827, 200),
                    b.asciiEntry(0x9003, "2021:03:04 05:06:07"), b.shortEntry(0x9209, 0x19), b.shortEntry(0x1234, 5)}};
    return app1(b.section({main, exif}));
}

std::string lines(std::initializer_list<const char*> texts)
{
    std::string out;
    for (const char* t : texts)
        out += std::string(t) + "\n";
    return out;
}
} // namespace

TEST(JpegInfoPrinters, TagNameTables)
{
    struct Case
    {
        int tag;
        // Null for a tag without a name; EXPECT_STREQ accepts null on both sides and treats it as
        // different from an empty text.
        const char* name;
    };
    const Case cases[] = {
        {0x0001, "InteropIndex"}, {0x0112, "Orientation"},   {0x8825, "GPS Dir offset"}, {0x9C9C, "Windows-XP comment"},
        {0x9214, "SubjectArea"},  {0xA420, "ImageUniqueId"}, {0x0000, nullptr},          {0x9999, nullptr}};
    for (const Case& c : cases)
        EXPECT_STREQ(exifTagName(c.tag), c.name) << std::hex << c.tag;
    // GPS names are padded with blanks to 16 characters so that listings line up. Valid numbers
    // run from 0 to 30, and the checks below try both neighbours of that range.
    EXPECT_STREQ(gpsTagName(0), "VersionID       ");
    EXPECT_STREQ(gpsTagName(27), "ProcessingMethod");
    EXPECT_STREQ(gpsTagName(30), "Differential    ");
    EXPECT_EQ(gpsTagName(31), nullptr);
    EXPECT_EQ(gpsTagName(-1), nullptr);
}

TEST(JpegInfoPrinters, SummaryAndOneLineInfo)
{
    readPortraitWith({cameraExif(true), markerSection(0xFE, {'o', 'n', 'e', '\n', 't', 'w', 'o', '\n'})});
    JpegImageInfo& info = getJpegImageInfo();
    // The portrait was read from a temporary file, so name and size are replaced by fixed values
    // the expected text can contain.
    std::strcpy(info.fileName, "portrait.jpg");
    info.fileSize = 1234;

    std::ostringstream full;
    printJpegImageInfo(full);
    const std::string text = full.str();
    // Lines are searched one by one, as the summary may hold more. For the quality only the label
    // is checked, since its number comes from the sample. The comment is split at its line feeds,
    // each part with the label repeated, and the final line feed adds no empty part.
    for (const char* line : {"File name    : portrait.jpg\n", "File size    : 1234 bytes\n", "Camera make  : Zov\n",
                             "Camera model : Model Z\n", "Date/Time    : 2021:03:04 05:06:07\n",
                             "Resolution   : 512 x 600\n", "Orientation  : rotate 90\n", "Flash used   : Yes (auto)\n",
                             "Exposure time:  0.008 s  (1/125)\n", "Aperture     : f/2.8\n", "ISO equiv.   : 200\n",
                             "JPEG Quality : ", "Comment      : one\nComment      : two\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    EXPECT_EQ(text.find("Jpeg process"), std::string::npos); // baseline is not mentioned

    std::ostringstream concise;
    printConciseJpegImageInfo(concise);
    EXPECT_EQ(concise.str(), "\"portrait.jpg\" 512x600 (1/125) f/2.8 (flash)\n");

    // A long exposure, no flash, a grey progressive picture, a wide comment.
    info.exposureTime = 2.0f;
    // In 0x10 bit 0 is clear and bits 3 and 4 say switched off, hence "No (off)" and no flash in
    // the short line.
    info.flashUsed = 0x10;
    info.isColour = 0;
    info.jpegProcess = 0xC2;
    // The old comment must be cleared first, or its tail would remain behind the ten bytes copied
    // in.
    std::memset(info.comment, 0, sizeof(info.comment));
    const uint8_t wide[] = {'H', 0, 0xE9, 0, 'j', 0, 0x3D, 0xD8, 0x00, 0xDE}; // "Héj" and an emoji
    std::memcpy(info.comment, wide, sizeof(wide));
    // Counts 16-bit units, not characters: three letters and the two halves of a surrogate pair.
    // D83D and DE00 combine to U+1F600, which comes out as the four UTF-8 bytes F0 9F 98 80.
    info.commentWideChars = 5;
    std::ostringstream second;
    printConciseJpegImageInfo(second);
    // An exposure of two seconds is printed as a decimal number, where the short one above
    // appeared as the fraction 1/125.
    EXPECT_EQ(second.str(), "\"portrait.jpg\" 512x600 (2.0) f/2.8 (bw)\n");
    std::ostringstream secondFull;
    printJpegImageInfo(secondFull);
    EXPECT_NE(secondFull.str().find("Flash used   : No (off)\n"), std::string::npos);
    EXPECT_NE(secondFull.str().find("Color/bw     : Black and white\n"), std::string::npos);
    EXPECT_NE(secondFull.str().find("Jpeg process : Progressive\n"), std::string::npos);
    EXPECT_NE(secondFull.str().find("Comment      : H\xC3\xA9j\xF0\x9F\x98\x80\n"), std::string::npos);
    // These tests have no fixture to clean up after them, so the sections of the portrait are
    // dropped here.
    discardJpegSections();
}

TEST(JpegInfoPrinters, VerboseExifListing)
{
    Builder b(false);
    Directory main{{b.shortEntry(0x0112, 6), b.asciiEntry(0x010F, "Zov\x01"), b.link(0x8769, 1), b.link(0x8825, 2),
                    Entry{0x927C, kUndefined, 12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}}};
    // Seventeen shorts of two 01 bytes each read as 0x0101 = 257. The listing shows sixteen of
    // them and marks the rest with dots.
    Directory exif{{b.shortEntry(0x1234, 5), Entry{0x0102, kShort, 17, std::vector<uint8_t>(34, 1)}}};
    Directory gps{{Entry{1, kAscii, 2, {'N', 0, 0, 0}}, b.shortEntry(40, 1)}};
    const auto section = b.section({main, exif, gps});
    std::ostringstream out;
    printExifListing(out, section.data(), uint32_t(section.size()), false);
    // A linked directory is listed right below its link, one indent deeper. The main directory
    // sits at 8 and takes 2 + 5 × 12 + 4 = 66 bytes, so the next starts at 74; that one takes 30
    // and puts the GPS directory at 104. The control byte at the end of the make is left out.
    const std::string expected = lines({
        "    Orientation = 6",
        "    Make = \"Zov\"",
        "    ExifOffset = 74",
        "        Unknown Tag 1234 Value = 5",
        "        BitsPerSample = 257, 257, 257, 257, 257, 257, 257, 257, 257, 257, 257, 257, 257, 257, 257, 257...",
        "    GPS Dir offset = 104",
        "        GPSLatitudeRef      =\"N\"",
        "        Illegal GPS tag 0028=",
        "    MakerNote =  01 02 03 04 05 06 07 08 09 0a 0b... (12 bytes)",
    });
    EXPECT_EQ(out.str(), expected);

    std::ostringstream map;
    printExifListing(map, section.data(), uint32_t(section.size()), true);
    // The range covers the count and five entries, 62 bytes from 8 to 69, without the next link.
    // Map offsets count from the TIFF header, so the dump starts with its byte order mark 49 49.
    EXPECT_NE(map.str().find("Map: 00008-00069: Directory\n"), std::string::npos) << map.str();
    EXPECT_NE(map.str().find("00000: 49 49 2a 00 08 00 00 00 05 00\n"), std::string::npos);

    // Damaged sections list what lies inside them and nothing else.
    auto cut = section;
    // Eight of the 40 bytes precede the TIFF header, so 32 are left where the directory needs 70.
    // The orientation entry itself is still complete, but the directory is not listed at all.
    cut.resize(40);
    std::ostringstream damaged;
    printExifListing(damaged, cut.data(), uint32_t(cut.size()), true);
    EXPECT_EQ(damaged.str().find("Orientation"), std::string::npos);
}

TEST(JpegInfoPrinters, HuffmanQuantisationAndXmpListings)
{
    // DQT of the reference luminance table (stored in zig-zag order): quality 50.
    static const uint8_t luminanceZigZag[64] = {
        16, 11,  12, 14, 12, 10, 16,  14,  13,  14, 18, 17,  16,  19,  24,  40,  26, 24,  22,  22, 24, 49,
        35, 37,  29, 40, 58, 51, 61,  60,  57,  51, 56, 55,  64,  72,  92,  78,  64, 68,  87,  69, 55, 56,
        80, 109, 81, 87, 95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99};
    // The length 67 counts its own two bytes, the table byte and 64 values.
    std::vector<uint8_t> dqt = {0, 67, 0x00};
    dqt.insert(dqt.end(), luminanceZigZag, luminanceZigZag + 64);
    std::ostringstream q;
    printDqtTables(q, dqt.data(), uint32_t(dqt.size()));
    // The table is printed in row order, not as stored: the third stored value, 12, opens the
    // second row, and the first row goes on with 10.
    EXPECT_NE(q.str().find("DQT:  table 0 precision 0\n              16   11   10   16   24   40   51   61 \n"), std::string::npos)
        << q.str();
    EXPECT_NE(q.str().find("Approximate quality factor for qtable 0: 50 (scale 100.00, var 0.00)\n"),
              std::string::npos);

    // DHT with two codes of one bit and one of three bits.
    std::vector<uint8_t> dht = {0, 22, 0x10, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xAA, 0xBB, 0xCC};
    std::ostringstream h;
    printDhtTables(h, dht.data(), uint32_t(dht.size()));
    // The length is 2 + 1 + 16 counts + 3 codes = 22. A bit length without codes still gets its
    // line.
    EXPECT_NE(h.str().find("DHT (length 22 bytes)\n  table 0\n  bits  1 (codes=  2) aa bb \n"
                           "  bits  2 (codes=  0) \n  bits  3 (codes=  1) cc \n"),
              std::string::npos)
        << h.str();
    // Only two of the sixteen counts are there, so no table is listed. The heading gives the 5
    // bytes passed in, not the 10 the section declares.
    std::vector<uint8_t> shortDht = {0, 10, 0x00, 200, 200};
    std::ostringstream none;
    printDhtTables(none, shortDht.data(), uint32_t(shortDht.size()));
    EXPECT_EQ(none.str(), "DHT (length 5 bytes)\n");

    std::string xmp = "http://ns.adobe.com/xap/1.0/";
    // Added by itself because a zero inside the literal would end the text there. The printer
    // skips it, and the identifier runs straight into the packet.
    xmp += '\0';
    xmp += std::string(250, 'x') + "\n   \n<end/>";
    std::vector<uint8_t> section(2 + xmp.size(), 0);
    std::copy(xmp.begin(), xmp.end(), section.begin() + 2);
    std::ostringstream x;
    printXmpSection(x, section.data(), uint32_t(section.size()));
    // Lines break after 100 characters: the identifier has 28, so 72 of the 250 letters fit behind
    // it, then come 100 and the remaining 78. The line of blanks is dropped.
    const std::string expected = "http://ns.adobe.com/xap/1.0/" + std::string(72, 'x') + "\n" + std::string(100, 'x') +
                                 "\n" + std::string(78, 'x') + "\n<end/>\n";
    EXPECT_EQ(x.str(), expected);
}

TEST(JpegInfoPrinters, IptcRecordsOfAnApp13Section)
{
    // A record is 1C 02, its number, a big-endian length of two bytes and the text.
    const auto record = [](uint8_t number, const std::string& text)
    {
        std::vector<uint8_t> r = {0x1C, 0x02, number, uint8_t(text.size() >> 8), uint8_t(text.size())};
        r.insert(r.end(), text.begin(), text.end());
        return r;
    };
    // The declared size of the IPTC block is passed separately from the records, so a test can
    // make it disagree with what is really there.
    const auto app13 = [](const std::vector<uint8_t>& records, uint32_t declared)
    {
        // The length bytes, then "Photoshop 3.0" and its zero.
        const char head[] = "\0\0Photoshop 3.0";
        // sizeof includes the closing zero of the literal, which is part of the signature: 2 + 13
        // + 1 = 16 bytes.
        std::vector<uint8_t> s(head, head + sizeof(head));
        // A block of another type first, then the IPTC block.
        for (const int b : {0x38, 0x42, 0x49, 0x4D, 0x03, 0xED, 0, 0, 0, 0, 0, 2, 7, 7}) // "8BIM" ...
            s.push_back(uint8_t(b));
        for (const int b : {0x38, 0x42, 0x49, 0x4D, 0x04, 0x04, 0, 0})
            s.push_back(uint8_t(b));
        s.push_back(uint8_t(declared >> 24));
        s.push_back(uint8_t(declared >> 16));
        s.push_back(uint8_t(declared >> 8));
        s.push_back(uint8_t(declared));
        s.insert(s.end(), records.begin(), records.end());
        // The section length can be set only now that everything has been appended; the first two
        // bytes were zero until here.
        s[0] = uint8_t(s.size() >> 8);
        s[1] = uint8_t(s.size());
        return s;
    };
    // Record 0 holds a binary number instead of text: length 2, value 4, printed as the record
    // version.
    std::vector<uint8_t> records = {0x1C, 0x02, 0x00, 0x00, 0x02, 0x00, 0x04};
    for (const auto& r : {record(105, "Hello"), record(7, "x"), record(120, "A caption")})
        records.insert(records.end(), r.begin(), r.end());
    const auto good = app13(records, uint32_t(records.size()));

    std::ostringstream quiet, verbose;
    printIptcSection(quiet, good.data(), uint32_t(good.size()), false);
    // Record 7 has no name in the printer. It is passed over here and reported in the verbose
    // listing below.
    EXPECT_EQ(quiet.str(), lines({"======= IPTC data: =======", "Record vers.  : 4", "Headline      : Hello",
                                  "Caption       : A caption"}));
    printIptcSection(verbose, good.data(), uint32_t(good.size()), true);
    EXPECT_NE(verbose.str().find("Unrecognised IPTC tag: 7\n"), std::string::npos);

    // A record longer than its block, a block longer than the section.
    auto overlong = records;
    // This record claims 0x1000 = 4096 bytes but brings one. The block size passed next does
    // include it, so the fault lies in the record alone.
    overlong.insert(overlong.end(), {0x1C, 0x02, 105, 0x10, 0x00, 'a'});
    const auto corrupt = app13(overlong, uint32_t(overlong.size()));
    std::ostringstream c1;
    printIptcSection(c1, corrupt.data(), uint32_t(corrupt.size()), false);
    EXPECT_NE(c1.str().find("Pointer corruption in IPTC\n"), std::string::npos);
    const auto pastEnd = app13(records, 100000);
    std::ostringstream c2;
    printIptcSection(c2, pastEnd.data(), uint32_t(pastEnd.size()), false);
    // A block that reaches past the section is refused before its records are read, so not even
    // the heading appears.
    EXPECT_EQ(c2.str(), "Pointer corruption in IPTC\n");

    auto wrong = good;
    // Replaces the P of the signature. The mismatch is mentioned in verbose mode and passed over
    // in silence otherwise.
    wrong[2] = 'Q';
    std::ostringstream m1, m2;
    printIptcSection(m1, wrong.data(), uint32_t(wrong.size()), true);
    EXPECT_EQ(m1.str(), "IPTC type signature mismatch\n");
    printIptcSection(m2, wrong.data(), uint32_t(wrong.size()), false);
    EXPECT_EQ(m2.str(), "");
}
