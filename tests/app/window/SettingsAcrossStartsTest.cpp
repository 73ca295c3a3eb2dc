// The real program's settings from one start to the next: what a start
// stores, the next one reads back, whatever the name of the photo; a -r job
// beside the window leaves the window's settings as the window wrote them;
// a file behind a link stays behind it, wherever the links lead; a write that
// fails is said.

#include "AppTestSupport.h"
#include "RestartJobProcess.h"
#include "RunningProgram.h"

#include "support/SettingsText.h"

#include <csignal>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace AppTest;

namespace
{
// The path with its bytes as they are: the framework's conversions from
// text would decode them.
juce::File rawPath(const std::string& bytes)
{
    return juce::File::createFileWithoutCheckingPath(
        juce::String(juce::CharPointer_UTF8(bytes.data()), juce::CharPointer_UTF8(bytes.data() + bytes.size())));
}

// The bytes a stored path names: the path itself, or the bytes of a file URI
// with its escapes undone; empty for anything else.
std::string bytesNamedBy(const juce::String& stored)
{
    const std::string text = stored.toStdString();
    if (startsWith(text, "/"))
        return text;
    if (!startsWith(text, "file:///"))
        return {};
    std::string bytes;
    for (size_t i = 7; i < text.size(); ++i)
    {
        if (text[i] != '%')
        {
            bytes += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return {};
        bytes += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
    }
    return bytes;
}

// The name with each byte past ASCII as \xHH.
std::string shownName(const char* name)
{
    std::string shown;
    for (const char* c = name; *c != 0; ++c)
    {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte < 0x80)
            shown += char(byte);
        else
            shown += "\\x" + juce::String::toHexString(int(byte)).toStdString();
    }
    return shown;
}

juce::String storedValue(const juce::File& settings, const char* key)
{
    return juce::PropertiesFile(settings, {}).getValue(key);
}

bool isLink(const juce::File& file)
{
    struct stat info;
    return ::lstat(file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK(info.st_mode);
}

const char* const settingsHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";
} // namespace

// Photos whose names are not UTF-8, as old archives and some copying tools
// leave them, each opened by a start of the window: their paths were stored
// as references (&#55357;&#56832;) or as other characters, and the next start
// refused the whole file ("Settings Reset", every setting lost). Each start
// stores the path so that it names the same file, and the next one reads the
// file with the painter's own setting in it.
TEST(SettingsAcrossStarts, APhotoNameThatIsNotUtf8IsStoredSoThatTheNextStartReadsIt)
{
    ASSERT_TRUE(juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isNotEmpty()) << "no X display";
    const juce::File home = TestEnvironment::makeTempFolder("settings-odd-names");
    const juce::File settings = home.getChildFile("config/Zovuviru/Zovuviru.plist");
    ASSERT_TRUE(settings.getParentDirectory().createDirectory());
    ASSERT_TRUE(settings.replaceWithText(juce::String(settingsHead) +
                                         "  <VALUE name=\"backgroundColor.red\" val=\"17\"/>\n</PROPERTIES>\n"));
    const juce::File photos = home.getChildFile("photos");
    ASSERT_TRUE(photos.createDirectory());
    const juce::File plain = writePhoto(*gradientPhoto(320, 240), photos.getChildFile("plain.png"));
    const char* const names[] = {
        "p\xed\xa0\xbd\xed\xb8\x80.png", // a surrogate pair, each half as three bytes
        "\xf4\x90\x80\x80.png",          // past U+10FFFF
        "stray\xff.png",                 // a byte no UTF-8 has
        "over\xc0\xaflong.png",          // an overlong '/'
        "caf\xe9.png",                   // Latin-1
    };
    for (const char* name : names)
    {
        const std::string path = photos.getFullPathName().toStdString() + "/" + name;
        SCOPED_TRACE(shownName(name));
        ASSERT_EQ(::link(plain.getFullPathName().toRawUTF8(), path.c_str()), 0);
        const pid_t pid = startProgramIn(home, {rawPath(path).getFullPathName()}, true, {"ZOV_CHOOSER_ANSWER="});
        ASSERT_GT(pid, 0);
        const bool stored =
            comesAbout(240, 200, [&] { return bytesNamedBy(storedValue(settings, "ImagePath")) == path; });
        ::kill(pid, SIGINT);
        const int exitCode = waitForEnd(pid, 60);
        EXPECT_TRUE(stored) << "stored as \"" << storedValue(settings, "ImagePath") << "\"\n"
                            << home.getChildFile("err.txt").loadFileAsString();
        EXPECT_NE(exitCode, -2) << "the program did not end on SIGINT";
        EXPECT_FALSE(settings.getSiblingFile("Zovuviru.plist.damaged").exists()) << "the settings were reset";
        EXPECT_EQ(storedValue(settings, "backgroundColor.red"), "17") << "the painter's setting stays";
        EXPECT_EQ(bytesNamedBy(storedValue(settings, "ImagePath")), path) << "as the program left it";
        EXPECT_FALSE(home.getChildFile("err.txt").loadFileAsString().contains("could not be read"));
    }
}

// A -r job run while the painter moves the window: the job read the settings
// as they were at its start and wrote them all back at its end, its own
// window's geometry with them. A job keeps no window state: the file ends as
// the window left it.
TEST(SettingsAcrossStarts, AJobBesideTheWindowLeavesTheWindowsSettingsAsTheWindowWroteThem)
{
    ASSERT_TRUE(juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isNotEmpty()) << "no X display";
    const juce::File home = TestEnvironment::makeTempFolder("settings-job-beside-window");
    const juce::File settings = home.getChildFile("config/Zovuviru/Zovuviru.plist");
    const juce::File photo = writePhoto(*gradientPhoto(640, 480), home.getChildFile("photo.png"));
    RunningProgram window(home, photo);
    ASSERT_TRUE(window.waitForStillWindow()) << window.standardError();
    ASSERT_TRUE(comesAbout(30, 200, [&] { return storedValue(settings, "windowSavedState").isNotEmpty(); }));
    const juce::String before = storedValue(settings, "windowSavedState");

    const juce::File painting = home.getChildFile("painting.png");
    const pid_t job = startProgramIn(home, {"-r", photo.getFullPathName() + "," + painting.getFullPathName()}, true);
    ASSERT_GT(job, 0);
    // The painter moves the window while the job paints; the window stores
    // where it is now.
    xdotoolWithin(20, {"windowmove", window.window, "37", "41"});
    EXPECT_TRUE(comesAbout(30, 100, [&] { return storedValue(settings, "windowSavedState") != before; }))
        << "the window stored its move";
    const juce::StringPairArray windowWrote = juce::PropertiesFile(settings, {}).getAllProperties();
    EXPECT_EQ(waitForEnd(job, 240), 0) << window.standardError();
    EXPECT_TRUE(painting.existsAsFile());
    const juce::StringPairArray afterJob = juce::PropertiesFile(settings, {}).getAllProperties();
    EXPECT_EQ(afterJob["windowSavedState"], windowWrote["windowSavedState"]);
    EXPECT_TRUE(afterJob == windowWrote) << "the file as the window left it:\n" << settings.loadFileAsString();
    ::kill(window.pid, SIGINT);
    EXPECT_NE(window.waitForEnd(60), -2);
}

// Jobs on a settings file kept in a dotfiles folder behind a link, read-only,
// with the half-written files of a killed write beside it: the link stays a
// link and its target takes the job's change; the leftovers go; a write that
// fails is said in one line.
TEST(SettingsAcrossStarts, AJobWritesThroughALinkRemovesLeftoversAndSaysAFailedWrite)
{
    const juce::File home = TestEnvironment::makeTempFolder("settings-link-jobs");
    const juce::File settings = home.getChildFile("config/Zovuviru/Zovuviru.plist");
    ASSERT_TRUE(settings.getParentDirectory().createDirectory());
    const juce::File target = home.getChildFile("dotfiles/zovuviru.plist");
    ASSERT_TRUE(target.getParentDirectory().createDirectory());
    ASSERT_TRUE(target.replaceWithText(juce::String(settingsHead) +
                                       "  <VALUE name=\"backgroundColor.red\" val=\"17\"/>\n</PROPERTIES>\n"));
    ASSERT_EQ(::symlink("../../dotfiles/zovuviru.plist", settings.getFullPathName().toRawUTF8()), 0);
    const juce::File leftover = target.getSiblingFile(".zovuviru.plist.00000000deadbeef.part");
    const juce::File oldLeftover = settings.getSiblingFile(".Zovuviru.plist.0123456789abcdef.part");
    ASSERT_TRUE(leftover.replaceWithText("<PROPERTIES>"));
    ASSERT_TRUE(oldLeftover.replaceWithText("<PROPERTIES>"));
    const juce::File photo = writePhoto(*gradientPhoto(320, 240), home.getChildFile("photo.png"));

    const pid_t first =
        startProgramIn(home, {"-r", photo.getFullPathName() + "," + home.getFullPathName() + "/a.png"}, false);
    ASSERT_GT(first, 0);
    EXPECT_EQ(waitForEnd(first, 240), 0) << home.getChildFile("err.txt").loadFileAsString();
    EXPECT_EQ(linesOf(home.getChildFile("err.txt")).joinIntoString("\n"), juce::String());
    EXPECT_TRUE(isLink(settings)) << "the link stays";
    EXPECT_TRUE(storedValue(target, "lastVersionNumber").isNotEmpty()) << target.loadFileAsString();
    EXPECT_EQ(storedValue(target, "backgroundColor.red"), "17");
    EXPECT_FALSE(leftover.exists());
    EXPECT_FALSE(oldLeftover.exists());

    // Read-only, and a version the job must write: said in one line, the
    // painting made all the same.
    juce::String text = target.loadFileAsString();
    text = text.replace("name=\"lastVersionNumber\" val=\"", "name=\"lastVersionNumber\" val=\"1");
    ASSERT_TRUE(target.replaceWithText(text));
    ASSERT_EQ(::chmod(target.getFullPathName().toRawUTF8(), 0444), 0);
    const pid_t second =
        startProgramIn(home, {"-r", photo.getFullPathName() + "," + home.getFullPathName() + "/b.png"}, false);
    ASSERT_GT(second, 0);
    EXPECT_EQ(waitForEnd(second, 240), 0);
    const juce::StringArray lines = linesOf(home.getChildFile("err.txt"));
    ASSERT_EQ(lines.size(), 1) << lines.joinIntoString("\n");
    EXPECT_TRUE(lines[0].startsWith("Zovuviru: The settings could not be saved. ")) << lines[0];
    EXPECT_TRUE(lines[0].contains(target.getFullPathName())) << lines[0];
    EXPECT_TRUE(home.getChildFile("b.png").existsAsFile());
    EXPECT_EQ(target.loadFileAsString(), text) << "the file as it was";
    ::chmod(target.getFullPathName().toRawUTF8(), 0644);
}

// A dotfile manager's layout: the settings folder is a link into the
// dotfiles, and the file in it a link whose ".." leaves the folder that link
// points to (config/Zovuviru -> ../dotfiles/zov, and in it Zovuviru.plist ->
// ../shared/Zovuviru.plist), where an empty file waits. Jobs once wrote to a
// config/shared/Zovuviru.plist that no start read, and an empty file was set
// aside as damaged. A job writes where the system reads, says nothing, and
// a pipe put in the file's place after the next one has read it is never
// opened (the framework's own reading opened the file again, unbounded, and
// waited on such a pipe for ever).
TEST(SettingsAcrossStarts, JobsReadAndWriteTheFileWhereTheSystemFollowsLinksInALinkedFolder)
{
    const juce::File home = TestEnvironment::makeTempFolder("settings-linked-folder");
    for (const char* name : {"config", "dotfiles/zov", "dotfiles/shared"})
        ASSERT_TRUE(home.getChildFile(name).createDirectory());
    const juce::File folderLink = home.getChildFile("config/Zovuviru");
    ASSERT_EQ(::symlink("../dotfiles/zov", folderLink.getFullPathName().toRawUTF8()), 0);
    const juce::File fileLink = home.getChildFile("dotfiles/zov/Zovuviru.plist");
    ASSERT_EQ(::symlink("../shared/Zovuviru.plist", fileLink.getFullPathName().toRawUTF8()), 0);
    const juce::File shared = home.getChildFile("dotfiles/shared/Zovuviru.plist");
    ASSERT_TRUE(shared.create());
    ASSERT_EQ(shared.getSize(), 0);
    const juce::File photo = writePhoto(*gradientPhoto(320, 240), home.getChildFile("photo.png"));

    const pid_t first =
        startProgramIn(home, {"-r", photo.getFullPathName() + "," + home.getFullPathName() + "/a.png"}, false);
    ASSERT_GT(first, 0);
    EXPECT_EQ(waitForEnd(first, 240), 0);
    EXPECT_EQ(linesOf(home.getChildFile("err.txt")).joinIntoString("\n"), juce::String()) << "nothing said";
    EXPECT_TRUE(storedValue(shared, "lastVersionNumber").isNotEmpty()) << shared.loadFileAsString();
    EXPECT_FALSE(home.getChildFile("config/shared").exists()) << "no stray file beside the linked folder";
    EXPECT_TRUE(shared.getParentDirectory().findChildFiles(juce::File::findFiles, false, "*.damaged*").isEmpty())
        << "the empty file is no damage";
    EXPECT_TRUE(isLink(folderLink) && isLink(fileLink)) << "the links stay";

    // A pipe put in the file's place once the job has read it (the
    // framework's reading came a moment later, after the pairs were checked,
    // longer the more pairs there are): the job neither waits on it nor
    // writes over it.
    ASSERT_TRUE(shared.replaceWithText(settingsText(1500)));
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, shared.getFullPathName().toRawUTF8(), IN_CLOSE_NOWRITE), 0);
    const juce::File pipe = home.getChildFile("dotfiles/shared/pipe");
    ASSERT_EQ(::mkfifo(pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const pid_t second =
        startProgramIn(home, {"-r", photo.getFullPathName() + "," + home.getFullPathName() + "/b.png"}, false);
    ASSERT_GT(second, 0);
    pollfd read{watch, POLLIN, 0};
    const bool wasRead = ::poll(&read, 1, 120000) == 1;
    if (wasRead)
        ::rename(pipe.getFullPathName().toRawUTF8(), shared.getFullPathName().toRawUTF8());
    ::close(watch);
    const int exitCode = waitForEnd(second, 120);
    ASSERT_TRUE(wasRead) << "the job never read the file";
    EXPECT_NE(exitCode, -2) << "the job waited on the pipe";
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(linesOf(home.getChildFile("err.txt")).joinIntoString("\n"), juce::String());
    EXPECT_TRUE(home.getChildFile("b.png").existsAsFile());
    struct stat info;
    EXPECT_TRUE(::lstat(shared.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO(info.st_mode))
        << "the pipe is left where it is";
}

// A settings file kept in a dotfiles folder behind a link, its name as long
// as the file system allows (255 bytes): it was never saved, as the hidden
// file written first has a longer name, and every job said so. A job writes
// its change into it, says nothing and leaves nothing else beside it.
TEST(SettingsAcrossStarts, AFileWhoseNameIsAtTheFileSystemsLimitIsSaved)
{
    const juce::File home = TestEnvironment::makeTempFolder("settings-longest-name");
    const juce::File settings = home.getChildFile("config/Zovuviru/Zovuviru.plist");
    ASSERT_TRUE(settings.getParentDirectory().createDirectory());
    const juce::File dotfiles = home.getChildFile("dotfiles");
    ASSERT_TRUE(dotfiles.createDirectory());
    const long longest = ::pathconf(dotfiles.getFullPathName().toRawUTF8(), _PC_NAME_MAX);
    ASSERT_GT(longest, 6);
    const juce::String name = juce::String::repeatedString("z", int(longest) - 6) + ".plist";
    const juce::File target = dotfiles.getChildFile(name);
    {
        // Written in place: the framework's own writes go through a longer name.
        juce::FileOutputStream out(target);
        ASSERT_TRUE(out.openedOk());
        ASSERT_TRUE(out.writeText(juce::String(settingsHead) +
                                      "  <VALUE name=\"backgroundColor.red\" val=\"17\"/>\n</PROPERTIES>\n",
                                  false, false, nullptr));
    }
    ASSERT_EQ(::symlink(("../../dotfiles/" + name).toRawUTF8(), settings.getFullPathName().toRawUTF8()), 0);
    const juce::File photo = writePhoto(*gradientPhoto(320, 240), home.getChildFile("photo.png"));

    const pid_t job =
        startProgramIn(home, {"-r", photo.getFullPathName() + "," + home.getFullPathName() + "/a.png"}, false);
    ASSERT_GT(job, 0);
    EXPECT_EQ(waitForEnd(job, 240), 0) << home.getChildFile("err.txt").loadFileAsString();
    EXPECT_EQ(linesOf(home.getChildFile("err.txt")).joinIntoString("\n"), juce::String()) << "nothing said";
    EXPECT_TRUE(storedValue(target, "lastVersionNumber").isNotEmpty()) << target.loadFileAsString();
    EXPECT_EQ(storedValue(target, "backgroundColor.red"), "17");
    EXPECT_TRUE(isLink(settings)) << "the link stays";
    EXPECT_EQ(dotfiles.findChildFiles(juce::File::findFilesAndDirectories, false).size(), 1)
        << "the file alone, no hidden file beside it";
    EXPECT_TRUE(home.getChildFile("a.png").existsAsFile());
}
