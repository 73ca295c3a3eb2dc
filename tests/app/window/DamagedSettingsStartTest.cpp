// The real program started on a settings file it cannot read: the file is
// kept aside under a name of its own, the start says so, and the program
// works with the default settings.

#include "AppTestSupport.h"
#include "RestartJobProcess.h"

#include "imaging/PropertiesFiles.h"
#include "support/PainterUser.h"
#include "support/ScreenPixels.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace AppTest;

namespace
{
// The damage that the framework's reader took for settings, silently
// starting from the defaults, or took minutes to read.
juce::MemoryBlock compressedRandomBytes()
{
    juce::MemoryOutputStream out;
    out.write("CPRP", 4);
    juce::Random random(72);
    for (int i = 0; i < 1000; ++i)
        out.writeByte(char(random.nextInt(256)));
    return out.getMemoryBlock();
}

juce::MemoryBlock noPairsThenGarbage()
{
    juce::MemoryOutputStream out;
    out.write("PROP", 4);
    out.writeInt(0);
    out.write("\x01\x02k\0v\xffgarbage", 13);
    return out.getMemoryBlock();
}

juce::MemoryBlock manyPairs(int count, const std::string& keyStart = "recent")
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n";
    for (int i = 0; i < count; ++i)
        text += "  <VALUE name=\"" + keyStart + std::to_string(i) + "\" val=\"1\"/>\r\n";
    text += "</PROPERTIES>\r\n";
    return juce::MemoryBlock(text.data(), text.size());
}

// A -r job of the program in this home, painting the photo into out: whether
// it started, its exit status (-2 when it was still running after two
// minutes) and the lines it wrote to standard error.
struct JobRun
{
    bool started = false;
    int exitCode = -1;
    juce::StringArray lines;
};

// Started as the program's tests start it, or as the painter who is not root
// (see startProgramAsPainterIn).
pid_t startIn(const juce::File& home, const juce::StringArray& arguments, bool asPainter)
{
    return asPainter ? startProgramAsPainterIn(home, arguments) : startProgramIn(home, arguments, false);
}

JobRun runJobIn(const juce::File& home, const juce::File& photo, const juce::File& out, bool asPainter = false)
{
    JobRun run;
    const pid_t pid = startIn(home, {"-r", photo.getFullPathName() + "," + out.getFullPathName()}, asPainter);
    run.started = pid > 0;
    if (!run.started)
        return run;
    run.exitCode = waitForEnd(pid, 120);
    run.lines = linesOf(home.getChildFile("err.txt"));
    return run;
}
// A start of the window in this home on the photo, ended with SIGINT once
// its picture stops changing (the first painting and the start's notes come
// after it shows), with a screenshot of it then: whether it showed, and its
// exit status (-2 when it had not ended a minute after SIGINT).
struct WindowRun
{
    bool shown = false;
    int exitCode = -1;
};

WindowRun runWindowIn(const juce::File& home, const juce::File& photo, const juce::String& screenshot,
                      bool asPainter = false)
{
    const pid_t pid = startIn(home, {photo.getFullPathName()}, asPainter);
    if (pid <= 0)
        return {};
    // The window, once the program shows one (asked a few times a second).
    const juce::uint32 end = juce::Time::getMillisecondCounter() + 120000;
    int status = 0;
    ProcessWindow found;
    while (!(found = lookForWindowOf(pid)).isShown() && juce::Time::getMillisecondCounter() < end &&
           ::waitpid(pid, &status, WNOHANG) == 0)
        juce::Thread::sleep(250);
    const bool shown = found.isShown();
    if (shown)
    {
        const juce::Rectangle<int> area = found.area;
        // (Only the picture waits for it: a busy message thread holds the
        // spinner still for a moment, so it takes three equal looks.)
        int equalLooks = 0;
        for (juce::Image before = readScreen(area); equalLooks < 3 && juce::Time::getMillisecondCounter() < end;)
        {
            juce::Thread::sleep(1000);
            juce::Image now = readScreen(area);
            equalLooks = visiblyDifferingShare(before, now, 0) == 0.0 ? equalLooks + 1 : 0;
            before = now;
        }
        saveScreenshot(screenshot);
        ::kill(pid, SIGINT);
    }
    return {shown, waitForEnd(pid, shown ? 60 : 0)};
}
} // namespace

