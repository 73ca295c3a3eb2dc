/*
 * Tests SxPropertySet, an ordered map from text keys to text values that also carries images and
 * child sets, and pins the forms in which it is stored. Typed setters turn values into text and
 * typed getters parse it again. The same pairs then travel through a binary pair stream, an XML
 * property list, a property list nested inside one value, and a file that wraps the pair stream.
 * Expected bytes and text are written out literally, so a change of format fails here even if
 * reading and writing still agree with each other.
 */
#include "imaging/SxPropertySet.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
std::vector<uint8_t> bytesOf(const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const uint8_t*>(block.getData());
    return std::vector<uint8_t>(data, data + block.getSize());
}

// The string's own length is used, so zero bytes inside the expected data are kept.
std::vector<uint8_t> bytesOf(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

juce::StringArray keysOf(SxPropertySet& set)
{
    return set.getAllProperties().getAllKeys();
}

SxPropertySet readPairs(const std::string& bytes)
{
    SxPropertySet set;
    // The stream reads the caller's bytes in place, without a copy, so they must outlive it; here
    // it ends with the function.
    juce::MemoryInputStream in(bytes.data(), bytes.size(), false);
    set.readFromStream(in);
    return set;
}

// Counts calls of the change hook, which the readers and setters must call
// exactly as documented.
class CountingSet : public SxPropertySet
{
public:
    int changes = 0;

protected:
    void propertyChanged() override { ++changes; }
};
} // namespace

