#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Makes the framework handle X events it has already read but not looked at.
// The framework waits for data on its X connection; events that arrive while
// it waits for the answer to an unrelated request (closing a menu, a dialog
// or a tooltip makes many) go into the connection's queue and stay there
// until something else arrives. Until then the windows under what closed are
// not repainted and a pointer that left a control is still over it. The watch
// looks at that queue on the message thread and, when events wait in it,
// sends one of the program's windows a message the framework ignores, so
// that the framework reads its connection again.
class XEventQueueWatch : private juce::Timer, private juce::DeletedAtShutdown
{
public:
    // Starts the one watch of the process (again harmless); it ends when the
    // framework shuts down.
    static void start();
    ~XEventQueueWatch() override;

    // Events waiting in the framework's queue now; 0 without a display.
    static int eventsWaiting();

private:
    XEventQueueWatch();
    void timerCallback() override;
    static XEventQueueWatch* running;
    unsigned long wakeAtom = 0; // an X atom, made at the first wake
};
