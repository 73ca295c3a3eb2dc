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