// Three -r starts, each on another damaged settings file: each keeps its file
// under a name of its own (the copies of the earlier ones stay), says so in
// one line, and paints with the defaults.
TEST(DamagedSettingsStart, EachDamagedFileIsKeptAsideAndSaidAndTheJobPaints)
{
    const juce::File home = TestEnvironment::makeTempFolder("damaged-settings-jobs");
    const juce::File settings = home.getChildFile("config/Zovuviru/Zovuviru.plist");
    ASSERT_TRUE(settings.getParentDirectory().createDirectory());
    const juce::File photo = writePhoto(*gradientPhoto(320, 240), home.getChildFile("photo.png"));
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        const char* keptAs;
    };
    const Case cases[] = {
        {"compressed, then 1,000 random bytes", compressedRandomBytes(), "Zovuviru.plist.damaged"},
        {"no pairs, then garbage", noPairsThenGarbage(), "Zovuviru.plist.damaged-2"},
        // Well formed, but 100,000 pairs (3.4 MB): the framework took over a
        // minute to read them at every start.
        {"100,000 pairs", manyPairs(100000), "Zovuviru.plist.damaged-3"},
    };
    ASSERT_GT(cases[2].bytes.getSize(), size_t(PropertiesFiles::maxBytes));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(settings.replaceWithData(c.bytes.getData(), c.bytes.getSize()));
        const juce::File out = home.getChildFile("out" + juce::String(int(i)) + ".png");
        const auto [started, exitCode, lines] = runJobIn(home, photo, out);
        ASSERT_TRUE(started);
        ASSERT_NE(exitCode, -2) << "the job did not end within two minutes";
        EXPECT_EQ(exitCode, 0) << lines.joinIntoString("\n");
        ASSERT_EQ(lines.size(), 1) << lines.joinIntoString("\n");
        EXPECT_TRUE(lines[0].startsWith("Zovuviru: The settings file \"" + settings.getFullPathName() +
                                        "\" could not be read; it is kept as \"" + c.keptAs + "\""))
            << lines[0];
        for (size_t earlier = 0; earlier <= i; ++earlier)
        {
            juce::MemoryBlock kept;
            EXPECT_TRUE(settings.getSiblingFile(cases[earlier].keptAs).loadFileAsData(kept) &&
                        kept == cases[earlier].bytes)
                << cases[earlier].keptAs << " holds the file as it was";
        }
        EXPECT_TRUE(settings.loadFileAsString().contains("lastVersionNumber")) << "a fresh file";
        const SxRef<SxImageRgbaBytes> painting = loadSxImageFromFile(out);
        ASSERT_TRUE(painting);
        EXPECT_EQ(painting->width, 320);
    }
}

