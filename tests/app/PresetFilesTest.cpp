/*
 * Settings are encoded, or preset bytes put together by hand, then written to a temporary folder
 * and read back through the header, thumbnail and settings readers, so that the byte layout and
 * the readers are held to each other. The helpers build the inputs: a small set, banded paintings
 * whose colours show which part survives, and pair streams or property lists of a chosen size.
 * Limits are tested both at the bound and past it, along with what a refused file does to a set
 * that already holds something. Preset names are checked without touching a file.
 */
#include "app/PresetFiles.h"

#include "imaging/PresetFileHeader.h"
#include "imaging/PropertiesFiles.h"
#include "imaging/SxImagePixelOps.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
SxPropertySet someSettings()
{
    SxPropertySet set;
    set.setIntValue("brushSize", 12);
    set.setStringValue("EffectName", "Riro Verir");
    return set;
}

// Reads a little-endian 32-bit field whatever the byte order of the machine. The offset is not
// checked, so offset + 4 must lie within the block.
int32_t intAt(const juce::MemoryBlock& bytes, size_t offset)
{
    const auto* p = static_cast<const uint8_t*>(bytes.getData()) + offset;
    // Each byte is widened to unsigned before its shift: a plain byte promotes to int, and a top
    // byte of 128 or more shifted by 24 would not fit in it.
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}

// A painting in three vertical bands: red, green over its middle half, blue.
SxRef<SxImageRgbaBytes> bandedPainting(int width, int height)
{
    SxRef<SxImageRgbaBytes> image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Integer division sets the bands: at width 60, columns 0 to 14 are red, 15 to 44
            // green and 45 to 59 blue.
            const uint32_t colour = x < width / 4       ? ColourWord::make(255, 255, 0, 0)
                                    : x < 3 * width / 4 ? ColourWord::make(255, 0, 255, 0)
                                                        : ColourWord::make(255, 0, 0, 255);
            ColourWord::store(image->getRow(y) + 4 * x, colour);
        }
    return image;
}

class PresetFiles : public ::testing::Test
{
protected:
    juce::File folder = TestEnvironment::makeTempFolder("preset-files");
    // Runs after a failed ASSERT too, so a test that stops early still removes its folder.
    void TearDown() override { folder.deleteRecursively(); }
};
} // namespace

TEST_F(PresetFiles, Ver3HeaderPairsAndThumbnailAddUp)
{
    const SxPropertySet settings = someSettings();
    juce::MemoryBlock bytes;
    juce::String reason;
    // The painting and its thumbnail are temporaries that live until the encoding call has
    // returned; from then on only the bytes are used.
    ASSERT_TRUE(encodePresetFile(settings, *makePresetThumbnail(bandedPainting(60, 40).get()), bytes, reason))
        << reason;
    EXPECT_EQ(juce::String::fromUTF8(static_cast<const char*>(bytes.getData()), 4), "VER3");
    // The pairs start at byte 12, after the magic and two integers, so the thumbnail starts at 12
    // plus their size.
    EXPECT_EQ(intAt(bytes, 4), 12 + int32_t(settings.writeToMemory().getSize()));
    // Start plus length of the thumbnail is the file's size: nothing follows the thumbnail.
    EXPECT_EQ(intAt(bytes, 4) + intAt(bytes, 8), int32_t(bytes.getSize()));

    const juce::File file = folder.getChildFile("Test.pre");
    file.replaceWithData(bytes.getData(), bytes.getSize());
    const juce::Image thumbnail = loadPresetThumbnail(file);
    ASSERT_TRUE(thumbnail.isValid());
    // The painting was 60 x 40, so the size comes from the thumbnail's own fixed square and a
    // small painting is enlarged to it.
    EXPECT_EQ(thumbnail.getWidth(), 400);
    EXPECT_EQ(thumbnail.getHeight(), 400);
    const SxPropertySet read = readPresetSettings(file);
    // The fallback of 0 differs from the stored 12, so a lost key cannot pass.
    EXPECT_EQ(read.getIntValue("brushSize", 0), 12);
    EXPECT_EQ(read.getStringValue("EffectName"), "Riro Verir");
}

