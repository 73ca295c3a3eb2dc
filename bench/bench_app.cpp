// The preview re-render as the painter meets it: a setting changes, the
// request reaches the render thread, the stack renders, the completion message
// comes back and the picture is handed to the image view. Timed on the real
// main component with the portrait effect, on the working image of the large
// sample (1501 pixels wide), against the stack's own render of the same
// image on the message thread in the same run: the ratio is what the thread,
// the messages and the hand-over add.
//
// The first picture after opening a photo is timed as a painter meets it: the
// program starts as the application does (GPU set-up on a thread, the window
// built meanwhile, then the render warm-up on a thread), and the photo is
// opened once that warm-up has ended, as it would be after a file dialog.
// "--at-once" opens the photo the moment the window is up instead (a photo
// given on the command line), so the warm-up overlaps the load; "--no-warm-up"
// leaves the warm-up out, the reference for both. The start-up figures (window
// up, warm-up done) are printed too, so no start-up work goes unseen.
//
// The main component lives in a window, so without a display the program runs
// itself again under xvfb-run. Like the application, it runs with OpenMP's
// passive wait policy (see ZovuviruMain.cpp).

#include "app/GenericAppComponent.h"
#include "app/GenericAppDocument.h"
#include "app/ZovuviruAppComponent.h"
#include "assets/BuiltInPresetTables.h"
#include "assets/InterfaceImages.h"
#include "assets/PresetThumbnails.h"
#include "effects/layers/LayerManager.h"
#include "effects/painting/PaintingWarmUp.h"
#include "gpu/GPUImageOpenGLESContext.h"

#include "bench/BenchTiming.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Never called: it makes the framework treat the process as a standalone
// application, which installs its tolerant X error handler.
juce::JUCEApplicationBase* noApplication()
{
    return nullptr;
}

bool idle(GenericAppComponent& app)
{
    return app.runningRenderThread == nullptr && !app.renderInProgress && app.activityWindow == nullptr;
}

