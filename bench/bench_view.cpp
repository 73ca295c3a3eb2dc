// The image view's paint of a 1501-pixel painting at fit and at 8x, against a
// plain stretched draw of the same picture into the same box (the reference:
// what the framework's image drawing alone costs), and the frame times of an
// animated zoom to fit (each tick's paint and the spacing of the ticks against
// the 30-ms timer they ask for).
//
// The view lives in a window, so without a display the program runs itself
// again under xvfb-run.

#include "app/GenericAppDocument.h"
#include "assets/InterfaceImages.h"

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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// A painting-like picture: colour everywhere, some of it varying fast.
SxRef<SxImageRgbaBytes> painting(int width, int height)
{
    SxRef<SxImageRgbaBytes> image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(width, height));
    for (int y = 0; y < height; ++y)
    {
        uint8_t* p = image->getRow(y);
        for (int x = 0; x < width; ++x, p += 4)
        {
            p[0] = 255;
            p[1] = uint8_t((x * 7 + y * 3) & 255);
            p[2] = uint8_t((x ^ y) & 255);
            p[3] = uint8_t((x * y) >> 6);
        }
    }
    return image;
}

int runBenchmark()
{
    juce::DocumentWindow window("bench_view", juce::Colours::black, 0);
    auto* view = new GenericAppDocument();
    view->setSize(1000, 700);
    window.setUsingNativeTitleBar(false);
    window.setContentOwned(view, true);
    window.setVisible(true);
    SxRef<SxImageRgbaBytes> picture = painting(1501, 1001);
    view->setImage(picture.get());

    juce::Image target(juce::Image::ARGB, view->getWidth(), view->getHeight(), true);
    const auto paintView = [&]
    {
        juce::Graphics g(target);
        view->paintEntireComponent(g, false);
    };
    const auto plainDraw = [&]
    {
        juce::Graphics g(target);
        const PixelBox area = view->getImageAreaInView();
        g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);
        g.drawImage(view->getPicture(), int(area.left), int(area.top), int(area.right - area.left) + 1,
                    int(area.bottom - area.top) + 1, 0, 0, view->getPicture().getWidth(),
                    view->getPicture().getHeight());
    };

    const int rounds = 15;
    std::printf("image view paint, 1501 x 1001 painting in a 1000 x 700 view (best of %d)\n", rounds);
    for (const auto& [label, zoom] : {std::pair<const char*, float>{"fit", 0.0f}, {"8x", 8.0f}})
    {
        view->zoomToFit(false);
        if (zoom > 0.0f)
            while (view->getZoom() < zoom)
                view->zoomIn();
        const double reference = bestSeconds(rounds, plainDraw);
        const double seconds = bestSeconds(rounds, paintView);
        std::printf("  at %-3s (zoom %.3f)  plain stretched draw (reference) %7.2f ms   1.00\n", label, view->getZoom(),
                    reference * 1000.0);
        std::printf("  at %-3s               view paint (shadow, board, picture) %5.2f ms   %.2f\n", label,
                    seconds * 1000.0, seconds / reference);
    }

    // The animated zoom from actual size to fit: each tick changes zoom and
    // offset; the view is painted once per tick as the window would.
    view->zoomToActualSize();
    view->zoomToFit(true);
    std::vector<double> tickSpacing, framePaint;
    float lastZoom = view->getZoom();
    auto lastTick = std::chrono::steady_clock::now();
    const auto limit = lastTick + std::chrono::seconds(5);
    while (view->isTimerRunning(GenericAppDocument::animationTimer) && std::chrono::steady_clock::now() < limit)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        if (view->getZoom() == lastZoom)
            continue;
        const auto now = std::chrono::steady_clock::now();
        tickSpacing.push_back(std::chrono::duration<double>(now - lastTick).count());
        lastTick = now;
        lastZoom = view->getZoom();
        framePaint.push_back(bestSeconds(1, paintView));
    }
    const double tick = median(tickSpacing), frame = median(framePaint);
    const double worst = framePaint.empty() ? 0.0 : *std::max_element(framePaint.begin(), framePaint.end());
    std::printf("animated zoom to fit from 1:1: %zu frames (medians)\n", framePaint.size());
    std::printf("  timer tick asked for (reference)        %7.2f ms   1.00\n", 30.0);
    std::printf("  spacing of the ticks                    %7.2f ms   %.2f\n", tick * 1000.0, tick * 1000.0 / 30.0);
    std::printf("  paint of one frame                      %7.2f ms   %.2f\n", frame * 1000.0, frame * 1000.0 / 30.0);
    std::printf("  slowest frame's paint                   %7.2f ms   %.2f\n", worst * 1000.0, worst * 1000.0 / 30.0);
    view->setImage(nullptr);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    (void)argc;
    if (std::getenv("DISPLAY") == nullptr)
    {
        // A window needs a display: the same program again under a virtual one.
        char* command[] = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), argv[0], nullptr};
        execvp(command[0], command);
        std::perror("bench_view: xvfb-run");
        return 1;
    }
    juce::JUCEApplicationBase::createInstance = &noApplication;
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        installInterfaceImages();
        result = runBenchmark();
    }
    return result;
}
