#pragma once

#include "app/GenericAppComponent.h"
#include "app/GenericAppDocument.h"
#include "app/MainComponentWidgetHost.h"
#include "app/RenderThread.h"
#include "effects/layers/StaticImageLayer.h"
#include "imaging/ImageFileWriter.h"
#include "imaging/Resampling.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImageSampling.h"
#include "imaging/SxPropertySet.h"
#include "support/OrientedPhotos.h"
#include "support/TestEnvironment.h"
#include "support/WaitFor.h"
#include "widgets/core/SxAlertComponent.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <new>

// A quick effect for the document tests: its painting is the photo with every
// pixel's blue byte set to its "shade" setting; it counts its renders and can
// be made slow, so that requests can arrive while a render runs.
class ShadeEffect : public Layer
{
public:
    explicit ShadeEffect(juce::String name) : displayName(std::move(name)) {}

    juce::String getClassName() const override { return "ShadeEffect" + displayName.removeCharacters(" "); }
    juce::String getDisplayName() const override { return displayName; }
    std::unique_ptr<Layer> createInstance() const override { return std::make_unique<ShadeEffect>(displayName); }

    void render(LayerRenderRequest& request) override
    {
        // Counts the renders of this effect that run at once: the stack is
        // rendered by one thread at a time.
        const int running = ++rendersRunning;
        for (int most = mostRendersAtOnce.load();
             running > most && !mostRendersAtOnce.compare_exchange_weak(most, running);)
        {
        }
        struct Leaving
        {
            std::atomic<int>& count;
            ~Leaving() { --count; }
        } leaving{rendersRunning};
        // Settings are read when the render starts, as the painting effects do.
        const int value = shade.load();
        ++renderCount;
        lastScale = request.previewScale;
        lastFullResolution = request.fullResolution != 0;
        if (delayMilliseconds > 0)
            juce::Thread::sleep(delayMilliseconds);
        // As a huge photo does: no memory for the full-size image.
        if (outOfMemoryAtFullSize && request.fullResolution != 0)
            throw std::bad_alloc();
        Layer::render(request);
        if (!outputImage || request.inputImage == nullptr)
            return;
        outputImage->copyPixelsFrom(*request.inputImage);
        for (int y = 0; y < outputImage->height; ++y)
        {
            uint8_t* p = outputImage->getRow(y);
            for (int x = 0; x < outputImage->width; ++x, p += 4)
                p[3] = uint8_t(value);
        }
    }

    void saveSettings(SxPropertySet& set, const LayerSettingsOptions& options) override
    {
        Layer::saveSettings(set, options);
        set.setIntValue("shade", shade.load());
    }
    void loadSettings(const SxPropertySet& set, const LayerSettingsOptions& options) override
    {
        Layer::loadSettings(set, options);
        shade = set.getIntValue("shade", 0);
        setNeedsRender(true);
    }
    void randomize() override { shade = juce::Random::getSystemRandom().nextInt(256); }

    // A change as a control makes it: the new value, then a render request.
    void change(int value)
    {
        shade = value;
        owner->invalidateFrom(this, true);
    }

    const juce::String displayName;
    std::atomic<int> shade{0};
    std::atomic<int> renderCount{0};
    std::atomic<int> delayMilliseconds{0};
    std::atomic<bool> outOfMemoryAtFullSize{false};
    std::atomic<float> lastScale{0.0f};
    std::atomic<bool> lastFullResolution{false};
    std::atomic<int> rendersRunning{0};
    std::atomic<int> mostRendersAtOnce{0};
};

// The shared frame with the two quick effects and this product's working size.
class ShadeAppComponent : public GenericAppComponent
{
public:
    void createEffects() override
    {
        registerEffect(std::make_unique<ShadeEffect>("Shade A"));
        registerEffect(std::make_unique<ShadeEffect>("Shade B"));
    }
    juce::String getApplicationName() const override { return "ZovuviruTests"; }
    bool usesHighQualityDownscale() const override { return true; }
    bool keepsFullResolutionResult() const override { return false; }
    PixelBox getWorkingImageSize() const override { return PixelBox(0.0f, 0.0f, 1500.0f, 1500.0f); }

    ShadeEffect& effect(int index) { return *static_cast<ShadeEffect*>(getCurrentCategory().effects[size_t(index)]); }
    ShadeEffect* current() { return static_cast<ShadeEffect*>(layerManager->getEffectLayer()); }
};

