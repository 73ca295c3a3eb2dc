#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// Lets go of Shift, Ctrl and Alt when the framework believes one held that the
// X server says is up. The framework learns of these keys only from their own
// press and release events, and a release typed while no window of the
// program has the keys reaches none of them: after Alt+F4 closed a dialog or
// a prompt, the window manager takes F4 and the Alt release falls between the
// closing window and the one getting the keys back. Every later key then
// carried Alt and matched no shortcut (F1, Ctrl+Q) until a click.
class HeldModifierKeys : private juce::Timer, private juce::DeletedAtShutdown
{
public:
    // Starts the one watch of the process (again harmless); it ends when the
    // framework shuts down. From then on each key press carries the Shift,
    // Ctrl and Alt its X event was typed with, whatever the framework
    // believed held, and goes through the system's input method first: dead
    // keys and the compose key combine with the keys after them as in the
    // desktop's other applications, and the keys of a sequence make nothing
    // but its character.
    static void start();
    ~HeldModifierKeys() override;

    // While the framework handles the FocusIn of a window of the program:
    // whether the key (a framework key code) was held as the window got the
    // keys. The X server follows the FocusIn with the keys held at that
    // moment, before any key event that came after it; the framework reads
    // that note next. A key held then went down for another window. Empty
    // when no such note comes next (the keys moved within the program).
    // Shift, Ctrl and Alt that the note has up are let go at once.
    static std::optional<bool> heldAsTheKeysArrive(int keyCode);

    // Lets go at once of the modifiers up as the next unread key event was
    // typed, or up in the server when none waits: when a dialog the window
    // manager closed (Alt+F4) hands the keys back, the keys typed behind the
    // closing key are on their way already, and the Alt let go before them
    // reached no window of the program.
    static void letGoOfThoseUpNow();

private:
    HeldModifierKeys();
    void timerCallback() override;
    // Asks the server which modifiers are up and lets go of them; with
    // `onlyWithNothingUnread`, only when no key event waits unread.
    void lookAtTheServer(bool onlyWithNothingUnread);
    static HeldModifierKeys* running;
    int altMask = -1; // the server's modifier bit of Alt, once asked
};
