// Quitting the program itself while something is open over its window or the
// mouse holds one of its controls down: the process ends with status 0, writes
// no crash dump and says nothing on standard error. Each case is the real
// program with a photo, in folders of its own, driven through the X server as
// a user drives it.

#include "AppTestSupport.h"
#include "RunningProgram.h"

#include "support/RealPointer.h"
#include "support/ScreenPixels.h"

#include <csignal>
#include <functional>
#include <initializer_list>
#include <string>
#include <sys/wait.h>
#include <vector>

using namespace AppTest;

namespace
{
// xdotool with the arguments, bounded in time; what it printed.
juce::String xdotool(const juce::StringArray& arguments)
{
    return xdotoolWithin(10, arguments);
}

enum class Quit
{
    controlQ,    // the File menu's shortcut, with the pointer where the state left it
    windowClose, // what a window manager sends for its close button or Alt+F4
    closeButton, // a click on the close button of the window's own title bar
    interrupt,   // SIGINT, which the framework turns into a quit
};

const char* describe(Quit how)
{
    switch (how)
    {
    case Quit::controlQ:
        return "Ctrl+Q";
    case Quit::windowClose:
        return "closed by the window manager";
    case Quit::closeButton:
        return "the close button clicked";
    case Quit::interrupt:
        return "SIGINT";
    }
    return "";
}

// The program with a photo and what a case does to it through the X server.
class Program : public RunningProgram
{
public:
    using RunningProgram::RunningProgram;

