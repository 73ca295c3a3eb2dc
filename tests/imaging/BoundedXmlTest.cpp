#include "imaging/BoundedXml.h"
#include "imaging/PropertiesFiles.h"
#include "imaging/SxPropertySet.h"

#include "support/InChild.h"
#include "support/SettingsText.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <functional>
#include <initializer_list>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
const char* const hangingSettings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<PROPERTIES>\n"
                                    "  <VALUE name=\"lastVersionNumber\" val=\"66049\"/>x<?p?>y\n"
                                    "</PROPERTIES>\n";

juce::String nested(int levels)
{
    juce::String text;
    for (int i = 0; i < levels; ++i)
        text << "<a>";
    for (int i = 0; i < levels; ++i)
        text << "</a>";
    return text;
}
} // namespace

// Every way found in the framework's parser to loop without reading on, to
// recurse without end or to read past the text: each ends, refused.
TEST(BoundedXml, TextsTheFrameworkParserHangsOrCrashesOnAreRefused)
{
    // (Built as a standard string: appending to the framework's string
    // measures it each time.)
    std::string disguisedDepth = "<a>";
    for (int i = 0; i < 200000; ++i)
        disguisedDepth += "/>";
    for (int i = 0; i < 200000; ++i)
        disguisedDepth += "<a>";
    struct Case
    {
        const char* why;
        juce::String text;
    };
    const Case cases[] = {
        {"a processing instruction then text inside an element", "<plist>x<?p?>y"},
        {"the settings file that hung the program", hangingSettings},
        {"as the first child", "<a><?p?>y</a>"},
        {"after a comment and with white space", "<a><!--c--><?p?> y</a>"},
        {"after a CDATA section", "<a><![CDATA[x]]><?p?>y</a>"},
        {"a reference whose name is markup is parsed again", "<a>&<b>x<?p?>y</b>;</a>"},
        {"a document type whose entity names itself", "<!DOCTYPE a [<!ENTITY e \"&ae;\">]><a>&e;</a>"},
        {"nesting deeper than the stack, hidden from a count of tags", juce::String(disguisedDepth)},
        {"an unfinished hexadecimal reference at the end", "<a>&#x"},
    };
    for (const Case& c : cases)
    {
        const Outcome outcome = inChild([&c] { return parsePlistText(c.text) != nullptr; });
        EXPECT_EQ(outcome, Outcome::no) << c.why << ": " << describe(outcome);
    }
}

TEST(BoundedXml, PlainDocumentsStillParse)
{
    // What the framework's writer makes of awkward values: markup, quotes,
    // line ends, letters beyond ASCII, and a processing instruction as text.
    SxPropertySet set;
    const juce::StringArray values = {"a<b>&\"'", "\xc3\xa9 \xe6\xbc\xa2", "line\nnext\tcolumn", "]]>", "x<?p?>y", ""};
    for (int i = 0; i < values.size(); ++i)
        set.setStringValue("k" + juce::String(i), values[i]);
    for (const bool oneLine : {false, true})
    {
        const auto format = oneLine ? juce::XmlElement::TextFormat().singleLine() : juce::XmlElement::TextFormat();
        const auto root = parsePlistText(createPlistXml(set)->toString(format));
        ASSERT_NE(root, nullptr);
        SxPropertySet back;
        restoreFromPlistXml(back, *root);
        for (int i = 0; i < values.size(); ++i)
            EXPECT_EQ(back.getValue("k" + juce::String(i)), values[i]) << i;
    }

    struct Case
    {
        juce::String text;
        const char* subText; // of the root
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- saved -->\r\n<PROPERTIES>\r\n"
         "  <VALUE name=\"a\" val=\"1 &amp; &#233;\"/>\r\n  <VALUE name='b'><plist><dict/></plist></VALUE>\r\n"
         "</PROPERTIES>\r\n",
         ""},
        {"<a><![CDATA[<?p?>y]]>x<!-- <?p?> -->y</a >after the root <?anything", "<?p?>yxy"},
        {"<a b = \"&lt;&#x3C;&#60;\" >&gt;&quot;&apos;&AMP;</a>", ">\"'&"},
        {nested(200), ""},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE plist PUBLIC \"-//Q//DTD PLIST 1.0//EN\" "
         "'http://q/p.dtd'>\n<dict>&x;</dict>",
         "x"},
    };
    for (const Case& c : cases)
    {
        const auto root = parsePlistText(c.text);
        ASSERT_NE(root, nullptr) << c.text.substring(0, 80);
        EXPECT_EQ(root->getAllSubText(), c.subText) << c.text.substring(0, 80);
    }
    EXPECT_EQ(parsePlistText(nested(201)), nullptr) << "deeper than any stored set";
}

