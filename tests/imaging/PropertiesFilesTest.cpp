// The program's properties files (its settings): what it sets is saved and
// read back as it was, within the bounds of what is read, once per batch of
// changes.

#include "imaging/PropertiesFiles.h"

#include "imaging/FileReplacement.h"

#include "support/FileOpens.h"
#include "support/InChild.h"
#include "support/PainterUser.h"
#include "support/SettingsText.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <string>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

namespace
{
juce::String rawString(const char* bytes)
{
    return juce::String(juce::CharPointer_UTF8(bytes), juce::CharPointer_UTF8(bytes + std::strlen(bytes)));
}

bool isLink(const juce::File& file)
{
    struct stat info;
    return ::lstat(file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK(info.st_mode);
}

juce::String linkTarget(const juce::File& file)
{
    char target[4096];
    const ssize_t length = ::readlink(file.getFullPathName().toRawUTF8(), target, sizeof(target) - 1);
    return length > 0 ? juce::String::fromUTF8(target, int(length)) : juce::String();
}
} // namespace

// The bytes of file names that are not UTF-8 (surrogates written as CESU-8,
// a code point past U+10FFFF, a stray byte, an overlong '/', Latin-1), as
// the system hands them over in a path: the writer once turned them into
// references (&#55357;) or other characters, and the next start refused the
// whole file. Such a value is not written; everything else is, and the file
// is read at the next start, in every form.
TEST(PropertiesFiles, AValueThatIsNotUtf8IsNotWrittenAndTheFileStaysReadable)
{
    const juce::File folder = TestEnvironment::makeTempFolder("properties-files-not-utf8");
    const juce::File file = folder.getChildFile("Settings.plist");
    const char* const names[] = {"/p/p\xed\xa0\xbd\xed\xb8\x80.jpg", "/p/\xf4\x90\x80\x80.jpg", "/p/\xff.jpg",
                                 "/p/a\xc0\xaf"
                                 "b.jpg",
                                 "/p/caf\xe9.jpg"};
    for (const auto format : formats)
    {
        SCOPED_TRACE("storage format " + std::to_string(int(format)));
        const juce::PropertiesFile::Options options = optionsFor(format);
        file.deleteFile();
        const Outcome saved = savedInChild(file, options,
                                           [&names](juce::PropertiesFile& settings)
                                           {
                                               settings.setValue("kept", "a value");
                                               int index = 0;
                                               for (const char* name : names)
                                                   settings.setValue("path" + juce::String(index++), rawString(name));
                                           });
        ASSERT_EQ(saved, Outcome::yes) << describe(saved);
        PropertiesFiles::Damage damage;
        const std::unique_ptr<juce::PropertiesFile> again = PropertiesFiles::open(file, options, &damage);
        ASSERT_FALSE(damage.found) << "the file is read";
        EXPECT_EQ(again->getValue("kept"), "a value");
        for (int index = 0; index < int(std::size(names)); ++index)
            EXPECT_FALSE(again->containsKey("path" + juce::String(index))) << names[index];
    }
}

// A settings file that is a link to a device or a pipe, or a pipe itself:
// the start once read /dev/zero for ever, or waited for ever for a writer.
// It is never read: the thing at the path is moved aside (never what a link
// points to), and a fresh file takes its place.
TEST(PropertiesFiles, ANonRegularFileIsNeverReadAndIsMovedAside)
{
    const juce::File folder = TestEnvironment::makeTempFolder("properties-files-not-regular");
    const juce::File file = folder.getChildFile("Settings.plist");
    const juce::File pipe = folder.getChildFile("elsewhere.fifo");
    ASSERT_EQ(::mkfifo(pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const struct
    {
        const char* what;
        std::function<bool()> make;
        juce::String linkedTo; // empty: not a link
    } cases[] = {
        {"a link to /dev/zero", [&] { return ::symlink("/dev/zero", file.getFullPathName().toRawUTF8()) == 0; },
         "/dev/zero"},
        {"a named pipe", [&] { return ::mkfifo(file.getFullPathName().toRawUTF8(), 0600) == 0; }, {}},
        {"a link to a named pipe",
         [&] { return ::symlink(pipe.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0; },
         pipe.getFullPathName()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const juce::File& f : folder.findChildFiles(juce::File::findFiles, false, "Settings.plist*"))
            f.deleteFile();
        ::unlink(file.getFullPathName().toRawUTF8());
        ASSERT_TRUE(c.make());
        const Outcome opened = inChild(
            [&]
            {
                PropertiesFiles::Damage damage;
                const std::unique_ptr<juce::PropertiesFile> settings = PropertiesFiles::open(file, {}, &damage);
                settings->setValue("fresh", 1);
                return damage.found && damage.keptAs == file.getSiblingFile("Settings.plist.damaged") &&
                       PropertiesFiles::saveNow(*settings);
            },
            5);
        ASSERT_EQ(opened, Outcome::yes) << describe(opened);
        const juce::File kept = file.getSiblingFile("Settings.plist.damaged");
        if (c.linkedTo.isNotEmpty())
        {
            EXPECT_EQ(linkTarget(kept), c.linkedTo) << "the link itself kept aside";
        }
        struct stat info;
        EXPECT_TRUE(::stat("/dev/zero", &info) == 0 && S_ISCHR(info.st_mode));
        EXPECT_TRUE(::stat(pipe.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO(info.st_mode));
        EXPECT_FALSE(isLink(file));
        EXPECT_EQ(juce::PropertiesFile(file, {}).getValue("fresh"), "1") << "a fresh file";
    }
}

// A settings file kept elsewhere (a dotfiles folder) behind a symbolic link:
// it is read and written through the link, which stays a link (the first
// write once put a plain file in its place and the target kept the old
// settings); a damaged target is kept aside beside itself, and the link then
// leads to the fresh file.
TEST(PropertiesFiles, ALinkedFileIsReadAndWrittenThroughItsLink)
{
    const juce::File folder = TestEnvironment::makeTempFolder("properties-files-linked");
    const juce::File dotfiles = folder.getChildFile("dotfiles");
    ASSERT_TRUE(dotfiles.createDirectory());
    const juce::File target = dotfiles.getChildFile("settings.xml");
    const juce::File file = folder.getChildFile("config/Settings.plist");
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    // A relative link, as dotfiles managers make them.
    ASSERT_EQ(::symlink("../dotfiles/settings.xml", file.getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE(target.replaceWithText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                       "  <VALUE name=\"old\" val=\"kept\"/>\n</PROPERTIES>\n"));
    {
        PropertiesFiles::Damage damage;
        const std::unique_ptr<juce::PropertiesFile> settings = PropertiesFiles::open(file, {}, &damage);
        ASSERT_FALSE(damage.found);
        EXPECT_EQ(settings->getValue("old"), "kept") << "read through the link";
        settings->setValue("new", "written");
        ASSERT_TRUE(PropertiesFiles::saveNow(*settings));
    }
    EXPECT_EQ(linkTarget(file), "../dotfiles/settings.xml") << "the link stays";
    EXPECT_EQ(juce::PropertiesFile(target, {}).getValue("new"), "written") << "the target holds the change";
    EXPECT_EQ(juce::PropertiesFile(target, {}).getValue("old"), "kept");
    EXPECT_TRUE(dotfiles.findChildFiles(juce::File::findFiles, false, ".*").isEmpty()) << "no file left beside it";

    ASSERT_TRUE(target.replaceWithText("<PROPERTIES><VALUE name=\"cut"));
    {
        PropertiesFiles::Damage damage;
        const std::unique_ptr<juce::PropertiesFile> settings = PropertiesFiles::open(file, {}, &damage);
        EXPECT_TRUE(damage.found);
        EXPECT_EQ(damage.keptAs, dotfiles.getChildFile("settings.xml.damaged"));
        settings->setValue("fresh", 1);
        ASSERT_TRUE(PropertiesFiles::saveNow(*settings));
    }
    EXPECT_EQ(dotfiles.getChildFile("settings.xml.damaged").loadFileAsString(), "<PROPERTIES><VALUE name=\"cut");
    EXPECT_EQ(linkTarget(file), "../dotfiles/settings.xml");
    EXPECT_EQ(juce::PropertiesFile(target, {}).getValue("fresh"), "1");
}

namespace
{
// Holds the folder's lock (as a write under way in another process does)
// until the returned process is ended.
pid_t holdFolderLock(const juce::File& folder)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0)
    {
        const int fd = ::open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
        const char held = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 1 : 0;
        (void)!::write(ready[1], &held, 1);
        ::pause();
        _exit(0);
    }
    char held = 0;
    (void)!::read(ready[0], &held, 1);
    ::close(ready[0]);
    ::close(ready[1]);
    if (held == 1)
        return child;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -1;
}
} // namespace

// A write killed half-way leaves its hidden ".part" file; the next open
// removes those of its own file, and only those: not while another process
// writes (it holds the folder), and never another file's or another pattern.
TEST(PropertiesFiles, LeftoversOfKilledWritesGoAtTheNextOpen)
{
    const juce::File folder = TestEnvironment::makeTempFolder("properties-files-leftovers");
    const juce::File file = folder.getChildFile("Settings.plist");
    ASSERT_TRUE(file.replaceWithText(settingsText(3)));
    const juce::StringArray leftovers = {".Settings.plist.0123456789abcdef.part",
                                         ".Settings.plist.fedcba9876543210.part"};
    const juce::StringArray others = {".Other.plist.0123456789abcdef.part", ".Settings.plist.0123456789abcdef.test",
                                      ".Settings.plist.0123.part", "Settings.plist.0123456789abcdef.part",
                                      ".Settings.plist.0123456789abcdeg.part"};
    auto make = [&folder](const juce::StringArray& names)
    {
        for (const juce::String& name : names)
            folder.getChildFile(name).replaceWithText("half");
    };
    make(leftovers);
    make(others);

    const pid_t writer = holdFolderLock(folder);
    ASSERT_GT(writer, 0);
    PropertiesFiles::open(file, {});
    for (const juce::String& name : leftovers)
        EXPECT_TRUE(folder.getChildFile(name).existsAsFile()) << name << " kept while another process writes";
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);

    PropertiesFiles::Damage damage;
    const std::unique_ptr<juce::PropertiesFile> settings = PropertiesFiles::open(file, {}, &damage);
    EXPECT_FALSE(damage.found);
    for (const juce::String& name : leftovers)
        EXPECT_FALSE(folder.getChildFile(name).exists()) << name;
    for (const juce::String& name : others)
        EXPECT_TRUE(folder.getChildFile(name).existsAsFile()) << name;
}

// A write that fails (here a read-only file: the program never writes over
// one) is said, once while the writes keep failing, again once after one has
// succeeded; the changes stay in the set and are written when they can be.
TEST(PropertiesFiles, AFailedWriteIsSaidOnce)
{
    const juce::File folder = TestEnvironment::makeTempFolder("properties-files-failed-write");
    const juce::File file = folder.getChildFile("Settings.plist");
    ASSERT_TRUE(file.replaceWithText(settingsText(3)));
    ASSERT_EQ(::chmod(file.getFullPathName().toRawUTF8(), 0444), 0);
    juce::StringArray said;
    const std::unique_ptr<juce::PropertiesFile> settings = PropertiesFiles::open(file, {});
    PropertiesFiles::onWriteFailure(*settings, [&said](const juce::String& reason) { said.add(reason); });
    for (int i = 0; i < 3; ++i)
    {
        settings->setValue("change", i);
        EXPECT_FALSE(PropertiesFiles::saveNow(*settings));
    }
    ASSERT_EQ(said.size(), 1) << said.joinIntoString("\n");
    EXPECT_TRUE(said[0].contains(file.getFullPathName())) << said[0];
    ASSERT_EQ(::chmod(file.getFullPathName().toRawUTF8(), 0644), 0);
    EXPECT_TRUE(PropertiesFiles::saveNow(*settings));
    EXPECT_EQ(juce::PropertiesFile(file, {}).getValue("change"), "2");
    ASSERT_EQ(::chmod(file.getFullPathName().toRawUTF8(), 0444), 0);
    settings->setValue("change", 3);
    EXPECT_FALSE(PropertiesFiles::saveNow(*settings));
    EXPECT_EQ(said.size(), 2) << "a new failure after a success";
    ::chmod(file.getFullPathName().toRawUTF8(), 0644);
}

// A set that writes only some keys (a -r job beside the window) puts its
// values of those keys into the file as it stands at the write, and nothing
// else: what the other process wrote meanwhile stays, and a set with nothing
// of its own to change leaves the file untouched.
TEST(PropertiesFiles, ASetThatWritesOnlySomeKeysLeavesTheRestAsItFindsIt)
{
    const juce::File folder = TestEnvironment::makeTempFolder("properties-files-write-only");
    const juce::File file = folder.getChildFile("Settings.plist");
    ASSERT_TRUE(file.replaceWithText(settingsText(3)));
    const std::unique_ptr<juce::PropertiesFile> job = PropertiesFiles::open(file, {});
    PropertiesFiles::writeOnly(*job, [](const juce::String& key) { return key == "version"; });
    {
        // The window, meanwhile.
        const std::unique_ptr<juce::PropertiesFile> window = PropertiesFiles::open(file, {});
        window->setValue("windowSavedState", "window");
        window->setValue("version", 7);
        ASSERT_TRUE(PropertiesFiles::saveNow(*window));
    }
    job->setValue("windowSavedState", "job");
    job->setValue("freshProject", true);
    job->setValue("version", 7);
    struct stat before, after;
    ASSERT_EQ(::stat(file.getFullPathName().toRawUTF8(), &before), 0);
    EXPECT_TRUE(PropertiesFiles::saveNow(*job));
    ASSERT_EQ(::stat(file.getFullPathName().toRawUTF8(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino) << "nothing of its own differed: the file is not written";

    job->setValue("version", 8);
    EXPECT_TRUE(PropertiesFiles::saveNow(*job));
    const juce::PropertiesFile written(file, {});
    EXPECT_EQ(written.getValue("version"), "8");
    EXPECT_EQ(written.getValue("windowSavedState"), "window");
    EXPECT_FALSE(written.containsKey("freshProject"));
    EXPECT_EQ(written.getValue("k"), "/home/x<y") << "what the file held stays";
}

// The set once read its file through the bounded descriptor and then again
// by the framework's own reading (up to three more opens, none bounded): a
// pipe or a huge file put in its place in between held the start for ever.
// A set is read through one open, in every form; an empty file is an empty
// set, not damage, and takes what is set in it.
TEST(PropertiesFiles, TheFileIsOpenedOnceAndAnEmptyOneIsAnEmptySet)
{
    const juce::File folder = TestEnvironment::makeTempFolder("properties-files-once");
    const juce::File file = folder.getChildFile("Settings.plist");
    for (const auto format : formats)
    {
        SCOPED_TRACE("storage format " + std::to_string(int(format)));
        const juce::PropertiesFile::Options options = optionsFor(format);
        file.deleteFile();
        const Outcome saved = savedInChild(file, options, [](juce::PropertiesFile& s) { s.setValue("kept", 1); });
        ASSERT_EQ(saved, Outcome::yes) << describe(saved);
        FileOpens opens(file);
        ASSERT_TRUE(opens.isWatching());
        {
            PropertiesFiles::Damage damage;
            const std::unique_ptr<juce::PropertiesFile> settings = PropertiesFiles::open(file, options, &damage);
            EXPECT_FALSE(damage.found);
            EXPECT_EQ(settings->getValue("kept"), "1");
        }
        EXPECT_EQ(opens.count(), 1);

        ASSERT_TRUE(file.replaceWithText({}));
        ASSERT_EQ(file.getSize(), 0);
        {
            PropertiesFiles::Damage damage;
            const std::unique_ptr<juce::PropertiesFile> settings = PropertiesFiles::open(file, options, &damage);
            EXPECT_FALSE(damage.found) << "an empty file is no damage";
            EXPECT_EQ(settings->getAllProperties().size(), 0);
            settings->setValue("fresh", 2);
            EXPECT_TRUE(PropertiesFiles::saveNow(*settings));
        }
        EXPECT_FALSE(file.getSiblingFile("Settings.plist.damaged").exists());
        PropertiesFiles::Damage damage;
        EXPECT_EQ(PropertiesFiles::open(file, options, &damage)->getValue("fresh"), "2");
        EXPECT_FALSE(damage.found);
    }
    // A set that writes only its own keys (a -r job) writes them into an
    // empty file too.
    ASSERT_TRUE(file.replaceWithText({}));
    {
        const std::unique_ptr<juce::PropertiesFile> job = PropertiesFiles::open(file, {});
        PropertiesFiles::writeOnly(*job, [](const juce::String& key) { return key == "version"; });
        job->setValue("version", 9);
        EXPECT_TRUE(PropertiesFiles::saveNow(*job));
    }
    EXPECT_EQ(juce::PropertiesFile(file, {}).getValue("version"), "9");
}

// Dotfile managers link the settings folder into their own tree and the file
// in it on to a shared one, relative to where the file's link really lies
// (config/App -> ../dotfiles/app, and in it Settings.plist ->
// ../shared/Settings.plist). The writes once took the second link's ".." from
// config/App and landed in a config/shared that no start read: every
// session's settings were lost. They land where the system reads the file,
// and a path whose links became a loop after the open is a failed write, said.
TEST(PropertiesFiles, ALinkInALinkedFolderIsWrittenWhereTheSystemReadsIt)
{
    const juce::File folder = TestEnvironment::makeTempFolder("properties-files-linked-folder");
    for (const char* name : {"config", "dotfiles/app", "dotfiles/shared"})
        ASSERT_TRUE(folder.getChildFile(name).createDirectory());
    const juce::File linkedFolder = folder.getChildFile("config/App");
    ASSERT_EQ(::symlink("../dotfiles/app", linkedFolder.getFullPathName().toRawUTF8()), 0);
    const juce::File fileLink = folder.getChildFile("dotfiles/app/Settings.plist");
    ASSERT_EQ(::symlink("../shared/Settings.plist", fileLink.getFullPathName().toRawUTF8()), 0);
    const juce::File shared = folder.getChildFile("dotfiles/shared/Settings.plist");
    ASSERT_TRUE(shared.replaceWithText(settingsText(3)));
    const juce::File file = linkedFolder.getChildFile("Settings.plist");

    for (const bool onlySome : {false, true})
    {
        SCOPED_TRACE(onlySome ? "a set that writes only its own keys" : "a whole set");
        PropertiesFiles::Damage damage;
        const std::unique_ptr<juce::PropertiesFile> settings = PropertiesFiles::open(file, {}, &damage);
        ASSERT_FALSE(damage.found);
        EXPECT_EQ(settings->getValue("k"), "/home/x<y") << "read through the links";
        if (onlySome)
            PropertiesFiles::writeOnly(*settings, [](const juce::String& key) { return key == "version"; });
        settings->setValue("version", onlySome ? 2 : 1);
        ASSERT_TRUE(PropertiesFiles::saveNow(*settings));
        EXPECT_EQ(juce::PropertiesFile(shared, {}).getValue("version"), onlySome ? "2" : "1");
        EXPECT_EQ(juce::PropertiesFile(shared, {}).getValue("k"), "/home/x<y");
        EXPECT_FALSE(folder.getChildFile("config/shared").exists()) << "nothing beside the linked folder";
        EXPECT_EQ(linkTarget(linkedFolder), "../dotfiles/app");
        EXPECT_EQ(linkTarget(fileLink), "../shared/Settings.plist");
    }

    juce::StringArray said;
    const std::unique_ptr<juce::PropertiesFile> settings = PropertiesFiles::open(file, {});
    PropertiesFiles::onWriteFailure(*settings, [&said](const juce::String& reason) { said.add(reason); });
    ASSERT_TRUE(shared.deleteFile());
    ASSERT_EQ(::symlink("../app/Settings.plist", shared.getFullPathName().toRawUTF8()), 0);
    settings->setValue("version", 3);
    EXPECT_FALSE(PropertiesFiles::saveNow(*settings));
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains("loop")) << said[0];
    EXPECT_EQ(linkTarget(shared), "../app/Settings.plist") << "the loop is left as it is";
}

// A set that writes only its own keys into a file that others filled to the
// bound of what is read: the pairs are others', not the set's to drop, so it
// once wrote nothing and said nothing. It still writes nothing, and says why.
TEST(PropertiesFiles, ASetThatWritesOnlySomeKeysSaysWhenTheFileWouldPassTheBound)
{
    const juce::File folder = TestEnvironment::makeTempFolder("properties-files-write-only-full");
    const juce::File file = folder.getChildFile("Settings.plist");
    ASSERT_TRUE(file.replaceWithText(settingsText(PropertiesFiles::maxEntries)));
    const juce::String before = file.loadFileAsString();
    juce::StringArray said;
    const std::unique_ptr<juce::PropertiesFile> job = PropertiesFiles::open(file, {});
    PropertiesFiles::writeOnly(*job, [](const juce::String& key) { return key == "version"; });
    PropertiesFiles::onWriteFailure(*job, [&said](const juce::String& reason) { said.add(reason); });
    job->setValue("version", 1);
    EXPECT_FALSE(PropertiesFiles::saveNow(*job));
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains(file.getFullPathName()) && said[0].contains("2000 pairs")) << said[0];
    EXPECT_EQ(file.loadFileAsString(), before);

    // With room for it, the same change is written.
    job->setValue("version", 2);
    ASSERT_TRUE(file.replaceWithText(settingsText(PropertiesFiles::maxEntries - 1)));
    EXPECT_TRUE(PropertiesFiles::saveNow(*job));
    EXPECT_EQ(juce::PropertiesFile(file, {}).getValue("version"), "2");
}

// A file holding only blanks and line ends (an editor's or a tool's, before
// anything was set) was kept aside as damaged with an alert; it is an empty
// set, as an empty file is, and takes what is set. Anything else beside them
// is still damage.
TEST(PropertiesFiles, AFileOfOnlyBlanksAndLineEndsIsAnEmptySet)
{
    const juce::File folder = TestEnvironment::makeTempFolder("properties-files-blank");
    const juce::File file = folder.getChildFile("Settings.plist");
    const struct
    {
        const char* what;
        std::string bytes;
        bool damaged;
    } cases[] = {
        {"a blank", " ", false},
        {"a line end", "\n", false},
        {"a line end as Windows writes it", "\r\n", false},
        {"blanks, tabs and line ends", "  \t\n\n \r\n", false},
        {"a letter after a line end", "\nx", true},
        {"a zero byte", std::string(1, '\0'), true},
        {"a tag begun", " \n<", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const juce::File& f : folder.findChildFiles(juce::File::findFiles, false, "Settings.plist*"))
            f.deleteFile();
        ASSERT_TRUE(file.replaceWithData(c.bytes.data(), c.bytes.size()));
        {
            PropertiesFiles::Damage damage;
            const std::unique_ptr<juce::PropertiesFile> settings = PropertiesFiles::open(file, {}, &damage);
            EXPECT_EQ(damage.found, c.damaged);
            EXPECT_EQ(settings->getAllProperties().size(), 0);
            settings->setValue("fresh", 1);
            EXPECT_TRUE(PropertiesFiles::saveNow(*settings));
        }
        juce::MemoryBlock kept;
        const bool keptAside = file.getSiblingFile("Settings.plist.damaged").loadFileAsData(kept);
        EXPECT_EQ(keptAside, c.damaged);
        if (keptAside)
        {
            EXPECT_EQ(std::string(static_cast<const char*>(kept.getData()), kept.getSize()), c.bytes);
        }
        PropertiesFiles::Damage damage;
        EXPECT_EQ(PropertiesFiles::open(file, {}, &damage)->getValue("fresh"), "1");
        EXPECT_FALSE(damage.found);
    }
}

namespace
{
// Everything below the folder as it stands, links not followed: each name
// with its type and its text (a file's bytes, a link's target).
std::map<std::string, std::string> snapshotOf(const std::string& folder, const std::string& below = {})
{
    std::map<std::string, std::string> found;
    DIR* dir = ::opendir((folder + below).c_str());
    if (dir == nullptr)
        return found;
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string relative = below + "/" + name;
        const std::string path = folder + relative;
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0)
            continue;
        // Modes and owners too: a file the painter may not read must keep
        // them.
        const std::string modeAndOwner = std::to_string(info.st_mode & 07777) + " " + std::to_string(info.st_uid);
        if (S_ISLNK(info.st_mode))
            found[relative] = "link " + linkTarget(juce::File(path)).toStdString();
        else if (S_ISDIR(info.st_mode))
        {
            found[relative] = "folder " + modeAndOwner;
            const std::map<std::string, std::string> inside = snapshotOf(folder, relative);
            found.insert(inside.begin(), inside.end());
        }
        else
            found[relative] = "file " + modeAndOwner + " " + juce::File(path).loadFileAsString().toStdString();
    }
    ::closedir(dir);
    return found;
}

// Why the system's own open refuses the path (empty when it opens it).
juce::String whyOpenRefuses(const juce::File& file)
{
    const int fd = ::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
    {
        ::close(fd);
        return {};
    }
    return std::strerror(errno);
}
} // namespace

// Settings paths that the system's open cannot follow: a link whose text ends
// in "/" after the painter's own file, a missing folder before a "..", in the
// file's link or in the folder's, a loop, a dangling link into a missing
// folder or ending in "/", a dangling link for the folder, a file in the
// folder's place. The painter's valid file was kept aside as damaged at every
// open, or the defaults written over it. Nothing is read, moved or written
// (by a whole set or one that writes only some keys), and it is said once:
// as damage found at the open, or by the first write. Paths the system does
// follow, some of them close by, are read and written as before.
TEST(PropertiesFiles, APathTheSystemCannotFollowIsLeftAsItIsAndSaid)
{
    const std::string valid = settingsText(3);
    enum Folder
    {
        made,
        missing,
        file,
    };
    const struct
    {
        const char* what;
        std::vector<std::pair<const char*, const char*>> links; // name, text; below the folder
        Folder folder;                                          // what config/App is when not a link
        const char* lands;                                      // where a write lands; none: it cannot
    } cases[] = {
        {"a link ending in \"/\" to the file", {{"config/App/Settings.plist", "../../dots/zov.plist/"}}, made, nullptr},
        {"a missing folder before \"..\" in the file's link",
         {{"config/App/Settings.plist", "../../dots/nothere/../zov.plist"}},
         made,
         nullptr},
        {"a missing folder before \"..\" in the folder's link", {{"config/App", "gone/../../cfgreal"}}, made, nullptr},
        {"a loop", {{"config/App/Settings.plist", "Settings.plist"}}, made, nullptr},
        {"a dangling link into a missing folder",
         {{"config/App/Settings.plist", "../../dots/newdir/zov.plist"}},
         made,
         nullptr},
        {"a dangling link ending in \"/\"", {{"config/App/Settings.plist", "../../dots/new.plist/"}}, made, nullptr},
        {"a dangling link for the folder", {{"config/App", "../dots/newdir"}}, made, nullptr},
        {"a file in the folder's place", {}, file, nullptr},
        {"the folder still to be made", {}, missing, "config/App/Settings.plist"},
        {"a dangling link into a folder",
         {{"config/App/Settings.plist", "../../dots/new.plist"}},
         made,
         "dots/new.plist"},
        {"a link for the folder, the file still to be made", {{"config/App", "../dots"}}, made, "dots/Settings.plist"},
        {"a link ending in \"/\" to the folder", {{"config/App", "../dots/"}}, made, "dots/Settings.plist"},
    };
    int number = 0;
    for (const auto& c : cases)
        for (const bool onlySome : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (onlySome ? ", a set that writes only some keys" : ", a whole set"));
            const juce::File folder =
                TestEnvironment::makeTempFolder("properties-files-unreachable-" + juce::String(number++));
            const std::string root = folder.getFullPathName().toStdString();
            ASSERT_TRUE(folder.getChildFile("dots").createDirectory());
            ASSERT_TRUE(folder.getChildFile("dots/zov.plist").replaceWithText(valid));
            ASSERT_TRUE(folder.getChildFile("cfgreal").createDirectory());
            ASSERT_TRUE(folder.getChildFile("cfgreal/Settings.plist").replaceWithText(valid));
            ASSERT_TRUE(folder.getChildFile("config").createDirectory());
            bool folderLinked = false;
            for (const auto& [name, text] : c.links)
                folderLinked = folderLinked || std::string(name) == "config/App";
            if (c.folder == file)
            {
                ASSERT_TRUE(folder.getChildFile("config/App").replaceWithText("not a folder"));
            }
            else if (c.folder == made && !folderLinked)
            {
                ASSERT_TRUE(folder.getChildFile("config/App").createDirectory());
            }
            for (const auto& [name, text] : c.links)
                ASSERT_EQ(::symlink(text, (root + "/" + name).c_str()), 0) << name;
            const juce::File settingsFile = folder.getChildFile("config/App/Settings.plist");
            const std::map<std::string, std::string> before = snapshotOf(root);

            juce::StringArray said;
            PropertiesFiles::Damage damage;
            {
                const std::unique_ptr<juce::PropertiesFile> settings = PropertiesFiles::open(settingsFile, {}, &damage);
                EXPECT_EQ(damage.keptAs, juce::File()) << "nothing kept aside";
                EXPECT_EQ(settings->getAllProperties().size(), 0);
                PropertiesFiles::onWriteFailure(*settings, [&said](const juce::String& reason) { said.add(reason); });
                if (onlySome)
                    PropertiesFiles::writeOnly(*settings, [](const juce::String& key) { return key == "version"; });
                for (int i = 0; i < 3; ++i)
                {
                    settings->setValue("version", i);
                    EXPECT_EQ(PropertiesFiles::saveNow(*settings), c.lands != nullptr);
                }
            }
            if (c.lands == nullptr)
            {
                EXPECT_EQ(snapshotOf(root), before) << "nothing changed";
                // The system's own reason, not only that it could not be read.
                if (damage.found)
                {
                    EXPECT_EQ(damage.why, whyOpenRefuses(settingsFile));
                }
                // Either at the open or at the first write, not both.
                EXPECT_EQ(said.size() + (damage.found ? 1 : 0), 1) << said.joinIntoString("\n");
                EXPECT_TRUE(said.isEmpty() || said[0].endsWith(".")) << said[0];
                continue;
            }
            EXPECT_FALSE(damage.found);
            EXPECT_EQ(said.joinIntoString("\n"), juce::String()) << "nothing said";
            EXPECT_EQ(juce::PropertiesFile(folder.getChildFile(c.lands), {}).getValue("version"), "2");
            EXPECT_EQ(folder.getChildFile("dots/zov.plist").loadFileAsString().toStdString(), valid);
            EXPECT_EQ(folder.getChildFile("cfgreal/Settings.plist").loadFileAsString().toStdString(), valid);
            for (const auto& [name, text] : c.links)
                EXPECT_EQ(linkTarget(folder.getChildFile(name)), text) << "the link stays";
        }
}