TEST(SxPropertySet, ValuesAreStoredAsText)
{
    struct Case
    {
        float value;
        const char* text;
    };
    // Six significant digits are used where they read back exactly, and more where they do not.
    // The precision also decides the notation: 2500000 fits six digits and gets an exponent, while
    // 1234567 needs seven and is therefore written out in full.
    const Case cases[] = {{0.1f, "0.1"},
                          {0.00001f, "1e-05"},
                          {2500000.0f, "2.5e+06"},
                          {3.0f, "3"},
                          {0.25f, "0.25"},
                          {-1.5f, "-1.5"},
                          {123456.0f, "123456"},
                          {1234567.0f, "1234567"},
                          // Six digits would read back as another float.
                          {0.387124211f, "0.3871242"},
                          {1.0f / 3.0f, "0.33333334"}};
    SxPropertySet set;
    for (const auto& c : cases)
    {
        // Every case overwrites the same key, so the last one, a third, is what the exact
        // getFloatValue check further down reads.
        set.setFloatValue("f", c.value);
        EXPECT_EQ(set.getValue("f"), c.text) << c.value;
    }
    set.setIntValue("i", -42);
    set.setBoolValue("t", true);
    set.setBoolValue("n", false);
    set.setStringValue("s", "text");
    EXPECT_EQ(set.getValue("i"), "-42");
    EXPECT_EQ(set.getValue("t"), "1");
    EXPECT_EQ(set.getValue("n"), "0");
    EXPECT_EQ(set.getStringValue("s"), "text");
    EXPECT_EQ(set.getFloatValue("f"), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(set.getFloatValue("missing", 7.5f), 7.5f);
    EXPECT_EQ(set.getStringValue("missing", "d"), "d");
    EXPECT_TRUE(set.getBoolValue("t"));
}

// Whatever float is stored is the float read back: a setting saved into an
// undo state or a document and loaded again is the same setting.
TEST(SxPropertySet, FloatsReadBackExactly)
{
    SxPropertySet set;
    // A fixed seed gives the same values on each run, so a failure can be repeated.
    juce::Random random(3);
    int inexact = 0;
    for (int i = 0; i < 20000; ++i)
    {
        // Slider values in [0, 1) at full precision, and any finite float.
        uint32_t bits = uint32_t(random.nextInt());
        float any = 0.0f;
        // Random bits reinterpreted as a float reach the whole range of exponents. They can also
        // form NaN or infinity, which the loop replaces with 0.5.
        std::memcpy(&any, &bits, sizeof any);
        for (const float value : {random.nextFloat(), std::isfinite(any) ? any : 0.5f})
        {
            set.setFloatValue("f", value);
            const float back = set.getFloatValue("f");
            // Bits are compared instead of values because 0.0f == -0.0f would hide a lost sign.
            // Failures are counted and checked once, which avoids up to 40000 separate messages.
            inexact += std::memcmp(&back, &value, sizeof value) != 0;
        }
    }
    EXPECT_EQ(inexact, 0);
    for (const float edge : {std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                             std::numeric_limits<float>::denorm_min(), -0.0f})
    {
        set.setFloatValue("f", edge);
        const float back = set.getFloatValue("f");
        EXPECT_EQ(std::memcmp(&back, &edge, sizeof edge), 0) << edge;
    }
}

TEST(SxPropertySet, KeysAreCaseSensitiveAndKeepTheirPosition)
{
    CountingSet set;
    set.setIntValue("b", 1);
    set.setIntValue("a", 2);
    set.setIntValue("B", 3);
    set.setIntValue("b", 4);
    // Setting "b" again replaced its value in the first position, while "B" became a third key of
    // its own.
    EXPECT_EQ(keysOf(set), juce::StringArray({"b", "a", "B"}));
    EXPECT_EQ(set.getIntValue("b"), 4);
    // Three insertions and one replacement with a new value each notify once.
    EXPECT_EQ(set.changes, 4);

    set.setIntValue("b", 4); // same value: no change
    // An empty key is neither stored nor reported.
    set.setStringValue("", "ignored");
    EXPECT_EQ(set.changes, 4);
    EXPECT_EQ(set.getAllProperties().size(), 3);
}

TEST(SxPropertySet, NumberGettersReadLeadingNumbersWithoutOverflow)
{
    SxPropertySet set;
    set.setStringValue("a", "  -12abc");
    set.setStringValue("b", "x5");
    set.setStringValue("min", "-2147483648");
    set.setStringValue("wrap", "4294967297");
    set.setStringValue("f", " 2.5e+06x");
    set.setStringValue("exp", "1e777777797");
    set.setStringValue("t", "2");
    EXPECT_EQ(set.getIntValue("a"), -12);
    // The default is only for a missing key. "x5" exists but has no leading number, so it reads as
    // 0 and the 9 is not used.
    EXPECT_EQ(set.getIntValue("b", 9), 0);
    EXPECT_EQ(set.getIntValue("c", 9), 9);
    EXPECT_EQ(set.getIntValue("min"), std::numeric_limits<int>::min());
    // 4294967297 is 2^32 + 1, so the low 32 bits leave 1.
    EXPECT_EQ(set.getIntValue("wrap"), 1); // wraps as the framework's reader does
    EXPECT_DOUBLE_EQ(set.getDoubleValue("f"), 2500000.0);
    EXPECT_FLOAT_EQ(set.getFloatValue("a"), -12.0f);
    EXPECT_DOUBLE_EQ(set.getDoubleValue("b", 3.0), 0.0);
    // The huge exponent must not overflow while it is being parsed; the result may be any very
    // large value, infinity included.
    EXPECT_GT(set.getDoubleValue("exp"), 1e300);
    // Any non-zero number counts as true, not just the "1" that setBoolValue writes.
    EXPECT_TRUE(set.getBoolValue("t"));
    EXPECT_FALSE(set.getBoolValue("b", true));
    EXPECT_TRUE(set.getBoolValue("none", true));
}

TEST(SxPropertySet, ColourPairUsesFourIntegerKeysInOrder)
{
    SxPropertySet set;
    set.setColourValue("edge", SxArgbColor(255, 10, 20, 30));
    // The constructor takes alpha first, but the keys are written red, green, blue, alpha. The key
    // order matters because the stored forms follow it.
    EXPECT_EQ(keysOf(set), juce::StringArray({"edge.r", "edge.g", "edge.b", "edge.a"}));
    EXPECT_EQ(set.getAllProperties().getAllValues(), juce::StringArray({"10", "20", "30", "255"}));
    EXPECT_EQ(set.getColourValue("edge", SxArgbColor()), SxArgbColor(255, 10, 20, 30));

    // Missing channels come from the default; stored values keep their low byte.
    set.setIntValue("other.g", 300);
    // Only green is stored: 300 keeps its low byte, 300 - 256 = 44. Alpha 1, red 2 and blue 4 come
    // from the default.
    EXPECT_EQ(set.getColourValue("other", SxArgbColor(1, 2, 3, 4)), SxArgbColor(1, 2, 44, 4));
}

TEST(SxPropertySet, ImagesAreSharedByPathAndCounted)
{
    auto first = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(2, 2));
    auto second = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(2, 2));
    {
        SxPropertySet set;
        set.addImage(first.get(), "p");
        // The path "p" is already taken, so the second image is ignored and its count stays at 1.
        // A null image is ignored as well.
        set.addImage(second.get(), "p");
        set.addImage(nullptr, "q");
        ASSERT_EQ(set.images.size(), 1u);
        EXPECT_EQ(set.getImage("p"), first.get());
        EXPECT_EQ(set.getImage("P"), nullptr);
        // One reference belongs to the local variable and one to the set.
        EXPECT_EQ(first->getReferenceCount(), 2);
        EXPECT_EQ(second->getReferenceCount(), 1);
        {
            // Copying a set shares its images and takes a reference to each: three with this copy,
            // four after the assignment below, and back to two when both sets end.
            SxPropertySet copy(set);
            EXPECT_EQ(first->getReferenceCount(), 3);
            SxPropertySet assigned;
            assigned = copy;
            EXPECT_EQ(first->getReferenceCount(), 4);
        }
        EXPECT_EQ(first->getReferenceCount(), 2);

        set.addImage(second.get(), "q");
        // Removing an image drops its path too, which keeps the two lists in step: only "q"
        // remains.
        set.removeImage(first.get());
        EXPECT_EQ(first->getReferenceCount(), 1);
        EXPECT_EQ(set.imagePaths, juce::StringArray({"q"}));
    }
    // The set has been destroyed and has released the reference it held under "q".
    EXPECT_EQ(second->getReferenceCount(), 1);

    auto alpha = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(1, 1));
    SxPropertySet set;
    set.addAlphaImage(alpha.get(), "m");
    // Adding the same image again under the same path takes no further reference.
    set.addAlphaImage(alpha.get(), "m");
    EXPECT_EQ(alpha->getReferenceCount(), 2);
    EXPECT_EQ(set.getAlphaImage("m"), alpha.get());
    set.removeAlphaImage(alpha.get());
    EXPECT_EQ(alpha->getReferenceCount(), 1);
    EXPECT_TRUE(set.alphaImagePaths.isEmpty());
}