// The framework reads a properties file itself, as raw bytes. Each damaged
// file is kept aside and an empty set used; opening, setting a value and
// saving end.
TEST(BoundedXml, DamagedPropertiesFilesAreKeptAsideBeforeTheFrameworkReadsThem)
{
    const juce::File folder = TestEnvironment::makeTempFolder("properties-files");
    const juce::File file = folder.getChildFile("Settings.plist");
    const juce::File kept = folder.getChildFile("Settings.plist.damaged");
    // Opening a pipe that nobody writes to waits for ever.
    ASSERT_EQ(::mkfifo(folder.getChildFile("pipe").getFullPathName().toRawUTF8(), 0600), 0);

    auto bytesOf = [](const juce::String& text)
    { return juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8()); };
    juce::MemoryBlock utf16;
    {
        juce::MemoryOutputStream out(utf16, false);
        out.writeShort(short(0xfeff));
        const juce::String text(hangingSettings);
        for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
            out.writeShort(short(*p));
    }
    // The framework's binary forms: "PROP" before the number of pairs and the
    // pairs, or "CPRP" before all that as a zlib stream.
    auto binaryForm =
        [](bool compressed, int count, const std::vector<juce::String>& texts, const juce::MemoryBlock& after = {})
    {
        juce::MemoryBlock body;
        {
            juce::MemoryOutputStream out(body, false);
            out.writeInt(count);
            for (const juce::String& text : texts)
                out.writeString(text);
            out << after;
        }
        juce::MemoryBlock bytes;
        {
            juce::MemoryOutputStream out(bytes, false);
            out.writeInt(int(compressed ? juce::ByteOrder::makeInt('C', 'P', 'R', 'P')
                                        : juce::ByteOrder::makeInt('P', 'R', 'O', 'P')));
            if (compressed)
            {
                juce::GZIPCompressorOutputStream zipped(out, 9);
                zipped.write(body.getData(), body.getSize());
            }
            else
                out.write(body.getData(), body.getSize());
        }
        return bytes;
    };
    // The good file's values, as the framework writes them in a binary form.
    auto writtenAs = [&folder](juce::PropertiesFile::StorageFormat format)
    {
        const juce::File written = folder.getChildFile("written");
        juce::PropertiesFile::Options options;
        options.storageFormat = format;
        {
            juce::PropertiesFile properties(written, options);
            properties.setValue("k", "/home/x<y");
            properties.setValue("n", "<plist><dict/></plist>");
        }
        juce::MemoryBlock bytes;
        written.loadFileAsData(bytes);
        return bytes;
    };
    // A stored value of lead bytes without their followers: the framework
    // reads it into a string as it is.
    juce::MemoryBlock binaryNotUtf8;
    {
        juce::MemoryOutputStream out(binaryNotUtf8, false);
        out.writeInt(int(juce::ByteOrder::makeInt('P', 'R', 'O', 'P')));
        out.writeInt(1);
        out.writeString("k");
        out.write("<?a", 3);
        for (int i = 0; i < 120; ++i)
            out.writeByte(char(0xff));
        out.write("x?>y", 5);
    }
    // "\xc0\xbc" is not UTF-8, but the framework's decoder reads it as '<'.
    const char overlong[] = "<PROPERTIES><VALUE name=\"a\" val=\"1\"/>x\xc0\xbc?p?>y</PROPERTIES>";
    const char truncatedLeads[] =
        "<?xml version=\"1.0\" en\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
        "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff?>"
        "<PROPERTIES><VALUE name=\"a\" val=\"1\"/></PROPERTIES>";
    struct Case
    {
        const char* why;
        juce::MemoryBlock bytes;
        bool damaged;
    };
    // Past the bounds of what is read, and at them; the good file's "k" and
    // "n" and filler pairs up to the count.
    auto pairs = [](int count)
    {
        std::vector<juce::String> texts = {"k", "/home/x<y", "n", "<plist><dict/></plist>"};
        for (int i = 2; i < count; ++i)
            texts.insert(texts.end(), {"p" + juce::String(i), "1"});
        return texts;
    };
    auto fromText = [](const std::string& text) { return juce::MemoryBlock(text.data(), text.size()); };
    const int maxPairs = PropertiesFiles::maxEntries;
    const auto maxBytes = size_t(PropertiesFiles::maxBytes);
    // Two keys of one byte, the rest as long as fits within the bound.
    const int longKey = int(PropertiesFiles::maxKeyBytes - 2) / 98;
    juce::MemoryBlock randomBytes;
    {
        juce::MemoryOutputStream out(randomBytes, false);
        out.writeInt(int(juce::ByteOrder::makeInt('C', 'P', 'R', 'P')));
        juce::Random random(72);
        for (int i = 0; i < 1000; ++i)
            out.writeByte(char(random.nextInt(256)));
    }
    const char garbageBytes[] = "\x01\x02k\x00v\xffgarbage";
    const juce::MemoryBlock garbage(garbageBytes, sizeof(garbageBytes) - 1);
    const juce::MemoryBlock compressed = binaryForm(true, 2, pairs(2));
    const Case cases[] = {
        {"the parser loops", bytesOf(hangingSettings), true},
        {"the parser loops on text in UTF-16", utf16, true},
        {"the parser loops on bytes that are not UTF-8", juce::MemoryBlock(overlong, sizeof(overlong) - 1), true},
        {"lead bytes before the root run over the end of the text",
         juce::MemoryBlock(truncatedLeads, sizeof(truncatedLeads) - 1), true},
        {"a value of a binary file runs over the end of the text", binaryNotUtf8, true},
        // The framework counts the pairs down from INT_MIN, an overflow.
        {"a binary file counts INT_MIN pairs", binaryForm(false, INT_MIN, {}), true},
        {"a compressed binary file counts INT_MIN pairs", binaryForm(true, INT_MIN, {}), true},
        {"a binary file counts fewer than no pairs", binaryForm(false, -1, {"k", "v"}), true},
        {"a binary file counts more pairs than its bytes can hold", binaryForm(false, 3, {"k", "v"}), true},
        {"a compressed binary file counts more pairs than its bytes can hold", binaryForm(true, 3, {"k", "v"}), true},
        // The framework reads none of these as damaged: it starts from the
        // pairs it decoded before the break (none) and overwrites the file.
        {"compressed, then 1,000 random bytes", randomBytes, true},
        {"a binary file counts no pairs, then garbage", binaryForm(false, 0, {}, garbage), true},
        {"bytes after the counted pairs", binaryForm(false, 2, pairs(2), garbage), true},
        {"a compressed stream cut short", juce::MemoryBlock(compressed.getData(), compressed.getSize() - 6), true},
        {"an empty key in a binary file", binaryForm(false, 1, {"", "v"}), true},
        {"pairs at the bound", fromText(settingsText(maxPairs)), false},
        {"pairs past the bound", fromText(settingsText(maxPairs + 1)), true},
        {"binary pairs at the bound", binaryForm(true, maxPairs, pairs(maxPairs)), false},
        {"binary pairs past the bound", binaryForm(false, maxPairs + 1, pairs(maxPairs + 1)), true},
        {"keys at the bound of their bytes", fromText(settingsText(100, longKey)), false},
        {"keys past the bound of their bytes", fromText(settingsText(100, longKey + 1)), true},
        {"bytes at the bound", fromText(settingsText(3, 6, maxBytes)), false},
        {"bytes past the bound", fromText(settingsText(3, 6, maxBytes + 1)), true},
        {"compressed, inflating past the bound of bytes",
         binaryForm(true, 1, {"k", juce::String::repeatedString("v", int(maxBytes))}), true},
        // The framework took over a minute to read it (its time grows with
        // the square of the pairs); past the bound it is not read at all.
        {"100,000 pairs in 3.4 MB", fromText(settingsText(100000)), true},
        {"good, binary", writtenAs(juce::PropertiesFile::storeAsBinary), false},
        {"good, compressed binary", writtenAs(juce::PropertiesFile::storeAsCompressedBinary), false},
        {"a value whose element follows text makes the framework write a null line end",
         bytesOf("<PROPERTIES><VALUE name=\"set\"><a>x<b><c/></b></a></VALUE></PROPERTIES>"), true},
        {"the parser reads the entities of a file that never ends",
         bytesOf("<!DOCTYPE PROPERTIES SYSTEM \"pipe\"><PROPERTIES><VALUE name=\"k\" val=\"&e;\"/></PROPERTIES>"),
         true},
        {"cut short", bytesOf("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"useImage"), true},
        {"good",
         bytesOf("<PROPERTIES><VALUE name=\"k\" val=\"/home/x&lt;y\"/><VALUE name=\"n\"><plist><dict/></plist>"
                 "</VALUE></PROPERTIES>"),
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        kept.deleteFile();
        ASSERT_TRUE(file.replaceWithData(c.bytes.getData(), c.bytes.getSize()));
        const Outcome damaged = inChild(
            [&file]
            {
                PropertiesFiles::Damage damage;
                std::unique_ptr<juce::PropertiesFile> settings = PropertiesFiles::open(file, {}, &damage);
                settings->setValue("saved", 1);
                PropertiesFiles::saveNow(*settings);
                return damage.found;
            });
        ASSERT_EQ(damaged, c.damaged ? Outcome::yes : Outcome::no) << describe(damaged);
        juce::MemoryBlock keptBytes;
        EXPECT_EQ(kept.loadFileAsData(keptBytes), c.damaged);
        if (c.damaged)
        {
            EXPECT_TRUE(keptBytes == c.bytes) << "kept as it was";
        }
        juce::PropertiesFile again(file, {});
        EXPECT_EQ(again.getIntValue("saved"), 1);
        EXPECT_EQ(again.containsKey("k"), !c.damaged);
        if (!c.damaged)
        {
            EXPECT_EQ(again.getValue("k"), "/home/x<y");
            EXPECT_EQ(again.getValue("n"), "<plist><dict/></plist>");
        }
    }
}

// Each damaged start keeps its file under a name of its own: a later one
// never replaces the copy an earlier one kept.
TEST(BoundedXml, EachDamagedFileIsKeptUnderANameOfItsOwn)
{
    const juce::File folder = TestEnvironment::makeTempFolder("properties-files-kept");
    const juce::File file = folder.getChildFile("Settings.plist");
    const juce::StringArray damaged = {"<PROPERTIES><VALUE name=\"a", "<PROPERTIES><VALUE name=\"b",
                                       "<PROPERTIES><VALUE name=\"c"};
    const juce::StringArray keptNames = {"Settings.plist.damaged", "Settings.plist.damaged-2",
                                         "Settings.plist.damaged-3"};
    for (int i = 0; i < damaged.size(); ++i)
    {
        ASSERT_TRUE(file.replaceWithText(damaged[i]));
        PropertiesFiles::Damage damage;
        const std::unique_ptr<juce::PropertiesFile> settings = PropertiesFiles::open(file, {}, &damage);
        ASSERT_TRUE(damage.found);
        EXPECT_EQ(damage.keptAs, folder.getChildFile(keptNames[i]));
        ASSERT_TRUE(settings->isValidFile());
        settings->setValue("saved", i);
        PropertiesFiles::saveNow(*settings);
    }
    for (int i = 0; i < damaged.size(); ++i)
        EXPECT_EQ(folder.getChildFile(keptNames[i]).loadFileAsString(), damaged[i]) << keptNames[i];
    EXPECT_EQ(juce::PropertiesFile(file, {}).getIntValue("saved"), 2);
}