namespace
{
const std::string cannotBecomePainter = "cannot act as a user who is not root";

// Runs the work in a child process as a painter who is not root (see
// PainterUser); what it reports: empty when all went as expected.
std::string reportAsPainter(const std::function<std::string()>& work)
{
    int out[2];
    if (::pipe(out) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0)
    {
        ::close(out[0]);
        ::alarm(60);
        const std::string report = PainterUser::become() ? work() : cannotBecomePainter;
        (void)!::write(out[1], report.data(), report.size());
        _exit(0);
    }
    ::close(out[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof(buffer))) != 0;)
        if (got > 0)
            report.append(buffer, size_t(got));
        else if (errno != EINTR)
            break;
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        report += "\nthe painter's process ended by signal " + std::to_string(WTERMSIG(status));
    return report;
}
} // namespace

// As a painter who is not root: the painter's own settings file of mode 000,
// another user's file in the painter's folder, a link into another user's
// folder of mode 700, the painter's own settings folder of mode 000. Each
// file (or the link) was renamed ".damaged", the defaults were written in its
// place and every value was reset. The system refuses to open it: nothing is
// read, moved or written, by a whole set or by one that writes only some
// keys, and it is said once, at the open, with the system's reason. Beside
// them, another user's file the painter may read is read as before.
TEST(PropertiesFiles, AFileTheSystemRefusesForPermissionIsLeftAsItIsAndSaid)
{
    const std::string valid = settingsText(3);
    const uid_t painter = PainterUser::painterId();
    const struct
    {
        const char* what;
        bool otherUser;       // made by another user than the painter
        bool refused;         // false: the painter may read it
        const char* private_; // a folder of the other user's, mode 700, holding a valid Settings.plist
        const char* link;     // the text of config/App/Settings.plist as a link
        mode_t fileMode;      // of config/App/Settings.plist as a file
        mode_t folderMode;    // of config/App
    } cases[] = {
        {"the painter's own file of mode 000", false, true, nullptr, nullptr, 0000, 0755},
        {"another user's file in the painter's folder", true, true, nullptr, nullptr, 0600, 0755},
        {"a link into another user's folder of mode 700", true, true, "private", "../../private/Settings.plist", 0,
         0755},
        {"the painter's own folder of mode 000", false, true, nullptr, nullptr, 0644, 0000},
        {"another user's file the painter may read", true, false, nullptr, nullptr, 0644, 0755},
    };
    int number = 0, ran = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.otherUser && !PainterUser::otherUserAvailable())
            continue; // no other user at hand without root
        const juce::File folder = TestEnvironment::makeTempFolder("properties-files-refused-" + juce::String(number++));
        const std::string root = folder.getFullPathName().toStdString();
        const juce::File app = folder.getChildFile("config/App");
        const juce::File settingsFile = app.getChildFile("Settings.plist");
        ASSERT_TRUE(app.createDirectory());
        if (c.private_ != nullptr)
        {
            const juce::File hidden = folder.getChildFile(c.private_);
            ASSERT_TRUE(hidden.createDirectory());
            ASSERT_TRUE(hidden.getChildFile("Settings.plist").replaceWithText(valid));
            ASSERT_EQ(::chmod(hidden.getFullPathName().toRawUTF8(), 0700), 0);
        }
        if (c.link != nullptr)
        {
            ASSERT_EQ(::symlink(c.link, settingsFile.getFullPathName().toRawUTF8()), 0);
        }
        else
        {
            ASSERT_TRUE(settingsFile.replaceWithText(valid));
            if (!c.otherUser)
            {
                ASSERT_EQ(::chown(settingsFile.getFullPathName().toRawUTF8(), painter, painter), 0);
            }
            ASSERT_EQ(::chmod(settingsFile.getFullPathName().toRawUTF8(), c.fileMode), 0);
        }
        for (const juce::File& own : {folder.getChildFile("config"), app})
            ASSERT_EQ(::lchown(own.getFullPathName().toRawUTF8(), painter, painter), 0);
        ASSERT_EQ(::chmod(app.getFullPathName().toRawUTF8(), c.folderMode), 0);
        const std::map<std::string, std::string> before = snapshotOf(root);

        const std::string report = reportAsPainter(
            [&]
            {
                std::string wrong;
                auto check = [&wrong](bool holds, const std::string& what)
                {
                    if (!holds)
                        wrong += what + "\n";
                };
                for (const bool onlySome : {false, true})
                {
                    const std::string set = onlySome ? "a set that writes only some keys: " : "a whole set: ";
                    juce::StringArray said;
                    PropertiesFiles::Damage damage;
                    const std::unique_ptr<juce::PropertiesFile> settings =
                        PropertiesFiles::open(settingsFile, {}, &damage);
                    PropertiesFiles::onWriteFailure(*settings,
                                                    [&said](const juce::String& reason) { said.add(reason); });
                    if (!c.refused)
                    {
                        check(!damage.found && settings->getAllProperties().size() == 3, set + "the file is read");
                        continue;
                    }
                    check(damage.found, set + "the refusal is said at the open");
                    check(damage.keptAs == juce::File(), set + "nothing is kept aside");
                    check(damage.why == juce::String(std::strerror(EACCES)),
                          set + "the system's reason, not \"" + damage.why.toStdString() + "\"");
                    check(settings->getAllProperties().size() == 0, set + "nothing read");
                    if (onlySome)
                        PropertiesFiles::writeOnly(*settings, [](const juce::String& key) { return key == "version"; });
                    for (int i = 0; i < 3; ++i)
                    {
                        settings->setValue("version", i);
                        check(!PropertiesFiles::saveNow(*settings), set + "nothing written");
                    }
                    check(said.isEmpty(),
                          set + "said once, not again at a write: " + said.joinIntoString(" | ").toStdString());
                }
                return wrong;
            });
        if (report == cannotBecomePainter)
            GTEST_SKIP() << report;
        EXPECT_EQ(report, "");
        if (c.refused)
        {
            EXPECT_EQ(snapshotOf(root), before) << "nothing changed: no \".damaged\", no fresh file";
        }
        ++ran;
    }
    EXPECT_GT(ran, 0);
}