// The three forms every reader accepts, and a "VER3" header that lies.
TEST_F(PresetFiles, ReadersTakeVer2XmlAndIgnoreAThumbnailPastTheEnd)
{
    const SxPropertySet settings = someSettings();
    const juce::MemoryBlock pairs = settings.writeToMemory();

    juce::MemoryOutputStream ver2;
    // This form has no thumbnail fields: the pairs follow the magic at byte 4.
    ver2.write("VER2", 4);
    ver2.write(pairs.getData(), pairs.getSize());
    const juce::File ver2File = folder.getChildFile("a.pre");
    ver2File.replaceWithData(ver2.getData(), ver2.getDataSize());
    EXPECT_EQ(readPresetSettings(ver2File).getIntValue("brushSize", 0), 12);

    const juce::File xmlFile = folder.getChildFile("b.pre");
    xmlFile.replaceWithText(createPlistXml(settings)->toString());
    EXPECT_EQ(readPresetSettings(xmlFile).getIntValue("brushSize", 0), 12);

    juce::MemoryOutputStream lying;
    lying.write("VER3", 4);
    // The start claimed is 1073741824 in a file of well under a kilobyte. The pairs still begin at
    // byte 12, so the settings must come back although the thumbnail is refused.
    lying.writeInt(1 << 30); // thumbnail far past the end
    lying.writeInt(5000);
    lying.write(pairs.getData(), pairs.getSize());
    const juce::File lyingFile = folder.getChildFile("c.pre");
    lyingFile.replaceWithData(lying.getData(), lying.getDataSize());
    EXPECT_FALSE(readPresetFileHeader(lyingFile).hasThumbnail());
    EXPECT_FALSE(loadPresetThumbnail(lyingFile).isValid());
    EXPECT_EQ(readPresetSettings(lyingFile).getIntValue("brushSize", 0), 12);

    const juce::File garbage = folder.getChildFile("d.pre");
    // Text with neither a magic nor a property list gives an empty set.
    garbage.replaceWithText("not a preset at all");
    EXPECT_EQ(readPresetSettings(garbage).getAllProperties().size(), 0);
}

namespace
{
// The pair stream of `count` pairs "k<i>" (padded to keyLength) = "1", written
// directly: a set of many pairs takes long to build.
juce::MemoryBlock pairStream(int count, int keyLength = 0)
{
    juce::MemoryOutputStream out;
    // The count leads the stream, so a reader knows how many pairs are claimed before it meets
    // one.
    out.writeInt(count);
    for (int i = 0; i < count; ++i)
    {
        // A keyLength of 0 pads nothing. The number keeps keys distinct; repeated ones would merge
        // in a set and spoil the expected sizes.
        const juce::String key = ("k" + juce::String(i)).paddedRight('_', keyLength);
        // The extra byte is the terminating zero that ends the key; the 2 below likewise takes in
        // the zero after the value.
        out.write(key.toRawUTF8(), key.getNumBytesAsUTF8() + 1);
        out.write("1", 2);
    }
    return out.getMemoryBlock();
}

// The same pairs as a property list.
juce::String propertyList(int count)
{
    juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist><dict>";
    for (int i = 0; i < count; ++i)
        text << "<key>k" << i << "</key><string>1</string>";
    return text + "</dict></plist>";
}

juce::MemoryBlock binaryPreset(const char* magic, const juce::MemoryBlock& pairs)
{
    juce::MemoryOutputStream out;
    out.write(magic, 4);
    // The two zero integers move the pairs from byte 4 to byte 12, where this form keeps them.
    if (juce::String(magic) == "VER3")
    {
        out.writeInt(0); // no thumbnail
        out.writeInt(0);
    }
    out << pairs;
    return out.getMemoryBlock();
}

// A layer's settings kept as the text of one pair, as a layer preset holds them.
juce::MemoryBlock presetHoldingASet(int pairsInTheSet)
{
    SxPropertySet outer;
    outer.setIntValue("LayerCount", 1);
    // The inner pairs are the text of a single value, so the outer set has two pairs however many
    // are inside. That is why the kept set at the bound expects 2.
    outer.setStringValue("EffectDictionary1", propertyList(pairsInTheSet));
    return binaryPreset("VER2", outer.writeToMemory());
}
} // namespace

