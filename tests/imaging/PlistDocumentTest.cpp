/*
 * Pins how a PlistDocument holds key and value pairs as text, converts them when they are read and
 * survives a save and a load. Documents come from the add methods through threePairs() or from
 * literal XML through parsed(), and are read by index, counted from 0, or by key. Saved bytes are
 * compared with kSavedThreePairs, so a change to threePairs() needs the same change there. The
 * last tests cover what is left after a parse, a load or a save has failed.
 */
#include "imaging/PlistDocument.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Drops the result of parseText(), so a text that is refused shows up in a test just as default
// values from the getters.
PlistDocument parsed(const juce::String& text)
{
    PlistDocument document;
    document.parseText(text);
    return document;
}

// Adds four pairs, whose order fixes the indices used below: name 0, count 1, ratio 2, on 3. The
// ampersand is there to be escaped on saving, and 0.1f to show that it is written as 0.1, without
// further digits.
PlistDocument threePairs()
{
    PlistDocument document;
    document.addString("name", "Ann & Bo");
    document.addInteger("count", -3);
    document.addFloat("ratio", 0.1f);
    document.addBool("on", true);
    return document;
}

// What a saved document holds, byte for byte.
const char* const kSavedThreePairs =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "\r\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\r\n"
    "<dict>\r\n"
    "  <key>name</key>\r\n"
    "  <string>Ann &amp; Bo</string>\r\n"
    "  <key>count</key>\r\n"
    "  <integer>-3</integer>\r\n"
    "  <key>ratio</key>\r\n"
    "  <float>0.1</float>\r\n"
    "  <key>on</key>\r\n"
    "  <bool>1</bool>\r\n"
    "</dict>\r\n";
} // namespace

TEST(PlistDocument, EveryPairIsReadableByIndexAndByKey)
{
    const PlistDocument document = threePairs();
    ASSERT_TRUE(document.isValid());
    EXPECT_EQ(document.getStringAt(0), "Ann & Bo");
    EXPECT_EQ(document.getIntegerAt(1), -3);
    EXPECT_FLOAT_EQ(document.getFloatAt(2), 0.1f);
    EXPECT_TRUE(document.getBoolAt(3)); // the last pair too
    // Values are held as text, so the string getter also reads a number or a boolean, in the form
    // in which it is saved.
    EXPECT_EQ(document.getStringAt(2), "0.1");
    EXPECT_EQ(document.getStringAt(3), "1");

    // Outside the pairs: defaults.
    EXPECT_EQ(document.getStringAt(4), "");
    EXPECT_EQ(document.getIntegerAt(-1), 0);
    EXPECT_EQ(document.getFloatAt(4), 0.0f);
    EXPECT_FALSE(document.getBoolAt(4));

    EXPECT_EQ(document.getString("name"), "Ann & Bo");
    EXPECT_EQ(document.getInteger("count"), -3);
    EXPECT_FLOAT_EQ(document.getFloat("ratio"), 0.1f);
    EXPECT_TRUE(document.getBool("on"));
    EXPECT_EQ(document.getString("Name"), ""); // keys are case-sensitive
    EXPECT_EQ(document.getInteger("missing"), 0);
}

TEST(PlistDocument, OnlyKeyElementsMatchAKey)
{
    // The first value equals the second key; a key stands last without a value.
    const PlistDocument document = parsed("<plist><dict><key>a</key><string>b</string>"
                                          "<key>b</key><string>x</string><key>z</key></dict></plist>");
    // A search that also compared values would stop at the string b and take the element after it,
    // the key b, for its value.
    EXPECT_EQ(document.getString("b"), "x");
    EXPECT_EQ(document.getString("a"), "b");
    EXPECT_EQ(document.getString("z"), "");
    EXPECT_EQ(document.getString("x"), "");
}

// A boolean is true for 1 or for the word true in either case; other text is false, even yes.
// Numbers are read from the front, after blanks and a sign, up to the first character that does
// not fit: "  -12abc" gives -12, and "abc" gives 0. 4294967297 is 2^32 + 1, so 32 bits keep 1,
// while the float keeps the magnitude.
TEST(PlistDocument, TextsConvertLikeTheSettingsFiles)
{
    struct Case
    {
        const char* text;
        bool boolean;
        int32_t integer;
        float number;
    };
    const Case cases[] = {
        {"1", true, 1, 1.0f},     {"0", false, 0, 0.0f},
        {"TRUE", true, 0, 0.0f},  {"False", false, 0, 0.0f},
        {"yes", false, 0, 0.0f},  {"  -12abc", false, -12, -12.0f},
        {"2.5x", false, 2, 2.5f}, {"abc", false, 0, 0.0f},
        {"", false, 0, 0.0f},     {"4294967297", false, 1, 4294967297.0f},
    };
    for (const Case& c : cases)
    {
        PlistDocument document;
        document.addString("v", c.text);
        EXPECT_EQ(document.getBoolAt(0), c.boolean) << c.text;
        EXPECT_EQ(document.getBool("v"), c.boolean) << c.text;
        EXPECT_EQ(document.getIntegerAt(0), c.integer) << c.text;
        EXPECT_FLOAT_EQ(document.getFloat("v"), c.number) << c.text;
    }
    PlistDocument huge;
    huge.addString("v", "1e400");
    EXPECT_TRUE(std::isinf(huge.getFloatAt(0)));

    // The key getter passes over a value that is no boolean word and takes
    // the next pair with the same key.
    const PlistDocument twice =
        parsed("<dict><key>flag</key><bool>maybe</bool><key>flag</key><bool>true</bool></dict>");
    EXPECT_TRUE(twice.getBool("flag"));
    // An index names one pair, so nothing is passed over here: maybe reads as false.
    EXPECT_FALSE(twice.getBoolAt(0));
    EXPECT_TRUE(twice.getBoolAt(1));
}

