#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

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
    // framework shuts down.
    static void start();
    ~HeldModifierKeys() override;

private:
    HeldModifierKeys();
    void timerCallback() override;
    static HeldModifierKeys* running;
    int altMask = -1; // the server's modifier bit of Alt, once asked
};