    // Another start of the program with the same folders: it hands its photo
    // to the running one and ends; -1 when it did not end by itself within
    // 20 s (it is then killed).
    int startAgainWith(const juce::File& photo) const
    {
        const pid_t second = start(photo);
        int status = 0;
        return second > 0 && waitForChild(second, 20000, status, 10) && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // A point of the window, given from its top-left corner, on the screen.
    juce::Point<int> at(int x, int y) const { return area.getPosition() + juce::Point<int>(x, y); }
    juce::Rectangle<int> areaAt(int x, int y, int width, int height) const
    {
        return {at(x, y), at(x + width, y + height)};
    }

    void movePointer(int x, int y) const { xdotool({"mousemove", juce::String(at(x, y).x), juce::String(at(x, y).y)}); }
    void click(int x, int y) const
    {
        movePointer(x, y);
        xdotool({"click", "1"});
    }

    void quit(Quit how) const
    {
        switch (how)
        {
        case Quit::controlQ:
            xdotool({"key", "ctrl+q"});
            break;
        case Quit::windowClose:
            askWindowToClose((unsigned long)window.getLargeIntValue());
            break;
        case Quit::closeButton:
            // At the right end of the title bar, 22 high.
            click(area.getWidth() - 21, 12);
            break;
        case Quit::interrupt:
            ::kill(pid, SIGINT);
            break;
        }
    }

    int visibleWindows() const
    {
        juce::StringArray ids =
            juce::StringArray::fromLines(xdotool({"search", "--onlyvisible", "--pid", juce::String(pid)}));
        ids.removeEmptyStrings();
        return ids.size();
    }
};

// Whether the condition comes to hold within 20 seconds, looked at every
// 100 ms (some looks start xdotool).
bool comesAbout(const std::function<bool()>& condition)
{
    return AppTest::comesAbout(20, 100, condition);
}

// Whether the area of the screen comes to show something visibly other than
// `before` over more than the share of its pixels.
bool comesToDiffer(juce::Rectangle<int> onScreen, const juce::Image& before, double share)
{
    return comesAbout([&] { return visiblyDifferingShare(before, readScreen(onScreen), 12) > share; });
}

bool windowNamedShows(const juce::String& name)
{
    return comesAbout([&] { return xdotool({"search", "--onlyvisible", "--name", "^" + name + "$"}).isNotEmpty(); });
}

// Places in the main window of a 1600 x 1200 screen, from its top-left corner:
// the window is 1032 x 655 there.
constexpr int thumbnailX = 130, thumbnailY = 580; // the second preset thumbnail
constexpr int viewX = 100, viewY = 200;           // the grey of the view beside the painting

// What each case does to bring its state about; true when the state shows.
bool showPresetPreview(Program& program)
{
    const juce::Rectangle<int> above = program.areaAt(40, 250, 250, 250);
    const juce::Image before = readScreen(above);
    program.movePointer(thumbnailX, thumbnailY);
    juce::Thread::sleep(200);
    program.movePointer(thumbnailX + 2, thumbnailY + 2);
    return comesToDiffer(above, before, 0.3);
}

bool showOpenDialog(Program& program)
{
    program.movePointer(viewX, viewY);
    xdotool({"key", "ctrl+o"});
    return windowNamedShows("Image Selection");
}

bool showAlert(Program& program, const juce::File& notAPhoto)
{
    const juce::Rectangle<int> top = program.areaAt(250, 40, 500, 120);
    const juce::Image before = readScreen(top);
    program.movePointer(viewX, viewY);
    return program.startAgainWith(notAPhoto) == 0 && comesToDiffer(top, before, 0.3);
}

bool startFullSizeRender(Program& program)
{
    const juce::Rectangle<int> view = program.areaAt(400, 300, 230, 160);
    const juce::Image before = readScreen(view);
    program.movePointer(viewX, viewY);
    xdotool({"key", "ctrl+s"});
    // The busy overlay over the view, and no save dialog yet: the render runs.
    return comesToDiffer(view, before, 0.2) && program.visibleWindows() == 1;
}

// Presses the real pointer at the point of the window, moves it on through the
// points given and leaves the button down; true when the area (given from the
// window's top-left corner) then shows something other than before over more
// than the share of its pixels: a value bubble, a moved handle or marker.
bool pressAndHold(Program& program, juce::Point<int> press, std::initializer_list<juce::Point<int>> movesThen,
                  juce::Rectangle<int> showsIn, double share)
{
    const juce::Rectangle<int> area =
        program.areaAt(showsIn.getX(), showsIn.getY(), showsIn.getWidth(), showsIn.getHeight());
    const juce::Image before = readScreen(area);
    program.movePointer(press.x, press.y);
    xdotool({"mousedown", "1"});
    for (const juce::Point<int> to : movesThen)
        program.movePointer(to.x, to.y);
    return comesToDiffer(area, before, share);
}

bool dragEllipse(Program& program)
{
    // From the ellipse's centre handle, on the painting's centre.
    return pressAndHold(program, {388, 312}, {{410, 330}, {440, 360}}, {280, 200, 220, 220}, 0.05);
}

bool openCropPanel(Program& program)
{
    const juce::Rectangle<int> view = program.areaAt(30, 90, 800, 500);
    const juce::Image before = readScreen(view);
    program.click(294, 66); // the tool bar's crop button
    return comesToDiffer(view, before, 0.2);
}

bool openImageListPanel(Program& program)
{
    const juce::Rectangle<int> effectPanel = program.areaAt(780, 120, 240, 300);
    const juce::Image before = readScreen(effectPanel);
    // A click the busy window let pass (seen once on a loaded machine) is
    // given again; the case is about the quit, not about the first click.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        program.click(985, 495); // the chosen finish beside "Artistic Finish"
        if (comesToDiffer(effectPanel, before, 0.3))
        {
            program.movePointer(viewX, viewY);
            return true;
        }
        saveScreenshot("quitting-image-list-not-open-" + juce::String(attempt));
    }
    return false;
}

bool openColourPicker(Program& program)
{
    const juce::Rectangle<int> beside = program.areaAt(660, 310, 270, 270);
    const juce::Image before = readScreen(beside);
    program.click(988, 453); // the colour chip of "Painted Edge"
    return comesToDiffer(beside, before, 0.3);
}

bool openPreferences(Program& program)
{
    // Over the top of the painting, where the panel slides in.
    const juce::Rectangle<int> panel = program.areaAt(340, 125, 200, 120);
    const juce::Image before = readScreen(panel);
    // A click the busy window let pass (seen once on a loaded machine: the
    // menu closed, no panel came) is given again, from the File menu on.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        program.click(25, 37);                                         // File
        if (!comesAbout([&] { return program.visibleWindows() > 1; })) // its menu
            continue;
        // Preferences, once the pointer over it has lit it up: the menu takes
        // no click in its first quarter second, as a quick user finds too.
        const juce::Rectangle<int> item = program.areaAt(20, 140, 200, 16);
        const juce::Image unlit = readScreen(item);
        program.movePointer(72, 148);
        if (!comesToDiffer(item, unlit, 0.3))
            continue;
        juce::Thread::sleep(300);
        xdotool({"click", "1"});
        if (comesToDiffer(panel, before, 0.3))
            return true;
        saveScreenshot("quitting-preferences-not-open-" + juce::String(attempt));
        // Nothing open any more before the next try.
        if (!comesAbout([&] { return program.visibleWindows() == 1; }))
            return false;
    }
    return false;
}