// Seconds until the main component is idle again; -1 after a minute.
double pumpUntilIdle(GenericAppComponent& app, std::chrono::steady_clock::time_point start)
{
    const auto limit = start + std::chrono::minutes(1);
    while (!idle(app))
    {
        if (std::chrono::steady_clock::now() > limit)
            return -1.0;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int runBenchmark(const juce::File& photo, bool warmUp, bool atOnce, std::chrono::steady_clock::time_point processStart)
{
    // The application's start-up order: GPU set-up on a thread while the
    // window is built, then the GL queries that wait for it.
    GPUImageOpenGLESContext::sharedInstance().startSetupOnThread();
    juce::DocumentWindow window("bench_app", juce::Colours::black, 0);
    auto* app = new ZovuviruAppComponent();
    app->initialiseComponent();
    app->setSize(1280, 900);
    app->imageView->setBounds(30, 34, 950, 700);
    window.setUsingNativeTitleBar(false);
    window.setContentOwned(app, true);
    window.setVisible(true);
    maxTextureSize = queryMaxTextureSize();
    const double windowUp = secondsSince(processStart);
    const auto warmUpStart = std::chrono::steady_clock::now();
    if (warmUp)
        app->startRenderWarmUp();
    double warmUpDone = 0.0;
    if (!atOnce)
    {
        waitForPaintingWarmUp();
        warmUpDone = secondsSince(warmUpStart);
    }

    // Loading includes the first render: the figure the painter waits for
    // after opening a photo.
    const auto loadStart = std::chrono::steady_clock::now();
    if (!app->loadImageFile(photo, false))
    {
        std::fprintf(stderr, "bench_app: cannot load %s\n", photo.getFullPathName().toRawUTF8());
        return 1;
    }
    const double firstPicture = pumpUntilIdle(*app, loadStart);
    Layer* effect = app->layerManager->getEffectLayer();
    SxImageRgbaBytes* working = app->getWorkingImage();
    if (firstPicture < 0.0 || effect == nullptr || working == nullptr)
    {
        std::fprintf(stderr, "bench_app: the first render did not finish\n");
        return 1;
    }

    const int rounds = 5;
    std::vector<double> requestToPicture, stackRender;
    for (int round = 0; round < rounds; ++round)
    {
        // What a control does after changing its setting.
        const auto start = std::chrono::steady_clock::now();
        app->layerManager->invalidateFrom(effect, true);
        const double seconds = pumpUntilIdle(*app, start);
        if (seconds < 0.0)
        {
            std::fprintf(stderr, "bench_app: a preview render did not finish\n");
            return 1;
        }
        requestToPicture.push_back(seconds);

        // The reference: the same stack rendered directly, no thread, no messages.
        stackRender.push_back(bestSeconds(1,
                                          [&]
                                          {
                                              app->layerManager->invalidateFrom(effect, false);
                                              app->layerManager->renderLayers(nullptr, false, false);
                                          }));
    }

    const double preview = median(requestToPicture);
    const double reference = median(stackRender);
    std::printf("preview re-render on the %d x %d working image (portrait effect, %d rounds, medians)\n",
                working->width, working->height, rounds);
    std::printf("  stack render on the message thread (reference)  %8.3f s   1.00\n", reference);
    std::printf("  setting change to picture in the view          %8.3f s   %.2f\n", preview, preview / reference);
    std::printf("  photo opened to first picture                  %8.3f s   %.2f   (%s)\n", firstPicture,
                firstPicture / reference,
                !warmUp  ? "no warm-up"
                : atOnce ? "opened at once, warm-up overlapping"
                         : "opened after the warm-up");
    std::printf("  start-up: process start to window up           %8.3f s\n", windowUp);
    if (warmUp && !atOnce)
        std::printf("  start-up: warm-up on its thread after that     %8.3f s\n", warmUpDone);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    const auto processStart = std::chrono::steady_clock::now();
    const juce::File source(ZOV_SOURCE_DIR);
    bool warmUp = true, atOnce = false;
    std::vector<std::string> passOn;
    juce::File photo = source.getChildFile("samples/seeding_by_Clements_Engelhardt.jpg");
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--no-warm-up")
            warmUp = false;
        else if (arg == "--at-once")
            atOnce = true;
        else
        {
            photo = juce::File::getCurrentWorkingDirectory().getChildFile(argv[i]);
            continue;
        }
        passOn.push_back(arg);
    }
    passOn.push_back(photo.getFullPathName().toStdString());

    const bool needsDisplay = std::getenv("DISPLAY") == nullptr;
    const bool needsPolicy = std::getenv("OMP_WAIT_POLICY") == nullptr;
    if (needsDisplay || needsPolicy)
    {
        // A window needs a display: the same program again under a virtual
        // one; and the wait policy is read as OpenMP loads, before main.
        setenv("OMP_WAIT_POLICY", "passive", 0);
        std::vector<char*> command;
        if (needsDisplay)
            command = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a")};
        command.push_back(argv[0]);
        for (auto& arg : passOn)
            command.push_back(arg.data());
        command.push_back(nullptr);
        execvp(command[0], command.data());
        std::perror("bench_app: restart");
        return 1;
    }

    // Settings and caches of this run go to a folder of its own.
    const juce::File home = juce::File::createTempFile("bench-app");
    home.createDirectory();
    setenv("XDG_CONFIG_HOME", home.getChildFile("config").getFullPathName().toRawUTF8(), 1);
    setenv("XDG_DATA_HOME", home.getChildFile("data").getFullPathName().toRawUTF8(), 1);

    juce::JUCEApplicationBase::createInstance = &noApplication;
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        installInterfaceImages();
        installBuiltInPresetTables();
        installPresetThumbnails();
        result = runBenchmark(photo, warmUp, atOnce, processStart);
    }
    home.deleteRecursively();
    return result;
}
