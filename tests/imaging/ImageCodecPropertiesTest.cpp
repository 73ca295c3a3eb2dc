#include "imaging/ImageCodecProperties.h"
#include "imaging/ExifForImage.h"
#include "imaging/IccProfile.h"
#include "imaging/JpegExifReader.h"
#include "imaging/SafeJpegImageFormat.h"
#include "imaging/SafePngImageFormat.h"
#include "imaging/SxImageBridge.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImageRgbaBytes.h"

#include "ExifFixtures.h"
#include "support/IccProfiles.h"
#include "support/PngBytes.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace
{
using Bytes = std::vector<uint8_t>;

// An Exif APP1 payload whose first directory holds the given entries
// (tag, type, count, 16-bit value), in either byte order.
Bytes exifPayload(bool littleEndian, std::vector<std::array<uint32_t, 4>> entries)
{
    Bytes out = {'E', 'x', 'i', 'f', 0, 0};
    auto put16 = [&](uint32_t v)
    {
        const uint8_t lo = uint8_t(v), hi = uint8_t(v >> 8);
        out.push_back(littleEndian ? lo : hi);
        out.push_back(littleEndian ? hi : lo);
    };
    auto put32 = [&](uint32_t v)
    {
        if (littleEndian)
        {
            put16(v & 0xffff);
            put16(v >> 16);
        }
        else
        {
            put16(v >> 16);
            put16(v & 0xffff);
        }
    };
    out.push_back(littleEndian ? 'I' : 'M');
    out.push_back(littleEndian ? 'I' : 'M');
    put16(42);
    put32(8);
    put16(uint32_t(entries.size()));
    for (const auto& e : entries)
    {
        put16(e[0]);
        put16(e[1]);
        put32(e[2]);
        put16(e[3]);
        put16(0);
    }
    put32(0);
    return out;
}

// Orientation as a JPEG reader other than ours sees it.
int orientationOf(const Bytes& payload)
{
    Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE1, uint8_t((payload.size() + 2) >> 8), uint8_t(payload.size() + 2)};
    jpeg.insert(jpeg.end(), payload.begin(), payload.end());
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    const juce::File file = TestEnvironment::makeTempFolder("exif").getChildFile("header.jpg");
    file.replaceWithData(jpeg.data(), jpeg.size());
    resetJpegSections();
    readJpegFile(file.getFullPathName().toRawUTF8(), kJpegReadForLoading);
    return getJpegImageInfo().exifOrientation;
}

// The comment and APPn segments of a JPEG byte stream: (code, payload).
std::vector<std::pair<int, Bytes>> segmentsOf(const juce::MemoryBlock& jpeg)
{
    std::vector<std::pair<int, Bytes>> found;
    const auto* d = static_cast<const uint8_t*>(jpeg.getData());
    size_t at = 2;
    while (at + 4 <= jpeg.getSize() && d[at] == 0xFF && d[at + 1] != 0xDA)
    {
        const size_t length = (size_t(d[at + 2]) << 8) | d[at + 3];
        if (d[at + 1] >= 0xE0 && d[at + 1] != 0xFF)
            found.push_back({d[at + 1], Bytes(d + at + 4, d + at + 2 + length)});
        at += 2 + length;
    }
    return found;
}

juce::Image photo(int width, int height)
{
    SxImageRgbaBytes image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(ColourWord::make(255, uint8_t(x * 20), uint8_t(y * 30), 90), x, y);
    return toJuceImage(image);
}

juce::MemoryBlock encode(juce::ImageFileFormat& format, const juce::Image& image)
{
    juce::MemoryOutputStream out;
    EXPECT_TRUE(format.writeImageToStream(image, out));
    return out.getMemoryBlock();
}

juce::Image decode(juce::ImageFileFormat& format, const juce::MemoryBlock& bytes)
{
    juce::MemoryInputStream in(bytes, false);
    return format.decodeImage(in);
}
} // namespace

TEST(ImageCodecProperties, PngCarriesItsResolutionInPixelsPerMetre)
{
    SafePngImageFormat png;
    juce::Image image = photo(4, 3);
    image.getProperties()->set("resX", 300.0);
    image.getProperties()->set("resY", 300.0);
    const juce::MemoryBlock bytes = encode(png, image);
    const auto* d = static_cast<const uint8_t*>(bytes.getData());
    const int at = int(std::search(d, d + bytes.getSize(), "pHYs", "pHYs" + 4) - d);
    ASSERT_LT(at, int(bytes.getSize()));
    const uint8_t expected[9] = {0, 0, 0x2E, 0x23, 0, 0, 0x2E, 0x23, 1}; // 11811 both ways, metres
    EXPECT_EQ(std::memcmp(d + at + 4, expected, 9), 0);

    const juce::Image back = decode(png, bytes);
    ASSERT_TRUE(back.isValid());
    // 11811 per metre is what 300 per inch rounds to: read as that.
    EXPECT_TRUE(ImageResolution::fromProperties(*back.getProperties()) ==
                (ImageResolution{ImageResolution::Unit::inch, 300.0, 300.0}));
    EXPECT_FALSE(bool(back.getProperties()->getWithDefault("originalImageHadAlpha", true)));

    // An image without properties gets no pHYs, and reads back without a resolution.
    const juce::MemoryBlock plain = encode(png, photo(4, 3));
    const auto* p = static_cast<const uint8_t*>(plain.getData());
    EXPECT_EQ(std::search(p, p + plain.getSize(), "pHYs", "pHYs" + 4), p + plain.getSize());
    const juce::Image plainBack = decode(png, plain);
    EXPECT_FALSE(plainBack.getProperties()->contains("resX"));
    EXPECT_FALSE(plainBack.getProperties()->contains("resY"));
}

