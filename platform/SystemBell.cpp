#include "platform/SystemBell.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace
{
// libX11 is reached at run time, as the framework reaches it: the platform
// layer builds without X headers and runs without X.
struct XBellLibrary
{
    using OpenDisplay = void* (*)(const char*);
    using Bell = int (*)(void*, int);
    using Flush = int (*)(void*);

    juce::DynamicLibrary library;
    void* display = nullptr;
    Bell bell = nullptr;
    Flush flush = nullptr;

    XBellLibrary()
    {
        if (std::getenv("DISPLAY") == nullptr || !(library.open("libX11.so.6") || library.open("libX11.so")))
            return;
        auto open = reinterpret_cast<OpenDisplay>(library.getFunction("XOpenDisplay"));
        bell = reinterpret_cast<Bell>(library.getFunction("XBell"));
        flush = reinterpret_cast<Flush>(library.getFunction("XFlush"));
        if (open != nullptr && bell != nullptr && flush != nullptr)
            display = open(nullptr);
    }
    // The connection is left to the process's end: closing it while the
    // framework tears down its own gains nothing.
};

int rings = 0;
} // namespace

void ringSystemBell()
{
    ++rings;
    static XBellLibrary x;
    if (x.display == nullptr)
        return;
    x.bell(x.display, 0);
    x.flush(x.display);
}

int getSystemBellCount()
{
    return rings;
}
