// A command typed while the window works waits for the work to end; the
// painter may have gone to another application by then. The real program
// under a desktop's window manager, with real X keys and another application
// that records the keys it gets.

#include "AppTestSupport.h"
#include "RunningProgram.h"

#include "support/ScreenPixels.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

using namespace AppTest;

namespace
{
juce::String xdotool(const juce::StringArray& arguments)
{
    return xdotoolWithin(20, arguments);
}

bool comesAbout(const std::function<bool()>& condition, int seconds = 30)
{
    return AppTest::comesAbout(seconds, 100, condition);
}

// The X id of the visible window of that name; empty when there is none.
juce::String windowNamed(const juce::String& pattern)
{
    return xdotool({"search", "--onlyvisible", "--name", pattern}).upToFirstOccurrenceOf("\n", false, false);
}

// A program started beside the test (openbox, xev) with its standard output
// into the file and its standard error dropped, ended with the test.
class Beside
{
public:
    Beside(std::vector<std::string> arguments, const juce::File& output)
    {
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, output.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&files);
    }

    ~Beside()
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        int status = 0;
        waitForChild(pid, 10000, status, 10);
    }

    pid_t pid = -1;
};

// The window manager runs once it has named its window on the root window.
bool windowManagerRuns()
{
    return comesAbout(
        []
        {
            juce::ChildProcess xprop;
            return xprop.start("xprop -root _NET_SUPPORTING_WM_CHECK") &&
                   xprop.readAllProcessOutput().contains("window id");
        },
        20);
}

// The key names xev wrote down for the presses it got, one after the other.
juce::String keysRecorded(const juce::File& log)
{
    juce::String got;
    bool press = false;
    for (const juce::String& line : juce::StringArray::fromLines(log.loadFileAsString()))
    {
        if (line.startsWith("KeyPress event"))
            press = true;
        else if (line.startsWith("KeyRelease event"))
            press = false;
        else if (press && line.contains("keysym 0x"))
        {
            got << line.fromFirstOccurrenceOf("keysym 0x", false, false)
                       .fromFirstOccurrenceOf(", ", false, false)
                       .upToFirstOccurrenceOf(")", false, false);
            press = false;
        }
    }
    return got;
}
} // namespace

