#include "imaging/PresetFileHeader.h"
#include "imaging/ImageFileWriter.h"
#include "imaging/SafeJpegImageFormat.h"
#include "imaging/SxPropertySet.h"
#include "support/JpegBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <optional>

namespace
{
juce::MemoryBlock smallJpeg(int side = 16)
{
    SxImageRgbaBytes image(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            uint8_t* p = image.getRow(y) + x * 4;
            p[0] = 255;
            p[1] = 200;
            p[2] = uint8_t(x * 10);
            p[3] = 40;
        }
    juce::MemoryOutputStream out;
    EXPECT_TRUE(encodeImage(image, ImageFileType::jpeg, out));
    return out.getMemoryBlock();
}

// A picture whose left half is red and right half blue, encoded.
juce::MemoryBlock halvesPicture(int width, int height, ImageFileType type = ImageFileType::jpeg)
{
    SxImageRgbaBytes image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = image.getRow(y) + x * 4;
            const bool left = x < width / 2;
            p[0] = 255;
            p[1] = left ? 220 : 20;
            p[2] = 20;
            p[3] = left ? 20 : 220;
        }
    juce::MemoryOutputStream out;
    EXPECT_TRUE(encodeImage(image, type, out));
    return out.getMemoryBlock();
}

// The same picture as a progressive JPEG: in libjpeg's own scans, or in
// exactly the number of scans given.
juce::MemoryBlock progressiveHalves(int width, int height, int scans = 0)
{
    std::vector<uint8_t> row(size_t(width) * 3);
    for (int x = 0; x < width; ++x)
    {
        const bool left = x < width / 2;
        row[size_t(x) * 3] = left ? 220 : 20;
        row[size_t(x) * 3 + 1] = 20;
        row[size_t(x) * 3 + 2] = left ? 20 : 220;
    }
    const std::vector<uint8_t> bytes = jpegBytes(
        width, height, false, 90, true, [&](int) { return row.data(); }, scans);
    return juce::MemoryBlock(bytes.data(), bytes.size());
}

// The same JPEG bytes with another size written in its frame header: a file
// that claims a size its data do not hold.
juce::MemoryBlock claimingSize(juce::MemoryBlock jpeg, int width, int height)
{
    auto* bytes = static_cast<uint8_t*>(jpeg.getData());
    for (size_t i = 2; i + 9 < jpeg.getSize(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] >= 0xC0 && bytes[i + 1] <= 0xC2)
        {
            bytes[i + 5] = uint8_t(height >> 8);
            bytes[i + 6] = uint8_t(height);
            bytes[i + 7] = uint8_t(width >> 8);
            bytes[i + 8] = uint8_t(width);
            return jpeg;
        }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

// A "VER3" preset as the application writes it: header, one pair, thumbnail;
// the stored offset can be overridden to any value.
juce::MemoryBlock ver3Preset(const juce::MemoryBlock& jpeg, std::optional<int> storedOffset = {})
{
    juce::MemoryOutputStream out;
    out.write("VER3", 4);
    out.writeInt(0);
    out.writeInt(0);
    SxPropertySet set;
    set.setStringValue("mBrushSize", "0.5");
    set.writeToStream(out);
    const int offset = int(out.getPosition());
    out.write(jpeg.getData(), jpeg.getSize());
    juce::MemoryBlock bytes = out.getMemoryBlock();
    const int stored = storedOffset.value_or(offset);
    const int length = int(jpeg.getSize());
    bytes.copyFrom(&stored, 4, 4);
    bytes.copyFrom(&length, 8, 4);
    return bytes;
}
} // namespace

TEST(PresetFileHeader, FormsAndWhereTheirSettingsStart)
{
    struct Case
    {
        const char* bytes;
        PresetFileForm form;
        juce::int64 settings;
    };
    for (const Case& c : {Case{"VER2\1\0\0\0", PresetFileForm::ver2, 4}, Case{"VER3", PresetFileForm::ver3, 12},
                          Case{"<?xml version", PresetFileForm::propertyList, 0},
                          Case{"VE", PresetFileForm::propertyList, 0}, Case{"", PresetFileForm::propertyList, 0}})
    {
        juce::MemoryInputStream in(c.bytes, std::strlen(c.bytes), false);
        const PresetFileHeader header = readPresetFileHeader(in);
        EXPECT_EQ(header.form, c.form) << c.bytes;
        EXPECT_EQ(header.settingsOffset, c.settings) << c.bytes;
        EXPECT_FALSE(header.hasThumbnail()) << c.bytes;
    }
}