TEST(PlistDocument, SavesTheDictAsRootAndReadsEitherRoot)
{
    const juce::File folder = TestEnvironment::makeTempFolder("plistdoc");
    const juce::File file = folder.getChildFile("three.plist");
    ASSERT_TRUE(threePairs().save(file));
    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    EXPECT_EQ(bytes.toString(), juce::String(kSavedThreePairs));

    // A "plist" root holding the dict reads as the same document, and saves
    // with "dict" as the root again.
    const juce::String wrapped = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>name</key>"
                                 "<string>Ann &amp; Bo</string><key>count</key><integer>-3</integer>"
                                 "<key>ratio</key><float>0.1</float><key>on</key><bool>1</bool></dict></plist>";
    // The second text is the saved form itself, so loading and saving it again must change no
    // byte.
    for (const juce::String& text : {wrapped, juce::String(kSavedThreePairs)})
    {
        const juce::File source = folder.getChildFile("source.plist");
        ASSERT_TRUE(source.replaceWithText(text));
        PlistDocument document;
        ASSERT_TRUE(document.load(source));
        EXPECT_EQ(document.getFile(), source);
        const juce::File again = folder.getChildFile("again.plist");
        ASSERT_TRUE(document.save(again));
        juce::MemoryBlock againBytes;
        ASSERT_TRUE(again.loadFileAsData(againBytes));
        EXPECT_EQ(againBytes, bytes) << text;
    }
}

TEST(PlistDocument, DocumentsWithoutADictAndMissingFiles)
{
    PlistDocument document = threePairs();
    // A missing file keeps the current dict.
    EXPECT_FALSE(document.load(TestEnvironment::makeTempFolder("plistnone").getChildFile("none.plist")));
    EXPECT_EQ(document.getInteger("count"), -3);

    for (const char* text : {"<plist><array/></plist>", "not xml at all", "", "<plist><dict><?pi?></dict></plist>"})
    {
        // Starts with pairs, to show that a failed parse discards them, unlike the failed load
        // above.
        PlistDocument empty = threePairs();
        // The last of these texts does hold a dict, but with the processing instruction inside it
        // the text is refused as well.
        EXPECT_FALSE(empty.parseText(text)) << text;
        EXPECT_FALSE(empty.isValid()) << text;
        // Without a dict there is nowhere to put a pair: adding is ignored, and reads give the
        // defaults.
        empty.addString("a", "b");
        empty.addBool("c", true);
        EXPECT_EQ(empty.getString("a"), "");
        EXPECT_EQ(empty.getStringAt(0), "");
        EXPECT_FALSE(empty.getBool("c"));
        EXPECT_FALSE(empty.save(TestEnvironment::makeTempFolder("plistinvalid").getChildFile("x.plist")));
    }

    // The first "dict" child is taken when the root is something else.
    const PlistDocument second = parsed("<plist><array/><dict><key>k</key><integer>7</integer></dict><dict/></plist>");
    EXPECT_EQ(second.getInteger("k"), 7);
}

TEST(PlistDocument, AFailedSaveIsReportedAndKeepsTheOldFile)
{
    const juce::File folder = TestEnvironment::makeTempFolder("plistfail");
    // A "folder" that is a file: nothing can be written below it.
    const juce::File notAFolder = folder.getChildFile("plain");
    ASSERT_TRUE(notAFolder.replaceWithText("x"));
    EXPECT_FALSE(threePairs().save(notAFolder.getChildFile("doc.plist")));

    const juce::File kept = folder.getChildFile("kept.plist");
    PlistDocument one;
    one.addInteger("version", 1);
    ASSERT_TRUE(one.save(kept));
    // Bars making or renaming files in the folder, while the mode of kept.plist itself stays as it
    // was.
    folder.setReadOnly(true);
    const bool saved = threePairs().save(kept);
    // Write access comes back before a check can leave the test, so that the folder can be cleared
    // away later.
    folder.setReadOnly(false);
    if (saved)
        GTEST_SKIP() << "running with rights that ignore read-only folders";
    PlistDocument reread;
    ASSERT_TRUE(reread.load(kept));
    EXPECT_EQ(reread.getInteger("version"), 1);
}
