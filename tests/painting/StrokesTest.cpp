/*
 * Checks how point lists and strokes are written to a property set, read back and rescaled. The
 * helpers build by hand the binary form a point list is stored in, as little-endian 32-bit words
 * encoded to text, so that saved blocks can be inspected and damaged ones fed to the loader. Point
 * lists are tested alone first, in the block form and in the XML form, and then as the line of a
 * stroke, which is stored as a nested set under one key.
 */
#include "imaging/MemoryBlockText.h"
#include "imaging/SxPropertySet.h"
#include "painting/strokes/SxStroke.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// A failed decode is only recorded and the caller still gets a block, so check the size with
// ASSERT before reading through its data pointer.
juce::MemoryBlock storedBlock(const SxPropertySet& set, const juce::String& key)
{
    juce::MemoryBlock block;
    EXPECT_TRUE(MemoryBlockText::decode(set.getStringValue(key), block));
    return block;
}

// The coordinates differ from each other and one is negative, so swapped pairs or a lost sign bit
// show up in an exact comparison.
SxPointList threePoints(float refW, float refH)
{
    SxPointList list;
    list.points = {{1.5f, 2.0f}, {-3.25f, 4.0f}, {100.0f, 0.125f}};
    list.referenceWidth = refW;
    list.referenceHeight = refH;
    return list;
}

juce::String blockText(const std::vector<uint8_t>& bytes)
{
    return MemoryBlockText::encode(bytes.data(), bytes.size());
}

// Puts the low byte first whatever the machine's own order: 0x80000000 becomes the bytes 00 00 00
// 80.
std::vector<uint8_t> littleEndian(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> bytes;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(w >> (8 * i)));
    return bytes;
}

// Copies the bit pattern; a cast would convert the value instead, giving 5 for 5.0f where the
// stored word is 0x40A00000.
uint32_t bitsOf(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
} // namespace

TEST(PointListBlock, StoresCountPairsAndTheReferenceSizeOnlyWhenThereIsOne)
{
    struct Case
    {
        float refW, refH;
        size_t bytes;
    };
    // Four bytes of count and three pairs of 8 make 28; the reference size adds two floats, 36.
    // The last case shows that one side other than zero is enough for both to be written.
    for (const Case& c : {Case{0, 0, 28}, Case{800, 600, 36}, Case{0, 600, 36}})
    {
        SxPropertySet set;
        const SxPointList saved = threePoints(c.refW, c.refH);
        saved.saveToPropertySet(set, "line");
        const auto block = storedBlock(set, "line");
        ASSERT_EQ(block.getSize(), c.bytes) << c.refW << " x " << c.refH;
        const auto* b = static_cast<const uint8_t*>(block.getData());
        EXPECT_EQ(juce::ByteOrder::littleEndianInt(b), 3u);
        // Offset 12 skips the 4-byte count and the 8 bytes of the first point.
        EXPECT_EQ(juce::ByteOrder::littleEndianInt(b + 12), bitsOf(-3.25f)) << "x of the second point, little-endian";

        SxPointList loaded;
        loaded.referenceWidth = 7.0f; // a block without a reference size leaves the old one
        loaded.loadFromPropertySet(set, "line");
        EXPECT_EQ(loaded.points, saved.points);
        EXPECT_EQ(loaded.referenceWidth, c.bytes == 36 ? c.refW : 7.0f);
        // In the 28-byte case the block holds no height, so the 0 expected here is the value a new
        // list starts with.
        EXPECT_EQ(loaded.referenceHeight, c.refH);
    }
}

TEST(PointListBlock, EmptyListIsTheFourByteZeroBlock)
{
    SxPropertySet set;
    SxPointList().saveToPropertySet(set, "line");
    // The empty list still writes its count, so the key exists and differs from one that was never
    // saved.
    EXPECT_EQ(set.getStringValue("line"), "4.......");
}

