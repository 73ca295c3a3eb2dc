#include "app/ZovuviruApp.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace
{
juce::JUCEApplicationBase* createZovuviru()
{
    return new ZovuviruApp();
}

// The program is a window (even the -r job shows its progress in one), and
// the framework ends the process with a crash when no X display answers: say
// so instead, in one line, and fail.
bool displayAnswers()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    XCloseDisplay(display);
    return true;
}
} // namespace

// The framework's entry point creates the product's application object and
// runs the message loop; its exit code is the process's.
int main(int argc, char* argv[])
{
    if (!displayAnswers())
    {
        const char* name = std::getenv("DISPLAY");
        std::fprintf(stderr,
                     "Zovuviru: cannot open a window: no X display answers (DISPLAY=\"%s\"); run it under xvfb-run.\n",
                     name != nullptr ? name : "");
        return 1;
    }
    juce::JUCEApplicationBase::createInstance = &createZovuviru;
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
