#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A window manager's own shortcut (Alt+F4 closing a window) takes the keys
// from the window that has them while the shortcut is held, and the X server
// tells that window as they leave and as they come back. What the shortcut
// does reaches the window only later, as a request of the window manager's,
// and the keys typed right behind the shortcut can reach the window first:
// a Ctrl+Z typed behind Alt+F4 would land in the closing dialog. This watch
// tells a window that its keys came back from the window manager a moment
// ago, so that it can keep the keys typed next until it knows what the
// shortcut did. Shift, Ctrl and Alt let go of while the window manager had
// the keys are let go of as they come back: the framework heard no release.
namespace WindowManagerGrabs
{
// Starts the watch of the process (again harmless); nothing without an X display.
void start();

// Milliseconds since the keys last came back to the component's window from
// a window manager's shortcut; -1 when they never did.
int millisecondsSinceKeysCameBack(const juce::Component& component);

// Something that keeps keys back until a shortcut's outcome is known. A mouse
// press acts after every key typed before it: a press anywhere in the program
// lets the kept keys go first (Save clicked right behind a name typed after
// the shortcut saves under that name). Called as the framework reads the
// press, before it handles it.
class KeyKeeper
{
public:
    virtual ~KeyKeeper() = default;
    virtual void letKeysGoBeforeMousePress() = 0;
};

// A keeper is told of each mouse press while added; it is removed before it goes.
void addKeyKeeper(KeyKeeper& keeper);
void removeKeyKeeper(KeyKeeper& keeper);

} // namespace WindowManagerGrabs