// A settings file crowded with 1,999 keys of others is read, and so is what
// the program saves into it: the job's own keys once took it to 2,007 pairs,
// past the bound the next start reads, which kept it aside as damaged. A file
// that the job's key would take past the bound is left as it is, and that is
// said.
TEST(DamagedSettingsStart, ACrowdedFileStaysReadableAfterTheProgramSavesIntoIt)
{
    const juce::File home = TestEnvironment::makeTempFolder("crowded-settings-jobs");
    const juce::File settings = home.getChildFile("config/Zovuviru/Zovuviru.plist");
    ASSERT_TRUE(settings.getParentDirectory().createDirectory());
    // Short keys: all of them within the bound of the keys' bytes.
    const juce::MemoryBlock crowded = manyPairs(PropertiesFiles::maxEntries - 1, "r");
    ASSERT_TRUE(settings.replaceWithData(crowded.getData(), crowded.getSize()));
    const juce::File photo = writePhoto(*gradientPhoto(320, 240), home.getChildFile("photo.png"));
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE("start " + std::to_string(run + 1));
        const juce::File out = home.getChildFile("out" + juce::String(run) + ".png");
        const auto [started, exitCode, lines] = runJobIn(home, photo, out);
        ASSERT_TRUE(started);
        EXPECT_EQ(exitCode, 0) << lines.joinIntoString("\n");
        EXPECT_EQ(lines.joinIntoString("\n"), juce::String()) << "nothing said of the settings";
        EXPECT_TRUE(out.existsAsFile());
    }
    EXPECT_FALSE(settings.getSiblingFile("Zovuviru.plist.damaged").exists());
    juce::PropertiesFile saved(settings, {});
    EXPECT_TRUE(saved.containsKey("lastVersionNumber")) << "the program's own keys were saved";
    EXPECT_TRUE(saved.containsKey("r0")) << "the others' first keys stay";
    EXPECT_EQ(saved.getAllProperties().size(), PropertiesFiles::maxEntries);

    // Filled to the bound by others, without the job's version: the version
    // would take the file past it, and the others' pairs are not the job's to
    // drop. It writes nothing, as before, and now says so.
    const juce::MemoryBlock full = manyPairs(PropertiesFiles::maxEntries, "r");
    ASSERT_TRUE(settings.replaceWithData(full.getData(), full.getSize()));
    const juce::File out = home.getChildFile("full.png");
    const auto [started, exitCode, lines] = runJobIn(home, photo, out);
    ASSERT_TRUE(started);
    EXPECT_EQ(exitCode, 0) << lines.joinIntoString("\n");
    ASSERT_EQ(lines.size(), 1) << lines.joinIntoString("\n");
    EXPECT_TRUE(lines[0].startsWith("Zovuviru: The settings could not be saved. ") &&
                lines[0].contains(settings.getFullPathName()))
        << lines[0];
    juce::MemoryBlock after;
    EXPECT_TRUE(settings.loadFileAsData(after) && after == full) << "the file as it was";
    EXPECT_TRUE(out.existsAsFile());
}

// A start with the window: the damaged file is kept aside before the window
// shows, the program runs with the defaults, and it ends on SIGINT as usual.
TEST(DamagedSettingsStart, TheWindowStartsWithTheFileKeptAside)
{
    ASSERT_TRUE(juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isNotEmpty()) << "no X display";
    const juce::File home = TestEnvironment::makeTempFolder("damaged-settings-window");
    const juce::File settings = home.getChildFile("config/Zovuviru/Zovuviru.plist");
    ASSERT_TRUE(settings.getParentDirectory().createDirectory());
    const juce::MemoryBlock damaged = compressedRandomBytes();
    ASSERT_TRUE(settings.replaceWithData(damaged.getData(), damaged.getSize()));
    const juce::File photo = writePhoto(*gradientPhoto(640, 480), home.getChildFile("photo.png"));

    const auto [shown, exitCode] = runWindowIn(home, photo, "damaged-settings-window");
    EXPECT_TRUE(shown) << "the main window never showed; standard error:\n"
                       << home.getChildFile("err.txt").loadFileAsString();
    juce::MemoryBlock kept;
    EXPECT_TRUE(settings.getSiblingFile("Zovuviru.plist.damaged").loadFileAsData(kept) && kept == damaged)
        << "the damaged file kept as it was";
    EXPECT_TRUE(settings.loadFileAsString().contains("lastVersionNumber")) << "a fresh file";
    EXPECT_NE(exitCode, -2) << "the program did not end on SIGINT";
}