// A preset holds no more pairs, nor bytes of keys, than a settings file, nor
// does a set kept in one of its values: one past the bound is read as
// nothing at all (storing its pairs one by one is what takes the time).
TEST_F(PresetFiles, PresetsPastThePairBoundAreRefusedWhole)
{
    const int most = PropertiesFiles::maxEntries;
    // Ten keys of this length come to the byte bound, less whatever the division dropped. One more
    // byte each adds ten, which passes the bound whatever the remainder was.
    const int longKey = int(PropertiesFiles::maxKeyBytes) / 10;
    const juce::String xmlAtBound = propertyList(most), xmlPast = propertyList(most + 1);
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        PresetReading reading;
        // Pairs expected at the top level after a whole reading; not compared for a refused file.
        int pairs;
    };
    const Case cases[] = {
        {"pairs at the bound", binaryPreset("VER2", pairStream(most)), PresetReading::whole, most},
        {"one pair past it", binaryPreset("VER2", pairStream(most + 1)), PresetReading::tooLarge, 0},
        {"100,000 pairs behind a thumbnail header", binaryPreset("VER3", pairStream(100000)), PresetReading::tooLarge,
         0},
        {"a count past the bound with few pairs behind it",
         binaryPreset("VER2",
                      []
                      {
                          juce::MemoryBlock pairs = pairStream(3);
                          const int count = 1 << 30;
                          // Overwrites only the leading count: the stream now claims 1073741824
                          // pairs with three behind it, so the refusal has to come from the claim
                          // itself.
                          pairs.copyFrom(&count, 0, 4);
                          return pairs;
                      }()),
         PresetReading::tooLarge, 0},
        {"keys at their bound", binaryPreset("VER2", pairStream(10, longKey)), PresetReading::whole, 10},
        {"keys one byte past it", binaryPreset("VER2", pairStream(10, longKey + 1)), PresetReading::tooLarge, 0},
        {"a property list at the bound", juce::MemoryBlock(xmlAtBound.toRawUTF8(), xmlAtBound.getNumBytesAsUTF8()),
         PresetReading::whole, most},
        {"a property list past it", juce::MemoryBlock(xmlPast.toRawUTF8(), xmlPast.getNumBytesAsUTF8()),
         PresetReading::tooLarge, 0},
        {"a kept set at the bound", presetHoldingASet(most), PresetReading::whole, 2},
        {"a kept set past it", presetHoldingASet(most + 1), PresetReading::tooLarge, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const juce::File file = folder.getChildFile("bound.pre");
        ASSERT_TRUE(file.replaceWithData(c.bytes.getData(), c.bytes.getSize()));
        SxPropertySet set;
        // Tells the outcomes apart. A refused file must leave this one pair, not an empty set; a
        // whole reading must replace it, since merging would give one pair more than expected.
        set.setIntValue("before", 1);
        EXPECT_EQ(readPresetFile(file, set), c.reading);
        if (c.reading == PresetReading::tooLarge)
        {
            EXPECT_EQ(set.getAllProperties().size(), 1) << "left as it was";
            // This reader returns no outcome, so a refusal shows as an empty set.
            EXPECT_EQ(readPresetSettings(file).getAllProperties().size(), 0);
        }
        else
            EXPECT_EQ(set.getAllProperties().size(), c.pairs);
    }
}

TEST_F(PresetFiles, ThumbnailCoversTheSquareWithThePaintingsMiddle)
{
    struct Case
    {
        // At 800 x 400 the middle square is columns 200 to 599, exactly the green band; at 400 x
        // 800 it is rows 200 to 599. The last two sizes have to be shrunk and enlarged to reach
        // 400.
        int width, height;
    } cases[] = {{800, 400}, {400, 800}, {1200, 600}, {100, 50}};
    for (const Case& c : cases)
    {
        SxRef<SxImageRgbaBytes> painting = bandedPainting(c.width, c.height);
        if (c.height > c.width)
        {
            // Tall: bands across instead, so that the middle part is green.
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    ColourWord::store(painting->getRow(y) + 4 * x, y < c.height / 4 || y >= 3 * c.height / 4
                                                                       ? ColourWord::make(255, 255, 0, 0)
                                                                       : ColourWord::make(255, 0, 255, 0));
        }
        SxRef<SxImageRgbaBytes> thumbnail = makePresetThumbnail(painting.get());
        ASSERT_EQ(thumbnail->width, 400);
        ASSERT_EQ(thumbnail->height, 400);
        for (const juce::Point<int> p :
             {juce::Point<int>(3, 3), juce::Point<int>(396, 200), juce::Point<int>(200, 396)})
        {
            // The points lie three pixels inside the edges. A painting squeezed whole into the
            // square would show an outer band there: red fails the first check, and blue, which
            // has no red in it, fails the second.
            const uint32_t colour = ColourWord::load(thumbnail->getRow(p.y) + 4 * p.x);
            EXPECT_LT(ColourWord::red(colour), 20) << c.width << " x " << c.height << " at " << p.x << "," << p.y;
            EXPECT_GT(ColourWord::green(colour), 230) << c.width << " x " << c.height;
        }
    }
    // Transparent paint shows the black it was drawn on; no painting, plain grey.
    SxImageRgbaBytes transparent(10, 10);
    clear(transparent);
    // The result is opaque: alpha is 255 although the paint had none.
    EXPECT_EQ(ColourWord::load(makePresetThumbnail(&transparent)->getRow(5)), ColourWord::make(255, 0, 0, 0));
    EXPECT_EQ(ColourWord::load(makePresetThumbnail(nullptr)->getRow(5)), ColourWord::make(255, 127, 127, 127));
}

TEST(PresetNames, PathsAndFolderNamesAreRefused)
{
    // Leading dots alone do not spoil a name: "...x" passes, while "." and ".." below are folder
    // names.
    for (const char* good : {"Test", "my style 2", "a-b_c", "...x"})
        EXPECT_TRUE(isUsablePresetName(good)) << good;
    // A backslash is refused as well as a slash, also on systems where it may stand in a file
    // name.
    for (const char* bad : {"", " ", ".", "..", "../escape", "a/b", "a\\b", "/abs"})
        EXPECT_FALSE(isUsablePresetName(bad)) << bad;
}