TEST(ImageCodecProperties, JpegKeepsItsSegmentsAndWritesEachOnce)
{
    SafeJpegImageFormat jpeg;
    juce::Image original = photo(8, 6);
    const Bytes exif = exifPayload(true, {{0x0112, 3, 1, 6}});
    const Bytes adobe = {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 1};
    juce::NamedValueSet& props = *original.getProperties();
    ImageCodecProperties::setJpegSegments(props, {{0xE1, exif}, {0xEE, adobe}, {0xFE, Bytes(9, 'x')}});
    props.set("resX", 240.0);
    props.set("resY", 120.0);
    const juce::MemoryBlock first = encode(jpeg, original);

    // Written: the encoder's JFIF with the densities, the Exif and the
    // comment; the Adobe segment of the old file is not.
    auto segments = segmentsOf(first);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0].first, 0xE0);
    EXPECT_EQ(Bytes(segments[0].second.begin(), segments[0].second.begin() + 12),
              (Bytes{'J', 'F', 'I', 'F', 0, 1, 1, 1, 0, 240, 0, 120}));
    EXPECT_EQ(segments[1], std::make_pair(0xE1, exif));
    EXPECT_EQ(segments[2].first, 0xFE);

    // Read back: the JFIF and the Exif are kept as they stand, and the
    // JFIF header's density is the resolution.
    const juce::Image back = decode(jpeg, first);
    ASSERT_TRUE(back.isValid());
    const juce::NamedValueSet& read = *back.getProperties();
    const auto& kept = ImageCodecProperties::jpegSegmentsOf(read);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].marker, 0xE0);
    EXPECT_EQ(kept[1].marker, 0xE1);
    EXPECT_EQ(kept[1].payload, exif);
    EXPECT_EQ(kept[2].marker, 0xFE);
    EXPECT_EQ(kept[2].payload, Bytes(9, 'x'));
    EXPECT_TRUE(ImageResolution::fromProperties(read) == (ImageResolution{ImageResolution::Unit::inch, 240.0, 120.0}));
    EXPECT_FALSE(bool(read["originalImageHadAlpha"]));

    // Saved again: still one JFIF and one Exif.
    const juce::MemoryBlock second = encode(jpeg, back);
    int jfif = 0, exifCount = 0;
    for (const auto& s : segmentsOf(second))
    {
        jfif += s.first == 0xE0 ? 1 : 0;
        exifCount += s.first == 0xE1 ? 1 : 0;
        if (s.first == 0xE0)
        {
            EXPECT_EQ(Bytes(s.second.begin() + 7, s.second.begin() + 12), (Bytes{1, 0, 240, 0, 120}));
        }
    }
    EXPECT_EQ(jfif, 1);
    EXPECT_EQ(exifCount, 1);
}

namespace
{
void appendSegment(Bytes& to, int marker, const Bytes& payload)
{
    to.insert(to.end(), {0xFF, uint8_t(marker), uint8_t((payload.size() + 2) >> 8), uint8_t(payload.size() + 2)});
    to.insert(to.end(), payload.begin(), payload.end());
}

// A small JPEG with the segments right after its JFIF header, as the file
// states them.
Bytes jpegWithSegments(const std::function<void(Bytes&)>& addSegments)
{
    SafeJpegImageFormat jpeg;
    const juce::MemoryBlock plain = encode(jpeg, photo(8, 6));
    const auto* d = static_cast<const uint8_t*>(plain.getData());
    const size_t jfifEnd = 4 + ((size_t(d[4]) << 8) | d[5]);
    Bytes file(d, d + jfifEnd);
    addSegments(file);
    file.insert(file.end(), d + jfifEnd, d + plain.getSize());
    return file;
}
} // namespace