TEST(PointListBlock, ShortOrDamagedBlocksLoadOnlyWhatTheyHold)
{
    struct Case
    {
        const char* name;
        juce::String text;
        size_t points;
        float refW;
    };
    // The count is read as signed and limited to the whole pairs present. 0xffffffff is therefore
    // -1: no points are taken and the two floats after it are read as the reference size, hence
    // the width of 5. With 0x7fffffff the only pair becomes a point and nothing is left for a
    // reference. A reference counts only when both of its floats are there.
    const Case cases[] = {
        // 2^31 claimed, 8 bytes present: one float pair is not even there.
        {"huge count, 8 bytes", blockText(littleEndian({0x80000000u, bitsOf(5.0f)})), 0, 0.0f},
        {"count 0x7fffffff, one pair", blockText(littleEndian({0x7fffffffu, bitsOf(5.0f), bitsOf(6.0f)})), 1, 0.0f},
        {"negative count", blockText(littleEndian({0xffffffffu, bitsOf(5.0f), bitsOf(6.0f)})), 0, 5.0f},
        {"count 1, pair and reference", blockText(littleEndian({1u, 0u, 0u, bitsOf(640.0f), bitsOf(480.0f)})), 1,
         640.0f},
        {"count 1, pair and half a reference", blockText(littleEndian({1u, 0u, 0u, bitsOf(640.0f)})), 1, 0.0f},
        {"three bytes", blockText({1, 0, 0}), 0, 0.0f},
        {"not a block", "hello", 0, 0.0f},
        {"missing key", juce::String(), 0, 0.0f},
    };
    for (const Case& c : cases)
    {
        SxPropertySet set;
        // An empty text stands for the missing key: nothing is stored at all.
        if (c.text.isNotEmpty())
            set.setStringValue("line", c.text);
        SxPointList list;
        // Four old points are put in first, so a loader that returned early without clearing them
        // would be caught by the size check.
        list.points.resize(4);
        list.loadFromPropertySet(set, "line");
        EXPECT_EQ(list.points.size(), c.points) << c.name;
        EXPECT_LE(list.points.capacity(), size_t(16)) << c.name << ": nothing sized by the claimed count";
        EXPECT_EQ(list.referenceWidth, c.refW) << c.name;
    }
}

TEST(PointListXmlForm, ReadsItemsWithDefaultsAndNeverMoreThanStored)
{
    const auto xmlList = [](const juce::String& pairs) { return "<plist><dict>" + pairs + "</dict></plist>"; };
    const auto pair = [](const juce::String& k, const juce::String& v)
    { return "<key>" + k + "</key><string>" + v + "</string>"; };

    SxPropertySet set;
    // Only the X of the first point is stored. The count of 2 still gives two points, with 0 for
    // each coordinate that has no key.
    set.setStringValue("two", xmlList(pair("Count", "2") + pair("Item=0ValueX", "3.5")));
    set.setStringValue("full", xmlList(pair("Count", "2") + pair("Item=0ValueX", "1") + pair("Item=0ValueY", "2") +
                                       pair("Item=1ValueX", "3") + pair("Item=1ValueY", "4")));
    // Two entries are stored here, the count and one X, which is where the limit of two points
    // below comes from.
    set.setStringValue("huge", xmlList(pair("Count", "2147483647") + pair("Item=0ValueX", "9")));

    SxPointList list;
    list.referenceWidth = 11.0f;
    list.loadFromPropertySet(set, "two");
    EXPECT_EQ(list.points, (std::vector<SxPoint>{{3.5f, 0.0f}, {0.0f, 0.0f}}));
    EXPECT_EQ(list.referenceWidth, 11.0f) << "the XML form carries no reference size";

    list.loadFromPropertySet(set, "full");
    EXPECT_EQ(list.points, (std::vector<SxPoint>{{1.0f, 2.0f}, {3.0f, 4.0f}}));

    list.loadFromPropertySet(set, "huge");
    EXPECT_LE(list.points.size(), size_t(2)) << "a count of outside origin does not size the list";
    ASSERT_FALSE(list.points.empty());
    EXPECT_EQ(list.points[0], SxPoint(9.0f, 0.0f));
}

TEST(Stroke, DefaultsAndTakingOverAPointList)
{
    const SxStroke fresh;
    EXPECT_EQ(fresh.getColour(), 0xffffffffu);
    EXPECT_EQ(fresh.getDiameter(), 10.0f);
    EXPECT_EQ(fresh.getSoftness(), 1.0f);
    EXPECT_EQ(fresh.getOpacity(), 1.0f);
    EXPECT_EQ(fresh.strokeStyle, 0);

    SxPointList line = threePoints(800, 600);
    const SxStroke stroke(line, 0x11223344u, 0.25f);
    // The colour word is split from its low end: alpha is 0x44, the lowest byte, and red is 0x33,
    // the next.
    EXPECT_EQ(stroke.mColor, SxArgbColor(0x44, 0x33, 0x22, 0x11));
    // The constructor empties the list it is given, reference size included, so a caller must not
    // expect to use its points afterwards.
    EXPECT_TRUE(line.points.empty());
    EXPECT_EQ(line.referenceWidth, 0.0f);
    EXPECT_EQ(stroke.mLine.points.size(), size_t(3));
    EXPECT_EQ(stroke.mLine.referenceHeight, 600.0f);
    EXPECT_EQ(stroke.getOpacity(), 0.25f);
    EXPECT_EQ(stroke.getDiameter(), 10.0f);
}

