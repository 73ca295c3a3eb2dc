// Keys typed at the program's own boxes, at its alerts and after its dialogs
// were closed by the window manager: the real program, typed at through the X
// server at machine speed, as a fast painter or a script types.

#include "AppTestSupport.h"
#include "RunningProgram.h"

#include "support/RealPointer.h"
#include "support/ScreenPixels.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>

using namespace AppTest;

namespace
{
juce::String xdotool(const juce::StringArray& arguments)
{
    return xdotoolWithin(20, arguments);
}

// Whether the condition comes to hold within the time, looked at every 100 ms
// (some looks start xdotool or read the screen).
bool comesAbout(const std::function<bool()>& condition, int seconds = 30)
{
    return AppTest::comesAbout(seconds, 100, condition);
}

bool windowNamedShows(const juce::String& pattern)
{
    return xdotool({"search", "--onlyvisible", "--name", pattern}).isNotEmpty();
}

// The program with a photo, its settings and data in folders of its own.
class Program : public RunningProgram
{
public:
    using RunningProgram::RunningProgram;

    juce::Rectangle<int> areaAt(int x, int y, int width, int height) const
    {
        return {area.getX() + x, area.getY() + y, width, height};
    }

    // Another start of the program with the same folders: it hands its photo
    // to the running one and ends with status 0.
    bool startAgainWith(const juce::File& other) const
    {
        const pid_t second = start(other);
        int status = 0;
        return second > 0 && waitForChild(second, 30000, status, 10) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // The user presets of that name, wherever the program keeps them.
    juce::Array<juce::File> presetsNamed(const juce::String& wildcard) const
    {
        return home.getChildFile("data").findChildFiles(juce::File::findFiles, true, wildcard);
    }
};

// Ctrl+Q ends the program with status 0 and nothing said on standard error.
::testing::AssertionResult quitsCleanly(Program& program)
{
    xdotool({"key", "ctrl+q"});
    const int status = program.waitForEnd(90);
    const juce::String said = program.standardError();
    if (status == 0 && said.isEmpty())
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    if (status != 0)
        failure << "Ctrl+Q did not quit: status " << status << "\n";
    if (said.isNotEmpty())
        failure << "standard error: " << said;
    return failure;
}

// Whether the area comes to show something other than `before` over more than
// the share of its pixels, or (`differ` false) comes back to it.
bool comesToDiffer(juce::Rectangle<int> onScreen, const juce::Image& before, double share, bool differ = true)
{
    return comesAbout(
        [&]
        {
            const double now = visiblyDifferingShare(before, readScreen(onScreen), 12);
            return differ ? now > share : now <= share;
        });
}

// Starts argv[0] found on the PATH with its standard output into the file
// (made anew) and its standard error dropped; -1 when it cannot start.
pid_t spawnQuietly(char* const argv[], const char* outputPath)
{
    pid_t pid = -1;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, outputPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid, argv[0], &files, nullptr, argv, environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// Ends a child started by spawnQuietly and waits for it.
void endChild(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int status = 0;
    waitForChild(pid, 10000, status, 10);
}

// The window manager of a desktop, on the tests' X server for as long as it
// lives: it takes Alt+F4 for itself and closes the window that has the keys.
class WindowManager
{
public:
    WindowManager()
    {
        char name[] = "openbox";
        char* argv[] = {name, nullptr};
        // Its notes (no menu file here) are not the program's.
        pid = spawnQuietly(argv, "/dev/null");
    }

    ~WindowManager() { endChild(pid); }

    // Runs once it has taken the screen: it names its window on the root window.
    bool runs() const
    {
        return pid > 0 && comesAbout(
                              []
                              {
                                  juce::ChildProcess xprop;
                                  return xprop.start("xprop -root _NET_SUPPORTING_WM_CHECK") &&
                                         xprop.readAllProcessOutput().contains("window id");
                              },
                              20);
    }

    pid_t pid = -1;
};

// The X id of the window of that name once it shows and has the keys; empty
// when it did not within a minute.
juce::String windowWithTheKeys(const juce::String& pattern)
{
    juce::String id;
    comesAbout(
        [&]
        {
            id = xdotool({"search", "--onlyvisible", "--name", pattern}).upToFirstOccurrenceOf("\n", false, false);
            return id.isNotEmpty() && xdotool({"getwindowfocus"}) == id;
        },
        60);
    return xdotool({"getwindowfocus"}) == id ? id : juce::String();
}

// The place of the window of that X id on the screen; empty when it has none.
juce::Rectangle<int> placeOfWindow(const juce::String& id)
{
    juce::StringPairArray values;
    for (const juce::String& line : juce::StringArray::fromLines(xdotool({"getwindowgeometry", "--shell", id})))
        values.set(line.upToFirstOccurrenceOf("=", false, false), line.fromFirstOccurrenceOf("=", false, false));
    return {values["X"].getIntValue(), values["Y"].getIntValue(), values["WIDTH"].getIntValue(),
            values["HEIGHT"].getIntValue()};
}

// The window manager's client windows from the bottom of the stack to its
// top, as the decimal ids xdotool names them by.
juce::StringArray stackingOrder()
{
    juce::ChildProcess xprop;
    juce::StringArray ids;
    if (!xprop.start("xprop -root _NET_CLIENT_LIST_STACKING"))
        return ids;
    for (const juce::String& hex :
         juce::StringArray::fromTokens(xprop.readAllProcessOutput().fromFirstOccurrenceOf("#", false, false), ",", {}))
        if (hex.trim().startsWith("0x"))
            ids.add(juce::String(hex.trim().substring(2).getHexValue64()));
    return ids;
}

// Places in the main window, from its top-left corner (1032 x 655 on the
// tests' screen): where the naming box drops in at the top, and the view
// that the About box covers.
juce::Rectangle<int> boxArea(const Program& p)
{
    return p.areaAt(p.area.getWidth() / 2 - 200, 30, 400, 110);
}

juce::Rectangle<int> viewArea(const Program& p)
{
    return p.areaAt(60, 120, 700, 420);
}

// F1 shows the About box over the view, Escape takes it away again: the
// window's shortcuts work.
::testing::AssertionResult windowTakesItsShortcuts(const Program& program)
{
    const juce::Image view = readScreen(viewArea(program));
    xdotool({"key", "F1"});
    if (!comesToDiffer(viewArea(program), view, 0.15))
        return ::testing::AssertionFailure() << "F1 showed no About box";
    xdotool({"key", "Escape"});
    if (!comesToDiffer(viewArea(program), view, 0.01, false))
        return ::testing::AssertionFailure() << "Escape left the About box";
    return ::testing::AssertionSuccess();
}

// Another window to switch to, away from the program's; gone with the test.
class OtherWindow
{
public:
    OtherWindow() { started = process.start("xmessage -geometry 300x80+10+10 another window"); }
    ~OtherWindow() { process.kill(); }
    bool shows() const
    {
        return started && comesAbout([] { return windowNamedShows("^xmessage$"); });
    }

private:
    juce::ChildProcess process;
    bool started = false;
};

// Another application that writes down every key it gets: xev's window, its
// key presses in a file as they come. Gone with the test.
class KeyRecorder
{
public:
    explicit KeyRecorder(const juce::File& logFile) : log(logFile)
    {
        char program[] = "xev";
        char geometry[] = "-geometry";
        char place[] = "300x120+10+10";
        char nameOption[] = "-name";
        char name[] = "keyRecorder";
        char eventOption[] = "-event";
        char keyboard[] = "keyboard";
        char* argv[] = {program, geometry, place, nameOption, name, eventOption, keyboard, nullptr};
        pid = spawnQuietly(argv, log.getFullPathName().toRawUTF8());
    }

    ~KeyRecorder() { endChild(pid); }

    // Its X id once it shows; empty when it did not.
    juce::String window() const
    {
        juce::String id;
        comesAbout(
            [&]
            {
                return (id = xdotool({"search", "--onlyvisible", "--name", "^keyRecorder$"})
                                 .upToFirstOccurrenceOf("\n", false, false))
                    .isNotEmpty();
            });
        return id;
    }

    // The keys it got so far, by their key names, one after the other.
    juce::String keysGot() const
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

private:
    juce::File log;
    pid_t pid = -1;
};
} // namespace

// Ctrl+Shift+S, a name and Return typed in one go: the Return arrives while the
// naming box still drops in. The box takes it there, the preset gets the name
// typed, with nothing before or after it, and the box goes.
TEST(KeysAroundBoxes, ANameAndReturnTypedAtOnceSaveThePresetOfThatName)
{
    const juce::File folder = TestEnvironment::makeTempFolder("keys-naming-box");
    const juce::File photo = folder.getChildFile("photo.jpg");
    ASSERT_TRUE(TestEnvironment::sourceDir().getChildFile("samples/grace_hopper.jpg").copyFileTo(photo));
    Program program(folder.getChildFile("home"), photo);
    ASSERT_GT(program.pid, 0);
    ASSERT_TRUE(program.waitForStillWindow()) << "the window never came to rest";

    struct Case
    {
        int millisecondsPerKey;
        const char* name;
    };
    const Case cases[] = {{0, "Lakeside Evening 08"}, {20, "Quick-Study_2"}, {0, "x"}, {20, "Harbour at Dusk"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(juce::String(c.millisecondsPerKey) + " ms a key, \"" + c.name + "\"");
        const int presetsBefore = program.presetsNamed("*.pre").size();
        const juce::Image top = readScreen(boxArea(program));
        xdotool({"mousemove", juce::String(program.area.getX() + 100), juce::String(program.area.getY() + 200)});
        xdotool({"key", "ctrl+shift+s", "type", "--delay", juce::String(c.millisecondsPerKey), c.name});
        xdotool({"key", "Return"});
        if (!comesAbout([&] { return program.presetsNamed(juce::String(c.name) + ".pre").size() == 1; }))
        {
            saveScreenshot("keys-naming-box-no-preset");
            // The next case starts without the box.
            xdotool({"key", "Escape"});
            ADD_FAILURE() << "no preset of that name was written";
            ASSERT_TRUE(program.waitUntilStill());
            continue;
        }
        EXPECT_TRUE(comesToDiffer(boxArea(program), top, 0.02, false)) << "the naming box stayed";
        ASSERT_TRUE(program.waitUntilStill());
        EXPECT_EQ(program.presetsNamed("*.pre").size(), presetsBefore + 1) << "one preset more, of no other name";
    }
    EXPECT_TRUE(quitsCleanly(program));
}

// With one of the program's alerts up, the keys are the alert's: Tab does not
// hide the panels behind it and F1 does not open About over it; Return and
// Escape answer it as its button does, also typed while it still drops in.
TEST(KeysAroundBoxes, KeysTypedAtAnAlertStayWithTheAlert)
{
    const juce::File folder = TestEnvironment::makeTempFolder("keys-alert");
    const juce::File photo = folder.getChildFile("photo.jpg");
    ASSERT_TRUE(TestEnvironment::sourceDir().getChildFile("samples/grace_hopper.jpg").copyFileTo(photo));
    const juce::File notAPhoto = folder.getChildFile("damaged.jpg");
    ASSERT_TRUE(notAPhoto.replaceWithText("not a photo"));
    Program program(folder.getChildFile("home"), photo);
    ASSERT_GT(program.pid, 0);
    ASSERT_TRUE(program.waitForStillWindow()) << "the window never came to rest";

    struct Case
    {
        const char* what;
        juce::StringArray keys; // typed in one go once the alert shows
    };
    const Case cases[] = {
        {"Tab, F1 and Return", {"Tab", "F1", "Return"}},
        {"Escape", {"Escape"}},
        {"F1, Tab, shift+Tab and Escape", {"F1", "Tab", "shift+Tab", "Escape"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        xdotool({"mousemove", juce::String(program.area.getX() + 100), juce::String(program.area.getY() + 200)});
        const juce::Image before = readScreen(program.area);
        const juce::Rectangle<int> top = program.areaAt(250, 40, 500, 120);
        const juce::Image topBefore = readScreen(top);
        ASSERT_TRUE(program.startAgainWith(notAPhoto));
        ASSERT_TRUE(comesToDiffer(top, topBefore, 0.3)) << "no alert came";
        juce::StringArray keys{"key"};
        keys.addArray(c.keys);
        xdotool(keys);
        // The alert has gone and the window is as it was before it came.
        EXPECT_TRUE(comesToDiffer(program.area, before, 0.005, false))
            << "the alert stayed, or the keys acted on the window behind it";
        if (!program.waitUntilStill() || visiblyDifferingShare(before, readScreen(program.area), 12) > 0.005)
        {
            saveScreenshot("keys-alert-window-changed");
            // The next case starts from the window as it was.
            xdotool({"key", "Escape"});
            xdotool({"key", "Tab"});
            ASSERT_TRUE(program.waitUntilStill());
        }
    }
    EXPECT_TRUE(windowTakesItsShortcuts(program));
    EXPECT_TRUE(quitsCleanly(program));
}

// Alt+F4 on the open or the save dialog, on the overwrite prompt or on
// "Replace Preset?", under a desktop's window manager: the window manager
// takes F4, and the Alt let go meanwhile reached no window of the program.
// The keys work at once afterwards, as after the dialogs' own buttons: F1
// opens About, and Ctrl+Q at the end quits.
TEST(KeysAroundBoxes, AfterAltF4OnADialogOrAPromptTheKeysWork)
{
    const juce::File folder = TestEnvironment::makeTempFolder("keys-alt-f4");
    const juce::File photo = folder.getChildFile("photo.jpg");
    ASSERT_TRUE(TestEnvironment::sourceDir().getChildFile("samples/grace_hopper.jpg").copyFileTo(photo));
    WindowManager manager;
    ASSERT_TRUE(manager.runs()) << "openbox did not start";
    Program program(folder.getChildFile("home"), photo);
    ASSERT_GT(program.pid, 0);
    ASSERT_TRUE(program.waitForStillWindow()) << "the window never came to rest";

    // Closes the window of that name with Alt+F4 once it shows and has the keys.
    const auto closeWithAltF4 = [](const juce::String& pattern) -> ::testing::AssertionResult
    {
        if (windowWithTheKeys(pattern).isEmpty())
            return ::testing::AssertionFailure() << pattern << " never showed with the keys";
        xdotool({"key", "alt+F4"});
        if (!comesAbout([&] { return !windowNamedShows(pattern); }))
            return ::testing::AssertionFailure() << pattern << " stayed after Alt+F4";
        return ::testing::AssertionSuccess();
    };
    // The name of the last case, taken already: typed into the naming box
    // once it has landed.
    const juce::Image top = readScreen(boxArea(program));
    xdotool({"key", "ctrl+shift+s"});
    ASSERT_TRUE(comesToDiffer(boxArea(program), top, 0.2));
    ASSERT_TRUE(comesToRest(boxArea(program), 30, 0.005));
    xdotool({"type", "Taken"});
    xdotool({"key", "Return"});
    ASSERT_TRUE(comesAbout([&] { return program.presetsNamed("Taken.pre").size() == 1; }));
    ASSERT_TRUE(program.waitUntilStill());

    struct Case
    {
        const char* what;
        std::function<void()> closeAndReturn; // ends with the main window holding the keys
    };
    const Case cases[] = {
        {"the open dialog",
         [&]
         {
             xdotool({"key", "ctrl+o"});
             EXPECT_TRUE(closeWithAltF4("^Image Selection$"));
         }},
        {"the save dialog",
         [&]
         {
             xdotool({"key", "ctrl+s"});
             EXPECT_TRUE(closeWithAltF4("^Save Image Location$"));
         }},
        {"the overwrite prompt, then Escape in the save dialog",
         [&]
         {
             // The name offered is the open photo's own: Return asks first.
             xdotool({"key", "ctrl+s"});
             ASSERT_TRUE(windowWithTheKeys("^Save Image Location$").isNotEmpty());
             xdotool({"key", "Return"});
             EXPECT_TRUE(closeWithAltF4("^File already exists$"));
             // Escape reaches the save dialog again and cancels it.
             xdotool({"key", "Escape"});
             EXPECT_TRUE(comesAbout([&] { return !windowNamedShows("^Save Image Location$"); }))
                 << "the save dialog took no Escape";
         }},
        {"\"Replace Preset?\", then Escape in the naming box",
         [&]
         {
             const juce::Image top = readScreen(boxArea(program));
             xdotool({"key", "ctrl+shift+s", "type", "Taken"});
             xdotool({"key", "Return"});
             EXPECT_TRUE(closeWithAltF4("^Replace Preset\\?$"));
             // Declined: the naming box drops in again for another name (its
             // caret blinks: the box is never still).
             ASSERT_TRUE(comesToDiffer(boxArea(program), top, 0.2)) << "the naming box did not come back";
             xdotool({"key", "Escape"});
             EXPECT_TRUE(comesToDiffer(boxArea(program), top, 0.02, false)) << "the naming box took no Escape";
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        xdotool({"mousemove", juce::String(program.area.getX() + 100), juce::String(program.area.getY() + 200)});
        c.closeAndReturn();
        ASSERT_TRUE(program.waitUntilStill());
        if (!windowTakesItsShortcuts(program))
        {
            saveScreenshot("keys-alt-f4-dead");
            ADD_FAILURE() << "F1 does nothing";
            // The next case starts with the keys alive: a click gives them back.
            xdotool({"mousemove", juce::String(program.area.getX() + 100), juce::String(program.area.getY() + 200),
                     "click", "1"});
            ASSERT_TRUE(program.waitUntilStill());
        }
    }
    EXPECT_TRUE(quitsCleanly(program));
}

// Under a desktop's window manager a click on the tool bar between its
// buttons gives the keys to a control that the save disables while it makes
// the painting; the control hands them to the window's frame. A path typed
// straight after Ctrl+S must still reach the save dialog once it is up.
TEST(KeysAroundBoxes, APathTypedAfterCtrlSFollowingAClickOnTheToolBarIsSaved)
{
    const juce::File folder = TestEnvironment::makeTempFolder("keys-tool-bar-save");
    const juce::File photo = folder.getChildFile("photo.jpg");
    ASSERT_TRUE(TestEnvironment::sourceDir().getChildFile("samples/grace_hopper.jpg").copyFileTo(photo));
    const juce::File out = folder.getChildFile("out");
    ASSERT_TRUE(out.createDirectory());
    WindowManager manager;
    ASSERT_TRUE(manager.runs()) << "openbox did not start";
    Program program(folder.getChildFile("home"), photo);
    ASSERT_GT(program.pid, 0);
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE("round " + juce::String(round));
        ASSERT_TRUE(program.waitForStillWindow()) << "the window never came to rest";
        const juce::File painting = out.getChildFile("Painting " + juce::String(round) + ".png");
        xdotool({"mousemove", juce::String(program.area.getX() + 514), juce::String(program.area.getY() + 64), "click",
                 "1"});
        xdotool({"key", "ctrl+s", "key", "ctrl+a", "type", "--delay", "20", painting.getFullPathName()});
        xdotool({"key", "Return"});
        const bool saved =
            comesAbout(60, 200, [&] { return painting.existsAsFile() && !windowNamedShows("^Save Image Location$"); });
        if (!saved)
        {
            saveScreenshot("keys-tool-bar-save-" + juce::String(round));
            xdotool({"key", "Escape"});
            ADD_FAILURE() << "the typed file was never written";
        }
    }
    EXPECT_EQ(out.getNumberOfChildFiles(juce::File::findFiles), 2);
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 1) << "nothing is written beside the photo";
}

// Under a desktop's window manager: Ctrl+S, the name of a file that exists and
// Return, typed while the painting is made. The "already exists" prompt comes
// up over the save dialog and the main window, where the painter sees what
// the next key answers (the window manager put it under the main window, with
// the keys); its default, Cancel, taken by Return, leaves the file and the
// dialog.
TEST(KeysAroundBoxes, ThePromptForATypedAheadNameThatExistsOpensOnTop)
{
    const juce::File folder = TestEnvironment::makeTempFolder("keys-prompt-on-top");
    const juce::File photo = folder.getChildFile("photo.jpg");
    ASSERT_TRUE(TestEnvironment::sourceDir().getChildFile("samples/grace_hopper.jpg").copyFileTo(photo));
    const juce::File taken = folder.getChildFile("out/taken.png");
    ASSERT_TRUE(taken.getParentDirectory().createDirectory());
    ASSERT_TRUE(taken.replaceWithText("an earlier painting"));
    WindowManager manager;
    ASSERT_TRUE(manager.runs()) << "openbox did not start";
    Program program(folder.getChildFile("home"), photo);
    ASSERT_GT(program.pid, 0);
    ASSERT_TRUE(program.waitForStillWindow()) << "the window never came to rest";

    xdotool({"mousemove", juce::String(program.area.getX() + 100), juce::String(program.area.getY() + 200)});
    xdotool({"key", "ctrl+s", "key", "ctrl+a", "type", "--delay", "0", taken.getFullPathName()});
    xdotool({"key", "Return"});
    const juce::String prompt = windowWithTheKeys("^File already exists$");
    const juce::String dialog = xdotool({"search", "--onlyvisible", "--name", "^Save Image Location$"})
                                    .upToFirstOccurrenceOf("\n", false, false);
    ASSERT_TRUE(prompt.isNotEmpty()) << "no prompt with the keys came up";
    const juce::StringArray stack = stackingOrder();
    saveScreenshot("keys-prompt-on-top");
    EXPECT_GT(stack.indexOf(prompt), stack.indexOf(dialog)) << stack.joinIntoString(" ");
    EXPECT_GT(stack.indexOf(prompt), stack.indexOf(program.window)) << stack.joinIntoString(" ");

    xdotool({"key", "Return"});
    EXPECT_TRUE(comesAbout([] { return !windowNamedShows("^File already exists$"); })) << "Return left the prompt";
    EXPECT_TRUE(windowWithTheKeys("^Save Image Location$").isNotEmpty()) << "the save dialog went with the prompt";
    xdotool({"key", "Escape"});
    EXPECT_TRUE(comesAbout([] { return !windowNamedShows("^Save Image Location$"); }));
    EXPECT_EQ(taken.loadFileAsString(), "an earlier painting");
    EXPECT_EQ(folder.getChildFile("out").getNumberOfChildFiles(juce::File::findFiles), 1);
    ASSERT_TRUE(program.waitUntilStill());
    EXPECT_TRUE(quitsCleanly(program));
}

// Under a desktop's window manager, with the keys in another application: the
// save dialog, or the overwrite prompt and then the dialog under it, closed by
// the window manager (the close request its buttons and window lists send)
// leave the keys where they are. Back in the window, its shortcuts work.
TEST(KeysAroundBoxes, ADialogClosedByTheWindowManagerLeavesTheKeysWithAnotherApplication)
{
    const juce::File folder = TestEnvironment::makeTempFolder("keys-closed-elsewhere");
    const juce::File photo = folder.getChildFile("photo.jpg");
    ASSERT_TRUE(TestEnvironment::sourceDir().getChildFile("samples/grace_hopper.jpg").copyFileTo(photo));
    const juce::File taken = folder.getChildFile("taken.png");
    ASSERT_TRUE(taken.replaceWithText("an earlier painting"));
    WindowManager manager;
    ASSERT_TRUE(manager.runs()) << "openbox did not start";
    Program program(folder.getChildFile("home"), photo);
    ASSERT_GT(program.pid, 0);
    ASSERT_TRUE(program.waitForStillWindow()) << "the window never came to rest";
    const OtherWindow other;
    ASSERT_TRUE(other.shows()) << "the other window did not show";
    const juce::String otherId =
        xdotool({"search", "--onlyvisible", "--name", "^xmessage$"}).upToFirstOccurrenceOf("\n", false, false);

    // Closes the window of that X id from the window manager's side while the
    // other window has the keys; fails where the keys moved.
    const auto closeFromElsewhere = [&](const juce::String& id, const char* pattern) -> ::testing::AssertionResult
    {
        xdotool({"windowactivate", "--sync", otherId});
        if (xdotool({"getwindowfocus"}) != otherId)
            return ::testing::AssertionFailure() << "the other window did not get the keys";
        askWindowToClose((unsigned long)id.getLargeIntValue());
        if (!comesAbout([&] { return !windowNamedShows(pattern); }))
            return ::testing::AssertionFailure() << pattern << " stayed";
        // Time for a window manager to act on a request for the keys.
        juce::Thread::sleep(1000);
        if (!program.waitUntilStill() || xdotool({"getwindowfocus"}) != otherId)
        {
            saveScreenshot("keys-closed-elsewhere");
            return ::testing::AssertionFailure() << "the keys left the other window";
        }
        return ::testing::AssertionSuccess();
    };

    for (const bool withPrompt : {false, true})
    {
        SCOPED_TRACE(withPrompt ? "the overwrite prompt, then the dialog" : "the save dialog");
        xdotool({"windowactivate", "--sync", program.window});
        xdotool({"key", "ctrl+s"});
        const juce::String dialog = windowWithTheKeys("^Save Image Location$");
        ASSERT_TRUE(dialog.isNotEmpty()) << "no save dialog";
        if (withPrompt)
        {
            xdotool({"key", "ctrl+a", "type", "--delay", "0", taken.getFullPathName()});
            xdotool({"key", "Return"});
            const juce::String prompt = windowWithTheKeys("^File already exists$");
            ASSERT_TRUE(prompt.isNotEmpty()) << "no prompt";
            EXPECT_TRUE(closeFromElsewhere(prompt, "^File already exists$"));
            ASSERT_TRUE(windowNamedShows("^Save Image Location$")) << "the dialog went with the prompt";
        }
        EXPECT_TRUE(closeFromElsewhere(dialog, "^Save Image Location$"));
    }
    EXPECT_EQ(taken.loadFileAsString(), "an earlier painting");
    xdotool({"windowactivate", "--sync", program.window});
    EXPECT_TRUE(windowTakesItsShortcuts(program));
    EXPECT_TRUE(quitsCleanly(program));
}

// Alt+Tab to another window and back, at xdotool's speed: the window manager
// takes the Tab and hands the keys back while it is still down, and its
// release then reaches the window. That Tab is not the window's: the panels
// stay as they were each time back. A Tab typed in the window still hides and
// shows them.
TEST(KeysAroundBoxes, AltTabRoundTripsLeaveThePanelsAsTheyWere)
{
    const juce::File folder = TestEnvironment::makeTempFolder("keys-alt-tab");
    const juce::File photo = folder.getChildFile("photo.jpg");
    ASSERT_TRUE(TestEnvironment::sourceDir().getChildFile("samples/grace_hopper.jpg").copyFileTo(photo));
    WindowManager manager;
    ASSERT_TRUE(manager.runs()) << "openbox did not start";
    Program program(folder.getChildFile("home"), photo);
    ASSERT_GT(program.pid, 0);
    ASSERT_TRUE(program.waitForStillWindow()) << "the window never came to rest";
    const OtherWindow other;
    ASSERT_TRUE(other.shows()) << "the other window did not show";
    xdotool({"windowactivate", "--sync", program.window});
    xdotool({"mousemove", juce::String(program.area.getX() + 100), juce::String(program.area.getY() + 200)});
    ASSERT_TRUE(program.waitUntilStill());
    const juce::Image before = readScreen(program.area);

    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE("round trip " + juce::String(round));
        xdotool({"key", "alt+Tab"});
        ASSERT_TRUE(comesAbout([&] { return xdotool({"getwindowfocus"}) != program.window; })) << "no switch away";
        xdotool({"key", "alt+Tab"});
        ASSERT_TRUE(comesAbout([&] { return xdotool({"getwindowfocus"}) == program.window; })) << "no switch back";
        ASSERT_TRUE(program.waitUntilStill());
        if (visiblyDifferingShare(before, readScreen(program.area), 12) > 0.005)
        {
            saveScreenshot("keys-alt-tab-" + juce::String(round));
            ADD_FAILURE() << "the panels changed";
        }
    }
    xdotool({"key", "Tab"});
    EXPECT_TRUE(comesToDiffer(program.area, before, 0.1)) << "Tab did not hide the panels";
    xdotool({"key", "Tab"});
    EXPECT_TRUE(comesToDiffer(program.area, before, 0.005, false)) << "Tab did not show the panels again";
    EXPECT_TRUE(quitsCleanly(program));
}

// A click on one of the effect's "Brush Style" buttons re-renders a
// 12-megapixel photo behind "Rendering...", and the painter presses Ctrl+S at
// once, types a path, Return and more keys, all at machine speed. The keys
// typed while the window renders act once it is at rest: Ctrl+S saves, the
// path and Return answer its dialog, and the keys after the Return act on the
// window once the dialog is gone, not inside it: the painting is saved under
// the typed name, Ctrl+Z undoes the click, Tab hides the panels.
TEST(KeysAroundBoxes, KeysTypedWhileTheWindowRendersActOnceItIsAtRest)
{
    const juce::File folder = TestEnvironment::makeTempFolder("keys-while-rendering");
    const juce::File photos = folder.getChildFile("photos");
    ASSERT_TRUE(photos.createDirectory());
    const juce::File photo = writePhoto(*landscapeSampleOfSize(4000, 3000), photos.getChildFile("photo.jpg"));
    const juce::File out = folder.getChildFile("out");
    ASSERT_TRUE(out.createDirectory());
    WindowManager manager;
    ASSERT_TRUE(manager.runs()) << "openbox did not start";
    Program program(folder.getChildFile("home"), photo);
    ASSERT_GT(program.pid, 0);
    ASSERT_TRUE(program.waitForStillWindow()) << "the window never came to rest";

    // The effect panel at the window's right, its "Brush Style" buttons 1, 2
    // and 3, and a place beside the photo where the pointer raises no tooltip.
    const juce::Rectangle<int> panel = program.areaAt(program.area.getWidth() - 256, 60, 256, 300);
    const auto clickStyle = [&](int style)
    {
        return juce::StringArray{"mousemove", juce::String(panel.getX() - 30 + 75 * style),
                                 juce::String(panel.getY() + 127), "click", "1"};
    };
    const juce::StringArray pointerAside{"mousemove", juce::String(program.area.getX() + 40),
                                         juce::String(program.area.getY() + 300)};
    // Each case's click changes the style.
    xdotool(clickStyle(1));

    enum class Panels
    {
        styleChanged, // the keys after Return left the effect panel as the click made it
        styleBack,    // they undid the click
        hidden,       // they hid the panels
    };
    struct Case
    {
        int style;         // the button clicked
        const char* after; // the keys typed after Return
        Panels panels;
    };
    const Case cases[] = {
        {2, "x y", Panels::styleChanged},
        {3, "ctrl+z", Panels::styleBack},
        {1, "Tab", Panels::hidden},
    };
    juce::StringArray saved{"photos/photo.jpg"};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.after);
        const juce::File painting = out.getChildFile("After " + juce::String(c.after) + ".png");
        xdotool(pointerAside);
        ASSERT_TRUE(program.waitUntilStill());
        const juce::Image panelBefore = readScreen(panel);
        // Two runs of xdotool back to back (its "type" takes every word after it as text).
        juce::StringArray keys = clickStyle(c.style);
        keys.addArray({"key", "--delay", "0", "ctrl+s", "ctrl+a", "type", "--delay", "0", painting.getFullPathName()});
        xdotool(keys);
        keys = {"key", "--delay", "0", "Return"};
        keys.addTokens(c.after, " ", {});
        xdotool(keys);
        if (!comesAbout([&] { return painting.existsAsFile() && !windowNamedShows("^Save Image Location$"); }, 120))
        {
            saveScreenshot("keys-while-rendering-not-saved");
            xdotool({"key", "Escape"});
            ADD_FAILURE() << "the typed file was never written";
            continue;
        }
        saved.add(painting.getRelativePathFrom(folder));
        xdotool(pointerAside);
        ASSERT_TRUE(program.waitUntilStill());
        const double changed = visiblyDifferingShare(panelBefore, readScreen(panel), 12);
        switch (c.panels)
        {
        case Panels::styleChanged:
            EXPECT_GT(changed, 0.0) << "the click changed nothing";
            EXPECT_LT(changed, 0.3) << "the panels went";
            break;
        case Panels::styleBack:
            EXPECT_LT(changed, 0.002) << "Ctrl+Z did not undo the click";
            break;
        case Panels::hidden:
            EXPECT_GT(changed, 0.3) << "Tab did not hide the panels";
            xdotool({"key", "Tab"});
            break;
        }
    }
    juce::StringArray written;
    for (const juce::File& f : folder.findChildFiles(juce::File::findFiles, true))
        if (!f.isAChildOf(folder.getChildFile("home")))
            written.add(f.getRelativePathFrom(folder));
    written.sort(false);
    saved.sort(false);
    EXPECT_EQ(written.joinIntoString(", "), saved.joinIntoString(", ")) << "exactly the typed files are written";
    EXPECT_TRUE(quitsCleanly(program));
}

// Under a desktop's window manager, the keys after the one that answers the
// "already exists" prompt or the save dialog, typed in one go at machine
// speed: each acts once the answer has been acted on, where the keys are
// then. Escape after the Return that kept the file closes the dialog; a
// Ctrl+Z after Alt+R (the painting written over the file) or after Alt+F4 on
// the dialog (the window manager closing it) undoes the click on a brush
// style made before the save; Escape after a window manager's shortcut that
// leaves the dialog up (Super+F1, to the desktop shown already) still closes it.
// Each row is typed a few times: the keys race the answer, and the window
// manager's close request can come after the keys typed behind Alt+F4.
TEST(KeysAroundBoxes, KeysBehindTheKeyThatAnswersAPromptOrADialogActAfterTheAnswer)
{
    const juce::File folder = TestEnvironment::makeTempFolder("keys-after-prompt");
    const juce::File photo = folder.getChildFile("photo.jpg");
    ASSERT_TRUE(TestEnvironment::sourceDir().getChildFile("samples/grace_hopper.jpg").copyFileTo(photo));
    const juce::MemoryBlock photoBytes = [&]
    {
        juce::MemoryBlock bytes;
        photo.loadFileAsData(bytes);
        return bytes;
    }();
    const juce::File taken = folder.getChildFile("out/taken.png");
    ASSERT_TRUE(taken.getParentDirectory().createDirectory());
    WindowManager manager;
    ASSERT_TRUE(manager.runs()) << "openbox did not start";
    Program program(folder.getChildFile("home"), photo);
    ASSERT_GT(program.pid, 0);
    ASSERT_TRUE(program.waitForStillWindow()) << "the window never came to rest";

    // The effect panel and its "Brush Style" buttons, as in the render test.
    const juce::Rectangle<int> panel = program.areaAt(program.area.getWidth() - 256, 60, 256, 300);
    const auto clickStyle = [&](int style)
    {
        xdotool({"mousemove", juce::String(panel.getX() - 30 + 75 * style), juce::String(panel.getY() + 127), "click",
                 "1"});
        xdotool({"mousemove", juce::String(program.area.getX() + 40), juce::String(program.area.getY() + 300)});
    };
    const auto gone = [](const char* pattern) { return comesAbout([&] { return !windowNamedShows(pattern); }); };
    const auto isPng = [](const juce::File& file)
    {
        juce::MemoryBlock bytes;
        return file.loadFileAsData(bytes) && bytes.getSize() > 8 && std::memcmp(bytes.getData(), "\x89PNG", 4) == 0;
    };
    clickStyle(1);
    ASSERT_TRUE(program.waitUntilStill());

    enum class Opens
    {
        dialog,         // Ctrl+S: the dialog offers the open photo's own name, which exists
        promptForTaken, // Ctrl+S, the path of a file that exists and Return
    };
    struct Case
    {
        const char* keys; // typed in one go once the dialog or the prompt has the keys
        Opens opens;
        bool undoes;          // the keys end with Ctrl+Z, after a click on a brush style
        const char* replaced; // the file written over, if any
        int times;
    };
    const Case cases[] = {
        {"Return Return Escape", Opens::dialog, false, nullptr, 6},
        {"super+F1 Escape", Opens::dialog, false, nullptr, 3},
        {"alt+r ctrl+z", Opens::promptForTaken, true, "taken", 6},
        {"alt+F4 ctrl+z", Opens::dialog, true, nullptr, 6},
    };
    for (const Case& c : cases)
        for (int time = 1; time <= c.times; ++time)
        {
            SCOPED_TRACE(juce::String(c.keys) + ", time " + juce::String(time));
            ASSERT_TRUE(taken.replaceWithText("an earlier painting"));
            const juce::Image panelBefore = readScreen(panel);
            if (c.undoes)
            {
                // Judged once the panel shows it: a loaded machine can leave
                // the window unpainted, and so still, for longer than the
                // looks for rest take, with the render of the last row's
                // Ctrl+Z still running behind it, which takes no click. The
                // click is given again once; the row is about the keys.
                const auto clickShows = [&]
                {
                    return AppTest::comesAbout(
                        10, 100, [&] { return visiblyDifferingShare(panelBefore, readScreen(panel), 12) > 0.0; });
                };
                clickStyle(2);
                if (!clickShows())
                {
                    ASSERT_TRUE(program.waitUntilStill());
                    clickStyle(2);
                    ASSERT_TRUE(clickShows()) << "the click changed nothing";
                }
                ASSERT_TRUE(program.waitUntilStill());
            }
            xdotool({"key", "ctrl+s"});
            ASSERT_TRUE(windowWithTheKeys("^Save Image Location$").isNotEmpty()) << "no save dialog";
            if (c.opens == Opens::promptForTaken)
            {
                xdotool({"key", "ctrl+a", "type", "--delay", "0", taken.getFullPathName()});
                xdotool({"key", "Return"});
            }
            if (c.opens == Opens::promptForTaken)
            {
                ASSERT_TRUE(windowWithTheKeys("^File already exists$").isNotEmpty()) << "no prompt";
            }
            juce::StringArray keys{"key", "--delay", "0"};
            keys.addTokens(c.keys, " ", {});
            xdotool(keys);
            const bool closed = gone("^File already exists$") && gone("^Save Image Location$");
            if (!closed)
            {
                saveScreenshot("keys-after-prompt-" + juce::String(time));
                // What stayed and where the keys are, for a failure seen only
                // on another machine.
                ADD_FAILURE() << "the prompt or the save dialog stayed (prompt "
                              << (windowNamedShows("^File already exists$") ? "up" : "gone") << ", dialog "
                              << (windowNamedShows("^Save Image Location$") ? "up" : "gone") << ", the keys on \""
                              << xdotool({"getwindowfocus", "getwindowname"}) << "\")";
                xdotool({"key", "Escape"});
                xdotool({"key", "Escape"});
                EXPECT_TRUE(gone("^File already exists$") && gone("^Save Image Location$"))
                    << "Escape typed on its own closed neither";
            }
            if (c.replaced != nullptr)
                EXPECT_TRUE(comesAbout([&] { return isPng(taken); })) << "Alt+R did not write the painting";
            else
                EXPECT_EQ(taken.loadFileAsString(), "an earlier painting");
            ASSERT_TRUE(program.waitUntilStill());
            if (c.undoes && !comesToDiffer(panel, panelBefore, 0.002, false))
            {
                saveScreenshot("keys-after-prompt-no-undo-" + juce::String(time));
                ADD_FAILURE() << "Ctrl+Z did not undo the click";
                // The next row starts from the style it expects.
                clickStyle(1);
                ASSERT_TRUE(program.waitUntilStill());
            }
        }

    // Super+F1 leaves the dialog up, and the path typed at once behind it is
    // kept for the shortcut's outcome; Save clicked 0.2 s later acts after
    // the path: the painting is written there, in the format of its ending.
    int clickedSaves = 0;
    for (int time = 1; time <= 3; ++time)
    {
        SCOPED_TRACE("super+F1, a path and a click on Save, time " + juce::String(time));
        const juce::File clicked = folder.getChildFile("out/ClickedName" + juce::String(time) + ".png");
        xdotool({"key", "ctrl+s"});
        const juce::String dialog = windowWithTheKeys("^Save Image Location$");
        ASSERT_TRUE(dialog.isNotEmpty()) << "no save dialog";
        // Save stands left of Cancel in the dialog's bottom-right corner.
        const juce::Rectangle<int> place = placeOfWindow(dialog);
        xdotool({"key", "--delay", "0", "super+F1", "ctrl+a", "type", "--delay", "0", clicked.getFullPathName()});
        xdotool({"sleep", "0.2", "mousemove", juce::String(place.getRight() - 155),
                 juce::String(place.getBottom() - 26), "click", "1"});
        if (!comesAbout([&] { return isPng(clicked) && !windowNamedShows("^Save Image Location$"); }))
        {
            saveScreenshot("keys-click-save-" + juce::String(time));
            ADD_FAILURE() << "the typed path was not saved";
            // Away with the prompt of a name taken, and the dialog.
            for (int i = 0; i < 3 && windowNamedShows("^(Save Image Location|File already exists)$"); ++i)
            {
                xdotool({"key", "Escape"});
                juce::Thread::sleep(500);
            }
        }
        else
            ++clickedSaves;
        ASSERT_TRUE(program.waitUntilStill());
    }
    juce::MemoryBlock photoNow;
    photo.loadFileAsData(photoNow);
    EXPECT_TRUE(photoNow == photoBytes) << "the photo was written over";
    EXPECT_EQ(folder.getChildFile("out").getNumberOfChildFiles(juce::File::findFiles), 1 + clickedSaves)
        << "a painting written under another name";
    EXPECT_TRUE(windowTakesItsShortcuts(program));
    EXPECT_TRUE(quitsCleanly(program));
}

// The key names xdotool types the characters of a text with, one key each:
// a path typed inside one run of keys, as a macro tool or a paste-as-keys sends it.
juce::StringArray keysTyping(const juce::String& text)
{
    juce::StringArray keys;
    for (auto c = text.getCharPointer(); !c.isEmpty();)
    {
        const juce::juce_wchar character = c.getAndAdvance();
        switch (character)
        {
        case '/':
            keys.add("slash");
            break;
        case '.':
            keys.add("period");
            break;
        case '-':
            keys.add("minus");
            break;
        case '_':
            keys.add("underscore");
            break;
        case ' ':
            keys.add("space");
            break;
        default:
            keys.add(juce::String::charToString(character));
        }
    }
    return keys;
}

// Under a desktop's window manager, the key that answers the save dialog
// (Escape, Alt+F4, the Return that saves a typed path) or its "already
// exists" prompt (Return and Escape keep the file, Alt+R replaces it), and
// the keys behind it, all in one run at machine speed: each key acts once,
// in order, where the keys are once the answer is acted on. After the dialog
// has gone that is the window: Ctrl+S opens a new dialog that takes the path
// and the Return typed behind it, Ctrl+Z undoes a click on a brush style made
// before, letters do nothing. After the prompt kept the file it is the save
// dialog again: the path replaces the name and Return saves it, Ctrl+Z is the
// name field's, letters go into the name.
TEST(KeysAroundBoxes, KeysTypedInOneRunBehindTheAnswerActWhereTheKeysAreThen)
{
    const juce::File folder = TestEnvironment::makeTempFolder("keys-behind-answer");
    const juce::File photo = folder.getChildFile("photo.jpg");
    ASSERT_TRUE(TestEnvironment::sourceDir().getChildFile("samples/grace_hopper.jpg").copyFileTo(photo));
    const juce::File out = folder.getChildFile("out");
    ASSERT_TRUE(out.createDirectory());
    // The dialog offers the photo's type, JPG: a name typed without an ending gets ".jpg".
    const juce::File taken = out.getChildFile("taken.jpg");
    WindowManager manager;
    ASSERT_TRUE(manager.runs()) << "openbox did not start";
    Program program(folder.getChildFile("home"), photo);
    ASSERT_GT(program.pid, 0);
    ASSERT_TRUE(program.waitForStillWindow()) << "the window never came to rest";

    // The effect panel and its "Brush Style" buttons, as in the render test.
    const juce::Rectangle<int> panel = program.areaAt(program.area.getWidth() - 256, 60, 256, 300);
    const auto clickStyle = [&](int style)
    {
        xdotool({"mousemove", juce::String(panel.getX() - 30 + 75 * style), juce::String(panel.getY() + 127), "click",
                 "1"});
        xdotool({"mousemove", juce::String(program.area.getX() + 40), juce::String(program.area.getY() + 300)});
    };
    const auto shows = [](const char* pattern) { return windowNamedShows(pattern); };
    const auto noneLeft = []
    { return comesAbout([] { return !windowNamedShows("^(Save Image Location|File already exists)$"); }); };
    // A painting in the format its ending names.
    const auto isPainting = [](const juce::File& file)
    {
        juce::MemoryBlock bytes;
        const char* start = file.hasFileExtension("png") ? "\x89PNG" : "\xff\xd8\xff";
        return file.loadFileAsData(bytes) && bytes.getSize() > 8 &&
               std::memcmp(bytes.getData(), start, std::strlen(start)) == 0;
    };
    clickStyle(1);
    ASSERT_TRUE(program.waitUntilStill());

    enum class Answer
    {
        dialogEscape,
        dialogAltF4,
        dialogReturn, // saves the path typed before it
        promptReturn, // keeps the file: back in the dialog
        promptEscape, // the same
        promptAltR,   // replaces the file
    };
    enum class Then
    {
        saveAgain, // Ctrl+S, Ctrl+A, a path and Return
        undo,      // Ctrl+Z
        letters,   // q, r, s
    };
    struct Row
    {
        const char* what;
        Answer answer;
        const char* key;
    };
    const Row rows[] = {
        {"Escape on the dialog", Answer::dialogEscape, "Escape"},
        {"Alt+F4 on the dialog", Answer::dialogAltF4, "alt+F4"},
        {"Return on the dialog", Answer::dialogReturn, "Return"},
        {"Return on the prompt", Answer::promptReturn, "Return"},
        {"Escape on the prompt", Answer::promptEscape, "Escape"},
        {"Alt+R on the prompt", Answer::promptAltR, "alt+r"},
    };
    juce::StringArray expected; // the files in `out` at the end
    int number = 0;
    for (const Row& row : rows)
        for (const Then then : {Then::saveAgain, Then::undo, Then::letters})
        {
            ++number;
            const char* thenWhat = then == Then::saveAgain ? "Ctrl+S, a path and Return"
                                   : then == Then::undo    ? "Ctrl+Z"
                                                           : "letters";
            SCOPED_TRACE(juce::String(row.what) + ", then " + thenWhat);
            const bool backInTheDialog = row.answer == Answer::promptReturn || row.answer == Answer::promptEscape;
            ASSERT_TRUE(taken.replaceWithText("an earlier painting"));
            const juce::Image panelBefore = readScreen(panel);
            if (then == Then::undo)
            {
                clickStyle(2);
                ASSERT_TRUE(AppTest::comesAbout(
                    20, 100, [&] { return visiblyDifferingShare(panelBefore, readScreen(panel), 12) > 0.0; }))
                    << "the click changed nothing";
                ASSERT_TRUE(program.waitUntilStill());
            }
            xdotool({"key", "ctrl+s"});
            ASSERT_TRUE(windowWithTheKeys("^Save Image Location$").isNotEmpty()) << "no save dialog";
            const juce::File answered = out.getChildFile("answered" + juce::String(number) + ".png");
            if (row.answer == Answer::dialogReturn)
            {
                xdotool({"key", "ctrl+a", "type", "--delay", "0", answered.getFullPathName()});
                expected.add(answered.getFileName());
            }
            if (row.answer >= Answer::promptReturn)
            {
                // Without its ending: the dialog gives it the type's, and shows the bare name.
                xdotool({"key", "ctrl+a", "type", "--delay", "0", taken.withFileExtension({}).getFullPathName()});
                xdotool({"key", "Return"});
                ASSERT_TRUE(windowWithTheKeys("^File already exists$").isNotEmpty()) << "no prompt";
            }
            const juce::File again = out.getChildFile("again" + juce::String(number) + ".png");
            juce::StringArray keys{"key", "--delay", "0", row.key};
            if (then == Then::saveAgain)
            {
                keys.addArray({"ctrl+s", "ctrl+a"});
                keys.addArray(keysTyping(again.getFullPathName()));
                keys.add("Return");
                expected.add(again.getFileName());
            }
            if (then == Then::undo)
                keys.add("ctrl+z");
            if (then == Then::letters)
                keys.addArray({"q", "r", "s"});
            xdotool(keys);

            bool right = true;
            if (then == Then::saveAgain)
                right = comesAbout([&] { return isPainting(again); }) && noneLeft();
            else if (backInTheDialog)
            {
                right = windowWithTheKeys("^Save Image Location$").isNotEmpty() && !shows("^File already exists$");
                if (right && then == Then::letters)
                {
                    // The letters followed the bare name: Return saves under both.
                    xdotool({"key", "Return"});
                    const juce::File named = out.getChildFile("takenqrs.jpg");
                    right = comesAbout([&] { return isPainting(named); }) && noneLeft();
                    if (right)
                    {
                        ASSERT_TRUE(named.moveFileTo(out.getChildFile("named" + juce::String(number) + ".jpg")));
                        expected.add("named" + juce::String(number) + ".jpg");
                    }
                }
                else if (right)
                {
                    xdotool({"key", "Escape"});
                    right = noneLeft();
                }
            }
            else
                right = noneLeft();
            if (row.answer == Answer::dialogReturn)
                right = right && comesAbout([&] { return isPainting(answered); });
            const bool replaced = row.answer == Answer::promptAltR;
            if (replaced)
                right = right && comesAbout([&] { return isPainting(taken); });
            else
                right = right && taken.loadFileAsString() == "an earlier painting";
            if (!right)
            {
                saveScreenshot("keys-behind-answer-" + juce::String(number));
                ADD_FAILURE() << "prompt " << (shows("^File already exists$") ? "up" : "gone") << ", dialog "
                              << (shows("^Save Image Location$") ? "up" : "gone") << ", the keys on \""
                              << xdotool({"getwindowfocus", "getwindowname"}) << "\"";
                for (int i = 0; i < 3 && windowNamedShows("^(Save Image Location|File already exists)$"); ++i)
                {
                    xdotool({"key", "Escape"});
                    juce::Thread::sleep(500);
                }
            }
            ASSERT_TRUE(program.waitUntilStill());
            if (then == Then::undo)
            {
                // Undone only where the window had the keys.
                const bool undone = backInTheDialog ? visiblyDifferingShare(panelBefore, readScreen(panel), 12) <= 0.002
                                                    : comesToDiffer(panel, panelBefore, 0.002, false);
                if (undone == backInTheDialog)
                {
                    saveScreenshot("keys-behind-answer-undo-" + juce::String(number));
                    ADD_FAILURE() << (undone ? "Ctrl+Z undid the click from the dialog"
                                             : "Ctrl+Z did not undo the click");
                }
                if (!undone)
                {
                    clickStyle(1);
                    ASSERT_TRUE(program.waitUntilStill());
                }
            }
        }
    juce::StringArray written;
    for (const juce::File& f : out.findChildFiles(juce::File::findFiles, false))
        if (f != taken)
            written.add(f.getFileName());
    written.sort(false);
    expected.sort(false);
    EXPECT_EQ(written.joinIntoString(", "), expected.joinIntoString(", ")) << "exactly the typed files are written";
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 1) << "nothing is written beside the photo";
    EXPECT_TRUE(windowTakesItsShortcuts(program));
    EXPECT_TRUE(quitsCleanly(program));
}

// A Tab held down into the X server's auto-repeat hides the panels once, as
// one press does: held at rest; held from a click that starts a render of a
// 12-megapixel photo until past its end (the repeats typed meanwhile are
// kept and acted on afterwards); and held as Alt+Tab brings the keys back
// from another window, where the press was the other window's and nothing
// changes. Each row a few times: how many repeats reach the window varies,
// and an even count toggling would look like none.
TEST(KeysAroundBoxes, AHeldTabTogglesThePanelsOnceThroughARenderOrAfterAltTab)
{
    const juce::File folder = TestEnvironment::makeTempFolder("keys-held-tab");
    const juce::File photo = writePhoto(*landscapeSampleOfSize(4000, 3000), folder.getChildFile("photo.jpg"));
    WindowManager manager;
    ASSERT_TRUE(manager.runs()) << "openbox did not start";
    Program program(folder.getChildFile("home"), photo);
    ASSERT_GT(program.pid, 0);
    ASSERT_TRUE(program.waitForStillWindow()) << "the window never came to rest";
    const OtherWindow other;
    ASSERT_TRUE(other.shows()) << "the other window did not show";
    xdotool({"windowactivate", "--sync", program.window});

    const juce::Rectangle<int> panel = program.areaAt(program.area.getWidth() - 256, 60, 256, 300);
    const juce::StringArray pointerAside{"mousemove", juce::String(program.area.getX() + 40),
                                         juce::String(program.area.getY() + 300)};
    const auto panelsHidden = [&](const juce::Image& shown)
    { return visiblyDifferingShare(shown, readScreen(panel), 12) > 0.3; };

    enum class Before
    {
        nothing,    // the window at rest
        styleClick, // a click on a brush style: a render starts
        altTabAway, // another window has the keys; Alt+Tab with Tab held brings them back
    };
    struct Case
    {
        const char* what;
        Before before;
        const char* heldFor; // seconds, as xdotool sleeps
        bool hides;
    };
    const Case cases[] = {
        {"held at rest", Before::nothing, "1.5", true},
        {"held through a render and past its end", Before::styleClick, "1.5", true},
        {"held through a render and long past its end", Before::styleClick, "4", true},
        {"held from Alt+Tab back", Before::altTabAway, "1.5", false},
    };
    int style = 1;
    for (const Case& c : cases)
        for (int time = 1; time <= 3; ++time)
        {
            SCOPED_TRACE(juce::String(c.what) + ", time " + juce::String(time));
            xdotool(pointerAside);
            ASSERT_TRUE(program.waitUntilStill());
            const juce::Image shown = readScreen(panel);
            juce::StringArray keys;
            if (c.before == Before::styleClick)
            {
                style = style % 3 + 1;
                keys = {"mousemove", juce::String(panel.getX() - 30 + 75 * style), juce::String(panel.getY() + 127),
                        "click", "1"};
            }
            if (c.before == Before::altTabAway)
            {
                xdotool({"key", "alt+Tab"});
                ASSERT_TRUE(comesAbout([&] { return xdotool({"getwindowfocus"}) != program.window; }))
                    << "no switch away";
                // Alt let go ends the switch with Tab still down: its repeats reach the window.
                keys = {"keydown", "alt", "keydown", "Tab", "keyup", "alt"};
            }
            else
                keys.addArray({"keydown", "Tab"});
            keys.addArray({"sleep", c.heldFor, "keyup", "Tab"});
            xdotool(keys);
            if (c.before == Before::altTabAway)
            {
                EXPECT_EQ(xdotool({"getwindowfocus"}), program.window) << "no switch back";
            }
            xdotool(pointerAside);
            ASSERT_TRUE(program.waitUntilStill());
            const bool hidden = panelsHidden(shown);
            if (hidden != c.hides)
            {
                saveScreenshot("keys-held-tab-" + juce::String(time));
                ADD_FAILURE() << (hidden ? "the panels went" : "the panels stayed");
            }
            if (hidden)
            {
                xdotool({"key", "Tab"});
                ASSERT_TRUE(program.waitUntilStill());
                ASSERT_FALSE(panelsHidden(shown)) << "Tab did not show the panels again";
            }
        }
    EXPECT_TRUE(quitsCleanly(program));
}

// Under a desktop's window manager, the painter starts work on a 12-megapixel
// photo (a click on a brush style renders it behind "Rendering...", Ctrl+S
// makes the painting behind "Saving..." and then opens the save dialog) and
// goes to another application at once, typing there at machine speed while
// the work ends and after. Every key stays with that application: the end of
// the work takes no keys, and the save dialog opens without them. Back in the
// program, its keys work: the shortcuts after the render; the dialog, which
// then has the keys, with the name it offered (the photo's own: Return asks
// whether to replace it).
TEST(KeysAroundBoxes, KeysTypedIntoAnotherApplicationStayThereAsWorkEnds)
{
    const juce::File folder = TestEnvironment::makeTempFolder("keys-stay-elsewhere");
    const juce::File photo = writePhoto(*landscapeSampleOfSize(4000, 3000), folder.getChildFile("photo.jpg"));
    WindowManager manager;
    ASSERT_TRUE(manager.runs()) << "openbox did not start";
    Program program(folder.getChildFile("home"), photo);
    ASSERT_GT(program.pid, 0);
    ASSERT_TRUE(program.waitForStillWindow()) << "the window never came to rest";
    const KeyRecorder recorder(folder.getChildFile("keys.txt"));
    const juce::String recorderWindow = recorder.window();
    ASSERT_TRUE(recorderWindow.isNotEmpty()) << "the other application did not show";

    const juce::Rectangle<int> panel = program.areaAt(program.area.getWidth() - 256, 60, 256, 300);
    const juce::StringArray pointerAside{"mousemove", juce::String(program.area.getX() + 40),
                                         juce::String(program.area.getY() + 300)};
    struct Case
    {
        const char* what;
        juce::StringArray startWork; // in the program, which has the keys
        const char* opens;           // the window the work opens as it ends, if any
    };
    // Brush styles 3 and 1: the photo opens with style 2.
    const Case cases[] = {
        {"a render of a brush style",
         {"mousemove", juce::String(panel.getX() + 195), juce::String(panel.getY() + 127), "click", "1"},
         nullptr},
        {"the painting made for a save", {"key", "ctrl+s"}, "^Save Image Location$"},
        {"a render of another brush style",
         {"mousemove", juce::String(panel.getX() + 45), juce::String(panel.getY() + 127), "click", "1"},
         nullptr},
    };
    int round = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ++round;
        xdotool({"windowactivate", "--sync", program.window});
        xdotool(pointerAside);
        ASSERT_TRUE(program.waitUntilStill());
        ASSERT_EQ(xdotool({"getwindowfocus"}), program.window);
        const juce::String before = recorder.keysGot();
        // The painter leaves once the work shows ("Rendering..." or "Saving..." over the view).
        const juce::Image view = readScreen(viewArea(program));
        xdotool(c.startWork);
        ASSERT_TRUE(comesToDiffer(viewArea(program), view, 0.005)) << "no work started";
        xdotool({"windowactivate", "--sync", recorderWindow});
        saveScreenshot("keys-stay-elsewhere-working-" + juce::String(round));
        // Typed while the work runs and as it ends, then once it has ended.
        const juce::String whileWorking = "thepainterwritesalettertoafriend";
        const juce::String afterwards = "andsendsitbeforelunch";
        xdotool({"type", "--delay", "30", whileWorking});
        if (c.opens != nullptr)
            ASSERT_TRUE(comesAbout([&] { return windowNamedShows(c.opens); }, 120)) << c.opens << " never opened";
        else
            ASSERT_TRUE(program.waitUntilStill());
        xdotool({"type", "--delay", "0", afterwards});
        ASSERT_TRUE(program.waitUntilStill());
        saveScreenshot("keys-stay-elsewhere-ended-" + juce::String(round));
        EXPECT_TRUE(comesAbout([&] { return recorder.keysGot() == before + whileWorking + afterwards; }, 10))
            << "the other application got \"" << recorder.keysGot().substring(before.length()) << "\"";
        EXPECT_EQ(xdotool({"getwindowfocus"}), recorderWindow) << "the keys left the other application";

        // The painter comes back to the program.
        xdotool({"windowactivate", program.window});
        if (c.opens == nullptr)
        {
            ASSERT_TRUE(comesAbout([&] { return xdotool({"getwindowfocus"}) == program.window; }));
            EXPECT_TRUE(windowTakesItsShortcuts(program));
            continue;
        }
        const juce::String dialog = windowWithTheKeys(c.opens);
        EXPECT_TRUE(dialog.isNotEmpty()) << "back in the program, the dialog did not take the keys";
        xdotool({"key", "Return"});
        EXPECT_TRUE(windowWithTheKeys("^File already exists$").isNotEmpty())
            << "Return did not ask about the name offered: the name was changed";
        xdotool({"key", "Return"});
        EXPECT_TRUE(comesAbout([] { return !windowNamedShows("^File already exists$"); }));
        xdotool({"key", "Escape"});
        EXPECT_TRUE(comesAbout([&] { return !windowNamedShows(c.opens); })) << "Escape left the dialog";
    }
    juce::StringArray written;
    for (const juce::File& f : folder.findChildFiles(juce::File::findFiles, false))
        written.add(f.getFileName());
    written.sort(false);
    EXPECT_EQ(written.joinIntoString(", "), "keys.txt, photo.jpg") << "nothing is saved";
    EXPECT_TRUE(quitsCleanly(program));
}