TEST(SxPropertySet, ChildSetsAreCopiesKeptByFirstName)
{
    SxPropertySet a;
    a.setIntValue("x", 1);
    SxPropertySet b;
    b.setIntValue("x", 2);
    SxPropertySet set;
    set.addChildSet(a, "child");
    // The name is taken, so the first child stays. It is a copy, so setting x to 3 in the original
    // afterwards does not reach it.
    set.addChildSet(b, "child");
    a.setIntValue("x", 3);
    EXPECT_EQ(set.childSets.size(), 1u);
    EXPECT_EQ(set.getChildSet("child").getIntValue("x"), 1);
    // An unknown name gives an empty set, so callers need no check before reading from it.
    EXPECT_EQ(set.getChildSet("none").getAllProperties().size(), 0);

    // Assigning a set its own child must not read freed memory.
    set = set.childSets[0];
    EXPECT_EQ(set.getIntValue("x"), 1);
    // Assignment replaces the child list as well, here with the child's own empty one.
    EXPECT_TRUE(set.childSets.empty());
}

// ---- Binary pair stream ---------------------------------------------------------

TEST(SxPropertySet, PairStreamGoldenBytes)
{
    SxPropertySet empty;
    EXPECT_EQ(bytesOf(empty.writeToMemory()), bytesOf(std::string("\0\0\0\0", 4)));

    SxPropertySet one;
    one.setStringValue("a", "b");
    // The stream is a four-byte count, lowest byte first, followed by each key and value with a
    // closing zero: 4 + 2 + 2 = 8 bytes.
    EXPECT_EQ(bytesOf(one.writeToMemory()), bytesOf(std::string("\x01\0\0\0a\0b\0", 8)));

    SxPropertySet two;
    two.setStringValue(juce::String::fromUTF8("k\xc3\xa9"), juce::String::fromUTF8("v\xc3\xa9"));
    two.setStringValue("e", "");
    // Text is stored as UTF-8 and an empty value is just its closing zero, giving 4 + 4 + 4 + 2 +
    // 1 = 15 bytes.
    EXPECT_EQ(bytesOf(two.writeToMemory()), bytesOf(std::string("\x02\0\0\0k\xc3\xa9\0v\xc3\xa9\0e\0\0", 15)));
}