// A settings file that is a link to /dev/zero, or a named pipe: every start
// read the first for ever and waited for ever on the second, with no window
// and no word. Neither is read; each is kept aside itself (the device stays
// where it is), said in one line, and the job paints with the defaults.
TEST(DamagedSettingsStart, ADeviceOrAPipeForSettingsIsKeptAsideAndTheJobPaints)
{
    const juce::File home = TestEnvironment::makeTempFolder("non-regular-settings-jobs");
    const juce::File settings = home.getChildFile("config/Zovuviru/Zovuviru.plist");
    ASSERT_TRUE(settings.getParentDirectory().createDirectory());
    const juce::File photo = writePhoto(*gradientPhoto(320, 240), home.getChildFile("photo.png"));
    const char* const path = settings.getFullPathName().toRawUTF8();
    const struct
    {
        const char* what;
        std::function<bool()> make;
        mode_t keptType;
    } cases[] = {
        {"a link to /dev/zero", [path] { return ::symlink("/dev/zero", path) == 0; }, S_IFLNK},
        {"a named pipe", [path] { return ::mkfifo(path, 0600) == 0; }, S_IFIFO},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        settings.deleteFile();
        settings.getSiblingFile("Zovuviru.plist.damaged").deleteFile();
        ASSERT_TRUE(c.make());
        const juce::File out = home.getChildFile("out.png");
        out.deleteFile();
        const auto [started, exitCode, lines] = runJobIn(home, photo, out);
        ASSERT_TRUE(started);
        ASSERT_NE(exitCode, -2) << "the job did not end within two minutes";
        EXPECT_EQ(exitCode, 0) << lines.joinIntoString("\n");
        ASSERT_EQ(lines.size(), 1) << lines.joinIntoString("\n");
        EXPECT_TRUE(lines[0].contains("could not be read; it is kept as \"Zovuviru.plist.damaged\"")) << lines[0];
        struct stat info;
        EXPECT_TRUE(::lstat(settings.getSiblingFile("Zovuviru.plist.damaged").getFullPathName().toRawUTF8(), &info) ==
                        0 &&
                    (info.st_mode & S_IFMT) == c.keptType)
            << "the thing itself kept aside";
        EXPECT_TRUE(::stat("/dev/zero", &info) == 0 && S_ISCHR(info.st_mode)) << "the device stays";
        EXPECT_TRUE(settings.loadFileAsString().contains("lastVersionNumber")) << "a fresh file";
        EXPECT_TRUE(out.existsAsFile());
    }
}

namespace
{
// Every name below the folder, links not followed, with what it is: a
// folder, a link's text, a file's bytes; one line each, in order.
void listInto(const juce::File& folder, const juce::String& below, juce::StringArray& found)
{
    for (const juce::RangedDirectoryIterator::value_type& entry :
         juce::RangedDirectoryIterator(folder.getChildFile(below), false, "*", juce::File::findFilesAndDirectories))
    {
        const juce::File item = entry.getFile();
        const juce::String name = below + "/" + item.getFileName();
        // Modes and owners too: a file the painter may not read keeps them.
        struct stat info;
        const juce::String modeAndOwner =
            ::lstat(item.getFullPathName().toRawUTF8(), &info) == 0
                ? " (" + juce::String(std::to_string(info.st_mode & 07777)) + " " + juce::String(int(info.st_uid)) + ")"
                : juce::String(" (gone)");
        if (item.isSymbolicLink())
            found.add(name + " -> " + item.getNativeLinkedTarget());
        else if (item.isDirectory())
        {
            found.add(name + "/" + modeAndOwner);
            listInto(folder, name, found);
        }
        else
            found.add(name + ": " + item.loadFileAsString() + modeAndOwner);
    }
}

juce::String listing(const juce::File& folder, const juce::StringArray& parts)
{
    juce::StringArray found;
    for (const juce::String& part : parts)
        listInto(folder, part, found);
    found.sort(false);
    return found.joinIntoString("\n");
}
} // namespace

