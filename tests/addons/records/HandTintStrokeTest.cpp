/*
 * Checks how a hand tint stroke is saved into a nested property set, read back and rescaled. Most
 * tests start from one sample stroke, save it under "stroke", take the nested set out, damage a
 * key, wrap the set in a new parent and load that into a stroke. The results show which values
 * survive, which fall back to defaults and when a load leaves the stroke as it was. The list of
 * diameters gets the closest look, because its stored block carries its own count, which may
 * disagree with the bytes that follow.
 */
#include "addons/addons/SxHandTintStroke.h"

#include "imaging/MemoryBlockText.h"
#include "imaging/SxPropertySet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Three points, three diameters and two mask colours, so that a mix-up of the two counts shows.
// The fractions used, such as 18.5 and 40.25, are exact in binary, which lets the tests compare
// floats without a tolerance.
SxHandTintStroke threePointStroke()
{
    SxHandTintStroke stroke;
    stroke.mLine.points = {{10.0f, 20.0f}, {30.5f, 40.25f}, {50.0f, 60.0f}};
    stroke.mLine.referenceWidth = 1000.0f;
    stroke.mLine.referenceHeight = 800.0f;
    stroke.mColor = SxArgbColor(200, 10, 20, 30);
    stroke.mOpacity = 0.75f;
    stroke.mDiameter = 24.0f;
    stroke.mSoftness = 0.25f;
    stroke.strokeStyle = 2;
    stroke.maskColours = {SxArgbColor(255, 1, 2, 3), SxArgbColor(128, 250, 251, 252)};
    stroke.hueVariance = 0.5f;
    stroke.diameters = {12.0f, 18.5f, 24.0f};
    return stroke;
}

// The stroke's nested set as saved under "stroke".
SxPropertySet nestedOf(const SxHandTintStroke& stroke)
{
    SxPropertySet parent;
    stroke.saveToPropertySet(parent, "stroke");
    return parent.readNestedSet("stroke");
}

// The reverse of nestedOf: puts an edited set back under the key the stroke loads from.
SxPropertySet parentOf(const SxPropertySet& nested)
{
    SxPropertySet parent;
    parent.storeNestedSet("stroke", nested);
    return parent;
}

// Turns raw bytes into the text form in which the property set holds a block.
juce::String block(const std::vector<uint8_t>& bytes)
{
    return MemoryBlockText::encode(bytes.data(), bytes.size());
}

// Builds the bytes of a diameter list: a four-byte count, then four bytes for each float. The
// count is given apart from the values so that a test can make them disagree. Three matching
// diameters take 4 + 3 × 4 = 16 bytes.
std::vector<uint8_t> diameterBytes(uint32_t count, const std::vector<float>& values)
{
    juce::MemoryOutputStream out;
    // A count of 0xffffffff is written as -1, which is how the negative case below is made.
    out.writeInt(int(count));
    for (float v : values)
        out.writeFloat(v);
    const auto* data = static_cast<const uint8_t*>(out.getData());
    return std::vector<uint8_t>(data, data + out.getDataSize());
}
} // namespace

TEST(HandTintStroke, LoadsBackEqualFieldByField)
{
    const SxHandTintStroke saved = threePointStroke();
    SxPropertySet parent;
    saved.saveToPropertySet(parent, "stroke");

    SxHandTintStroke loaded;
    loaded.loadFromPropertySet(parent, "stroke");
    EXPECT_EQ(loaded.mLine.points, saved.mLine.points);
    EXPECT_EQ(loaded.mLine.referenceWidth, 1000.0f);
    EXPECT_EQ(loaded.mLine.referenceHeight, 800.0f);
    EXPECT_EQ(loaded.mColor, saved.mColor);
    EXPECT_EQ(loaded.mOpacity, 0.75f);
    EXPECT_EQ(loaded.mDiameter, 24.0f);
    EXPECT_EQ(loaded.mSoftness, 0.25f);
    EXPECT_EQ(loaded.strokeStyle, 2);
    EXPECT_EQ(loaded.maskColours, saved.maskColours);
    EXPECT_EQ(loaded.hueVariance, 0.5f);
    EXPECT_EQ(loaded.diameters, saved.diameters);

    // Copies take the arrays with them.
    const SxHandTintStroke copy = loaded;
    // The copy is compared with the first stroke, not with the one it was made from, so a fault in
    // either loading or copying would show.
    EXPECT_EQ(copy.maskColours, saved.maskColours);
    EXPECT_EQ(copy.diameters, saved.diameters);
}