// The sample portrait, a click on a brush style, the command's keys while
// "Rendering..." shows, and the painter goes at once to another application,
// where the render ends. The command acts when the render ends: its dialog
// opens there without the keys (the letters typed go on reaching the other
// application) and takes them once the painter comes back, by activating
// the main window or by a click on the dialog.
TEST(CommandsWaitingForWork, ACommandTypedDuringARenderActsWhenItEndsWhileThePainterIsElsewhere)
{
    const juce::File folder = TestEnvironment::makeTempFolder("commands-waiting-for-work");
    const juce::File photo = folder.getChildFile("photo.jpg");
    ASSERT_TRUE(TestEnvironment::sourceDir().getChildFile("samples/grace_hopper.jpg").copyFileTo(photo));
    const Beside manager({"openbox"}, juce::File("/dev/null"));
    ASSERT_TRUE(manager.pid > 0 && windowManagerRuns()) << "openbox did not start";
    RunningProgram program(folder.getChildFile("home"), photo);
    ASSERT_GT(program.pid, 0);
    ASSERT_TRUE(program.waitForStillWindow()) << "the window never came to rest";
    const juce::File keyLog = folder.getChildFile("keys.txt");
    const Beside recorder({"xev", "-geometry", "300x120+10+10", "-name", "keyRecorder", "-event", "keyboard"}, keyLog);
    juce::String recorderWindow;
    ASSERT_TRUE(comesAbout([&] { return (recorderWindow = windowNamed("^keyRecorder$")).isNotEmpty(); }))
        << "the other application did not show";

    const juce::Rectangle<int> area = program.area;
    const juce::Rectangle<int> panel{area.getRight() - 256, area.getY() + 60, 256, 300};
    // Where the naming box drops in, at the top of the window.
    const juce::Rectangle<int> boxArea{area.getCentreX() - 200, area.getY() + 30, 400, 110};
    const juce::Rectangle<int> view{area.getX() + 60, area.getY() + 120, 700, 420};
    const auto presetsNamed = [&](const juce::String& wildcard)
    { return folder.getChildFile("home/data").findChildFiles(juce::File::findFiles, true, wildcard).size(); };

    enum class Back
    {
        toTheMainWindow, // the window manager activates the main window
        clickOnDialog,
    };
    struct Case
    {
        const char* what;
        const char* keys;
        const char* dialog; // its window's name; none: the naming box in the main window
        Back back;
    };
    const Case cases[] = {
        {"save", "ctrl+s", "^Save Image Location$", Back::toTheMainWindow},
        {"open", "ctrl+o", "^Image Selection$", Back::clickOnDialog},
        {"preset naming", "ctrl+shift+s", nullptr, Back::toTheMainWindow},
        {"save again", "ctrl+s", "^Save Image Location$", Back::clickOnDialog},
    };
    int style = 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        xdotool({"windowactivate", "--sync", program.window});
        xdotool({"mousemove", juce::String(area.getX() + 40), juce::String(area.getY() + 300)});
        ASSERT_TRUE(program.waitUntilStill());
        ASSERT_EQ(xdotool({"getwindowfocus"}), program.window);
        const juce::Image top = readScreen(boxArea);
        const juce::Image before = readScreen(view);
        // Brush styles 1 and 3 in turn (the photo opens with 2): each click renders.
        style = style == 1 ? 3 : 1;
        xdotool({"mousemove", juce::String(panel.getX() - 30 + 75 * style), juce::String(panel.getY() + 127), "click",
                 "1"});
        ASSERT_TRUE(comesAbout([&] { return visiblyDifferingShare(before, readScreen(view), 12) > 0.005; }))
            << "no render started";
        xdotool({"key", c.keys});
        xdotool({"windowactivate", "--sync", recorderWindow});
        const juce::String recordedBefore = keysRecorded(keyLog);
        xdotool({"type", "--delay", "30", "elsewhere"});

        // The command acted once the render ended, and the keys stayed where the painter is.
        if (c.dialog != nullptr)
            ASSERT_TRUE(comesAbout([&] { return windowNamed(c.dialog).isNotEmpty(); }, 120))
                << "the dialog never opened";
        else
            ASSERT_TRUE(comesAbout([&] { return visiblyDifferingShare(top, readScreen(boxArea), 12) > 0.02; }, 120))
                << "the naming box never dropped in";
        ASSERT_TRUE(program.waitUntilStill());
        xdotool({"type", "--delay", "0", "still"});
        EXPECT_TRUE(comesAbout([&] { return keysRecorded(keyLog) == recordedBefore + "elsewherestill"; }, 10))
            << "the other application got \"" << keysRecorded(keyLog).substring(recordedBefore.length()) << "\"";
        EXPECT_EQ(xdotool({"getwindowfocus"}), recorderWindow) << "the keys left the other application";
        saveScreenshot("commands-waiting-" + juce::String(c.what).replace(" ", "-"));

        // The painter comes back, and the keys typed then are the dialog's.
        const juce::String dialog = c.dialog != nullptr ? windowNamed(c.dialog) : program.window;
        if (c.back == Back::clickOnDialog)
        {
            const juce::Rectangle<int> place = [&]
            {
                juce::StringPairArray values;
                for (const juce::String& line :
                     juce::StringArray::fromLines(xdotool({"getwindowgeometry", "--shell", dialog})))
                    values.set(line.upToFirstOccurrenceOf("=", false, false),
                               line.fromFirstOccurrenceOf("=", false, false));
                return juce::Rectangle<int>{values["X"].getIntValue(), values["Y"].getIntValue(),
                                            values["WIDTH"].getIntValue(), values["HEIGHT"].getIntValue()};
            }();
            // On its title, clear of its controls.
            xdotool({"mousemove", juce::String(place.getCentreX()), juce::String(place.getY() + 10), "click", "1"});
        }
        else
            xdotool({"windowactivate", program.window});
        EXPECT_TRUE(comesAbout([&] { return xdotool({"getwindowfocus"}) == dialog; }))
            << "back in the program, the dialog did not take the keys";
        if (c.dialog != nullptr)
        {
            xdotool({"key", "Escape"});
            EXPECT_TRUE(comesAbout([&] { return windowNamed(c.dialog).isEmpty(); })) << "Escape left the dialog";
        }
        else
        {
            xdotool({"type", "--delay", "30", "Typed Back"});
            xdotool({"key", "Return"});
            EXPECT_TRUE(comesAbout([&] { return presetsNamed("Typed Back.pre") == 1; })) << "no preset of that name";
        }
        ASSERT_TRUE(program.waitUntilStill());
    }
    xdotool({"windowactivate", "--sync", program.window});
    xdotool({"key", "ctrl+q"});
    EXPECT_EQ(program.waitForEnd(90), 0);
    EXPECT_EQ(program.standardError(), "");
    juce::StringArray written;
    for (const juce::File& f : folder.findChildFiles(juce::File::findFiles, false))
        written.add(f.getFileName());
    written.sort(false);
    EXPECT_EQ(written.joinIntoString(", "), "keys.txt, photo.jpg") << "nothing is saved";
}
