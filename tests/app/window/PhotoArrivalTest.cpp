// Photos that arrive at the running program while it is busy: a second start
// hands its photo to the window during a preview render, a full-size save
// and an open file dialog. The program is the real one, driven as a person
// drives it (pointer, keys, a second start from a shell); each situation is
// gone through several rounds, since a photo that lands in the middle of the
// work does damage only some of the time.

#include "AppTestSupport.h"
#include "RestartJobProcess.h"

#include "imaging/SxImageFiles.h"
#include "support/ScreenPixels.h"

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace AppTest;

namespace
{
// The output of an X client, bounded in time so that a display that stops
// answering fails the test instead of hanging it.
juce::String xClient(const juce::StringArray& arguments)
{
    juce::StringArray command{"timeout", "10"};
    command.addArray(arguments);
    juce::ChildProcess process;
    if (!process.start(command, juce::ChildProcess::wantStdOut))
        return {};
    const juce::String output = process.readAllProcessOutput();
    process.waitForProcessToFinish(11000);
    return output.trim();
}

juce::String xdotool(const juce::String& arguments)
{
    juce::StringArray command{"xdotool"};
    command.addTokens(arguments, " ", "\"");
    command.removeEmptyStrings();
    return xClient(command);
}

// The X window whose whole name is `name`, or an empty string.
juce::String windowNamed(const juce::String& name)
{
    return juce::StringArray::fromLines(xClient({"xdotool", "search", "--name", "^" + name + "$"}))[0].trim();
}

// The program in a process of its own, with its own settings, data and
// single-instance folders, so that a second start finds this one.
class Program
{
public:
    Program(const juce::File& folder, const juce::File& photo, const juce::String& chooserAnswer = {})
        : folder(folder), errorFile(folder.getChildFile("stderr.txt"))
    {
        for (const char* name : {"config", "data", "run"})
            folder.getChildFile(name).createDirectory();
        ::chmod(folder.getChildFile("run").getFullPathName().toRawUTF8(), 0700);
        for (char** e = environ; *e != nullptr; ++e)
        {
            const juce::String entry(*e);
            if (!entry.startsWith("XDG_CONFIG_HOME=") && !entry.startsWith("XDG_DATA_HOME=") &&
                !entry.startsWith("XDG_RUNTIME_DIR=") && !entry.startsWith("ZOV_CHOOSER_ANSWER="))
                environment.push_back(entry.toStdString());
        }
        environment.push_back("XDG_CONFIG_HOME=" + folder.getChildFile("config").getFullPathName().toStdString());
        environment.push_back("XDG_DATA_HOME=" + folder.getChildFile("data").getFullPathName().toStdString());
        environment.push_back("XDG_RUNTIME_DIR=" + folder.getChildFile("run").getFullPathName().toStdString());
        if (chooserAnswer.isNotEmpty())
            environment.push_back("ZOV_CHOOSER_ANSWER=" + chooserAnswer.toStdString());
        pid = start(photo, errorFile);
    }

    ~Program()
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        if (!ended)
        {
            int status = 0;
            waitForChild(pid, 10000, status, 10);
        }
    }

    pid_t processId() const { return pid; }

    bool isRunning()
    {
        if (pid <= 0 || ended)
            return false;
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == 0)
            return true;
        ended = true;
        endStatus = status;
        return false;
    }

    // How the process ended, for failure messages.
    juce::String howItEnded()
    {
        if (isRunning())
            return "running";
        if (WIFSIGNALED(endStatus))
            return "killed by signal " + juce::String(WTERMSIG(endStatus));
        return "exited with " + juce::String(WEXITSTATUS(endStatus));
    }

    // A second start with the photo, as a shell runs it; its exit status.
    int secondStart(const juce::File& photo)
    {
        const pid_t child = start(photo, folder.getChildFile("second-stderr.txt"));
        int status = 0;
        if (!pumpUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 20000))
        {
            waitForChild(child, 0, status);
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The main window once it shows the photo of that name (its title).
    juce::String waitForWindow(const juce::String& photoName, int timeoutMilliseconds = 60000)
    {
        juce::String window;
        pumpUntil(
            [&]
            {
                window = windowNamed(photoName);
                return window.isNotEmpty() || !isRunning();
            },
            timeoutMilliseconds, processPollMilliseconds);
        return window;
    }

    juce::StringArray crashDumps() const
    {
        juce::StringArray names;
        for (const juce::File& f :
             folder.getChildFile("data").findChildFiles(juce::File::findFiles, true, "crash-*.dump"))
            names.add(f.getFileName());
        return names;
    }

    juce::String standardError() const { return errorFile.loadFileAsString(); }

private:
    pid_t start(const juce::File& photo, const juce::File& errors)
    {
        // Everything the child needs is made before the fork: after it the
        // child may only call async-signal-safe functions.
        std::string program = ZOV_PROGRAM;
        std::string argument = photo.getFullPathName().toStdString();
        const std::string err = errors.getFullPathName().toStdString();
        std::vector<char*> argv{program.data(), argument.data(), nullptr};
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        return forkProgram(program.c_str(), argv.data(), envp.data(), err.c_str(), true);
    }

    const juce::File folder;
    const juce::File errorFile;
    std::vector<std::string> environment;
    pid_t pid = -1;
    bool ended = false;
    int endStatus = 0;
};