TEST(SxPropertySet, PairStreamReaderToleratesDamage)
{
    struct Case
    {
        std::string bytes;
        juce::StringArray keys;
        juce::StringArray values;
    };
    // The count is only an upper limit, and reading ends with the data. The value of an empty key
    // must still be consumed, or "x" would be taken for the next key. The negative-count literal
    // is split because "a" is a hex digit and would otherwise join the escape before it.
    const Case cases[] = {
        {std::string("\x03\0\0\0a\0b\0", 8), {"a"}, {"b"}}, // count beyond the data
        {std::string("\xff\xff\xff\xff"
                     "a\0b\0",
                     8),
         {},
         {}},                                                      // negative count
        {std::string("\x01\0", 2), {}, {}},                        // short count
        {std::string("\x02\0\0\0\0x\0a\0b\0", 11), {"a"}, {"b"}},  // empty key skipped
        {std::string("\x01\0\0\0key\0val", 11), {"key"}, {"val"}}, // value cut off by the end
        {std::string("\x02\0\0\0a\0b\0a\0c\0", 12), {"a"}, {"c"}}, // repeated key replaced
    };
    for (const auto& c : cases)
    {
        SxPropertySet set = readPairs(c.bytes);
        EXPECT_EQ(keysOf(set), c.keys);
        EXPECT_EQ(set.getAllProperties().getAllValues(), c.values);
    }

    // Reading merges into the pairs that are there and does not notify.
    CountingSet set;
    set.setStringValue("z", "1");
    set.setStringValue("a", "old");
    const int changesBefore = set.changes;
    const std::string bytes("\x02\0\0\0a\0new\0b\0two\0", 16);
    juce::MemoryInputStream in(bytes.data(), bytes.size(), false);
    set.readFromStream(in);
    // "a" is replaced where it stood and "b" is appended, the same order rule as for the setters.
    EXPECT_EQ(keysOf(set), juce::StringArray({"z", "a", "b"}));
    EXPECT_EQ(set.getValue("a"), "new");
    EXPECT_EQ(set.changes, changesBefore);
}

TEST(SxPropertySet, PairStreamRoundTripsLargeValues)
{
    SxPropertySet set;
    std::string text;
    for (int i = 0; i < 30000; ++i)
        text += "0123456789";
    const juce::String big(text);
    set.setStringValue("big", big);
    // The short pair behind the 300000-character value shows that the reader resumes at exactly
    // the right byte.
    set.setStringValue("after", "x");
    juce::MemoryOutputStream out;
    set.writeToStream(out);
    juce::MemoryInputStream in(out.getData(), out.getDataSize(), false);
    SxPropertySet back;
    back.readFromStream(in);
    EXPECT_EQ(back.getValue("big"), big);
    EXPECT_EQ(back.getValue("after"), "x");
}