namespace AppTest
{
// Builds the main component's whole interface as the main window does and
// makes it the window's content, under the framework's own title bar at
// height 0: the X server of the tests has no window manager to draw one.
inline void buildAsContent(juce::DocumentWindow& window, GenericAppComponent& app)
{
    app.initialiseComponent();
    app.buildInterface();
    window.setUsingNativeTitleBar(false);
    window.setTitleBarHeight(0);
    window.setContentOwned(&app, true);
}

inline void pump(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// Pumps until the condition holds, looking again every `intervalMilliseconds`;
// false after the time-out. A condition that starts a process (xdotool,
// import) looks every 100 ms: spawned in a tight loop, the processes would
// take the machine from the program being watched.
inline bool pumpUntil(const std::function<bool()>& condition, int timeoutMilliseconds = 20000,
                      int intervalMilliseconds = 5)
{
    const juce::uint32 end = juce::Time::getMillisecondCounter() + juce::uint32(timeoutMilliseconds);
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        pump(intervalMilliseconds);
    }
    return true;
}

// The interval for conditions that start a process each time they are looked at.
constexpr int processPollMilliseconds = 100;

// Pumps until a message posted now has been handled. The queue is handled in
// order, so every message posted before it (an answer handed in through the
// queue, a photo handed over) has been handled too: a check that something
// did not happen, made after this, tests something however slow the machine.
inline bool handleMessagesPostedSoFar()
{
    return bool(WaitFor::messagesHandled());
}

// A timer that notes its first firing and stops.
struct TimerFiredOnce : juce::Timer
{
    bool fired = false;
    void timerCallback() override
    {
        fired = true;
        stopTimer();
    }
};

// Pumps until a timer started now has fired once. Timers fire in the order
// they fall due, so every timer already running with a shorter period (a
// retry that looks again every 50 ms) has had its turn by then, however
// slowly the machine lets the message thread run.
inline bool letRunningTimersFire(int periodMilliseconds = 200, int timeoutMilliseconds = 20000)
{
    TimerFiredOnce once;
    once.startTimer(periodMilliseconds);
    return pumpUntil([&once] { return once.fired; }, timeoutMilliseconds);
}

// A picture of the whole screen (confirmations are windows of their own)
// into ZOV_SCREENSHOT_DIR, when it is set.
inline void saveScreenshot(const juce::String& name)
{
    const juce::String folder = juce::SystemStats::getEnvironmentVariable("ZOV_SCREENSHOT_DIR", {});
    if (folder.isEmpty())
        return;
    juce::ChildProcess import;
    if (!import.start("import -window root " + juce::File(folder).getChildFile(name + ".png").getFullPathName()))
        return;
    if (!pumpUntil([&import] { return !import.isRunning(); }, 30000, 20))
        import.kill();
}

// A press and release through the window's peer, as X delivers them.
inline void clickAt(juce::Component& component, juce::Point<int> point)
{
    juce::ComponentPeer* peer = component.getPeer();
    ASSERT_NE(peer, nullptr);
    const juce::Point<float> at = peer->getComponent().getLocalPoint(&component, point).toFloat();
    for (const juce::ModifierKeys mods :
         {juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys()})
    {
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               juce::Time::currentTimeMillis());
        pump(10);
    }
}

inline void clickCentre(juce::Component& component)
{
    clickAt(component, component.getLocalBounds().getCentre());
}

// The view's picture as raw framework bytes, for exact comparison.
inline std::vector<uint8_t> pictureBytes(const juce::Image& picture)
{
    std::vector<uint8_t> bytes;
    const juce::Image::BitmapData data(picture, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < picture.getHeight(); ++y)
        bytes.insert(bytes.end(), data.getLinePointer(y),
                     data.getLinePointer(y) + picture.getWidth() * data.pixelStride);
    return bytes;
}

// Whether two pixels differ visibly: by more than `threshold` levels in some channel.
inline bool differVisibly(juce::Colour a, juce::Colour b, int threshold)
{
    return juce::jmax(std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                      std::abs(a.getBlue() - b.getBlue())) > threshold;
}

// The share of the pixels of two pictures that differ visibly; 1 when their
// sizes differ or the first is missing.
inline double visiblyDifferingShare(const juce::Image& a, const juce::Image& b, int threshold)
{
    if (a.isNull() || a.getBounds() != b.getBounds())
        return 1.0;
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += differVisibly(a.getPixelAt(x, y), b.getPixelAt(x, y), threshold) ? 1 : 0;
    return double(differing) / double(a.getWidth() * a.getHeight());
}

// A window on the desktop besides the given one (menus are not top-level windows).
inline juce::Component* windowOtherThan(juce::Component& window)
{
    juce::Desktop& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (juce::Component* other = desktop.getComponent(i); other != &window && other->isVisible())
            return other;
    return nullptr;
}