// Starts the program on the photo with its folders below `home`, brings the
// state about once its window is at rest and quits so; the program must end
// by itself with status 0, say nothing on standard error and write no crash
// dump. A button the state holds down is let go once the program has ended.
// Screenshots of a state that never came are named from `shotName`.
void quitFrom(const juce::File& home, const juce::File& photo, const std::function<bool(Program&)>& bringAbout,
              Quit quitBy, bool buttonHeld, const juce::String& shotName)
{
    // The pointer away from the window, so that nothing shows before the case asks.
    xdotool({"mousemove", "2", "2"});
    ASSERT_TRUE(home.getChildFile("run").createDirectory());
    Program program(home, photo);
    if (!program.waitForStillWindow())
    {
        saveScreenshot(shotName + "-no-rest");
        ADD_FAILURE() << "no window, or it never came to rest";
        return;
    }
    const bool shown = bringAbout(program);
    if (!shown)
        saveScreenshot(shotName + "-state-missing");
    program.quit(quitBy);
    const int status = program.waitForEnd(90);
    if (buttonHeld)
        xdotool({"mouseup", "1"});
    EXPECT_TRUE(shown) << "the state never showed";
    EXPECT_EQ(status, 0) << "-1: ended by a signal, -2: still running after 90 s";
    EXPECT_EQ(program.standardError(), juce::String());
    EXPECT_EQ(program.crashDumps().joinIntoString("\n"), juce::String());
}
} // namespace

TEST(Quitting, FromWhateverIsOpenEndsWithStatusZeroAndNoCrash)
{
    const juce::File samples = TestEnvironment::sourceDir().getChildFile("samples");
    const juce::File portrait = samples.getChildFile("grace_hopper.jpg");
    const juce::File folder = TestEnvironment::makeTempFolder("quitting");
    // In a folder of its own: a save cut short by the quit must leave nothing beside it.
    const juce::File large = folder.getChildFile("photos/large.jpg"); // 5312 x 2988
    ASSERT_TRUE(large.getParentDirectory().createDirectory());
    ASSERT_TRUE(samples.getChildFile("seeding_by_Clements_Engelhardt.jpg").copyFileTo(large));
    const juce::File notAPhoto = folder.getChildFile("damaged.jpg");
    ASSERT_TRUE(notAPhoto.replaceWithText("not a photo"));
    makeWindowManagerAtoms();

    struct Case
    {
        const char* state;
        juce::File photo;
        std::function<bool(Program&)> bringAbout;
        Quit quitBy;
        bool buttonHeld = false;
    };
    const Case cases[] = {
        {"preset preview shown", portrait, showPresetPreview, Quit::controlQ},
        {"preset preview shown", portrait, showPresetPreview, Quit::windowClose},
        {"open dialog up", portrait, showOpenDialog, Quit::windowClose},
        {"alert up", portrait, [&](Program& p) { return showAlert(p, notAPhoto); }, Quit::controlQ},
        {"full-size render running", large, startFullSizeRender, Quit::windowClose},
        // The render stops at once; before, "Saving..." stayed up until the painting was made.
        {"full-size render running", large, startFullSizeRender, Quit::controlQ},
        // The busy overlay let no click through, the close button's neither.
        {"full-size render running", large, startFullSizeRender, Quit::closeButton},
        {"detail ellipse being dragged", portrait, dragEllipse, Quit::controlQ, true},
        {"crop panel open", portrait, openCropPanel, Quit::controlQ},
        {"image list's panel open", portrait, openImageListPanel, Quit::controlQ},
        {"colour picker open", portrait, openColourPicker, Quit::interrupt},
        {"preferences open", portrait, openPreferences, Quit::controlQ},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(juce::String(c.state) + ", then " + describe(c.quitBy));
        const juce::String run(index++);
        quitFrom(folder.getChildFile("run" + run), c.photo, c.bringAbout, c.quitBy, c.buttonHeld, "quitting-" + run);
    }
    EXPECT_EQ(folderListing(large.getParentDirectory()).joinIntoString(", "), "large.jpg") << "a painting was left";
}