// A 400 KB file of 100,000 empty segments of one marker (hostile: a photo
// has a handful) keeps a bounded number of them, in file order, and the
// segments of other kinds after the flood, the Exif before it too; saved
// again, it writes what was kept and nothing more.
TEST(ImageCodecProperties, AFloodOfSegmentsIsKeptWithinBounds)
{
    SafeJpegImageFormat jpeg;
    const Bytes exif = exifPayload(true, {{0x0112, 3, 1, 1}});
    const Bytes photoshop = {'P', 'h', 'o', 't', 'o', 's', 'h', 'o', 'p', ' ', '3', '.', '0', 0};
    const size_t most = ImageCodecProperties::JpegSegmentKeeper::mostOfOneKind;
    for (const int flooded : {0xE1, 0xFE})
    {
        SCOPED_TRACE(flooded);
        const Bytes first = flooded == 0xE1 ? exif : Bytes{'f', 'i', 'r', 's', 't'};
        const Bytes file = jpegWithSegments(
            [&](Bytes& to)
            {
                appendSegment(to, flooded, first);
                for (int i = 0; i < 100000; ++i)
                    appendSegment(to, flooded, {});
                appendSegment(to, 0xED, photoshop);
                appendSegment(to, 0xE2, {'a', 'f', 't', 'e', 'r'});
            });

        const juce::Image back = decode(jpeg, juce::MemoryBlock(file.data(), file.size()));
        ASSERT_TRUE(back.isValid());
        const auto& kept = ImageCodecProperties::jpegSegmentsOf(*back.getProperties());
        // Empty APP1 segments are no Exif: the Exif is bounded apart from
        // them. Comments are one kind, the first among them.
        const size_t empties = flooded == 0xE1 ? most : most - 1;
        ASSERT_EQ(kept.size(), 2 + empties + 2);
        EXPECT_EQ(kept[0].marker, 0xE0);
        EXPECT_EQ(kept[1].marker, flooded);
        EXPECT_EQ(kept[1].payload, first);
        for (size_t i = 2; i < 2 + empties; ++i)
            EXPECT_TRUE(kept[i].marker == flooded && kept[i].payload.empty()) << i;
        EXPECT_EQ(kept[2 + empties].marker, 0xED);
        EXPECT_EQ(kept[3 + empties].payload, (Bytes{'a', 'f', 't', 'e', 'r'}));

        // The encoder's own JFIF, then what was kept but the old JFIF.
        const auto written = segmentsOf(encode(jpeg, back));
        ASSERT_EQ(written.size(), kept.size());
        for (size_t i = 1; i < kept.size(); ++i)
            EXPECT_EQ(written[i], std::make_pair(kept[i].marker, kept[i].payload)) << i;
    }
}

// Each kind of content is bounded on its own: segments of other kinds, and
// segments nothing keeps in a painting (FlashPix, unknown APPn), however
// many come first, take nothing from it. A profile in 200 chunks after 60
// FlashPix segments is whole; an XMP packet after 300 other APP1 segments is
// kept; a flood of one kind stops at its bound and what follows it is kept.
TEST(ImageCodecProperties, EachKindOfContentIsBoundedOnItsOwn)
{
    const std::string xmpHeader("http://ns.adobe.com/xap/1.0/\0", 29);
    const Bytes xmp = [&]
    {
        const std::string text = xmpHeader + "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
        return Bytes(text.begin(), text.end());
    }();
    const Bytes profile = IccProfiles::make("mntr", "RGB ", 200 * 300);
    const auto chunks = IccProfiles::jpegChunks(profile, 301);
    ASSERT_EQ(chunks.size(), 200u);
    const Bytes flashPix = {'F', 'P', 'X', 'R', 0, 0, 1, 2, 3};
    const Bytes photoshop = {'P', 'h', 'o', 't', 'o', 's', 'h', 'o', 'p', ' ', '3', '.', '0', 0, '8', 'B', 'I', 'M'};
    const Bytes exif = exifPayload(true, {{0x0112, 3, 1, 6}});
    const Bytes unknown = {'D', 'u', 'c', 'k', 'y', 0};
    struct Case
    {
        const char* what;
        std::function<void(Bytes&)> segments;
        bool wholeProfile;
        // How many kept segments have each prefix: (marker, prefix, count).
        std::vector<std::tuple<int, Bytes, size_t>> counts;
    };
    const auto repeat = [](Bytes& to, int marker, const Bytes& payload, int times)
    {
        for (int i = 0; i < times; ++i)
            appendSegment(to, marker, payload);
    };
    const auto addProfile = [&](Bytes& to)
    {
        for (const Bytes& chunk : chunks)
            appendSegment(to, 0xE2, chunk);
    };
    const Case cases[] = {
        {"a profile in 200 chunks after 60 FlashPix segments",
         [&](Bytes& to)
         {
             repeat(to, 0xE2, flashPix, 60);
             addProfile(to);
         },
         true,
         {{0xE2, flashPix, 60}}},
        {"a profile after 300 multi-picture and unknown APP2 segments",
         [&](Bytes& to)
         {
             repeat(to, 0xE2, {'M', 'P', 'F', 0, 'M', 'M'}, 150);
             repeat(to, 0xE2, {'?'}, 150);
             addProfile(to);
         },
         true,
         {}},
        {"an XMP packet and an Exif block after 300 other APP1 segments",
         [&](Bytes& to)
         {
             repeat(to, 0xE1, {'h', 't', 't', 'p', ':', '/', '/', 'o', 't', 'h', 'e', 'r', 0}, 300);
             appendSegment(to, 0xE1, xmp);
             appendSegment(to, 0xE1, exif);
         },
         false,
         {{0xE1, xmp, 1}, {0xE1, exif, 1}}},
        {"a Photoshop block and a comment after 300 unknown APP13 segments",
         [&](Bytes& to)
         {
             repeat(to, 0xED, {'A', 'd', 'o', 'b', 'e', '_', 'C', 'M', 0}, 300);
             appendSegment(to, 0xED, photoshop);
             appendSegment(to, 0xFE, {'c'});
         },
         false,
         {{0xED, photoshop, 1}, {0xFE, {'c'}, 1}}},
        {"content after 300 segments of each unknown APPn",
         [&](Bytes& to)
         {
             for (int marker = 0xE3; marker <= 0xEF; ++marker)
                 repeat(to, marker, unknown, 300);
             addProfile(to);
             appendSegment(to, 0xE1, exif);
             appendSegment(to, 0xED, photoshop);
         },
         true,
         {{0xEC, unknown, 256}, {0xE1, exif, 1}, {0xED, photoshop, 1}}},
        {"300 Exif blocks, then a profile and XMP",
         [&](Bytes& to)
         {
             repeat(to, 0xE1, exif, 300);
             addProfile(to);
             appendSegment(to, 0xE1, xmp);
         },
         true,
         {{0xE1, exif, 256}, {0xE1, xmp, 1}}},
        {"300 chunks of a profile: the kind's bound",
         [&](Bytes& to)
         {
             addProfile(to);
             addProfile(to);
             appendSegment(to, 0xE1, xmp);
         },
         false,
         {{0xE2, {'I', 'C', 'C', '_'}, 256}, {0xE1, xmp, 1}}},
    };
    SafeJpegImageFormat jpeg;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Bytes file = jpegWithSegments(c.segments);
        const juce::Image back = decode(jpeg, juce::MemoryBlock(file.data(), file.size()));
        ASSERT_TRUE(back.isValid());
        const juce::NamedValueSet& properties = *back.getProperties();
        if (c.wholeProfile)
        {
            EXPECT_TRUE(IccProfile::joinJpegChunks(properties) == profile) << "the profile is not whole";
        }
        const auto& kept = ImageCodecProperties::jpegSegmentsOf(properties);
        for (const auto& [marker, prefix, count] : c.counts)
        {
            const size_t found =
                size_t(std::count_if(kept.begin(), kept.end(),
                                     [&](const JpegMarkerSegment& s)
                                     {
                                         return s.marker == marker && s.payload.size() >= prefix.size() &&
                                                std::equal(prefix.begin(), prefix.end(), s.payload.begin());
                                     }));
            EXPECT_EQ(found, count) << std::hex << marker;
        }
    }
}