TEST(PresetFileHeader, EmbeddedThumbnailIsFoundAndItsSettingsStillRead)
{
    const juce::MemoryBlock jpeg = smallJpeg();
    const juce::MemoryBlock file = ver3Preset(jpeg);
    juce::MemoryInputStream in(file, false);
    const PresetFileHeader header = readPresetFileHeader(in);
    ASSERT_TRUE(header.hasThumbnail());
    EXPECT_EQ(header.thumbnailOffset + header.thumbnailLength, juce::int64(file.getSize()));
    EXPECT_EQ(readPresetThumbnailBytes(in), jpeg);
    const juce::Image thumbnail = loadPresetThumbnail(in);
    EXPECT_EQ(thumbnail.getWidth(), 16);

    ASSERT_TRUE(in.setPosition(header.settingsOffset));
    SxPropertySet set;
    set.readFromStream(in);
    EXPECT_EQ(set.getStringValue("mBrushSize", {}), "0.5");
}

TEST(PresetFileHeader, StoredOffsetsThatCannotBeTrustedGiveNoThumbnail)
{
    const juce::MemoryBlock jpeg = smallJpeg();
    const int size = int(ver3Preset(jpeg).getSize());
    // Inside the magic, inside the header, negative, at the end, past it.
    for (int offset : {0, 8, 11, -1, std::numeric_limits<int>::min(), size, size + 1, 0x7fffffff})
    {
        const juce::MemoryBlock file = ver3Preset(jpeg, offset);
        juce::MemoryInputStream in(file, false);
        EXPECT_FALSE(readPresetFileHeader(in).hasThumbnail()) << offset;
        EXPECT_TRUE(readPresetThumbnailBytes(in).isEmpty()) << offset;
        EXPECT_FALSE(loadPresetThumbnail(in).isValid()) << offset;
    }
    // An offset inside the pairs is inside the file: the bytes from there are
    // offered, and they are not a picture.
    const juce::MemoryBlock intoPairs = ver3Preset(jpeg, 12);
    juce::MemoryInputStream in(intoPairs, false);
    EXPECT_TRUE(readPresetFileHeader(in).hasThumbnail());
    EXPECT_FALSE(loadPresetThumbnail(in).isValid());
}

TEST(PresetFileHeader, ThumbnailLargerThanTheLimitIsRefused)
{
    juce::MemoryBlock big = smallJpeg();
    big.setSize(size_t(kMaxPresetThumbnailBytes) + 1, true);
    juce::MemoryInputStream in(ver3Preset(big), true);
    EXPECT_FALSE(readPresetFileHeader(in).hasThumbnail());

    // Cut short right after the magic: no fields, no thumbnail, no crash.
    juce::MemoryInputStream cut("VER3\x10\0", 6, false);
    const PresetFileHeader header = readPresetFileHeader(cut);
    EXPECT_EQ(header.form, PresetFileForm::ver3);
    EXPECT_FALSE(header.hasThumbnail());
}

TEST(PresetFileHeader, FilesThatCannotBeOpenedReadAsNothing)
{
    const juce::File missing = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("no-such.pre");
    EXPECT_EQ(readPresetFileHeader(missing).form, PresetFileForm::propertyList);
    EXPECT_FALSE(loadPresetThumbnail(missing).isValid());
}

