#include "AppTestSupport.h"
#include "RestartJobProcess.h"
#include "RunningProgram.h"

#include "assets/BuiltInPresetTables.h"
#include "imaging/EmbeddedResources.h"

#include <csignal>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace AppTest;

namespace
{
struct PresetFolder
{
    const char* name;
    const EmbeddedResourceTable& table;
};

// The preset folders as the program lays them out, with what each holds
// once the built-in presets are installed.
std::vector<PresetFolder> presetFolders()
{
    return {{"Portrait", builtInPortraitPresetTable()}, {"Landscape", builtInLandscapePresetTable()}};
}

juce::File presetRoot(const juce::File& home)
{
    return home.getChildFile("data/Zovuviru/EffectPresets");
}

// Every entry of the folder, hidden ones too; none when it is missing.
juce::StringArray entriesOf(const juce::File& folder)
{
    juce::StringArray names;
    if (DIR* dir = ::opendir(folder.getFullPathName().toRawUTF8()))
    {
        while (const dirent* entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.add(entry->d_name);
        ::closedir(dir);
    }
    names.sort(false);
    return names;
}

// What is wrong with the installed presets: a file missing or not as built
// in, or anything else in the folders (a leftover of the install, hidden or
// not, or its mark). Empty when all is well.
juce::String installProblems(const juce::File& home)
{
    juce::StringArray problems;
    for (const PresetFolder& folder : presetFolders())
    {
        const juce::File dir = presetRoot(home).getChildFile(folder.name);
        juce::StringArray extra = entriesOf(dir);
        for (int i = 0; i < folder.table.count; ++i)
        {
            const juce::String name = juce::String::fromUTF8(folder.table.names[i]);
            juce::MemoryBlock bytes;
            if (!dir.getChildFile(name).loadFileAsData(bytes))
                problems.add(juce::String(folder.name) + "/" + name + " is missing");
            else if (bytes != juce::MemoryBlock(folder.table.data[i], size_t(folder.table.sizes[i])))
                problems.add(juce::String(folder.name) + "/" + name + " differs");
            extra.removeString(name);
        }
        for (const juce::String& name : extra)
            problems.add(juce::String(folder.name) + "/" + name + " should not be there");
    }
    juce::StringArray besideFolders = entriesOf(presetRoot(home));
    for (const PresetFolder& folder : presetFolders())
        besideFolders.removeString(folder.name);
    for (const juce::String& name : besideFolders)
        problems.add("EffectPresets/" + name + " should not be there");
    return problems.joinIntoString("; ");
}

// The last folder is full and no install mark stands: cheap enough to look
// at between two looks for a moment.
bool installLooksOver(const juce::File& home)
{
    const juce::StringArray beside = entriesOf(presetRoot(home));
    for (const juce::String& name : beside)
        if (name.startsWithChar('.'))
            return false;
    return entriesOf(presetRoot(home).getChildFile("Landscape")).size() >= builtInLandscapePresetTable().count;
}

int filesIn(const juce::File& folder)
{
    return entriesOf(folder).size();
}

// Whether the folder holds a file being written: a hidden one ending ".part".
bool writesInto(const juce::File& folder)
{
    for (const juce::String& name : entriesOf(folder))
        if (name.startsWithChar('.') && name.endsWith(".part"))
            return true;
    return false;
}

// Every file below the folder, hidden ones too, by path from it, with its bytes.
using FileTree = std::map<std::string, std::string>;

void addTree(const juce::File& folder, const juce::String& prefix, FileTree& tree)
{
    for (const juce::String& name : entriesOf(folder))
    {
        const juce::File entry = folder.getChildFile(name);
        if (entry.isDirectory())
            addTree(entry, prefix + name + "/", tree);
        else
        {
            juce::MemoryBlock bytes;
            entry.loadFileAsData(bytes);
            tree[(prefix + name).toStdString()] =
                bytes.isEmpty() ? std::string()
                                : std::string(static_cast<const char*>(bytes.getData()), bytes.getSize());
        }
    }
}

FileTree treeOf(const juce::File& folder)
{
    FileTree tree;
    addTree(folder, {}, tree);
    return tree;
}

// What changed from one tree to the other: empty when nothing did.
juce::String changesBetween(const FileTree& before, const FileTree& after)
{
    juce::StringArray changes;
    for (const auto& [path, bytes] : before)
    {
        const auto now = after.find(path);
        if (now == after.end())
            changes.add(juce::String(path) + " went");
        else if (now->second != bytes)
            changes.add(juce::String(path) + " changed");
    }
    for (const auto& [path, bytes] : after)
        if (before.count(path) == 0)
            changes.add(juce::String(path) + " came");
    return changes.joinIntoString("; ");
}

// The built-in file as the table holds it.
std::string builtInBytes(const EmbeddedResourceTable& table, const juce::String& name)
{
    for (int i = 0; i < table.count; ++i)
        if (juce::String::fromUTF8(table.names[i]) == name)
            return std::string(reinterpret_cast<const char*>(table.data[i]), size_t(table.sizes[i]));
    ADD_FAILURE() << name << " is no built-in file";
    return {};
}

juce::String describeStatus(int status)
{
    if (WIFSIGNALED(status))
        return "ended by signal " + juce::String(WTERMSIG(status));
    return "exited with status " + juce::String(WEXITSTATUS(status));
}
} // namespace

// The first start installs forty built-in presets, each a settings file and
// a thumbnail. Ended at any moment of that (by a signal the program sees, or
// by a kill it does not, as a power cut ends it), it leaves a start that
// finishes the install: every preset with its thumbnail, as built in, and
// nothing the interrupted install left. A start after that does not bring
// back a preset the painter deleted.
TEST(BuiltInPresetInstall, AFirstStartEndedAtAnyMomentIsFinishedByTheNextStart)
{
    const juce::File folder = TestEnvironment::makeTempFolder("preset-install");
    SxRef<SxImageRgbaBytes> small = gradientPhoto(64, 48);
    const juce::File photo = writePhoto(*small, folder.getChildFile("photo.png"));
    const juce::File err = folder.getChildFile("err.txt");

    struct Case
    {
        const char* moment;
        int signal;
        // Looked at every 0.1 ms after the program began, given the home.
        std::function<bool(const juce::File&, double seconds)> reached;
        bool duringInstall; // the moment is part of the install: looked for again when the install ended first
    };
    const auto portrait = [](const juce::File& home) { return presetRoot(home).getChildFile("Portrait"); };
    const auto landscape = [](const juce::File& home) { return presetRoot(home).getChildFile("Landscape"); };
    const Case cases[] = {
        {"0.3 s after it started", SIGTERM, [](const juce::File&, double seconds) { return seconds >= 0.3; }, false},
        {"while a portrait preset is written", SIGTERM,
         [portrait](const juce::File& home, double)
         { return filesIn(portrait(home)) > 20 && writesInto(portrait(home)); },
         true},
        {"while a portrait preset is written", SIGKILL,
         [portrait](const juce::File& home, double)
         { return filesIn(portrait(home)) > 10 && writesInto(portrait(home)); },
         true},
        {"half way through the landscape presets", SIGKILL,
         [landscape](const juce::File& home, double) { return filesIn(landscape(home)) >= 20; }, true},
    };
    int caseNumber = 0;
    for (const Case& c : cases)
    {
        const juce::String title = juce::String(c.moment) + ", " + (c.signal == SIGKILL ? "SIGKILL" : "SIGTERM");
        SCOPED_TRACE(title);
        // A moment that passes too fast to be seen is looked for again.
        bool seen = false;
        juce::File home;
        for (int attempt = 0; attempt < 3 && !seen; ++attempt)
        {
            home = folder.getChildFile("home" + juce::String(++caseNumber));
            const pid_t first = startProgramIn(home, {}, false);
            ASSERT_GT(first, 0);
            const double began = juce::Time::getMillisecondCounterHiRes();
            int status = 0;
            bool ended = false;
            while (true)
            {
                const double seconds = (juce::Time::getMillisecondCounterHiRes() - began) / 1000.0;
                if (c.reached(home, seconds))
                {
                    seen = true;
                    break;
                }
                if (::waitpid(first, &status, WNOHANG) == first)
                {
                    ended = true;
                    break;
                }
                // With the install over, the moment did not come this time.
                if (seconds > 60.0 || (c.duringInstall && installLooksOver(home)))
                    break;
                ::usleep(100);
            }
            ASSERT_FALSE(ended) << "the first start ended by itself, " << describeStatus(status) << ": "
                                << err.loadFileAsString();
            ::kill(first, c.signal);
            ASSERT_TRUE(waitForChild(first, 30000, status)) << "the first start went on after the signal";
        }
        ASSERT_TRUE(seen) << "the moment never came before the install was over";
        std::printf("%s: %s\n", title.toRawUTF8(),
                    installProblems(home).isEmpty() ? "the install was done" : "the install was cut short");

        const juce::String job = photo.getFullPathName() + "," + home.getChildFile("painting.png").getFullPathName();
        const ProgramRun next = runProgram(juce::File(ZOV_PROGRAM), job, err, home);
        ASSERT_EQ(next.exitCode, 0) << next.errorLines.joinIntoString("\n");
        EXPECT_EQ(installProblems(home), "");
    }

    // Deleted after a finished install, as the strip's delete badge does:
    // the next start leaves it deleted.
    const juce::File home = folder.getChildFile("home" + juce::String(caseNumber));
    const juce::File gone = presetRoot(home).getChildFile("Landscape/Sunset.pre");
    const juce::File goneToo = presetRoot(home).getChildFile("Landscape/Sunset.jpg");
    ASSERT_TRUE(gone.deleteFile());
    ASSERT_TRUE(goneToo.deleteFile());
    const juce::String job = photo.getFullPathName() + "," + home.getChildFile("painting.png").getFullPathName();
    const ProgramRun after = runProgram(juce::File(ZOV_PROGRAM), job, err, home);
    ASSERT_EQ(after.exitCode, 0) << after.errorLines.joinIntoString("\n");
    EXPECT_FALSE(gone.exists());
    EXPECT_FALSE(goneToo.exists());
}

// A painter's presets named like the temporary files of an install ("Portrait
// Warm_temp2": the naming box takes letters, digits, "_", "-" and spaces, up
// to 20 of them) are presets like any other. Saved through the naming box of
// the real program, or copied in from another painter with a thumbnail beside
// them, they stay through the next starts, and the built-in presets the
// painter deleted stay deleted. Only an install cut short, told by its mark,
// is finished: its half-written file goes, what it had not written comes,
// and the painter's presets stay all the same.
TEST(BuiltInPresetInstall, PresetsNamedLikeTemporaryFilesStayThroughTheNextStarts)
{
    const juce::File folder = TestEnvironment::makeTempFolder("preset-names");
    const juce::File photo = folder.getChildFile("photo.jpg");
    ASSERT_TRUE(TestEnvironment::sourceDir().getChildFile("samples/grace_hopper.jpg").copyFileTo(photo));
    const juce::File err = folder.getChildFile("err.txt");
    const juce::File painted = folder.getChildFile("home");
    const juce::File presets = presetRoot(painted);

    // The first start installs the built-in presets; the painter saves theirs.
    const char* const typed[] = {"Portrait Warm_temp2", "Fairy Lights_temp1", "Prism Light_tempCafe",
                                 "Warm Blush_temp0"};
    {
        RunningProgram program(painted, photo);
        ASSERT_GT(program.pid, 0);
        ASSERT_TRUE(program.waitForStillWindow()) << "the window never came to rest";
        ASSERT_EQ(installProblems(painted), "");
        for (const char* name : typed)
        {
            SCOPED_TRACE(name);
            const juce::File saved = presets.getChildFile("Portrait").getChildFile(juce::String(name) + ".pre");
            xdotoolWithin(
                20, {"mousemove", juce::String(program.area.getX() + 100), juce::String(program.area.getY() + 200)});
            xdotoolWithin(20, {"key", "ctrl+shift+s", "type", "--delay", "20", name});
            xdotoolWithin(20, {"key", "Return"});
            EXPECT_TRUE(comesAbout(60, 100, [&] { return saved.existsAsFile(); })) << "the preset was not saved";
            ASSERT_TRUE(program.waitUntilStill());
        }
        xdotoolWithin(20, {"key", "ctrl+q"});
        ASSERT_EQ(program.waitForEnd(90), 0) << program.standardError();
    }
    // Presets of another painter, in the older form with the thumbnail beside.
    for (const char* name : {"Portrait/Portrait Light_tempCafe", "Landscape/Sunset_tempFFFFFFFF"})
    {
        ASSERT_TRUE(presets.getChildFile(juce::String(name) + ".pre").replaceWithText("a shared preset"));
        ASSERT_TRUE(presets.getChildFile(juce::String(name) + ".jpg").replaceWithText("its thumbnail"));
    }
    // Deleted by the painter, as the strip's delete badge does.
    const juce::StringArray deleted = {"Portrait/Portrait Warm.pre", "Portrait/Portrait Warm.jpg",
                                       "Landscape/Sunset.pre", "Landscape/Sunset.jpg"};
    for (const juce::String& name : deleted)
        ASSERT_TRUE(presets.getChildFile(name).deleteFile()) << name;

    struct Case
    {
        const char* state;
        bool cutShort; // the mark of an install cut short while it wrote "Portrait Warm.pre"
    };
    const Case cases[] = {{"after a finished install", false}, {"after an install cut short", true}};
    int caseNumber = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        const juce::File home = folder.getChildFile("home" + juce::String(++caseNumber));
        ASSERT_TRUE(painted.copyDirectoryTo(home));
        const juce::File root = presetRoot(home);
        FileTree expected = treeOf(root);
        if (c.cutShort)
        {
            ASSERT_TRUE(root.getChildFile(".Portrait.installing").create());
            ASSERT_TRUE(root.getChildFile("Portrait/.Portrait Warm.pre.00c0ffee12345678.part").replaceWithText("half"));
            // What the install had not written yet comes; the rest is as it was.
            for (const char* name : {"Portrait Warm.pre", "Portrait Warm.jpg"})
                expected["Portrait/" + std::string(name)] = builtInBytes(builtInPortraitPresetTable(), name);
        }

        for (int start = 1; start <= 2; ++start)
        {
            SCOPED_TRACE("start " + juce::String(start));
            const juce::String job =
                photo.getFullPathName() + "," + home.getChildFile("painting.png").getFullPathName();
            const ProgramRun run = runProgram(juce::File(ZOV_PROGRAM), job, err, home);
            ASSERT_EQ(run.exitCode, 0) << run.errorLines.joinIntoString("\n");
            EXPECT_EQ(changesBetween(expected, treeOf(root)), "");
        }
    }
}