// The top-left corner and size of an X window.
juce::Rectangle<int> windowBounds(const juce::String& window)
{
    juce::StringPairArray values;
    for (const juce::String& line : juce::StringArray::fromLines(xdotool("getwindowgeometry --shell " + window)))
        values.set(line.upToFirstOccurrenceOf("=", false, false), line.fromFirstOccurrenceOf("=", false, false));
    return {values["X"].getIntValue(), values["Y"].getIntValue(), values["WIDTH"].getIntValue(),
            values["HEIGHT"].getIntValue()};
}

// A key typed into the window: the keys go where the pointer is (the test
// display has no window manager to give the focus), so the pointer rests on
// an empty part of the top bar first.
void typeKey(const juce::String& window, const juce::String& key)
{
    const juce::Rectangle<int> at = windowBounds(window);
    xdotool("mousemove " + juce::String(at.getX() + 750) + " " + juce::String(at.getY() + 61) + " click 1 key " + key);
}

// Drags the "Brush Size" slider, the first of the effect panel, to and fro:
// a painter trying a setting while the painting renders.
void dragFirstSlider(const juce::String& window)
{
    const juce::Rectangle<int> at = windowBounds(window);
    const juce::String y(at.getY() + 140);
    const int right = at.getRight();
    xdotool("mousemove " + juce::String(right - 134) + " " + y + " mousedown 1 mousemove " + juce::String(right - 200) +
            " " + y + " mousemove " + juce::String(right - 80) + " " + y + " mouseup 1");
}

// Waits until the window shows the same picture twice in a row, a quarter
// second apart: no busy spinner turns, so no render or save runs and the
// window takes keys again (a modal overlay would swallow them).
bool waitUntilStill(const juce::String& window)
{
    const juce::Rectangle<int> area = windowBounds(window);
    juce::Image last = readScreen(area);
    return pumpUntil(
        [&]
        {
            juce::Image now = readScreen(area);
            const bool still = !now.isNull() && visiblyDifferingShare(last, now, 0) == 0.0;
            last = std::move(now);
            return still;
        },
        90000, 250);
}

// The process has a thread of that name: the full-size render of a save runs
// in the "Activity Window" thread.
bool hasThreadNamed(pid_t pid, const juce::String& name)
{
    for (const juce::File& task :
         juce::File("/proc/" + juce::String(pid) + "/task").findChildFiles(juce::File::findDirectories, false))
        if (task.getChildFile("comm").loadFileAsString().trim() == name)
            return true;
    return false;
}

juce::File samplePhotoCopy(const juce::File& folder, const juce::String& sample, const juce::String& name)
{
    const juce::File copy = folder.getChildFile(name);
    EXPECT_TRUE(TestEnvironment::sourceDir().getChildFile("samples/" + sample).copyFileTo(copy));
    return copy;
}

class PhotoArrival : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isNotEmpty()) << "no X display";
    }

    // The program survived every round, wrote no crash dump and never ran
    // into images gone from under it (the garbage sizes of a freed photo).
    static void expectUnharmed(Program& program)
    {
        EXPECT_TRUE(program.isRunning()) << program.howItEnded() << "\n" << program.standardError();
        EXPECT_TRUE(program.crashDumps().isEmpty()) << program.crashDumps().joinIntoString(", ");
        const juce::String errors = program.standardError();
        EXPECT_FALSE(errors.contains("no framebuffers")) << errors;
        EXPECT_FALSE(errors.contains("no picture to paint")) << errors;
        // A program built with the thread checker says so here.
        EXPECT_FALSE(errors.contains("ThreadSanitizer")) << errors;
    }

    const juce::File folder = TestEnvironment::makeTempFolder("photo-arrival");
};
} // namespace