// ---- XML property list ------------------------------------------------------------

TEST(SxPropertySet, PlistOfEmptySetHoldsTheTwoCounts)
{
    SxPropertySet set;
    const auto xml = createPlistXml(set, "ignored");
    EXPECT_EQ(xml->toString(juce::XmlElement::TextFormat().singleLine()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <plist><dict><key>propertyImageCount</key><string>0</string>"
              "<key>propertyAlphaImageCount</key><string>0</string></dict></plist>");
    // The set itself is not changed by writing it.
    EXPECT_EQ(set.getAllProperties().size(), 0);
}

TEST(SxPropertySet, PlistFileFormGoldenText)
{
    SxPropertySet set;
    set.setStringValue("name", "a<b & \"c\"");
    set.setStringValue("empty", "");
    const auto xml = createPlistXml(set);
    // This is the multi-line form, with CRLF line ends, two-space indents and a blank line after
    // the header. The counts follow the set's own pairs, and an empty value becomes a self-closing
    // element.
    EXPECT_EQ(xml->toString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                               "<plist>\r\n"
                               "  <dict>\r\n"
                               "    <key>name</key>\r\n"
                               "    <string>a&lt;b &amp; &quot;c&quot;</string>\r\n"
                               "    <key>empty</key>\r\n"
                               "    <string/>\r\n"
                               "    <key>propertyImageCount</key>\r\n"
                               "    <string>0</string>\r\n"
                               "    <key>propertyAlphaImageCount</key>\r\n"
                               "    <string>0</string>\r\n"
                               "  </dict>\r\n"
                               "</plist>\r\n");
}

TEST(SxPropertySet, PlistReaderReadsByPosition)
{
    struct Case
    {
        const char* xml;
        juce::StringArray keys;
        juce::StringArray values;
    };
    // Tag names are not looked at: children are taken in twos as key and value. A key left over at
    // the end gets an empty value, text from nested elements is joined ("1" and "2" give "12"),
    // and the last of two equal keys wins.
    const Case cases[] = {
        {"<plist><dict><key>a</key><string>1</string><key>b</key></dict></plist>", {"a", "b"}, {"1", ""}},
        {"<x><y><k>a</k><v>1<i>2</i></v></y></x>", {"a"}, {"12"}},
        {"<plist/>", {}, {}},
        {"<plist><dict><key>a</key><string>1</string><key>a</key><string>2</string></dict></plist>", {"a"}, {"2"}},
    };
    for (const auto& c : cases)
    {
        SxPropertySet set;
        // This pair must vanish, since restoring from a property list replaces the contents,
        // whereas reading a pair stream merges into them.
        set.setStringValue("old", "gone");
        const auto root = juce::parseXML(juce::String(c.xml));
        ASSERT_NE(root, nullptr) << c.xml;
        restoreFromPlistXml(set, *root);
        EXPECT_EQ(keysOf(set), c.keys) << c.xml;
        EXPECT_EQ(set.getAllProperties().getAllValues(), c.values) << c.xml;
    }
}

TEST(SxPropertySet, PlistTextThatWouldHangOrExhaustTheParserIsRefused)
{
    EXPECT_NE(parsePlistText("<?xml version=\"1.0\"?> <plist><dict><key>a</key><string/></dict></plist>"), nullptr);
    // The framework's parser loops for ever on this.
    EXPECT_EQ(parsePlistText("<plist><dict><?pi?>x</dict></plist>"), nullptr);
    // Each tag opens inside the one before, so the nesting reaches 300 levels.
    juce::String deep;
    for (int i = 0; i < 300; ++i)
        deep << "<a>";
    EXPECT_EQ(parsePlistText(deep), nullptr);
    juce::String wide = "<plist><dict>";
    for (int i = 0; i < 300; ++i)
        wide << "<key>k" << i << "</key><string/>";
    // Six hundred sibling elements are accepted, so a large number of elements is not in itself a
    // reason to refuse.
    EXPECT_NE(parsePlistText(wide + "</dict></plist>"), nullptr);

    // It reads past the end of the text on an unfinished reference; complete
    // references still parse.
    for (const char* unfinished : {"<a><b>&#x", "<a>&amp</a>", "<a>& b</a>", "<a>&#12a;</a>", "<a>&;</a>"})
        EXPECT_EQ(parsePlistText(unfinished), nullptr) << unfinished;
    const auto escaped = parsePlistText("<a>&lt;&#38;&#x26;&amp;</a>");
    ASSERT_NE(escaped, nullptr);
    // Decimal 38 and hexadecimal 26 are both the ampersand, so the four references give "<&&&".
    EXPECT_EQ(escaped->getAllSubText(), "<&&&");
}

TEST(SxPropertySet, PlistReaderIgnoresImageCountsBeyondTheData)
{
    // One count is far above the data and the other is negative. Neither may lead to allocation or
    // looping, as no image entries follow them.
    const auto root =
        juce::parseXML(juce::String("<plist><dict><key>propertyImageCount</key><string>2000000000</string>"
                                    "<key>propertyAlphaImageCount</key><string>-5</string>"
                                    "</dict></plist>"));
    SxPropertySet set;
    restoreFromPlistXml(set, *root);
    EXPECT_TRUE(set.images.empty());
    EXPECT_TRUE(set.alphaImages.empty());
    // The counts themselves stay in the set as two ordinary pairs.
    EXPECT_EQ(set.getAllProperties().size(), 2);
}

TEST(SxPropertySet, NestedSetRoundTrips)
{
    SxPropertySet child;
    child.setFloatValue("size", 0.5f);
    child.setStringValue("name", "x y");
    SxPropertySet parent;
    // The child was stored as a complete single-line property list inside one text value, and
    // reading parses that text back into a new set.
    parent.storeNestedSet("child", child);
    EXPECT_TRUE(parent.getValue("child").startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <plist><dict>"));
    const SxPropertySet back = parent.readNestedSet("child");
    EXPECT_EQ(back.getValue("size"), "0.5");
    EXPECT_EQ(back.getValue("name"), "x y");
    // The count pairs added on writing come back as pairs, so the set that is read holds more keys
    // than the child that was stored.
    EXPECT_EQ(back.getValue("propertyImageCount"), "0");

    // The elements are never closed, so parsing fails and the result is an empty set, the same as
    // for a missing key.
    parent.setStringValue("broken", "<plist><dict>");
    EXPECT_EQ(parent.readNestedSet("broken").getAllProperties().size(), 0);
    EXPECT_EQ(parent.readNestedSet("missing").getAllProperties().size(), 0);
}

// ---- Property-set file ---------------------------------------------------------------

TEST(SxPropertySet, PlainFileGoldenBytesAndRoundTrips)
{
    const juce::File folder = TestEnvironment::makeTempFolder("propfile");
    const juce::File file = folder.getChildFile("set.prop");

    SxPropertySet empty;
    ASSERT_TRUE(empty.saveToFile(file, false));
    juce::MemoryBlock stored;
    file.loadFileAsData(stored);
    // A file is a four-byte tag followed by the pair stream, here just a zero count.
    EXPECT_EQ(bytesOf(stored), bytesOf(std::string("PROP\0\0\0\0", 8)));

    SxPropertySet set;
    set.setStringValue("a", "b");
    set.setIntValue("n", 7);
    for (const bool compressed : {false, true})
    {
        ASSERT_TRUE(set.saveToFile(file, compressed));
        // loadFileAsData appends to the block, so without this reset the bytes of the previous
        // file would still come first.
        stored.reset();
        file.loadFileAsData(stored);
        EXPECT_EQ(std::string(static_cast<const char*>(stored.getData()), 4), compressed ? "CPRP" : "PROP");
        if (compressed)
        {
            // The tag stays uncompressed, so the zlib data starts at the fifth byte.
            EXPECT_EQ(static_cast<const uint8_t*>(stored.getData())[4], 0x78); // zlib header
        }
        const auto back = SxPropertySet::loadFromFile(file);
        EXPECT_EQ(keysOf(*back), juce::StringArray({"a", "n"}));
        EXPECT_EQ(back->getIntValue("n"), 7);
    }
}

TEST(SxPropertySet, FileReaderToleratesDamage)
{
    const juce::File folder = TestEnvironment::makeTempFolder("propdamage");
    const juce::File file = folder.getChildFile("x.prop");

    // A missing file gives an empty set and not a null pointer, so the result can be used
    // directly.
    EXPECT_EQ(SxPropertySet::loadFromFile(folder.getChildFile("missing"))->getAllProperties().size(), 0);

    // An unknown magic is read as plain pairs after it.
    file.replaceWithData("ABCD\x01\0\0\0k\0v\0", 12);
    EXPECT_EQ(SxPropertySet::loadFromFile(file)->getValue("k"), "v");

    // Compressed data that cannot be inflated gives what was read so far.
    file.replaceWithData("CPRP\x78\x9c\xff\xff\xff", 9);
    // The zlib header is valid but the data after it is not. It fails before the first pair, so
    // nothing has been read.
    EXPECT_EQ(SxPropertySet::loadFromFile(file)->getAllProperties().size(), 0);
}

TEST(SxPropertySet, FailedSaveKeepsTheOldFile)
{
    const juce::File folder = TestEnvironment::makeTempFolder("propkeep");
    const juce::File file = folder.getChildFile("keep.prop");
    SxPropertySet set;
    set.setStringValue("a", "b");
    ASSERT_TRUE(set.saveToFile(file, false));
    const juce::int64 size = file.getSize();

    // A folder that cannot be written: the temporary file cannot be created.
    folder.setReadOnly(true);
    SxPropertySet other;
    // Longer than the "a" and "b" already saved, so an overwritten file would also show in its
    // size.
    other.setStringValue("different", "value");
    // The result is kept until write access is restored; skipping or failing before that would
    // leave behind a folder that cannot be cleaned up.
    const bool saved = other.saveToFile(file, false);
    folder.setReadOnly(false);
    if (saved)
        GTEST_SKIP() << "running with rights that ignore read-only folders";
    EXPECT_EQ(file.getSize(), size);
    EXPECT_EQ(SxPropertySet::loadFromFile(file)->getValue("a"), "b");
}

TEST(SxPropertySet, MalformedUtf8BecomesReplacementCharacters)
{
    // Overlong, truncated, surrogate and stray continuation bytes.
    const std::string bytes("\x01\0\0\0k\xc3\0a\xc0\xaf\xed\xa0\x80\x80\xe2\x82\xac\xf0\x9f", 20);
    // The length of 20 includes the literal's own closing zero, which ends the value right after
    // its cut-off last sequence.
    SxPropertySet set = readPairs(bytes);
    const juce::String key = set.getAllProperties().getAllKeys()[0];
    // A lead byte with no continuation before the closing zero becomes a single replacement
    // character and does not swallow the zero.
    EXPECT_EQ(key, juce::String("k") + juce::String::charToString(0xfffd));
    const juce::String value = set.getAllProperties().getAllValues()[0];
    EXPECT_TRUE(value.startsWith("a"));
    EXPECT_TRUE(value.containsChar(0x20ac)); // the one valid sequence survives
    EXPECT_TRUE(value.endsWithChar(0xfffd));
    // Whatever came in, the stored text must be valid UTF-8 when it is written out again.
    EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(value.toRawUTF8(), int(std::strlen(value.toRawUTF8()))));
}