namespace
{
// The names of the files made in the folder from the start of the watch.
class FilesMade
{
public:
    explicit FilesMade(const juce::File& folder)
    {
        watch = inotify_init1(IN_NONBLOCK);
        inotify_add_watch(watch, folder.getFullPathName().toRawUTF8(), IN_CREATE);
    }
    ~FilesMade() { ::close(watch); }

    std::vector<std::string> names()
    {
        alignas(inotify_event) char buffer[65536];
        for (ssize_t got; (got = ::read(watch, buffer, sizeof(buffer))) > 0;)
            for (char* at = buffer; at < buffer + got;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0)
                    made.emplace_back(event->name);
                at += sizeof(inotify_event) + event->len;
            }
        return made;
    }

private:
    int watch = -1;
    std::vector<std::string> made;
};
} // namespace

// A settings file whose name is as long as its file system allows (255
// bytes) was never saved: the hidden file written first ("." name "." 16 hex
// digits ".part") is 23 bytes longer. It is written under a hidden name that
// fits (cut between characters), and what a write killed half-way leaves
// under that name goes at the next open, as a shorter name's does; that of
// another long name that starts alike stays.
TEST(PropertiesFiles, AFileWhoseNameIsAtTheFileSystemsLimitIsSaved)
{
    const juce::File folder = TestEnvironment::makeTempFolder("properties-files-longest-name");
    const long longest = ::pathconf(folder.getFullPathName().toRawUTF8(), _PC_NAME_MAX);
    ASSERT_GT(longest, 64);
    // Two-byte characters, so that a cut in the middle of one would show.
    auto nameEndingIn = [longest](char last)
    {
        std::string name;
        while (long(name.size()) + 2 <= longest - 7)
            name += "\xc3\xa9";
        name.append(size_t(longest - 7 - long(name.size())), 's');
        return name + last + ".plist";
    };
    const std::string names[] = {nameEndingIn('a'), nameEndingIn('b')};
    std::string hidden[2];
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE("name " + std::to_string(i + 1));
        ASSERT_EQ(long(names[i].size()), longest);
        const juce::File file = folder.getChildFile(juce::String::fromUTF8(names[i].data(), int(names[i].size())));
        FilesMade made(folder);
        {
            const std::unique_ptr<juce::PropertiesFile> settings = PropertiesFiles::open(file, {});
            settings->setValue("version", i + 1);
            EXPECT_TRUE(PropertiesFiles::saveNow(*settings));
        }
        EXPECT_EQ(juce::PropertiesFile(file, {}).getValue("version"), juce::String(i + 1)) << "saved";
        for (const std::string& name : made.names())
            if (name != names[i])
                hidden[i] = name;
        ASSERT_FALSE(hidden[i].empty()) << "no hidden file was made";
        EXPECT_EQ(hidden[i][0], '.');
        EXPECT_LE(long(hidden[i].size()), longest);
        EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(hidden[i].data(), int(hidden[i].size())))
            << "cut between characters";
        EXPECT_TRUE(isHiddenFileOf(hidden[i], names[i]));
        EXPECT_FALSE(folder.getChildFile(juce::String::fromUTF8(hidden[i].data(), int(hidden[i].size()))).exists())
            << "the hidden file is gone after the write";
    }
    EXPECT_NE(hidden[0], hidden[1]);
    EXPECT_FALSE(isHiddenFileOf(hidden[1], names[0])) << "another long name's hidden file is not this one's";

    // Both left by killed writes: the next open of the first takes its own.
    // (Made in place: the framework's own writes go through a longer name.)
    for (const std::string& name : hidden)
    {
        const int fd = ::open((folder.getFullPathName().toStdString() + "/" + name).c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        EXPECT_EQ(::write(fd, "half", 4), 4);
        ::close(fd);
    }
    PropertiesFiles::Damage damage;
    PropertiesFiles::open(folder.getChildFile(juce::String::fromUTF8(names[0].data(), int(names[0].size()))), {},
                          &damage);
    EXPECT_FALSE(damage.found);
    EXPECT_FALSE(folder.getChildFile(juce::String::fromUTF8(hidden[0].data(), int(hidden[0].size()))).exists());
    EXPECT_TRUE(folder.getChildFile(juce::String::fromUTF8(hidden[1].data(), int(hidden[1].size()))).existsAsFile());
}
