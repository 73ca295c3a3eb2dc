#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A window the program opens (a file dialog, a prompt, an alert box) belongs
// to the program's window it opens over: the window manager keeps it above
// that one and lets it take the keys. Without the tie a window manager that
// guards the window in use against windows opening unasked places it under
// that window when the painter typed there a moment before (keys typed ahead
// of a save dialog): it had the keys but could not be seen.
//
// Ties the window, on the desktop and not yet shown, to the window of what is
// modal now, else to the main component's window; nothing when there is none
// or no X display.
void tieToOwnerWindow(juce::Component& window);

// Gives the keys to the component's window in the X server now, before the
// window that has them (a dialog, a prompt) leaves the screen. A window that
// leaves with the keys hands them to nothing until the window manager picks
// another: the keys typed meanwhile (Ctrl+Z right behind the Alt+R that
// answered) reach no window. The framework's own request carries the time of
// the window's last input, which the server ignores as older than the
// dialog's. Nothing when the window is not on the screen or there is no X
// display. Nothing either while another application has the keys (see below).
void giveKeysNowTo(juce::Component& component);

// Whether a window of another application has the keys in the X server now.
// A dialog or prompt closed by the window manager (its close button, a
// command) while the painter works elsewhere hands back no keys it did not
// have: taking them would pull the painter out of the other application.
// False with no X display, or with the keys on no window in particular.
bool anotherApplicationHasTheKeys();

// While it lives, and when another application had the keys as it began, the
// framework does not ask for the keys for a window of the program: it does
// whenever a modal window ends, for the one left on top (the dialog under a
// prompt the window manager closed), and the window manager obeys.
class KeysStayElsewhere
{
public:
    KeysStayElsewhere();
    ~KeysStayElsewhere();
    KeysStayElsewhere(const KeysStayElsewhere&) = delete;
    KeysStayElsewhere& operator=(const KeysStayElsewhere&) = delete;

private:
    bool holding = false;
};
