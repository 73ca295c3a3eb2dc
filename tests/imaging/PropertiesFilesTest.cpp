// The program's properties files (its settings): what it sets is saved and
// read back as it was, within the bounds of what is read, once per batch of
// changes.

#include "imaging/PropertiesFiles.h"

#include "support/InChild.h"
#include "support/SettingsText.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
const juce::PropertiesFile::StorageFormat formats[] = {juce::PropertiesFile::storeAsXML,
                                                       juce::PropertiesFile::storeAsBinary,
                                                       juce::PropertiesFile::storeAsCompressedBinary};

juce::PropertiesFile::Options optionsFor(juce::PropertiesFile::StorageFormat format)
{
    juce::PropertiesFile::Options options;
    options.storageFormat = format;
    return options;
}

// Opens the set, makes the changes and saves it, in a child process: the
// framework's XML parser, which the writer once ran over every value, loops
// for ever on some text. True when it was saved.
Outcome savedInChild(const juce::File& file, const juce::PropertiesFile::Options& options,
                     const std::function<void(juce::PropertiesFile&)>& change)
{
    return inChild(
        [&]
        {
            PropertiesFiles::Damage damage;
            const std::unique_ptr<juce::PropertiesFile> settings = PropertiesFiles::open(file, options, &damage);
            change(*settings);
            return !damage.found && PropertiesFiles::saveNow(*settings);
        });
}

