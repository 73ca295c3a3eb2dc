#pragma once

// The framework's X declarations come with this header: a file that includes
// it includes it before any other framework header.
#if defined(JUCE_GUI_BASICS_H_INCLUDED) && !JUCE_GUI_BASICS_INCLUDE_XHEADERS
#error "FrameworkXDisplay.h comes before the framework's headers"
#endif
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

// The framework's own connection to the X server, locked for as long as this
// lives, for the few things the program asks of the server itself (what the
// framework offers no call for). False without a display.
class FrameworkXDisplay
{
public:
    FrameworkXDisplay();

    explicit operator bool() const { return display != nullptr; }
    ::Display* get() const { return display; }
    juce::X11Symbols& calls() const { return *juce::X11Symbols::getInstance(); }

    // The server's modifier bit of a key (Alt has none of its own: it is
    // whichever modifier Alt_L is on); 0 when the key is on none.
    unsigned int modifierMaskOf(KeySym key) const;
    // The framework flags of Shift, Ctrl and Alt that no key holds in a map
    // of the keys held (a KeymapNotify's, one bit a key code).
    int modifierFlagsUpIn(const char keyVector[32]) const;

    FrameworkXDisplay(const FrameworkXDisplay&) = delete;
    FrameworkXDisplay& operator=(const FrameworkXDisplay&) = delete;

private:
    ::Display* display = nullptr;
    juce::XWindowSystemUtilities::ScopedXLock lock;
};

// Lets go of the modifier keys (framework flags) the framework believes held:
// their release reached no window of the program. The window with the keys
// hears of it.
void letGoOfModifierKeys(int flagsUp);
// Tells the window with the keys that the modifier keys changed.
void tellModifierKeysChanged();
