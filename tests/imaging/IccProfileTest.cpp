/*
 * Follows colour profiles from raw bytes to image files and back. One set of tests judges the
 * profile bytes and joins the pieces a JPEG splits them into; the other writes paintings in
 * several formats and decodes hand-built PNG data. A profile is carried only when it is sound and
 * describes RGB numbers, and an empty byte vector stands for having none. A rejected profile must
 * not cost the picture, so the file tests also check that the image itself survives.
 */
#include "imaging/IccProfile.h"
#include "ImageTestHelpers.h"
#include "imaging/ImageCodecProperties.h"
#include "imaging/ImageFileWriter.h"
#include "imaging/SafePngImageFormat.h"
#include "imaging/SxImageFiles.h"
#include "support/IccProfiles.h"
#include "support/PngBytes.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>

namespace
{
using Bytes = std::vector<uint8_t>;

// The kept segments of a JPEG photo as its reader keeps them.
juce::NamedValueSet keptSegments(const std::vector<std::pair<int, Bytes>>& segments)
{
    // Segments keep the order in which the caller lists them, which lets the cases below put
    // chunks out of sequence.
    juce::NamedValueSet properties;
    std::vector<JpegMarkerSegment> list;
    for (const auto& [marker, payload] : segments)
        list.push_back({marker, payload});
    ImageCodecProperties::setJpegSegments(properties, std::move(list));
    return properties;
}

// Where a PNG states that it is sRGB, besides its profile.
enum class SrgbChunk
{
    none,
    beforeProfile,
    afterProfile
};

// A 2 x 1 PNG with an iCCP chunk holding the profile as given, sound or not.
Bytes pngWithProfileChunk(const Bytes& profile, SrgbChunk srgb = SrgbChunk::none)
{
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PngBytes::appendBig32(header, 2);
    PngBytes::appendBig32(header, 1);
    // Eight bits per channel and colour type 2, plain RGB; the zeros are the standard compression
    // and filter methods and no interlacing.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    PngBytes::appendChunk(png, "IHDR", header);
    // The chunk opens with the profile's name, the zero that ends it and compression method 0,
    // followed by the zlib data.
    Bytes iccp = {'p', 'h', 'o', 't', 'o', 0, 0};
    uLongf packedSize = compressBound(uLong(profile.size()));
    // The buffer has the worst-case size. compress then sets packedSize to the bytes really used,
    // and only those are appended.
    Bytes packed(packedSize);
    compress(packed.data(), &packedSize, profile.data(), uLong(profile.size()));
    iccp.insert(iccp.end(), packed.begin(), packed.begin() + long(packedSize));
    // Rendering intent 0, perceptual.
    if (srgb == SrgbChunk::beforeProfile)
        PngBytes::appendChunk(png, "sRGB", {0});
    // Colour chunks must come before IDAT, so both placements of sRGB stay ahead of the pixel
    // data.
    PngBytes::appendChunk(png, "iCCP", iccp);
    if (srgb == SrgbChunk::afterProfile)
        PngBytes::appendChunk(png, "sRGB", {0});
    // One row: filter type 0, then the pixels (200, 30, 30) and (20, 40, 220), 1 + 2 · 3 = 7
    // bytes.
    const Bytes rows = {0, 200, 30, 30, 20, 40, 220};
    uLongf rowsSize = compressBound(uLong(rows.size()));
    Bytes packedRows(rowsSize);
    compress(packedRows.data(), &rowsSize, rows.data(), uLong(rows.size()));
    // Without this cut the unused end of the worst-case buffer would go into IDAT as stray bytes.
    packedRows.resize(rowsSize);
    PngBytes::appendChunk(png, "IDAT", packedRows);
    PngBytes::appendChunk(png, "IEND", {});
    return png;
}
} // namespace