// The bytes of segments that carry no content are bounded too: full
// segments fill the bound, and what does not fit in what is left is dropped
// while a smaller one fits. Content is bounded apart from them.
TEST(ImageCodecProperties, TheBytesOfOtherSegmentsAreBoundedApartFromContent)
{
    using Keeper = ImageCodecProperties::JpegSegmentKeeper;
    Keeper keeper;
    const Bytes full(Keeper::mostSegmentBytes, 1);
    const size_t fullOnes = Keeper::mostOtherBytes / full.size();
    for (size_t i = 0; i < fullOnes; ++i)
        ASSERT_TRUE(keeper.add(0xE2 + int(i % 3), full.data(), full.size())) << i;
    const size_t left = Keeper::mostOtherBytes - fullOnes * full.size();
    EXPECT_FALSE(keeper.add(0xE5, full.data(), left + 1));
    EXPECT_TRUE(keeper.add(0xE5, full.data(), left));
    EXPECT_FALSE(keeper.add(0xE6, full.data(), 1));
    EXPECT_TRUE(keeper.add(0xE6, full.data(), 0));
    // Content still fits: a full comment, a full ICC chunk.
    EXPECT_TRUE(keeper.add(0xFE, full.data(), full.size()));
    Bytes chunk = IccProfiles::jpegChunks(IccProfiles::make("mntr", "RGB "), 65000)[0];
    EXPECT_TRUE(keeper.add(0xE2, chunk.data(), chunk.size()));
    // No segment holds more than its length can state.
    Keeper fresh;
    Bytes tooLong(Keeper::mostSegmentBytes + 1, 1);
    EXPECT_FALSE(fresh.add(0xFE, tooLong.data(), tooLong.size()));
}

// A JPEG that states no resolution reads without one, and one saved from
// an image without a resolution states none: no unit, square pixels.
TEST(ImageCodecProperties, JpegWithoutResolutionStatesNone)
{
    SafeJpegImageFormat jpeg;
    juce::MemoryBlock bytes = encode(jpeg, photo(8, 6));
    // Cut the encoder's JFIF segment out: SOI, then straight to the tables.
    const auto* d = static_cast<const uint8_t*>(bytes.getData());
    ASSERT_EQ(d[3], 0xE0);
    const size_t jfifLength = (size_t(d[4]) << 8) | d[5];
    juce::MemoryBlock bare(d, 2);
    bare.append(d + 4 + jfifLength, bytes.getSize() - 4 - jfifLength);
    const juce::Image back = decode(jpeg, bare);
    ASSERT_TRUE(back.isValid());
    EXPECT_TRUE(ImageCodecProperties::jpegSegmentsOf(*back.getProperties()).empty());
    EXPECT_FALSE(back.getProperties()->contains("resX"));
    EXPECT_FALSE(back.getProperties()->contains("resY"));
    const Bytes density(d + 13, d + 18);
    EXPECT_EQ(density, (Bytes{0, 0, 1, 0, 1}));
}