// Settings behind links that the system's open cannot follow to the painter's
// file: a link whose text ends in "/" after the file, and a missing folder
// before "..", in the file's link or in the folder's. Every start set the
// painter's valid file aside as damaged and began again, or wrote the
// defaults over it. Two jobs and a window on each: the painter's files and
// links stay as they are, each job says so in one line, and paints.
TEST(DamagedSettingsStart, SettingsThatTheSystemCannotReachAreLeftAsTheyAreAndSaid)
{
    ASSERT_TRUE(juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isNotEmpty()) << "no X display";
    const juce::String painters = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                  "  <VALUE name=\"backgroundColor.red\" val=\"17\"/>\n</PROPERTIES>\n";
    const struct
    {
        const char* what;
        const char* link; // below config
        const char* text;
        juce::String said; // in the line
    } cases[] = {
        {"a link ending in \"/\"", "Zovuviru/Zovuviru.plist", "../../dots/zov.plist/",
         "could not be read (" + juce::String(std::strerror(ENOTDIR)) +
             "); it is left as it is and the default settings are used."},
        {"a missing folder before \"..\" in the file's link", "Zovuviru/Zovuviru.plist",
         "../../dots/nothere/../zov.plist", "could not be saved. There is no folder"},
        {"a missing folder before \"..\" in the folder's link", "Zovuviru", "gone/../cfgreal",
         "could not be saved. The folder"},
    };
    int number = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const juce::File home = TestEnvironment::makeTempFolder("unreachable-settings-jobs-" + juce::String(number++));
        const juce::File config = home.getChildFile("config");
        for (const char* folder : {"dots", "config/cfgreal", "config/Zovuviru"})
        {
            if (juce::String(folder) != "config/" + juce::String(c.link))
            {
                ASSERT_TRUE(home.getChildFile(folder).createDirectory());
            }
        }
        ASSERT_TRUE(home.getChildFile("dots/zov.plist").replaceWithText(painters));
        ASSERT_TRUE(home.getChildFile("config/cfgreal/Zovuviru.plist").replaceWithText(painters));
        const juce::File link = config.getChildFile(c.link);
        ASSERT_EQ(::symlink(c.text, link.getFullPathName().toRawUTF8()), 0);
        const juce::File photo = writePhoto(*gradientPhoto(320, 240), home.getChildFile("photo.png"));
        const juce::String before = listing(home, {"config", "dots"});
        ASSERT_TRUE(before.contains("dots/zov.plist: <?xml") && before.contains("cfgreal/Zovuviru.plist: <?xml"))
            << before;

        for (int run = 0; run < 2; ++run)
        {
            SCOPED_TRACE("start " + std::to_string(run + 1));
            const juce::File out = home.getChildFile("out" + juce::String(run) + ".png");
            const auto [started, exitCode, lines] = runJobIn(home, photo, out);
            ASSERT_TRUE(started);
            ASSERT_NE(exitCode, -2) << "the job did not end within two minutes";
            EXPECT_EQ(exitCode, 0) << lines.joinIntoString("\n");
            EXPECT_EQ(lines.size(), 1) << lines.joinIntoString("\n");
            EXPECT_TRUE(lines[0].startsWith("Zovuviru: The settings ") && lines[0].contains(c.said)) << lines[0];
            EXPECT_EQ(listing(home, {"config", "dots"}), before) << "the painter's files as they were";
            EXPECT_TRUE(out.existsAsFile());
        }
        // The window writes its whole set, not just the version.
        const auto [shown, exitCode] = runWindowIn(home, photo, "unreachable-settings-window");
        EXPECT_TRUE(shown) << home.getChildFile("err.txt").loadFileAsString();
        EXPECT_NE(exitCode, -2) << "the program did not end on SIGINT";
        EXPECT_EQ(listing(home, {"config", "dots"}), before) << "the painter's files as they were";
    }
}