// A press on a control holds the mouse until the button comes up: a slider's
// thumb shows its value in a bubble on the main component meanwhile, a handle
// or marker follows the pointer. Quitting in between, however the program is
// told to, ends it as cleanly as quitting from rest. (Ctrl+Q does nothing while
// the colour picker holds the keys.)
TEST(Quitting, WithTheMouseHeldOnAControlEndsWithStatusZeroAndNoCrash)
{
    const juce::File portrait = TestEnvironment::sourceDir().getChildFile("samples/grace_hopper.jpg");
    const juce::File folder = TestEnvironment::makeTempFolder("quitting-held");
    makeWindowManagerAtoms();

    // A press on a slider's track takes the thumb there and shows its value
    // below it; the effect's sliders and the tool bar's show it on the main
    // component.
    const auto holdBrushSizeThumb = [](Program& p) { return pressAndHold(p, {930, 141}, {}, {860, 150, 80, 50}, 0.1); };
    const auto dragBrushSizeThumb = [](Program& p) {
        return pressAndHold(p, {930, 141}, {{900, 143}, {860, 145}}, {860, 150, 80, 50}, 0.1);
    };
    const auto holdDetailSizeThumb = [](Program& p) { return pressAndHold(p, {560, 99}, {}, {500, 110, 60, 45}, 0.1); };
    // Its hexadecimal value above the colour area takes the colour under the pointer.
    const auto dragInColourPicker = [](Program& p) {
        return openColourPicker(p) && pressAndHold(p, {780, 420}, {{800, 440}}, {660, 310, 280, 25}, 0.3);
    };
    // A press on the red slider's track takes the colour's red there.
    const auto dragColourPickerRed = [](Program& p) {
        return openColourPicker(p) && pressAndHold(p, {850, 539}, {{820, 540}}, {660, 310, 280, 25}, 0.3);
    };
    // The preset strip follows the pointer sideways.
    const auto dragPresetStrip = [](Program& p) {
        return pressAndHold(p, {400, 590}, {{300, 590}, {200, 592}}, {0, 545, 1032, 90}, 0.05);
    };
    // The crop frame's top-left corner.
    const auto dragCropHandle = [](Program& p) {
        return openCropPanel(p) && pressAndHold(p, {174, 147}, {{190, 165}, {210, 185}}, {165, 135, 100, 100}, 0.05);
    };

    struct Case
    {
        const char* control;
        std::function<bool(Program&)> press;
        Quit quitBy;
    };
    const Case cases[] = {
        {"Brush Size thumb held still", holdBrushSizeThumb, Quit::controlQ},
        {"Brush Size thumb held still", holdBrushSizeThumb, Quit::windowClose},
        {"Brush Size thumb held still", holdBrushSizeThumb, Quit::interrupt},
        {"Brush Size thumb dragged", dragBrushSizeThumb, Quit::controlQ},
        {"Detail Size thumb held still", holdDetailSizeThumb, Quit::windowClose},
        {"colour picker's area dragged", dragInColourPicker, Quit::windowClose},
        {"colour picker's area dragged", dragInColourPicker, Quit::interrupt},
        {"colour picker's red thumb dragged", dragColourPickerRed, Quit::windowClose},
        {"preset strip dragged", dragPresetStrip, Quit::controlQ},
        {"crop frame's corner dragged", dragCropHandle, Quit::controlQ},
        {"crop frame's corner dragged", dragCropHandle, Quit::windowClose},
        {"detail ellipse dragged", dragEllipse, Quit::windowClose},
        {"detail ellipse dragged", dragEllipse, Quit::interrupt},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(juce::String(c.control) + ", then " + describe(c.quitBy));
        const juce::String run(index++);
        quitFrom(folder.getChildFile("run" + run), portrait, c.press, c.quitBy, true, "quitting-held-" + run);
    }
}