inline bool idle(GenericAppComponent& app)
{
    return app.runningRenderThread == nullptr && !app.renderInProgress && app.activityWindow == nullptr;
}

// A main component in a real window, set up as the main window does.
template <typename Component> struct AppWindow
{
    // Widgets (dialogs, alerts) open on this main component, as in the program.
    MainComponentWidgetHost host;
    juce::DocumentWindow window{"app", juce::Colours::black, 0};
    Component* app = new Component();

    AppWindow()
    {
        WidgetHost::install(&host);
        app->initialiseComponent();
        app->setSize(1200, 800);
        app->imageView->setBounds(30, 34, 900, 650);
        window.setUsingNativeTitleBar(false);
        window.setContentOwned(app, true);
        window.setVisible(true);
        pump(20);
    }
    ~AppWindow()
    {
        pumpUntil([this] { return idle(*app); });
        closeAlerts();
        window.clearContentComponent();
        WidgetHost::install(nullptr);
    }

    // Closes the alerts that are up; their texts.
    static juce::StringArray closeAlerts()
    {
        juce::StringArray texts;
        if (GenericAppComponent* main = ::getMainComponent())
        {
            std::vector<SxAlertComponent*> alerts;
            for (juce::Component* child : main->getChildren())
                if (auto* alert = dynamic_cast<SxAlertComponent*>(child))
                    alerts.push_back(alert);
            for (SxAlertComponent* alert : alerts)
            {
                texts.add(alert->getMessage());
                main->exitModalComponent(alert);
                delete alert;
            }
        }
        for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
            if (auto* alert = dynamic_cast<juce::AlertWindow*>(juce::TopLevelWindow::getTopLevelWindow(i)))
            {
                texts.add(alert->getDescription());
                alert->exitModalState(0);
            }
        pump(30);
        return texts;
    }
};

// The main component built as the main window builds it, whole interface and
// panels included, in a real window; given a size, the component takes it
// before the window shows. Alerts it left up are closed on the way out.
template <typename Component> struct BuiltWindow
{
    MainComponentWidgetHost host;
    juce::DocumentWindow window{"Zovuviru", juce::Colours::black, 0};
    Component* app = new Component();

    explicit BuiltWindow(juce::Point<int> size = {})
    {
        WidgetHost::install(&host);
        buildAsContent(window, *app);
        if (!size.isOrigin())
            app->setSize(size.x, size.y);
        window.setVisible(true);
        pump(50);
    }
    ~BuiltWindow()
    {
        pumpUntil([this] { return idle(*app); });
        AppWindow<Component>::closeAlerts();
        window.clearContentComponent();
        WidgetHost::install(nullptr);
    }
};

// Every file and folder under the folder, by path from it, sorted: what a
// job that failed must leave as it found it.
inline juce::StringArray folderListing(const juce::File& folder)
{
    juce::StringArray names;
    for (const juce::File& f : folder.findChildFiles(juce::File::findFilesAndDirectories, true))
        names.add(f.getRelativePathFrom(folder));
    names.sort(false);
    return names;
}

// A photo of the size, in a gradient so that scaling shows.
inline SxRef<SxImageRgbaBytes> gradientPhoto(int width, int height)
{
    SxRef<SxImageRgbaBytes> image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(width, height));
    for (int y = 0; y < height; ++y)
    {
        uint8_t* p = image->getRow(y);
        for (int x = 0; x < width; ++x, p += 4)
        {
            p[0] = 255;
            p[1] = uint8_t(x * 255 / std::max(1, width - 1));
            p[2] = uint8_t(y * 255 / std::max(1, height - 1));
            p[3] = 40;
        }
    }
    return image;
}

// The large landscape sample scaled to cover width x height: a real photo of
// that size, whose full-size painting takes seconds.
inline SxRef<SxImageRgbaBytes> landscapeSampleOfSize(int width, int height)
{
    SxRef<SxImageRgbaBytes> sample =
        loadSxImageFromFile(TestEnvironment::sourceDir().getChildFile("samples/seeding_by_Clements_Engelhardt.jpg"));
    EXPECT_TRUE(sample);
    if (sample)
        scaleToCoverInPlace(*sample, PixelBox(0.0f, 0.0f, float(width - 1), float(height - 1)),
                            ResampleMode::areaAverage);
    return sample;
}

inline juce::File writePhoto(const SxImageRgbaBytes& image, const juce::File& file,
                             const ImageWriteOptions& options = {})
{
    juce::String reason;
    EXPECT_TRUE(writeImageFile(image, file, options, &reason)) << reason;
    return file;
}

using OrientedPhotos::exifOrientation;
} // namespace AppTest