TEST(HandTintStroke, StoredFormHasTheDocumentedKeysAndDiameterBlock)
{
    SxPropertySet nested = nestedOf(threePointStroke());
    const juce::StringArray keys = nested.getAllProperties().getAllKeys();
    // The order matters as well as the names, since both lists are joined into one string before
    // they are compared. "count" comes before the colours it counts.
    const juce::StringArray expected{"mLine",
                                     "mColor.red",
                                     "mColor.green",
                                     "mColor.blue",
                                     "mColor.alpha",
                                     "mOpacity",
                                     "mDiameter",
                                     "mSoftness",
                                     "strokeStyle",
                                     "count",
                                     "colorMaskColor0.red",
                                     "colorMaskColor0.green",
                                     "colorMaskColor0.blue",
                                     "colorMaskColor0.alpha",
                                     "colorMaskColor1.red",
                                     "colorMaskColor1.green",
                                     "colorMaskColor1.blue",
                                     "colorMaskColor1.alpha",
                                     "hueVariance",
                                     "brushDiameterList",
                                     // every stored property list ends with its image counts
                                     "propertyImageCount",
                                     "propertyAlphaImageCount"};
    EXPECT_EQ(keys.joinIntoString(" "), expected.joinIntoString(" "));
    EXPECT_EQ(nested.getIntValue("colorMaskColor1.alpha"), 128);
    EXPECT_EQ(nested.getStringValue("brushDiameterList"), block(diameterBytes(3, {12.0f, 18.5f, 24.0f})));

    // No diameters: a block of four bytes holding 0.
    SxHandTintStroke empty;
    EXPECT_EQ(nestedOf(empty).getStringValue("brushDiameterList"), block({0, 0, 0, 0}));
    // The literal text pins the encoding itself, which the line above cannot do because both its
    // sides use the same encoder. The size 4 and a dot come first; then 32 zero bits at six bits a
    // character take six characters, each a dot.
    EXPECT_EQ(nestedOf(empty).getStringValue("brushDiameterList"), "4.......");
}

TEST(HandTintStroke, MissingOrUnusableDiameterListGivesOneDiameterPerPoint)
{
    struct Case
    {
        const char* name;
        bool removeDiameter;
        juce::String list; // "-" removes the key
        std::vector<float> expected;
    };
    // A list is taken when its count agrees exactly with the bytes after it, even if it does not
    // match the three points: count 0 gives no diameters and count 2 gives two. Any other list
    // here is dropped whole, and each point gets mDiameter, 24 in the sample, or the default 50
    // when that key is gone too. The huge counts must be refused by comparing them with the data
    // present, not by trying to read that many.
    const Case cases[] = {
        {"no list", false, "-", {24.0f, 24.0f, 24.0f}},
        {"no list, no mDiameter", true, "-", {50.0f, 50.0f, 50.0f}},
        {"empty text", false, "", {24.0f, 24.0f, 24.0f}},
        {"count 0", false, block(diameterBytes(0, {})), {}},
        {"count of two with two floats", false, block(diameterBytes(2, {1.0f, 2.0f})), {1.0f, 2.0f}},
        {"count 10^9, two floats", false, block(diameterBytes(1000000000u, {1.0f, 2.0f})), {24.0f, 24.0f, 24.0f}},
        {"count of one, two floats", false, block(diameterBytes(1, {1.0f, 2.0f})), {24.0f, 24.0f, 24.0f}},
        {"negative count", false, block(diameterBytes(0xffffffffu, {1.0f})), {24.0f, 24.0f, 24.0f}},
        {"three bytes", false, block({1, 0, 0}), {24.0f, 24.0f, 24.0f}},
        {"not a block", false, "garbage", {24.0f, 24.0f, 24.0f}},
        {"block claiming 10^9 bytes", false, "1000000000.A", {24.0f, 24.0f, 24.0f}},
    };
    for (const Case& c : cases)
    {
        // Each case damages a newly saved set, so no change leaks into the next case.
        SxPropertySet nested = nestedOf(threePointStroke());
        if (c.removeDiameter)
            nested.removeValue("mDiameter");
        if (c.list == "-")
            nested.removeValue("brushDiameterList");
        else
            nested.setStringValue("brushDiameterList", c.list);
        // Loading into a new stroke means the expected diameters can't be left over from the
        // sample.
        SxHandTintStroke loaded;
        loaded.loadFromPropertySet(parentOf(nested), "stroke");
        EXPECT_EQ(loaded.diameters, c.expected) << c.name;
    }
}