TEST(ImageCodecProperties, ExifMarkedUprightOnlyWhereTheSegmentAllows)
{
    struct Case
    {
        const char* what;
        Bytes payload;
        bool changed;
    };
    Bytes cutShort = exifPayload(true, {{0x0112, 3, 1, 6}});
    cutShort.resize(cutShort.size() - 10);
    Bytes farDirectory = exifPayload(false, {{0x0112, 3, 1, 8}});
    farDirectory[6 + 4] = 0x7F; // first directory far past the end
    Bytes manyEntries = exifPayload(true, {{0x0112, 3, 1, 3}});
    manyEntries[6 + 8] = 0xFF; // more entries than the segment holds
    const Case cases[] = {
        {"little-endian", exifPayload(true, {{0x010F, 2, 4, 0}, {0x0112, 3, 1, 6}}), true},
        {"big-endian", exifPayload(false, {{0x0112, 3, 1, 8}}), true},
        {"already upright", exifPayload(true, {{0x0112, 3, 1, 1}}), true},
        {"no orientation", exifPayload(true, {{0x010F, 2, 4, 0}}), false},
        {"orientation as a LONG, as some writers store it", exifPayload(true, {{0x0112, 4, 1, 6}}), true},
        {"cut short", cutShort, false},
        {"directory past the end", farDirectory, false},
        {"entry count past the end", manyEntries, false},
        {"not Exif", Bytes{'X', 'M', 'P', 0, 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0}, false},
        {"empty", Bytes{}, false},
    };
    for (const Case& c : cases)
    {
        Bytes payload = c.payload;
        const Bytes before = payload;
        EXPECT_EQ(ImageCodecProperties::markExifUpright(payload.data(), payload.size()), c.changed) << c.what;
        if (c.changed)
            EXPECT_EQ(orientationOf(payload), 1) << c.what;
        else
            EXPECT_EQ(payload, before) << c.what << ": a segment that is not changed stays byte for byte";
    }
}

// A PNG's orientation is read from its first eXIf chunk before the image
// data, where viewers read it; a chunk that states none, or whose offsets
// and counts do not fit its data or the file, leaves the photo as stored.
TEST(ImageCodecProperties, PngOrientationComesFromItsExifChunk)
{
    struct Chunk
    {
        Bytes exif; // the chunk's data: Exif from its TIFF header on
        bool afterImageData = false;
        uint32_t claimedLength = 0; // when not 0, the length field says this
    };
    struct Case
    {
        const char* what;
        std::vector<Chunk> chunks;
        int orientation; // 0: no "exifOrientation" property
    };
    // The chunk's data, without the "Exif\0\0" an APP1 segment starts with.
    auto tiffOf = [](Bytes payload)
    { return Bytes(payload.begin() + std::min<size_t>(6, payload.size()), payload.end()); };
    Bytes cutShort = tiffOf(exifPayload(true, {{0x0112, 3, 1, 6}}));
    cutShort.resize(cutShort.size() - 10);
    Bytes farDirectory = tiffOf(exifPayload(false, {{0x0112, 3, 1, 8}}));
    farDirectory[4] = 0x7F;
    Bytes manyEntries = tiffOf(exifPayload(true, {{0x0112, 3, 1, 3}}));
    manyEntries[8] = 0xFF;
    const Case cases[] = {
        {"little-endian", {{tiffOf(exifPayload(true, {{0x010F, 2, 4, 0}, {0x0112, 3, 1, 6}}))}}, 6},
        {"big-endian", {{tiffOf(exifPayload(false, {{0x0112, 3, 1, 8}}))}}, 8},
        {"upright", {{tiffOf(exifPayload(true, {{0x0112, 3, 1, 1}}))}}, 0},
        {"no orientation", {{tiffOf(exifPayload(true, {{0x010F, 2, 4, 0}}))}}, 0},
        {"a value past 8", {{tiffOf(exifPayload(true, {{0x0112, 3, 1, 9}}))}}, 0},
        {"orientation as a LONG, as a JPEG's is read", {{tiffOf(exifPayload(true, {{0x0112, 4, 1, 6}}))}}, 6},
        {"cut short", {{cutShort}}, 0},
        {"directory past the end", {{farDirectory}}, 0},
        {"entry count past the end", {{manyEntries}}, 0},
        {"no TIFF header", {{Bytes{'I', 'I', 42}}}, 0},
        {"after the image data", {{tiffOf(exifPayload(true, {{0x0112, 3, 1, 6}})), true}}, 0},
        {"the first of two",
         {{tiffOf(exifPayload(true, {{0x0112, 3, 1, 3}}))}, {tiffOf(exifPayload(true, {{0x0112, 3, 1, 6}}))}},
         3},
        {"a length past the end of the file", {{tiffOf(exifPayload(true, {{0x0112, 3, 1, 6}})), false, 0x7FFFFFF0}}, 0},
    };
    SafePngImageFormat png;
    const juce::MemoryBlock plain = encode(png, photo(4, 3));
    const auto* d = static_cast<const uint8_t*>(plain.getData());
    const size_t idat = size_t(std::search(d, d + plain.getSize(), "IDAT", "IDAT" + 4) - d) - 4;
    const size_t iend = size_t(std::search(d, d + plain.getSize(), "IEND", "IEND" + 4) - d) - 4;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes before(d, d + idat), between(d + idat, d + iend);
        for (const Chunk& chunk : c.chunks)
        {
            Bytes& to = chunk.afterImageData ? between : before;
            const size_t at = to.size();
            PngBytes::appendChunk(to, "eXIf", chunk.exif);
            if (chunk.claimedLength != 0)
                for (int i = 0; i < 4; ++i)
                    to[at + size_t(i)] = uint8_t(chunk.claimedLength >> (24 - 8 * i));
        }
        Bytes file = before;
        file.insert(file.end(), between.begin(), between.end());
        file.insert(file.end(), d + iend, d + plain.getSize());
        juce::NamedValueSet properties;
        ImageCodecProperties::readPngProperties(file.data(), file.size(), properties);
        EXPECT_EQ(int(properties.getWithDefault("exifOrientation", 0)), c.orientation);
    }
}