TEST(IccProfile, OnlyASoundProfileOfRgbNumbersDescribesThePainting)
{
    const Bytes rgb = IccProfiles::make("mntr", "RGB ");
    struct Case
    {
        const char* name;
        std::function<void(Bytes&)> change;
        bool describesRgb;
    };
    // The offsets are those of an ICC header: 0 the stated size, 12 the class, 16 the colour
    // space, 20 the connection space, 36 the signature and 128 the tag count. Tag entries of 12
    // bytes start at 132, so 152 is the size field of the second one (132 + 12 + 8). A size equal
    // to the whole profile cannot fit behind any offset above 0.
    const Case cases[] = {
        {"display RGB", [](Bytes&) {}, true},
        {"scanner RGB with a Lab connection",
         [](Bytes& p) { std::memcpy(&p[12], "scnr", 4), std::memcpy(&p[20], "Lab ", 4); }, true},
        {"colour space RGB", [](Bytes& p) { std::memcpy(&p[12], "spac", 4); }, true},
        {"CMYK", [](Bytes& p) { std::memcpy(&p[16], "CMYK", 4); }, false},
        {"grey", [](Bytes& p) { std::memcpy(&p[16], "GRAY", 4); }, false},
        {"device link", [](Bytes& p) { std::memcpy(&p[12], "link", 4); }, false},
        {"no profile signature", [](Bytes& p) { std::memcpy(&p[36], "ascp", 4); }, false},
        {"states more than it holds", [](Bytes& p) { IccProfiles::putBig32(p, 0, uint32_t(p.size() + 4)); }, false},
        {"cut short", [](Bytes& p) { p.resize(p.size() - 8); }, false},
        {"a tag past its end", [](Bytes& p) { IccProfiles::putBig32(p, 152, uint32_t(p.size())); }, false},
        {"a tag table past its end", [](Bytes& p) { IccProfiles::putBig32(p, 128, 0x7FFFFFFF); }, false},
        {"no more than a header", [](Bytes& p) { p.resize(128), IccProfiles::putBig32(p, 0, 128); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case damages its own copy, so one change does not leak into the next.
        Bytes profile = rgb;
        c.change(profile);
        EXPECT_EQ(IccProfile::describesRgb(profile.data(), profile.size()), c.describesRgb);
    }
    // No bytes at all is a plain no; the header must not be read before the size is checked.
    EXPECT_FALSE(IccProfile::describesRgb(nullptr, 0));
}

TEST(IccProfile, JpegChunksJoinByTheirSequenceNumbers)
{
    const Bytes profile = IccProfiles::make("mntr", "RGB ", 3000);
    // The header and tags add to the 3000 bytes asked for, which is why pieces of 1000 come to
    // four and not three.
    const auto chunks = IccProfiles::jpegChunks(profile, 1000); // four chunks
    ASSERT_EQ(chunks.size(), 4u);
    // Other data may use APP2 too. It has to be passed over, not taken for a broken piece of the
    // profile.
    const Bytes multiPicture = {'M', 'P', 'F', 0, 1, 2, 3, 4};
    Bytes wrongCount = chunks[2];
    // A chunk starts with a 12-byte identifier; byte 12 is its number, counted from 1, and byte 13
    // the total. This one claims five where its neighbours say four.
    wrongCount[13] = 5;
    Bytes sequenceZero = chunks[0];
    sequenceZero[12] = 0;
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, Bytes>> segments;
        bool whole;
    };
    // Joining is all or nothing: a gap, a repeat or a disagreement gives no profile rather than
    // part of one. File order does not matter, as the sequence numbers decide.
    const Case cases[] = {
        {"in order among other segments",
         {{0xE1, {'E', 'x', 'i', 'f', 0, 0}},
          {0xE2, chunks[0]},
          {0xE2, multiPicture},
          {0xE2, chunks[1]},
          {0xE2, chunks[2]},
          {0xFE, {'h', 'i'}},
          {0xE2, chunks[3]}},
         true},
        {"last first", {{0xE2, chunks[3]}, {0xE2, chunks[2]}, {0xE2, chunks[1]}, {0xE2, chunks[0]}}, true},
        {"one missing", {{0xE2, chunks[0]}, {0xE2, chunks[1]}, {0xE2, chunks[3]}}, false},
        {"one twice",
         {{0xE2, chunks[0]}, {0xE2, chunks[1]}, {0xE2, chunks[1]}, {0xE2, chunks[2]}, {0xE2, chunks[3]}},
         false},
        {"counts that disagree", {{0xE2, chunks[0]}, {0xE2, chunks[1]}, {0xE2, wrongCount}, {0xE2, chunks[3]}}, false},
        {"sequence number 0", {{0xE2, sequenceZero}, {0xE2, chunks[1]}, {0xE2, chunks[2]}, {0xE2, chunks[3]}}, false},
        {"in another segment than APP2",
         {{0xE3, chunks[0]}, {0xE3, chunks[1]}, {0xE3, chunks[2]}, {0xE3, chunks[3]}},
         false},
        {"none", {{0xE2, multiPicture}}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const juce::NamedValueSet properties = keptSegments(c.segments);
        EXPECT_EQ(IccProfile::joinJpegChunks(properties), c.whole ? profile : Bytes());
        EXPECT_EQ(IccProfile::rgbProfileOfPhoto(properties), c.whole ? profile : Bytes());
    }
    // Joined whole, but of CMYK numbers: not for an RGB painting.
    const Bytes cmyk = IccProfiles::make("prtr", "CMYK", 3000);
    const auto cmykChunks = IccProfiles::jpegChunks(cmyk, 1000);
    const juce::NamedValueSet cmykPhoto =
        keptSegments({{0xE2, cmykChunks[0]}, {0xE2, cmykChunks[1]}, {0xE2, cmykChunks[2]}, {0xE2, cmykChunks[3]}});
    // Joining looks only at the chunks and not at the colour space; rgbProfileOfPhoto is the step
    // that turns CMYK away.
    EXPECT_EQ(IccProfile::joinJpegChunks(cmykPhoto), cmyk);
    EXPECT_TRUE(IccProfile::rgbProfileOfPhoto(cmykPhoto).empty());
}

TEST(IccProfile, EveryWriterCarriesAnRgbProfileAndNoOther)
{
    const juce::File folder = TestEnvironment::makeTempFolder("icc-writers");
    const auto image = ImageTestHelpers::makeRandom(37, 21, 7);
    // Setting alpha to 255 makes the random pixels opaque. JPEG has no alpha, and the byte
    // comparison below should not depend on how partly transparent colours are rounded.
    for (int32_t y = 0; y < image->height; ++y)
        for (int32_t x = 0; x < image->width; ++x)
            image->setPixel(image->getPixel(x, y) | ColourWord::make(255, 0, 0, 0), x, y);
    // The last four bytes are gone but the header still states the old size.
    Bytes damaged = IccProfiles::make("mntr", "RGB ");
    damaged.resize(damaged.size() - 4);
    struct Profile
    {
        const char* name;
        Bytes bytes;
        bool carried;
    };
    // A JPEG segment holds at most 65533 bytes after its length field, or 65519 of profile after
    // the 14-byte chunk header. Two hold 131038, so 150000 needs a third.
    const Profile profiles[] = {
        {"small RGB", IccProfiles::make("mntr", "RGB "), true},
        // Three APP2 chunks in a JPEG.
        {"large RGB", IccProfiles::make("mntr", "RGB ", 150000), true},
        {"CMYK", IccProfiles::make("prtr", "CMYK"), false},
        {"grey", IccProfiles::make("mntr", "GRAY"), false},
        {"damaged", damaged, false},
    };
    // PNG through libpng's rows and through the painting's bands.
    const std::pair<const char*, int> writers[] = {{".jpg", -1}, {".png", -1}, {".png", 1}, {".tif", -1}};
    for (const auto& [ending, pngLevel] : writers)
        for (const Profile& p : profiles)
        {
            SCOPED_TRACE(juce::String(ending) + " " + juce::String(pngLevel) + " " + p.name);
            // The profiles of one writer share a file name, so each write replaces the one before.
            // A profile left over from the previous case would show up as a failure.
            const juce::File file = folder.getChildFile(juce::String("painting") + ending);
            ImageWriteOptions options;
            options.iccProfile = p.bytes;
            options.pngCompressionLevel = pngLevel;
            juce::String reason;
            // Writing must succeed for the rejected profiles too; they are dropped without failing
            // the save.
            ASSERT_TRUE(writeImageFile(*image, file, options, &reason)) << reason;
            EXPECT_EQ(IccProfiles::profileOf(file), p.carried ? p.bytes : Bytes());
            const SxRef<SxImageRgbaBytes> back = loadSxImageFromFile(file);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->width, image->width);
            EXPECT_EQ(back->height, image->height);
            // JPEG is lossy, so for it only the size is compared.
            if (juce::String(ending) != ".jpg")
            {
                EXPECT_EQ(std::memcmp(back->pixels, image->pixels, image->byteCount()), 0) << "the pixels as written";
            }
        }
}

TEST(IccProfile, APngPhotosProfileIsKeptWithItsPixels)
{
    const Bytes rgb = IccProfiles::make("mntr", "RGB ", 500);
    Bytes statesMore = rgb;
    // The stated size is now 100 bytes more than the profile holds.
    IccProfiles::putBig32(statesMore, 0, uint32_t(statesMore.size() + 100));
    struct Case
    {
        const char* name;
        Bytes profile;
        bool kept;
        SrgbChunk srgb;
    };
    // A file may state sRGB besides its profile (PNG says it must not, some
    // writers do): the profile is kept all the same, whichever comes first.
    const Case cases[] = {
        {"RGB", rgb, true, SrgbChunk::none},
        {"RGB after an sRGB chunk", rgb, true, SrgbChunk::beforeProfile},
        {"RGB before an sRGB chunk", rgb, true, SrgbChunk::afterProfile},
        {"CMYK on RGB pixels", IccProfiles::make("prtr", "CMYK"), false, SrgbChunk::none},
        {"damaged", statesMore, false, SrgbChunk::none},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Bytes file = pngWithProfileChunk(c.profile, c.srgb);
        // The stream reads the vector's memory without copying it, so the vector has to outlive
        // the stream.
        juce::MemoryInputStream in(file.data(), file.size(), false);
        ImageDecodeReport report;
        SafePngImageFormat format;
        const juce::Image decoded = format.decodeReporting(in, report);
        // Even a damaged profile must leave a picture that decodes.
        ASSERT_TRUE(decoded.isValid()) << report.failure;
        // The first pixel comes back exactly as written: the profile is kept beside the pixels and
        // not applied to them.
        EXPECT_EQ(decoded.getPixelAt(0, 0), juce::Colour(200, 30, 30));
        EXPECT_EQ(IccProfile::rgbProfileOfPhoto(*decoded.getProperties()), c.kept ? rgb : Bytes());
    }
}
