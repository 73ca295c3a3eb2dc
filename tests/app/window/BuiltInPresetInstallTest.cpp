#include "AppTestSupport.h"
#include "RestartJobProcess.h"

#include "assets/BuiltInPresetTables.h"
#include "imaging/EmbeddedResources.h"

#include <csignal>
#include <cstring>
#include <dirent.h>
#include <functional>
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