// The times the file was put in place (each write renames a finished file
// over it), counted from the start of the watch.
class FileWrites
{
public:
    explicit FileWrites(const juce::File& file) : name(file.getFileName())
    {
        watch = inotify_init1(IN_NONBLOCK);
        inotify_add_watch(watch, file.getParentDirectory().getFullPathName().toRawUTF8(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~FileWrites() { ::close(watch); }

    int count()
    {
        alignas(inotify_event) char buffer[65536];
        for (ssize_t got; (got = ::read(watch, buffer, sizeof(buffer))) > 0;)
            for (char* at = buffer; at < buffer + got;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && name == event->name)
                    ++writes;
                at += sizeof(inotify_event) + event->len;
            }
        return writes;
    }

private:
    const juce::String name;
    int watch = -1;
    int writes = 0;
};
} // namespace

// Values that the framework's writer parsed as XML: it looped for ever on a
// processing instruction after text (a preset named "<a><?p?>b.pre" starred
// as a favourite froze the window), stored what parsed as an element and read
// it back as other text, and wrote some of it so that the next start refused
// the whole file. Each is saved as the text it is, in every form of the file,
// read back the same, and the same again after a restart saved it once more.
TEST(PropertiesFiles, EveryValueIsReadBackAsItWasSet)
{
    const juce::File folder = TestEnvironment::makeTempFolder("properties-files-values");
    const juce::File file = folder.getChildFile("Settings.plist");
    const std::pair<const char*, juce::String> values[] = {
        {"the favourites with a preset named \"<a><?p?>b.pre\"", "<a><?p?>b;Oil;"},
        {"a processing instruction after text in an element", "<a>x<?p?>y</a>"},
        {"an element after text", "<a>x<b><c/></b></a>"},
        {"a stored set", "<plist><dict><key>k</key><string>v</string></dict></plist>"},
        {"XML in another layout than the writer's", "<?xml version=\"1.0\"?>\n<a  b='1'>\n  x </a>"},
        {"the end of a CDATA section", "]]>"},
        {"a CDATA section", "<![CDATA[<a>]]>"},
        {"a comment left open", "<!-- x"},
        {"references", "&amp; &#38; &lt; &#0; &x"},
        {"control characters", "\x01\x02\x1b\x1f\x7f"},
        {"line ends and tabs", "one\r\ntwo\nthree\rfour\tfive"},
        {"non-ASCII", juce::String(juce::CharPointer_UTF8("\xc3\xa9t\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80"))},
        {"quotes", "\"double\" 'single'"},
        {"blanks around", "  spaced  "},
        {"nothing", ""},
        {"a long path", "/home/painter/" + juce::String::repeatedString("Pictures/", 400) + "photo.jpg"},
    };
    for (const auto format : formats)
    {
        SCOPED_TRACE("storage format " + std::to_string(int(format)));
        const juce::PropertiesFile::Options options = optionsFor(format);
        file.deleteFile();
        Outcome saved = savedInChild(file, options,
                                     [&values](juce::PropertiesFile& settings)
                                     {
                                         int index = 0;
                                         for (const auto& [why, value] : values)
                                             settings.setValue("value" + juce::String(index++), value);
                                     });
        ASSERT_EQ(saved, Outcome::yes) << describe(saved);
        // A restart, which saves the set again with a change of its own.
        for (const char* start : {"the next start", "the start after it"})
        {
            SCOPED_TRACE(start);
            PropertiesFiles::Damage damage;
            const std::unique_ptr<juce::PropertiesFile> again = PropertiesFiles::open(file, options, &damage);
            ASSERT_FALSE(damage.found) << "the file is read";
            int index = 0;
            for (const auto& [why, value] : values)
                EXPECT_EQ(again->getValue("value" + juce::String(index++)), value) << why;
            saved = savedInChild(file, options, [](juce::PropertiesFile& settings) { settings.setValue("start", 1); });
            ASSERT_EQ(saved, Outcome::yes) << describe(saved);
        }
    }
}

// Files that hold such values, as others wrote them, are read, and what was
// read is saved and read again the same.
TEST(PropertiesFiles, FilesHoldingSuchValuesAreRead)
{
    const juce::File folder = TestEnvironment::makeTempFolder("properties-files-held");
    const juce::File file = folder.getChildFile("Settings.plist");
    const juce::String hanging = "<a>x<?p?>y</a>";
    juce::MemoryOutputStream binary;
    binary.write("PROP", 4);
    binary.writeInt(1);
    binary.writeString("k");
    binary.writeString(hanging);
    const juce::String text = "<PROPERTIES><VALUE name=\"k\" val=\"&lt;a&gt;x&lt;?p?&gt;y&lt;/a&gt;\"/></PROPERTIES>";
    const juce::String stored = "<PROPERTIES><VALUE name=\"k\"><plist><dict/></plist></VALUE></PROPERTIES>";
    const struct
    {
        const char* why;
        juce::MemoryBlock bytes;
        juce::String value;
    } cases[] = {
        {"XML text", juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8()), hanging},
        {"a binary file", binary.getMemoryBlock(), hanging},
        // The framework reads an element as its text on one line.
        {"a value stored as an element", juce::MemoryBlock(stored.toRawUTF8(), stored.getNumBytesAsUTF8()),
         "<plist><dict/></plist>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(file.replaceWithData(c.bytes.getData(), c.bytes.getSize()));
        for (int start = 0; start < 2; ++start)
        {
            PropertiesFiles::Damage damage;
            const std::unique_ptr<juce::PropertiesFile> settings = PropertiesFiles::open(file, {}, &damage);
            ASSERT_FALSE(damage.found);
            EXPECT_EQ(settings->getValue("k"), c.value);
            const Outcome saved =
                savedInChild(file, {}, [start](juce::PropertiesFile& set) { set.setValue("start", start); });
            ASSERT_EQ(saved, Outcome::yes) << describe(saved);
        }
    }
}

// A set read at the bounds and then grown is saved within them, so the next
// open reads it instead of keeping it aside as damaged and starting afresh
// (1,999 keys of others and the program's own made 2,007 pairs). What was set
// stays; pairs carried over from the file go: the largest past the bound of
// bytes, the one with the longest key past that of the keys, else the last.
TEST(PropertiesFiles, WhatIsSavedIsReadAgain)
{
    const juce::File folder = TestEnvironment::makeTempFolder("properties-files-bounded");
    const juce::File file = folder.getChildFile("Settings.plist");
    const int maxPairs = PropertiesFiles::maxEntries;
    const int longKey = int(PropertiesFiles::maxKeyBytes - 2) / 98;
    using Pairs = std::vector<std::pair<juce::String, juce::String>>;
    Pairs own;
    for (const char* key : {"lastVersionNumber", "ImagePath", "freshProject", "useImageLocation", "windowBounds",
                            "effectIndex", "presetName", "NeedsToLoadImagePath"})
        own.emplace_back(key, juce::String("value of ") + key);
    // The good file's "k" and "n", then filler pairs, as the framework writes
    // them in a binary form.
    auto compressedAtTheBound = [&file, maxPairs]
    {
        file.deleteFile();
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
        juce::PropertiesFile properties(file, options);
        properties.setValue("k", "/home/x<y");
        properties.setValue("n", "<plist><dict/></plist>");
        for (int i = 2; i < maxPairs; ++i)
            properties.getAllProperties().set("p" + juce::String(i), "1");
        properties.setNeedsToBeSaved(true);
        EXPECT_TRUE(properties.save());
    };
    auto text = [&file](const std::string& bytes) { return [&file, bytes] { file.replaceWithText(bytes); }; };
    struct Case
    {
        const char* why;
        std::function<void()> start;
        juce::PropertiesFile::StorageFormat format;
        Pairs set;
        juce::StringArray gone;
    };
    const Case cases[] = {
        {"pairs at the bound, then eight of the program's own",
         text(settingsText(maxPairs)),
         juce::PropertiesFile::storeAsXML,
         own,
         {"pp1999", "pp1992"}},
        {"keys at the bound of their bytes, then a long one",
         text(settingsText(100, longKey)),
         juce::PropertiesFile::storeAsXML,
         {{"own" + juce::String::repeatedString("x", 300), "1"}},
         {}},
        {"bytes at the bound, then one more pair",
         text(settingsText(3, 6, size_t(PropertiesFiles::maxBytes))),
         juce::PropertiesFile::storeAsXML,
         {{"lastVersionNumber", "66049"}},
         {"ppppp2"}},
        {"compressed pairs at the bound, then eight of the program's own",
         compressedAtTheBound,
         juce::PropertiesFile::storeAsCompressedBinary,
         own,
         {"p1999", "p1992"}},
        {"one value set now past the bound of bytes on its own",
         [&file] { file.deleteFile(); },
         juce::PropertiesFile::storeAsXML,
         {{"big", juce::String::repeatedString("v", int(PropertiesFiles::maxBytes))}, {"small", "1"}},
         {"big"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        c.start();
        juce::PropertiesFile::Options options;
        options.storageFormat = c.format;
        const bool hadFile = file.existsAsFile();
        {
            PropertiesFiles::Damage damage;
            const std::unique_ptr<juce::PropertiesFile> settings = PropertiesFiles::open(file, options, &damage);
            ASSERT_FALSE(damage.found) << "the file at the bounds is read";
            for (const auto& [key, value] : c.set)
                settings->setValue(key, value);
            ASSERT_TRUE(PropertiesFiles::saveNow(*settings));
        }
        EXPECT_LE(file.getSize(), PropertiesFiles::maxBytes);
        PropertiesFiles::Damage damage;
        const std::unique_ptr<juce::PropertiesFile> again = PropertiesFiles::open(file, options, &damage);
        ASSERT_FALSE(damage.found) << "what was saved is read again";
        EXPECT_LE(again->getAllProperties().size(), maxPairs);
        for (const auto& [key, value] : c.set)
        {
            if (!c.gone.contains(key))
            {
                EXPECT_EQ(again->getValue(key), value) << key;
            }
        }
        for (const juce::String& key : c.gone)
            EXPECT_FALSE(again->containsKey(key)) << key;
        if (hadFile)
        {
            EXPECT_EQ(again->getValue("k"), "/home/x<y") << "the first pairs carried over stay";
            EXPECT_EQ(again->getValue("n"), "<plist><dict/></plist>");
        }
    }
}

// A file crowded with the keys of others, holding the program's own keys
// from an earlier start after them: when the program's changes take it past
// a bound, the keys of others go, and the program's own stay, though they are
// carried over unchanged like the others (the dialogs' "ImagePath" went
// before 585 keys of others). Past the bound of pairs the last pair of others
// goes, past that of bytes the largest, past that of the keys' bytes the one
// with the longest key; here the program's own pair is each of those.
TEST(PropertiesFiles, TheProgramsOwnKeysOutlastThoseOfOthers)
{
    const juce::File folder = TestEnvironment::makeTempFolder("properties-files-own");
    const juce::File file = folder.getChildFile("Settings.plist");
    const juce::String longPath = "/home/painter/" + juce::String::repeatedString("Pictures/", 2000) + "photo.jpg";
    const juce::String longKey = "SxWizardControllerShouldOpen_" + juce::String::repeatedString("k", 300);
    using Pairs = std::vector<std::pair<juce::String, juce::String>>;
    // The others' pairs, then the program's own.
    auto writeFile = [&file](const Pairs& others, const Pairs& own)
    {
        file.deleteFile();
        juce::PropertiesFile written(file, {});
        for (const Pairs* pairs : {&others, &own})
            for (const auto& [key, value] : *pairs)
                written.getAllProperties().set(key, value);
        written.setNeedsToBeSaved(true);
        return written.save();
    };
    auto others = [](int count, int keyLength, int valueLength)
    {
        Pairs pairs;
        for (int i = 0; i < count; ++i)
        {
            const juce::String number(i);
            pairs.emplace_back(juce::String::repeatedString("o", keyLength - number.length()) + number,
                               juce::String::repeatedString("v", valueLength));
        }
        return pairs;
    };
    const Pairs own = {{"ImagePath", longPath}, {"presetFavString", "Oil;"}, {"showToolTips", "0"}};
    const Pairs ownWithLongKey = {{"ImagePath", "/home/painter/photo.jpg"}, {longKey, "0"}};
    const juce::StringArray ownKeys = {"ImagePath", "presetFavString", "showToolTips", longKey};

    struct Case
    {
        const char* why;
        Pairs others, own;
        bool fillToTheBoundOfBytes = false;
    };
    // The others' pairs are as many or with keys as long as the bound allows
    // with the program's own, give or take one; or the last one's value fills
    // the file to its bound.
    const Case cases[] = {
        {"pairs at the bound", others(PropertiesFiles::maxEntries - 3, 6, 1), own},
        {"bytes at the bound", others(440, 8, 1100), own, true},
        {"keys' bytes near the bound", others(90, 178, 1), ownWithLongKey},
    };
    for (Case c : cases)
    {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(writeFile(c.others, c.own));
        if (c.fillToTheBoundOfBytes)
        {
            c.others.back().second +=
                juce::String::repeatedString("v", int(PropertiesFiles::maxBytes - file.getSize()));
            ASSERT_TRUE(writeFile(c.others, c.own));
            ASSERT_EQ(file.getSize(), PropertiesFiles::maxBytes);
        }
        {
            PropertiesFiles::Damage damage;
            const std::unique_ptr<juce::PropertiesFile> settings = PropertiesFiles::open(
                file, {}, &damage, [&ownKeys](const juce::String& key) { return ownKeys.contains(key); });
            ASSERT_FALSE(damage.found) << "the file within the bounds is read";
            // What a start sets.
            for (const char* key : {"lastVersionNumber", "freshProject", "windowSavedState", "LastCategory"})
                settings->setValue(key, juce::String("value of ") + key + juce::String::repeatedString("x", 100));
            ASSERT_TRUE(PropertiesFiles::saveNow(*settings));
        }
        PropertiesFiles::Damage damage;
        const std::unique_ptr<juce::PropertiesFile> again = PropertiesFiles::open(file, {}, &damage);
        ASSERT_FALSE(damage.found) << "what was saved is read again";
        for (const auto& [key, value] : c.own)
            EXPECT_EQ(again->getValue(key, "gone"), value) << key.substring(0, 40);
        EXPECT_TRUE(again->containsKey("lastVersionNumber"));
        int othersLeft = 0;
        for (const auto& [key, value] : c.others)
            othersLeft += again->containsKey(key) ? 1 : 0;
        EXPECT_LT(othersLeft, int(c.others.size())) << "the bound was passed and pairs of others went";
    }
}

// Each change once cost a write of the whole file (10 to 30 ms with 1,990
// pairs). The changes made in one pass of the message loop are written once,
// at its end; a pass that changes nothing writes nothing; a change not yet
// written when the set goes (the program quits) is written then.
TEST(PropertiesFiles, ABatchOfChangesIsWrittenOnce)
{
    juce::MessageManager* messages = juce::MessageManager::getInstance();
    const juce::File folder = TestEnvironment::makeTempFolder("properties-files-batch");
    const juce::File file = folder.getChildFile("Settings.plist");
    ASSERT_TRUE(file.replaceWithText(settingsText(1990)));
    FileWrites writes(file);
    auto fileHolds = [&file](const juce::String& key, const juce::String& value)
    { return juce::PropertiesFile(file, {}).getValue(key) == value; };
    // One pass of the loop making the changes, then the loop run until the
    // file holds the last one and a while longer.
    auto pass = [&](const std::function<void()>& changes, const juce::String& lastKey, const juce::String& lastValue)
    {
        juce::MessageManager::callAsync(changes);
        for (int wait = 0; wait < 200 && !fileHolds(lastKey, lastValue); ++wait)
            messages->runDispatchLoopUntil(50);
        messages->runDispatchLoopUntil(300);
    };
    {
        const std::unique_ptr<juce::PropertiesFile> settings = PropertiesFiles::open(file, {});
        pass(
            [&settings]
            {
                for (int i = 0; i < 100; ++i)
                    settings->setValue("colour" + juce::String(i), i);
            },
            "colour99", "99");
        EXPECT_EQ(writes.count(), 1) << "100 changes in one pass";
        EXPECT_TRUE(fileHolds("colour0", "0"));
        pass([&settings] { settings->setValue("presetFavString", "Oil;"); }, "presetFavString", "Oil;");
        EXPECT_EQ(writes.count(), 2) << "one change in another pass";
        pass([&settings] { (void)settings->getValue("presetFavString"); }, "presetFavString", "Oil;");
        EXPECT_EQ(writes.count(), 2) << "a pass that changes nothing";
        settings->setValue("windowSavedState", "quit");
    }
    EXPECT_EQ(writes.count(), 3) << "the change left at the end";
    EXPECT_TRUE(fileHolds("windowSavedState", "quit"));
    EXPECT_TRUE(fileHolds("k", "/home/x<y")) << "what the file held stays";
    juce::MessageManager::deleteInstance();
}