// As a painter who is not root: the painter's own settings file of mode 000,
// another user's file in the painter's folder, a settings link into another
// user's folder of mode 700. Each start renamed the file (or the link)
// ".damaged", wrote the defaults in its place and reset every value. The
// system refuses to open it: two jobs and a window start each leave every
// file, link, mode and owner as it was, each job says so in one line with the
// system's reason and paints, and the window says nothing more on its
// standard error.
TEST(DamagedSettingsStart, SettingsTheSystemRefusesForPermissionAreLeftAsTheyAreAndSaid)
{
    ASSERT_TRUE(juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isNotEmpty()) << "no X display";
    if (!PainterUser::canBecome())
        GTEST_SKIP() << "no user who is not root can be acted as here";
    const juce::String painters = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                  "  <VALUE name=\"backgroundColor.red\" val=\"17\"/>\n</PROPERTIES>\n";
    const uid_t painter = PainterUser::painterId();
    const struct
    {
        const char* what;
        bool otherUser;   // the file belongs to another user than the painter
        const char* link; // the text of the settings file as a link into "private", the other user's
        mode_t mode;      // of the settings file (or the file in "private")
    } cases[] = {
        {"the painter's own file of mode 000", false, nullptr, 0000},
        {"another user's file in the painter's folder", true, nullptr, 0600},
        {"a link into another user's folder of mode 700", true, "../../private/Zovuviru.plist", 0644},
    };
    int number = 0, ran = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.otherUser && !PainterUser::otherUserAvailable())
            continue;
        const juce::File home = TestEnvironment::makeTempFolder("refused-settings-" + juce::String(number++));
        const juce::File folder = home.getChildFile("config/Zovuviru");
        const juce::File settings = folder.getChildFile("Zovuviru.plist");
        ASSERT_TRUE(folder.createDirectory());
        ASSERT_EQ(::chown(folder.getFullPathName().toRawUTF8(), painter, painter), 0);
        const juce::File file = c.link != nullptr ? home.getChildFile("private/Zovuviru.plist") : settings;
        ASSERT_TRUE(file.getParentDirectory().createDirectory());
        ASSERT_TRUE(file.replaceWithText(painters));
        if (!c.otherUser)
        {
            ASSERT_EQ(::chown(file.getFullPathName().toRawUTF8(), painter, painter), 0);
        }
        ASSERT_EQ(::chmod(file.getFullPathName().toRawUTF8(), c.mode), 0);
        if (c.link != nullptr)
        {
            ASSERT_EQ(::chmod(file.getParentDirectory().getFullPathName().toRawUTF8(), 0700), 0);
            ASSERT_EQ(::symlink(c.link, settings.getFullPathName().toRawUTF8()), 0);
            ASSERT_EQ(::lchown(settings.getFullPathName().toRawUTF8(), painter, painter), 0);
        }
        const juce::File photo = writePhoto(*gradientPhoto(320, 240), home.getChildFile("photo.png"));
        const juce::String before = listing(home, {"config/Zovuviru", "private"});
        ASSERT_TRUE(before.contains("<PROPERTIES>")) << before;
        const juce::String said = "Zovuviru: The settings file \"" + settings.getFullPathName() +
                                  "\" could not be read (" + juce::String(std::strerror(EACCES)) +
                                  "); it is left as it is and the default settings are used.";

        for (int run = 0; run < 2; ++run)
        {
            SCOPED_TRACE("start " + std::to_string(run + 1));
            const juce::File out = home.getChildFile("out" + juce::String(run) + ".png");
            const auto [started, exitCode, lines] = runJobIn(home, photo, out, true);
            ASSERT_TRUE(started);
            ASSERT_NE(exitCode, -2) << "the job did not end within two minutes";
            EXPECT_EQ(exitCode, 0) << lines.joinIntoString("\n");
            EXPECT_EQ(lines.joinIntoString("\n"), said);
            EXPECT_EQ(listing(home, {"config/Zovuviru", "private"}), before) << "the painter's files as they were";
            EXPECT_TRUE(out.existsAsFile());
        }
        const auto [shown, exitCode] =
            runWindowIn(home, photo, "refused-settings-window-" + juce::String(number), true);
        EXPECT_TRUE(shown) << home.getChildFile("err.txt").loadFileAsString();
        EXPECT_NE(exitCode, -2) << "the program did not end on SIGINT";
        EXPECT_EQ(linesOf(home.getChildFile("err.txt")).joinIntoString("\n"), juce::String())
            << "the window says it in its alert, and writes nothing it would fail to";
        EXPECT_EQ(listing(home, {"config/Zovuviru", "private"}), before) << "the painter's files as they were";
        ++ran;
    }
    EXPECT_GT(ran, 0);
}
