// The preview re-render as the painter meets it: a setting changes, the
// request reaches the render thread, the stack renders, the completion message
// comes back and the picture is handed to the image view. Timed on the real
// main component with the portrait effect, on the working image of the large
// sample (1501 pixels wide), against the stack's own render of the same
// image on the message thread in the same run: the ratio is what the thread,
// the messages and the hand-over add.
//
// The main component lives in a window, so without a display the program runs
// itself again under xvfb-run.

#include "app/GenericAppComponent.h"
#include "app/GenericAppDocument.h"
#include "app/ZovuviruAppComponent.h"
#include "assets/BuiltInPresetTables.h"
#include "assets/InterfaceImages.h"
#include "assets/PresetThumbnails.h"
#include "effects/layers/LayerManager.h"

#include "bench/BenchTiming.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

int runBenchmark(const juce::File& photo)
{
    juce::DocumentWindow window("bench_app", juce::Colours::black, 0);
    auto* app = new ZovuviruAppComponent();
    app->initialiseComponent();
    app->setSize(1280, 900);
    app->imageView->setBounds(30, 34, 950, 700);
    window.setUsingNativeTitleBar(false);
    window.setContentOwned(app, true);
    window.setVisible(true);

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
    std::printf("  photo opened to first picture                  %8.3f s   %.2f\n", firstPicture,
                firstPicture / reference);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    const juce::File source(ZOV_SOURCE_DIR);
    const juce::File photo = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile(argv[1])
                                      : source.getChildFile("samples/seeding_by_Clements_Engelhardt.jpg");
    if (std::getenv("DISPLAY") == nullptr)
    {
        // A window needs a display: the same program again under a virtual one.
        std::vector<char*> command{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), argv[0]};
        const std::string photoPath = photo.getFullPathName().toStdString();
        command.push_back(const_cast<char*>(photoPath.c_str()));
        command.push_back(nullptr);
        execvp(command[0], command.data());
        std::perror("bench_app: xvfb-run");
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
        result = runBenchmark(photo);
    }
    home.deleteRecursively();
    return result;
}