// Photos handed over one after the other while the painting of the last one
// renders and a slider is dragged: the window renders each in turn and ends
// showing the last one.
TEST_F(PhotoArrival, DuringPreviewRendersWithSliderDrags)
{
    const juce::File first = samplePhotoCopy(folder, "Storm.jpg", "storm.jpg");
    const juce::File second = samplePhotoCopy(folder, "grace_hopper.jpg", "grace.jpg");
    Program program(folder.getChildFile("preview"), first);
    juce::String window = program.waitForWindow(first.getFileName());
    ASSERT_TRUE(window.isNotEmpty()) << program.howItEnded() << "\n" << program.standardError();

    constexpr int rounds = 6;
    for (int round = 0; round < rounds && program.isRunning(); ++round)
    {
        const juce::File photo = round % 2 == 0 ? second : first;
        dragFirstSlider(window);
        // Short pauses, varied by round, so that the photo lands at a
        // different point of the render each time.
        pump(100 + 60 * round);
        EXPECT_EQ(program.secondStart(photo), 0);
        pump(150);
        dragFirstSlider(window);
        const juce::String shown = program.waitForWindow(photo.getFileName());
        ASSERT_TRUE(shown.isNotEmpty()) << "round " << round << ": " << program.howItEnded() << "\n"
                                        << program.standardError();
        window = shown;
    }
    expectUnharmed(program);
}

// Ctrl+S on a 7-megapixel photo, then another photo handed over while the
// full-size painting renders, and once more while the painting is written:
// the save completes with the painting of the first photo, and the second
// one is opened after it. Each moment is seen in the process before the
// photo is handed over (its render thread, its hidden file being written).
TEST_F(PhotoArrival, DuringAFullSizeSaveWaitsForTheSave)
{
    SxRef<SxImageRgbaBytes> sample = landscapeSampleOfSize(3000, 2250);
    ASSERT_TRUE(sample);
    const juce::File big = writePhoto(*sample, folder.getChildFile("big.jpg"));
    sample.reset();
    const juce::File other = samplePhotoCopy(folder, "Storm.jpg", "other.jpg");
    const juce::File saved = folder.getChildFile("painting.png");

    Program program(folder.getChildFile("save"), big, saved.getFullPathName());
    const struct
    {
        const char* moment;
        std::function<bool()> reached;
        int pollMilliseconds; // the render lasts seconds; the write may take only a moment
    } moments[] = {
        {"while the painting renders", [&] { return hasThreadNamed(program.processId(), "Activity Window"); }, 10},
        {"while the painting is written", [&] { return holdsPartFile(folder); }, 1},
    };
    for (const auto& m : moments)
    {
        SCOPED_TRACE(m.moment);
        juce::String window = program.waitForWindow(big.getFileName());
        ASSERT_TRUE(window.isNotEmpty()) << program.howItEnded() << "\n" << program.standardError();
        saved.deleteFile();
        // The painting of the photo first; the save starts from it.
        ASSERT_TRUE(waitUntilStill(window)) << "the window never came to rest";
        // The save begins with its full-size render. A key typed while a
        // render's busy overlay is up is swallowed (under load the window can
        // look still before the photo's own render has started): Ctrl+S is
        // typed again then.
        const auto renders = [&] { return hasThreadNamed(program.processId(), "Activity Window"); };
        bool began = false;
        for (int attempt = 0; attempt < 3 && !began; ++attempt)
        {
            typeKey(window, "ctrl+s");
            began = pumpUntil([&] { return renders() || saved.existsAsFile() || !program.isRunning(); }, 30000, 10);
        }
        ASSERT_TRUE(began) << "the save never began";
        // The moment is seen before the photo is handed over; a save that
        // ended unseen leaves the round without its point, and fails it.
        ASSERT_TRUE(pumpUntil([&] { return m.reached() || saved.existsAsFile() || !program.isRunning(); }, 240000,
                              m.pollMilliseconds))
            << "the save never reached the moment";
        ASSERT_TRUE(program.isRunning()) << program.howItEnded() << "\n" << program.standardError();
        ASSERT_FALSE(saved.existsAsFile()) << "the save ended before the moment was seen";
        EXPECT_EQ(program.secondStart(other), 0);
        ASSERT_TRUE(program.waitForWindow(other.getFileName(), 120000).isNotEmpty()) << program.howItEnded() << "\n"
                                                                                     << program.standardError();
        // The other photo was opened only after the save had ended.
        ASSERT_TRUE(saved.existsAsFile()) << "the other photo was opened before the save was written";
        SxRef<SxImageRgbaBytes> painting = loadSxImageFromFile(saved);
        ASSERT_TRUE(painting);
        EXPECT_EQ(painting->width, 3000);
        EXPECT_EQ(painting->height, 2250);
        expectUnharmed(program);
        // Back to the big photo for the next round.
        EXPECT_EQ(program.secondStart(big), 0);
    }
}

