#include "imaging/PresetFileHeader.h"
#include "imaging/ImageFileWriter.h"
#include "imaging/SxPropertySet.h"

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
