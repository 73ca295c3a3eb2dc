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
// display.
void giveKeysNowTo(juce::Component& component);