TEST(HandTintStroke, MaskColourCountIsBoundedByTheKeysPresent)
{
    struct Case
    {
        const char* name;
        juce::String count;
        size_t expected;
    };
    // The sample stores colours 0 and 1, so a count of 10^9 stops at two. A smaller count wins
    // over the keys: with "1" the second colour is ignored although it is stored. A negative or
    // missing count gives none.
    const Case cases[] = {
        {"as saved", "2", 2}, {"fewer", "1", 1}, {"10^9", "1000000000", 2}, {"negative", "-5", 0}, {"missing", "-", 0},
    };
    for (const Case& c : cases)
    {
        SxPropertySet nested = nestedOf(threePointStroke());
        if (c.count == "-")
            nested.removeValue("count");
        else
            nested.setStringValue("count", c.count);
        SxHandTintStroke loaded;
        loaded.loadFromPropertySet(parentOf(nested), "stroke");
        EXPECT_EQ(loaded.maskColours.size(), c.expected) << c.name;
    }

    // A colour with some channels missing reads them as 0.
    SxPropertySet nested = nestedOf(threePointStroke());
    nested.removeValue("colorMaskColor1.green");
    nested.removeValue("colorMaskColor1.alpha");
    SxHandTintStroke loaded;
    loaded.loadFromPropertySet(parentOf(nested), "stroke");
    ASSERT_EQ(loaded.maskColours.size(), 2u);
    // The arguments run alpha, red, green, blue: the removed alpha and green are 0, while 250 and
    // 252 stay from the saved colour. A missing alpha therefore reads as transparent, not opaque.
    EXPECT_EQ(loaded.maskColours[1], SxArgbColor(0, 250, 0, 252));
}

TEST(HandTintStroke, MissingKeyOrTextThatIsNoPropertyListChangesNothing)
{
    // The empty string stands for the missing key, because the test stores nothing for it. The
    // last text opens a property list but does not close it.
    for (const juce::String& text : {juce::String(), juce::String("not xml"), juce::String("<plist><dict>")})
    {
        SxPropertySet parent;
        if (text.isNotEmpty())
            parent.setStringValue("stroke", text);
        SxHandTintStroke stroke = threePointStroke();
        stroke.loadFromPropertySet(parent, "stroke");
        EXPECT_EQ(stroke.diameters, threePointStroke().diameters) << text;
        EXPECT_EQ(stroke.maskColours, threePointStroke().maskColours) << text;
        EXPECT_EQ(stroke.mLine.points.size(), 3u) << text;
    }

    // An empty property list loads every default.
    SxHandTintStroke stroke = threePointStroke();
    // Here the key exists and its list is readable but has no entries, so the load replaces the
    // sample's values instead of keeping them.
    stroke.loadFromPropertySet(parentOf(SxPropertySet()), "stroke");
    EXPECT_EQ(stroke.mColor, SxArgbColor(255, 255, 255, 255));
    EXPECT_EQ(stroke.mOpacity, 1.0f);
    EXPECT_EQ(stroke.mDiameter, 50.0f);
    EXPECT_EQ(stroke.mSoftness, 1.0f);
    EXPECT_EQ(stroke.strokeStyle, 0);
    EXPECT_EQ(stroke.hueVariance, 0.0f);
    EXPECT_TRUE(stroke.maskColours.empty());
    EXPECT_TRUE(stroke.mLine.points.empty());
    // The rule of one diameter per point still holds: with no points there is nothing to fill.
    EXPECT_TRUE(stroke.diameters.empty());
}

TEST(HandTintStroke, RescaleScalesTheDiameterAndEveryPointDiameter)
{
    SxHandTintStroke stroke = threePointStroke();
    // The new size comes first, then the old one. Here 2000 / 1000 = 2, so the point diameter 18.5
    // becomes 37 and the point (30.5, 40.25) becomes (61, 80.5).
    stroke.rescale(SxSize(2000.0f, 1600.0f), SxSize(1000.0f, 800.0f));
    EXPECT_EQ(stroke.mDiameter, 48.0f);
    EXPECT_EQ(stroke.diameters, (std::vector<float>{24.0f, 37.0f, 48.0f}));
    EXPECT_EQ(stroke.mLine.points[1], SxPoint(61.0f, 80.5f));

    // Through the base class, as stroke lists call it.
    SxStroke& base = stroke;
    // The call must reach the hand tint version through the base reference; otherwise the point
    // diameters would stay doubled. Halving undoes the doubling exactly in floats, so plain
    // equality is enough.
    base.rescale(SxSize(1000.0f, 800.0f), SxSize(2000.0f, 1600.0f));
    EXPECT_EQ(stroke.diameters, threePointStroke().diameters);
}