// A PNG states its resolution in its pHYs chunk, in its eXIf chunk, or in
// both: pHYs first, unless it states only an aspect ratio and the Exif a size
// per unit. Exif's numbers are read as a JPEG's are (no unit entry means
// inches, one number alone stands for both), and only where they lie whole in
// the chunk and are positive.
TEST(ImageCodecProperties, PngResolutionComesFromItsPhysOrItsExifChunk)
{
    using Unit = ImageResolution::Unit;
    using Entries = std::vector<ExifFixtures::Entry>;
    const auto exifChunk = [](bool motorola, const std::function<Entries(const ExifFixtures::Builder&)>& entries)
    {
        const ExifFixtures::Builder b(motorola);
        const Bytes section = b.section({{entries(b)}});
        return Bytes(section.begin() + 8, section.end()); // from the TIFF header on
    };
    const auto physChunk = [](uint32_t x, uint32_t y, uint8_t unit)
    {
        Bytes data;
        PngBytes::appendBig32(data, x);
        PngBytes::appendBig32(data, y);
        data.push_back(unit);
        return data;
    };
    const auto dpi = [](uint32_t x, uint32_t y, uint16_t unit)
    {
        return [=](const ExifFixtures::Builder& b)
        {
            return Entries{b.shortEntry(0x0112, 6), b.rationalEntry(0x011A, x, 1), b.rationalEntry(0x011B, y, 1),
                           b.shortEntry(0x0128, unit)};
        };
    };
    const struct
    {
        const char* what;
        Bytes phys; // empty: none
        std::function<Entries(const ExifFixtures::Builder&)> exif;
        bool exifAfterImageData;
        ImageResolution expected;
    } cases[] = {
        {"Exif alone", {}, dpi(300, 150, 2), false, {Unit::inch, 300, 150}},
        {"Exif per cm, X alone",
         {},
         [](auto& b) {
             return Entries{b.rationalEntry(0x011A, 240, 1), b.shortEntry(0x0128, 3)};
         },
         false,
         {Unit::centimetre, 240, 240}},
        {"Exif without a unit entry",
         {},
         [](auto& b) {
             return Entries{b.rationalEntry(0x011A, 96, 1), b.rationalEntry(0x011B, 96, 1)};
         },
         false,
         {Unit::inch, 96, 96}},
        {"Exif of 1/0",
         {},
         [](auto& b) {
             return Entries{b.rationalEntry(0x011A, 1, 0), b.rationalEntry(0x011B, 1, 0)};
         },
         false,
         {}},
        {"Exif's value outside the chunk",
         {},
         [](auto& b)
         {
             ExifFixtures::Entry outside{0x011A, ExifFixtures::kRational, 1, b.u32(0x7FFFFFF0)};
             outside.rawValueField = true;
             return Entries{outside};
         },
         false,
         {}},
        {"Exif after the image data", {}, dpi(300, 150, 2), true, {}},
        {"pHYs per metre before Exif", physChunk(11811, 11811, 1), dpi(72, 72, 2), false, {Unit::inch, 300, 300}},
        {"Exif per unit before a pHYs ratio", physChunk(3, 2, 0), dpi(72, 36, 2), false, {Unit::inch, 72, 36}},
        {"a pHYs ratio before an Exif one", physChunk(3, 2, 0), dpi(1, 2, 1), false, {Unit::none, 3, 2}},
        {"an Exif ratio alone", {}, dpi(1, 2, 1), false, {Unit::none, 1, 2}},
    };
    SafePngImageFormat png;
    const juce::MemoryBlock plain = encode(png, photo(4, 3));
    const auto* d = static_cast<const uint8_t*>(plain.getData());
    const size_t idat = size_t(std::search(d, d + plain.getSize(), "IDAT", "IDAT" + 4) - d) - 4;
    const size_t iend = size_t(std::search(d, d + plain.getSize(), "IEND", "IEND" + 4) - d) - 4;
    for (const bool motorola : {false, true})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (motorola ? ", Motorola order" : ", Intel order"));
            Bytes before(d, d + idat), between(d + idat, d + iend);
            PngBytes::appendChunk(c.exifAfterImageData ? between : before, "eXIf", exifChunk(motorola, c.exif));
            if (!c.phys.empty())
                PngBytes::appendChunk(before, "pHYs", c.phys);
            Bytes file = before;
            file.insert(file.end(), between.begin(), between.end());
            file.insert(file.end(), d + iend, d + plain.getSize());
            juce::NamedValueSet properties;
            ImageCodecProperties::readPngProperties(file.data(), file.size(), properties);
            const ImageResolution read = ImageResolution::fromProperties(properties);
            EXPECT_TRUE(read == c.expected) << int(read.unit) << " " << read.x << " x " << read.y;
        }
}

