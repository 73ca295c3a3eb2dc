#include "app/CommandLine.h"
#include "app/RestartJob.h"
#include "app/ZovuviruApp.h"
#include "gpu/GPUImageOpenGLESContext.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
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

// The photo of a "-r" job, read by main before the framework starts; the
// application takes it over instead of reading it again, with the paths as
// main read them from the arguments.
std::unique_ptr<DecodedPhoto> checkedRestartPhoto;
CommandLine::RestartJob checkedRestartJob;

// The connection that found the display, held until the framework has opened
// its own: an X server with no other client (xvfb-run) resets when its last
// client leaves, and the framework's connection would wait for that reset.
Display* answeringDisplay = nullptr;

void releaseAnsweringDisplay()
{
    if (answeringDisplay != nullptr)
        XCloseDisplay(answeringDisplay);
    answeringDisplay = nullptr;
}

juce::JUCEApplicationBase* createZovuviru()
{
    auto* app = new ZovuviruApp();
    if (checkedRestartPhoto != nullptr)
        app->takeCheckedRestartPhoto(std::move(checkedRestartPhoto), checkedRestartJob.source,
                                     checkedRestartJob.destination);
    // Messages are delivered once initialise has built the window, and with
    // it the framework's own connection.
    juce::MessageManager::callAsync(&releaseAnsweringDisplay);
    return app;
}

// A "-r" job that cannot run is refused before anything costly: the display,
// the restart above, the framework and its helper processes. The checks and
// the line are those the application makes (see GenericApplication::initialise).
bool refuseRestartJob(int argc, char* argv[])
{
    juce::String undecodablePath;
    const CommandLine::RestartJob job = CommandLine::restartJobFromArguments(argc, argv, undecodablePath);
    if (!job.isRestartJob)
        return false;
    if (undecodablePath.isNotEmpty())
    {
        // The job reaches files through the framework's paths, which are
        // UTF-8: decoded, such a path would name another file, and the job
        // would give a false reason ("does not exist").
        std::fprintf(stderr,
                     "%s: -r %s: the path is not valid UTF-8 (\\xHH marks a byte that is not); the job takes paths "
                     "in UTF-8 only\n",
                     ZovuviruApp::name, undecodablePath.toRawUTF8());
        return true;
    }
    if (job.refusal.isNotEmpty())
    {
        std::fprintf(stderr, "%s: %s\n", ZovuviruApp::name, job.refusal.toRawUTF8());
        return true;
    }
    checkedRestartPhoto = std::make_unique<DecodedPhoto>();
    checkedRestartJob = job;
    RestartJobLog::instance().start();
    const juce::String failure = readRestartJobPhoto(job.source, job.destination, *checkedRestartPhoto);
    if (failure.isEmpty())
        return false;
    RestartJobLog::instance().finish(false);
    std::fprintf(stderr, "%s: %s\n", ZovuviruApp::name, failure.toRawUTF8());
    return true;
}
} // namespace

// The framework's entry point creates the product's application object and
// runs the message loop; its exit code is the process's.
int main(int argc, char* argv[])
{
    if (refuseRestartJob(argc, argv))
        return 1;
    restartWithSleepingOpenMpWorkers(argv);
    // The program is a window (even the -r job shows its progress in one),
    // and the framework ends the process with a crash when no X display
    // answers: say so instead, in one line, and fail.
    answeringDisplay = XOpenDisplay(nullptr);
    if (answeringDisplay == nullptr)
    {
        const char* name = std::getenv("DISPLAY");
        std::fprintf(stderr,
                     "Zovuviru: cannot open a window: no X display answers (DISPLAY=\"%s\"); run it under xvfb-run.\n",
                     name != nullptr ? name : "");
        return 1;
    }
    // The GPU context is set up on a thread from here on, while the
    // framework starts and the window is built (see initialise). A "-r" job
    // starts the GPU only for a photo it can paint, after the checks.
    if (checkedRestartPhoto == nullptr)
        GPUImageOpenGLESContext::sharedInstance().startSetupOnThread();
    // Ctrl+C ends a "-r" job as it ends any command-line program: at once and
    // by SIGINT (status 130), the half-written painting removed by the same
    // clean-up as on SIGTERM, so that a script never sees success without a
    // painting. The framework turns SIGINT into an ordinary quit (status 0),
    // but installs that handler only when its message manager is made for a
    // standalone application: made here, before the application's factory is
    // set, the manager leaves SIGINT as it was, with no moment in which the
    // signal could still become a quit. The window keeps the framework's quit.
    if (checkedRestartPhoto != nullptr)
        juce::MessageManager::getInstance();
    juce::JUCEApplicationBase::createInstance = &createZovuviru;
    const int status = juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
    releaseAnsweringDisplay();
    GPUImageOpenGLESContext::sharedInstance().waitForSetupThread();
    return status;
}