// While the open or the save dialog is up, a photo handed over waits: the
// window keeps its photo behind the dialog, and opens the new one once the
// dialog is closed. That nothing opened is looked at only once the window has
// taken the photo from its queue: the running program acknowledges a second
// start before it queues the photo and answers one start at a time, so the
// photo is queued once a start after it was acknowledged; the button under
// the pointer then lights up through a repaint queued after it.
TEST_F(PhotoArrival, WhileAFileDialogIsUpWaitsForIt)
{
    const juce::File first = samplePhotoCopy(folder, "grace_hopper.jpg", "first.jpg");
    const juce::File second = samplePhotoCopy(folder, "Storm.jpg", "second.jpg");
    Program program(folder.getChildFile("dialogs"), first);
    const struct
    {
        const char* key;
        const char* dialogTitle;
    } dialogs[] = {{"ctrl+o", "Image Selection"}, {"ctrl+s", "Save Image Location"}};
    juce::File shown = first;
    for (int round = 0; round < 4; ++round)
    {
        const auto& dialog = dialogs[round % 2];
        const juce::File arriving = shown == first ? second : first;
        SCOPED_TRACE(juce::String(dialog.dialogTitle) + ", round " + juce::String(round));
        const juce::String window = program.waitForWindow(shown.getFileName());
        ASSERT_TRUE(window.isNotEmpty()) << program.howItEnded() << "\n" << program.standardError();
        ASSERT_TRUE(waitUntilStill(window)) << "the window never came to rest";
        // Under load the window can look still before the photo's own render
        // has put its busy overlay up, and the overlay swallows a key typed
        // then: the shortcut is typed again (the dialog opens once).
        juce::String dialogWindow;
        for (int attempt = 0; attempt < 3 && dialogWindow.isEmpty(); ++attempt)
        {
            typeKey(window, dialog.key);
            pumpUntil(
                [&]
                {
                    dialogWindow = windowNamed(dialog.dialogTitle);
                    return dialogWindow.isNotEmpty();
                },
                30000, processPollMilliseconds);
        }
        ASSERT_TRUE(dialogWindow.isNotEmpty()) << "the dialog never showed";
        ASSERT_EQ(program.secondStart(arriving), 0);
        ASSERT_EQ(program.secondStart(arriving), 0);
        // The Cancel button in the dialog's bottom-right corner lights up
        // under the pointer.
        const juce::Rectangle<int> at = windowBounds(dialogWindow);
        const juce::Point<int> cancel(at.getRight() - 57, at.getBottom() - 26);
        const juce::Rectangle<int> button = juce::Rectangle<int>(60, 14).withCentre(cancel);
        const juce::Image unlit = readScreen(button);
        xdotool("mousemove " + juce::String(cancel.x) + " " + juce::String(cancel.y));
        ASSERT_TRUE(pumpUntil([&] { return visiblyDifferingShare(unlit, readScreen(button), 2) > 0.3; }, 20000, 20))
            << "the dialog's Cancel button never lit up under the pointer";
        EXPECT_TRUE(windowNamed(shown.getFileName()).isNotEmpty()) << "a photo was opened behind the dialog";
        EXPECT_TRUE(windowNamed(dialog.dialogTitle).isNotEmpty()) << "the dialog is still up";
        xdotool("click 1");
        ASSERT_TRUE(program.waitForWindow(arriving.getFileName()).isNotEmpty()) << program.howItEnded();
        expectUnharmed(program);
        shown = arriving;
    }
}