TEST(ImageCodecProperties, LoadingATurnedPhotoMarksItsExifUpright)
{
    // A photo stored on its side with orientation 6: the loader turns the
    // pixels and the kept Exif then says upright.
    SafeJpegImageFormat jpeg;
    juce::Image sideways = photo(8, 6);
    const Bytes exif = exifPayload(false, {{0x0112, 3, 1, 6}});
    ImageCodecProperties::setJpegSegments(*sideways.getProperties(), {{0xE1, exif}});
    const juce::File file = TestEnvironment::makeTempFolder("codec").getChildFile("sideways.jpg");
    const juce::MemoryBlock bytes = encode(jpeg, sideways);
    ASSERT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));

    juce::NamedValueSet properties;
    SxRef<SxImageRgbaBytes> image = loadSxImageFromFile(file, nullptr, nullptr, &properties);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 6);
    EXPECT_EQ(image->height, 8);
    const auto& kept = ImageCodecProperties::jpegSegmentsOf(properties);
    ASSERT_EQ(kept.size(), 2u); // the JFIF and the Exif
    EXPECT_EQ(orientationOf(kept[1].payload), 1);
}

// The numbers of an Exif block mean the same to every reader of it: the JPEG
// reader that loads a photo, the reader of a PNG's eXIf chunk, and the
// fitting of a painting's block, which keeps what they read and leaves out
// what they read as none. One number alone stands for both; an X or Y of no
// size means no resolution at all; the unit and the orientation are whole
// numbers in their range, of whatever number type.
TEST(ImageCodecProperties, EveryReaderOfExifReadsItsNumbersAlike)
{
    using Unit = ImageResolution::Unit;
    using Entries = std::vector<ExifFixtures::Entry>;
    using ExifFixtures::Builder;
    using ExifFixtures::Entry;
    const auto entry = [](uint16_t tag, uint16_t format, std::vector<uint8_t> value)
    {
        value.resize(std::max<size_t>(value.size(), 4), 0);
        return Entry{tag, format, 1, value};
    };
    const struct
    {
        const char* what;
        std::function<Entries(const Builder&)> entries;
        ImageResolution resolution;
        int orientation;
    } cases[] = {
        {"300 x 150 dpi, orientation 6",
         [](auto& b)
         {
             return Entries{b.shortEntry(0x0112, 6), b.rationalEntry(0x011A, 300, 1), b.rationalEntry(0x011B, 150, 1),
                            b.shortEntry(0x0128, 2)};
         },
         {Unit::inch, 300, 150},
         6},
        {"X alone stands for both",
         [](auto& b) {
             return Entries{b.rationalEntry(0x011A, 300, 1), b.shortEntry(0x0128, 3)};
         },
         {Unit::centimetre, 300, 300},
         0},
        {"Y alone, no unit: inches",
         [](auto& b) { return Entries{b.rationalEntry(0x011B, 145, 2)}; },
         {Unit::inch, 72.5, 72.5},
         0},
        {"X 300 beside Y 1/0: none",
         [](auto& b) {
             return Entries{b.rationalEntry(0x011A, 300, 1), b.rationalEntry(0x011B, 1, 0)};
         },
         {},
         0},
        {"X 0/0 beside Y 300: none",
         [](auto& b) {
             return Entries{b.rationalEntry(0x011A, 0, 0), b.rationalEntry(0x011B, 300, 1)};
         },
         {},
         0},
        {"X below zero: none",
         [](auto& b)
         {
             return Entries{Entry{0x011A, ExifFixtures::kSRational, 1, b.rationals({{uint32_t(-300), 1}})},
                            b.rationalEntry(0x011B, 300, 1)};
         },
         {},
         0},
        {"X of two values: none",
         [](auto& b)
         {
             return Entries{Entry{0x011A, ExifFixtures::kRational, 2, b.rationals({{300, 1}, {300, 1}})},
                            b.rationalEntry(0x011B, 300, 1)};
         },
         {},
         0},
        {"SHORT and LONG numbers, orientation as a LONG",
         [](auto& b) {
             return Entries{b.longEntry(0x0112, 8), b.shortEntry(0x011A, 96), b.longEntry(0x011B, 48),
                            b.shortEntry(0x0128, 2)};
         },
         {Unit::inch, 96, 48},
         8},
        {"a unit past every int: inches, unconverted",
         [](auto& b) {
             return Entries{b.rationalEntry(0x011A, 300, 1), b.rationalEntry(0x011B, 300, 1),
                            b.longEntry(0x0128, 0xE0000000)};
         },
         {Unit::inch, 300, 300},
         0},
        {"a unit no reader knows: inches, as libtiff reads it",
         [](auto& b) {
             return Entries{b.rationalEntry(0x011A, 300, 1), b.rationalEntry(0x011B, 300, 1), b.shortEntry(0x0128, 4)};
         },
         {Unit::inch, 300, 300},
         0},
        {"a unit of 0: inches",
         [](auto& b) {
             return Entries{b.rationalEntry(0x011A, 300, 1), b.rationalEntry(0x011B, 300, 1), b.shortEntry(0x0128, 0)};
         },
         {Unit::inch, 300, 300},
         0},
        {"a unit stored twice: the first",
         [=](const Builder& b)
         {
             return Entries{b.rationalEntry(0x011A, 300, 1), b.rationalEntry(0x011B, 150, 1),
                            Entry{0x0128, ExifFixtures::kShort, 2, b.u16s({3, 2})}};
         },
         {Unit::centimetre, 300, 150},
         0},
        {"orientation stored twice as SHORTs: the first",
         [=](const Builder& b) {
             return Entries{Entry{0x0112, ExifFixtures::kShort, 2, b.u16s({6, 6})}};
         },
         {},
         6},
        {"orientation stored twice as LONGs: the first",
         [=](const Builder& b) {
             return Entries{Entry{0x0112, ExifFixtures::kLong, 2, b.u32s({8, 3})}};
         },
         {},
         8},
        {"a bare ratio",
         [](auto& b) {
             return Entries{b.rationalEntry(0x011A, 3, 1), b.rationalEntry(0x011B, 2, 1), b.shortEntry(0x0128, 1)};
         },
         {Unit::none, 3, 2},
         0},
        {"orientation as a RATIONAL", [](auto& b) { return Entries{b.rationalEntry(0x0112, 5, 1)}; }, {}, 5},
        {"orientation as a BYTE",
         [=](const Builder&) { return Entries{entry(0x0112, ExifFixtures::kByte, {7})}; },
         {},
         7},
        {"orientation 9", [](auto& b) { return Entries{b.shortEntry(0x0112, 9)}; }, {}, 0},
        {"orientation as text",
         [=](const Builder&) {
             return Entries{entry(0x0112, ExifFixtures::kAscii, {'6', 0})};
         },
         {},
         0},
    };
    setExifMessagesSuppressed(true);
    for (const bool motorola : {false, true})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (motorola ? ", Motorola order" : ", Intel order"));
            const Builder b(motorola);
            const Bytes section = b.section({{c.entries(b)}});
            const Bytes payload(section.begin() + 2, section.end());
            const auto describe = [](const ImageResolution& r)
            { return juce::String(int(r.unit)) + " " + juce::String(r.x) + " x " + juce::String(r.y); };

            // As a JPEG's.
            Bytes jpeg = ExifFixtures::jpegHeaders({ExifFixtures::app1(section)});
            std::FILE* file = fmemopen(jpeg.data(), jpeg.size(), "rb");
            resetJpegSections();
            ASSERT_EQ(readJpegSections(file, kJpegReadForLoading), 1);
            std::fclose(file);
            const JpegImageInfo& info = getJpegImageInfo();
            const ImageResolution jpegRead =
                info.resolutionUnit == 0
                    ? ImageResolution{}
                    : ImageResolution::fromTiffUnit(info.resolutionUnit, info.xResolution, info.yResolution);
            EXPECT_EQ(describe(jpegRead), describe(c.resolution)) << "the JPEG reader";
            EXPECT_EQ(info.exifOrientation, c.orientation) << "the JPEG reader";

            // As a PNG's eXIf chunk.
            const ImageResolution pngRead =
                ImageCodecProperties::readExifResolution(payload.data() + 6, payload.size() - 6);
            EXPECT_EQ(describe(pngRead), describe(c.resolution)) << "the eXIf reader";
            EXPECT_EQ(ImageCodecProperties::readExifOrientation(payload.data() + 6, payload.size() - 6), c.orientation)
                << "the eXIf reader";

            // Fitted for a painting that states what was read: it reads the same.
            Bytes fitted = payload;
            ASSERT_TRUE(fitExifToImage(fitted, 40, 30, c.resolution));
            EXPECT_EQ(describe(ImageCodecProperties::readExifResolution(fitted.data() + 6, fitted.size() - 6)),
                      describe(c.resolution))
                << "the fitted block";
        }
    setExifMessagesSuppressed(false);
    discardJpegSections();
}
