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

    FrameworkXDisplay(const FrameworkXDisplay&) = delete;
    FrameworkXDisplay& operator=(const FrameworkXDisplay&) = delete;

private:
    ::Display* display = nullptr;
    juce::XWindowSystemUtilities::ScopedXLock lock;
};
