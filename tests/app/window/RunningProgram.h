#pragma once

// The program itself with a photo, run as a painter starts it, watched
// through the X server: its window, whether the window has come to rest, how
// it ended and what it left.

#include "RestartJobProcess.h"

#include "support/ScreenPixels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace AppTest
{
// Whether the condition comes to hold within the time, looked at every `every` ms.
inline bool comesAbout(int seconds, int every, const std::function<bool()>& condition)
{
    const juce::uint32 end = juce::Time::getMillisecondCounter() + juce::uint32(seconds) * 1000;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep(every);
    }
    return true;
}

// Whether the area of the screen comes to show the same picture a few looks
// in a row within the time, but for the share of its pixels given (a blinking
// caret).
inline bool comesToRest(juce::Rectangle<int> onScreen, int seconds, double share = 0.0)
{
    juce::Image before = readScreen(onScreen);
    int sameInARow = 0;
    return comesAbout(seconds, 400,
                      [&]
                      {
                          juce::Image now = readScreen(onScreen);
                          sameInARow = visiblyDifferingShare(before, now, 0) <= share ? sameInARow + 1 : 0;
                          before = now;
                          return sameInARow >= 3;
                      });
}

// The program with a photo, its settings, data (and crash dumps) and
// single-instance lock in folders below `home`, its standard error in
// home/err.txt; its dialogs are shown, not answered from the environment.
// Killed at the end of the test unless it ended before.
class RunningProgram
{
public:
    RunningProgram(const juce::File& homeFolder, const juce::File& photo) : home(homeFolder) { pid = start(photo); }

    ~RunningProgram()
    {
        if (pid > 0 && !ended)
        {
            int status = 0;
            waitForChild(pid, 0, status);
        }
    }

    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // The main window, once it shows, and its place on the screen; then until
    // it has come to rest (the first painting done, nothing moving). On a
    // loaded machine the first painting alone took two minutes.
    bool waitForStillWindow()
    {
        ProcessWindow found;
        if (!comesAbout(240, 100, [&] { return (found = lookForWindowOf(pid)).isShown(); }))
            return false;
        window = found.id;
        area = found.area;
        return waitUntilStill();
    }

    // Waits until the window shows the same picture for a while, so that it
    // takes commands (a busy machine can leave a render's overlay unpainted
    // for a moment).
    bool waitUntilStill() const { return comesToRest(area, 240); }

    // The exit status once the program has ended within the time; -1 when a
    // signal ended it, -2 when it was still running (it is then killed).
    int waitForEnd(int seconds)
    {
        int status = 0;
        const bool endedByItself = waitForChild(pid, seconds * 1000, status, 50);
        ended = true;
        if (!endedByItself)
            return -2;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    juce::String title() const { return xdotoolWithin(20, {"getwindowname", window}); }
    // What the program itself said on standard error, a line each; empty
    // when it said nothing.
    juce::String standardError() const { return linesOf(home.getChildFile("err.txt")).joinIntoString("\n"); }

    juce::StringArray crashDumps() const
    {
        juce::StringArray names;
        for (const juce::File& f :
             home.getChildFile("data/QvelTonCommon/CrashDumps").findChildFiles(juce::File::findFiles, false))
            names.add(f.getFileName() + ":\n" + f.loadFileAsString());
        return names;
    }

    pid_t pid = -1;
    juce::String window;       // the main window's X id
    juce::Rectangle<int> area; // and its place on the screen

protected:
    // One started by the caller its own way, with the folders below `home`.
    RunningProgram(const juce::File& homeFolder, pid_t started) : pid(started), home(homeFolder) {}

    // Another start with the same folders; its errors are added to the file.
    pid_t start(const juce::File& photo) const
    {
        return startProgramIn(home, {photo.getFullPathName()}, true, {"ZOV_CHOOSER_ANSWER="});
    }

    juce::File home;

private:
    bool ended = false;
};
} // namespace AppTest