TEST(Stroke, SavesAsANestedSetAndLoadsBack)
{
    SxPointList line = threePoints(800, 600);
    // All four colour bytes differ, and every value set here differs from that of a new stroke, so
    // a field that was not saved or loaded cannot pass by chance.
    SxStroke saved(line, 0x80402010u, 0.5f);
    saved.setDiameter(12.5f);
    saved.setSoftness(0.25f);
    saved.strokeStyle = SxStroke::eraseStyle;
    SxPropertySet set;
    saved.saveToPropertySet(set, "stroke");

    const SxPropertySet nested = set.readNestedSet("stroke");
    EXPECT_EQ(nested.getIntValue("mColor.red"), 0x20);
    EXPECT_EQ(nested.getIntValue("mColor.alpha"), 0x10);
    EXPECT_EQ(nested.getStringValue("mDiameter"), "12.5");
    EXPECT_EQ(nested.getIntValue("strokeStyle"), 1);

    SxStroke loaded;
    loaded.loadFromPropertySet(set, "stroke");
    EXPECT_EQ(loaded.mLine.points, saved.mLine.points);
    EXPECT_EQ(loaded.mLine.referenceWidth, 800.0f);
    EXPECT_EQ(loaded.getColour(), saved.getColour());
    EXPECT_EQ(loaded.getOpacity(), 0.5f);
    EXPECT_EQ(loaded.getDiameter(), 12.5f);
    EXPECT_EQ(loaded.getSoftness(), 0.25f);
    EXPECT_EQ(loaded.strokeStyle, SxStroke::eraseStyle);
}

TEST(Stroke, MissingKeysTakeTheLoadDefaultsAndAMissingSetChangesNothing)
{
    SxPropertySet nested;
    // 300 is 0x12C, so the red byte becomes 0x2C, which is 44.
    nested.setIntValue("mColor.red", 300); // only its low byte is a colour byte
    nested.setFloatValue("mOpacity", 0.75f);
    SxPropertySet set;
    set.storeNestedSet("stroke", nested);

    SxStroke stroke;
    stroke.loadFromPropertySet(set, "stroke");
    EXPECT_EQ(stroke.getDiameter(), 50.0f) << "the load default differs from a new stroke's 10";
    EXPECT_EQ(stroke.mColor, SxArgbColor(255, 300 & 255, 255, 255));
    EXPECT_EQ(stroke.getOpacity(), 0.75f);
    EXPECT_EQ(stroke.getSoftness(), 1.0f);
    EXPECT_TRUE(stroke.mLine.points.empty());

    SxStroke untouched;
    untouched.setDiameter(3.0f);
    // This key exists but holds a plain text, not a nested set. Loading from it must be a no-op
    // like the absent key; applying the load defaults would turn the diameter into 50.
    set.setStringValue("plain", "4.......");
    untouched.loadFromPropertySet(set, "plain");
    untouched.loadFromPropertySet(set, "absent");
    EXPECT_EQ(untouched.getDiameter(), 3.0f);
}

TEST(Stroke, RescaleMapsPointsAndDiameterBetweenImageSizes)
{
    SxPointList line;
    line.points = {{10.0f, 20.0f}, {250.0f, 499.0f}};
    SxStroke stroke(line, 0xffffffffu, 1.0f);
    stroke.setDiameter(8.0f);
    stroke.setSoftness(0.3f);
    // The new size comes first, the old one second. Here x doubles and y stays: (250, 499) becomes
    // (500, 499). The diameter doubles as well, softness is a proportion and is kept, and the new
    // size becomes the reference.
    stroke.rescale({1000.0f, 500.0f}, {500.0f, 500.0f});
    EXPECT_EQ(stroke.mLine.points, (std::vector<SxPoint>{{20.0f, 20.0f}, {500.0f, 499.0f}}));
    EXPECT_EQ(stroke.getDiameter(), 16.0f);
    EXPECT_EQ(stroke.getSoftness(), 0.3f);
    EXPECT_EQ(stroke.mLine.referenceWidth, 1000.0f);
    EXPECT_EQ(stroke.mLine.referenceHeight, 500.0f);
}