// A thumbnail is decoded no larger than it takes to cover the square it is
// shown in, and one that claims more pixels than a thumbnail can have is
// refused before anything is decoded, whatever its data hold; one whose scans
// times pixels pass their bound is refused when it starts the scan too many
// (each scan is a pass over the whole picture, however small it is shown).
TEST(PresetFileHeader, ThumbnailsAreDecodedAtTheSizeTheyAreShownWithinAPixelBound)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        int shownSide;
        int width, height; // 0 x 0: refused
    };
    const Case cases[] = {
        {"as the program writes it, for the hover preview", halvesPicture(400, 400), 300, 300, 300},
        {"as the program writes it, at its own size", halvesPicture(400, 400), 400, 400, 400},
        {"wide, covering the square", halvesPicture(2000, 1000), 300, 750, 375},
        {"lower than the square", halvesPicture(800, 200), 300, 800, 200},
        {"smaller than the square", halvesPicture(100, 60), 300, 100, 60},
        {"photo-sized, at the pixel bound", halvesPicture(4096, 4096), 300, 512, 512},
        {"progressive, in libjpeg's 10 scans", progressiveHalves(1000, 800), 300, 375, 300},
        {"progressive, small, in 190 scans", progressiveHalves(400, 400, 190), 300, 300, 300},
        {"progressive, 2048 x 2048 in 16 scans, at the bound", progressiveHalves(2048, 2048, 16), 300, 512, 512},
        {"progressive, 2048 x 2048 in 17 scans", progressiveHalves(2048, 2048, 17), 300, 0, 0},
        {"progressive, 1024 x 1024 in 80 scans", progressiveHalves(1024, 1024, 80), 300, 0, 0},
        {"claiming one row past the bound", claimingSize(halvesPicture(64, 64), 4096, 4097), 300, 0, 0},
        {"claiming 16384 x 16384", claimingSize(halvesPicture(64, 64), 16384, 16384), 300, 0, 0},
        {"a PNG", halvesPicture(40, 40, ImageFileType::png), 300, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ImageDecodeReport report;
        const juce::Image image = decodeJpegToCover(c.bytes.getData(), c.bytes.getSize(), c.shownSide,
                                                    kMaxPresetThumbnailPixels, kMaxPresetThumbnailScanPixels, report);
        // The same through every way a preset's thumbnail is read.
        juce::MemoryInputStream embedded(ver3Preset(c.bytes), true);
        const juce::File beside = juce::File::createTempFile(".jpg");
        ASSERT_TRUE(beside.replaceWithData(c.bytes.getData(), c.bytes.getSize()));
        const juce::Image fromPreset = loadPresetThumbnail(embedded, c.shownSide);
        const juce::Image fromFile = loadPresetThumbnailFile(beside, c.shownSide);
        beside.deleteFile();
        if (c.width == 0)
        {
            EXPECT_FALSE(image.isValid());
            EXPECT_FALSE(fromPreset.isValid());
            EXPECT_FALSE(fromFile.isValid());
            continue;
        }
        ASSERT_TRUE(image.isValid()) << report.failure;
        EXPECT_EQ(image.getWidth(), c.width);
        EXPECT_EQ(image.getHeight(), c.height);
        const juce::Colour left = image.getPixelAt(c.width / 4, c.height / 2);
        const juce::Colour right = image.getPixelAt(c.width * 3 / 4, c.height / 2);
        EXPECT_GT(left.getRed(), 180);
        EXPECT_LT(left.getBlue(), 60);
        EXPECT_GT(right.getBlue(), 180);
        EXPECT_LT(right.getRed(), 60);
        EXPECT_EQ(fromPreset.getBounds(), image.getBounds());
        EXPECT_EQ(fromFile.getBounds(), image.getBounds());
    }
    // Refused for what it claims, not for the data missing behind it.
    ImageDecodeReport report;
    const juce::MemoryBlock claim = claimingSize(halvesPicture(64, 64), 16384, 16384);
    decodeJpegToCover(claim.getData(), claim.getSize(), 300, kMaxPresetThumbnailPixels, kMaxPresetThumbnailScanPixels,
                      report);
    EXPECT_TRUE(report.failure.contains("claims 16384 x 16384 pixels")) << report.failure;
    const juce::MemoryBlock manyScans = progressiveHalves(1024, 1024, 80);
    report = {};
    decodeJpegToCover(manyScans.getData(), manyScans.getSize(), 300, kMaxPresetThumbnailPixels,
                      kMaxPresetThumbnailScanPixels, report);
    EXPECT_TRUE(report.failure.contains("more than 64 scans")) << report.failure;
}
