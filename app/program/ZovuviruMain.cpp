#include "app/ZovuviruApp.h"
#include "gpu/GPUImageOpenGLESContext.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace
{
// The palette search runs on OpenMP, whose workers by default spin at every
// barrier instead of sleeping: on a busy machine the spinning took the cores
// that the late workers waited for, and one palette cost a second or more
// instead of a tenth. The wait policy changes only how idle workers wait,
// never how the work is divided, so the palette stays the same. libgomp reads
// it once, as it is loaded before main: when the environment does not set
// it, the program sets it and starts itself again, once. Should that fail, it
// runs on as it is.
void restartWithSleepingOpenMpWorkers(char* argv[])
{
    if (std::getenv("OMP_WAIT_POLICY") != nullptr || setenv("OMP_WAIT_POLICY", "passive", 1) != 0)
        return;
    execv("/proc/self/exe", argv);
}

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
    restartWithSleepingOpenMpWorkers(argv);
    if (!displayAnswers())
    {
        const char* name = std::getenv("DISPLAY");
        std::fprintf(stderr,
                     "Zovuviru: cannot open a window: no X display answers (DISPLAY=\"%s\"); run it under xvfb-run.\n",
                     name != nullptr ? name : "");
        return 1;
    }
    // The GPU context is set up on a thread from here on, while the
    // framework starts and the window is built (see initialise). A "-r" job
    // (its command line starts with "-r") reads its photo first and starts
    // the GPU only for a photo it can paint.
    const bool restartJob = argc > 1 && std::strncmp(argv[1], "-r", 2) == 0;
    if (!restartJob)
        GPUImageOpenGLESContext::sharedInstance().startSetupOnThread();
    juce::JUCEApplicationBase::createInstance = &createZovuviru;
    const int status = juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
    GPUImageOpenGLESContext::sharedInstance().waitForSetupThread();
    return status;
}
