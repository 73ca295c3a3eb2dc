#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The program's windows and the keys of the X server: which window a window
// the program opens belongs to, whether another application has the keys,
// and the framework's requests for the keys kept from taking them from it.
//
// keepKeysWithOtherApplications() replaces two entries of the framework's
// table of X functions (juce::X11Symbols) for the rest of the process:
// xSetInputFocus, through which the framework gives a window of the program
// the keys, and xSendEvent, through which it asks the window manager to make
// one the active window (_NET_ACTIVE_WINDOW). The framework asks for the keys
// whenever a component grabs the keyboard focus, a window shows or comes to
// the front and a modal window ends, with no time of the painter's input
// (the server never refuses it): a render ending, an overlay going or a
// dialog opening took the keys from the application the painter had gone to,
// and the letters typed there reached the program.

// A window the program opens (a file dialog, a prompt, an alert box) belongs
// to the program's window it opens over: the window manager keeps it above
// that one and lets it take the keys. Without the tie a window manager that
// guards the window in use against windows opening unasked places it under
// that window when the painter typed there a moment before (keys typed ahead
// of a save dialog): it had the keys but could not be seen. While another
// application has the keys the window is marked to open without them
// (_NET_WM_USER_TIME 0): the window manager leaves them where they are, and
// the window takes them once the painter comes back to the program.
//
// Ties the window, on the desktop and not yet shown, to the window of what is
// modal now, else to the main component's window; nothing when there is none
// or no X display.
void tieToOwnerWindow(juce::Component& window);

// Gives the keys to the component's window in the X server now, before the
// window that has them (a dialog, a prompt) leaves the screen. A window that
// leaves with the keys hands them to nothing until the window manager picks
// another: the keys typed meanwhile (Ctrl+Z right behind the Alt+R that
// answered) reach no window. Nothing when the window is not on the screen or
// there is no X display. Nothing either while another application has the
// keys (see below). The keys typed before the hand-over were sent to the
// window that had them; those the program has not handled yet go to the
// component's window too.
void giveKeysNowTo(juce::Component& component);

// Whether a window of another application has the keys in the X server now:
// the keys are on a window that is not the program's and not inside one of
// its windows' frames, and that is another client's window a window manager
// manages (or, with no window manager, any other client's window). The keys
// on no window (None, PointerRoot, the root), on a frame emptied as a window
// of the program leaves, or on the window manager's own window (where it puts
// them between two windows) are no application's. False with no X display.
bool anotherApplicationHasTheKeys();

// From now on the framework's requests for the keys for a window of the
// program, and its requests to make one the active window, are dropped while
// another application has the keys; on a bare X server, where no window
// manager gives the keys on a click, but for those made as the framework
// handles a mouse button the painter pressed in the program. The program
// takes the keys by itself only from its own windows or from no window: when
// the painter comes back to the program its window gets the keys, and the
// framework hands them to the dialog or window that should have them then.
// Once per process (again harmless); nothing with no X display.
void keepKeysWithOtherApplications();
