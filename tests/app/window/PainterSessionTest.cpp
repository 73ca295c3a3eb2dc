// A painter's session in the product's own main component: a real photo, the
// real portrait effect, saves, presets, the first fit and the keys after a
// dialog.

#include "AppTestSupport.h"

#include "app/ZovuviruAppComponent.h"
#include "effects/painting/ZovuviruEffect.h"
#include "imaging/RAWJuceImageFormat.h"
#include "panels/PresetManager.h"
#include "support/RealPointer.h"
#include "widgets/controls/SxSlider.h"
#include "widgets/core/SxColorComponent.h"
#include "widgets/core/SxFileChooser.h"

#include <optional>

using namespace AppTest;

namespace
{
// Kept for a look when ZOV_SCREENSHOT_DIR names a folder.
void saveScreenshot(juce::Component& component, const juce::String& name)
{
    const juce::String folder = juce::SystemStats::getEnvironmentVariable("ZOV_SCREENSHOT_DIR", {});
    if (folder.isEmpty())
        return;
    const juce::File file = juce::File(folder).getChildFile(name + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(component.createComponentSnapshot(component.getLocalBounds()), out);
}

juce::File sample(const char* name)
{
    return TestEnvironment::sourceDir().getChildFile("samples").getChildFile(name);
}

struct PainterSession : ::testing::Test
{
    AppWindow<ZovuviruAppComponent> shown;
    ZovuviruAppComponent& app = *shown.app;
    juce::File folder = TestEnvironment::makeTempFolder("session");

    ~PainterSession() override { SxFileChooser::clearTestAnswer(); }

    ZovuviruEffect& portrait()
    {
        auto* effect = dynamic_cast<ZovuviruEffect*>(app.layerManager->getEffectLayer());
        EXPECT_NE(effect, nullptr);
        return *effect;
    }

    std::vector<DetailEllipse> ellipses()
    {
        const juce::ScopedLock lock(detailEllipsesLock);
        return *portrait().getEllipses();
    }

    // Saves through the save dialog answered with the path ("" cancels).
    std::optional<bool> saveAnswering(const juce::String& answer)
    {
        SxFileChooser::setTestAnswer(answer);
        std::optional<bool> outcome;
        app.savePhoto([&](bool written) { outcome = written; });
        pumpUntil([&] { return outcome.has_value(); }, 120000);
        pumpUntil([this] { return idle(app); }, 120000);
        return outcome;
    }
};

// Exactly the same list, or within the tolerance (undo states keep the list
// in a 1000 x 1000 frame, which rounds).
void expectSameEllipses(const std::vector<DetailEllipse>& expected, const std::vector<DetailEllipse>& actual,
                        const char* when, float tolerance = 0.0f)
{
    ASSERT_EQ(actual.size(), expected.size()) << when;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR(actual[i].centerX, expected[i].centerX, tolerance) << when;
        EXPECT_NEAR(actual[i].centerY, expected[i].centerY, tolerance) << when;
        EXPECT_NEAR(actual[i].radiusX, expected[i].radiusX, tolerance) << when;
        EXPECT_NEAR(actual[i].radiusY, expected[i].radiusY, tolerance) << when;
        EXPECT_NEAR(actual[i].orientation, expected[i].orientation, 1e-6) << when;
    }
}
} // namespace

// The portrait (512 x 600) works at 1280 x 1500, so the full-size render runs
// at a smaller size than the working copy: an ellipse mapped the wrong way
// after it shrinks towards the top-left corner at every save.
TEST_F(PainterSession, SavingLeavesTheDetailEllipsesWhereThePainterPutThem)
{
    ASSERT_TRUE(app.loadImageFile(sample("grace_hopper.jpg"), false));
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }, 120000));
    portrait().resetDetailArea();
    // A second ellipse off the centre, so that a map about the origin shows.
    {
        const juce::ScopedLock lock(detailEllipsesLock);
        DetailEllipse moved = portrait().getEllipses()->front();
        moved.centerX = 300.5f;
        moved.centerY = 1100.25f;
        moved.radiusX = 140.0f;
        moved.radiusY = 90.0f;
        portrait().getEllipses()->push_back(moved);
    }
    portrait().ellipsesChanged();
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }, 120000));
    const std::vector<DetailEllipse> placed = ellipses();
    ASSERT_EQ(placed.size(), 2u);
    ASSERT_GT(app.workingImage->width, 512) << "the working copy is larger than the photo";
    const int undoTop = app.undoHistory.getTopIndex();

    const juce::File saved = folder.getChildFile("portrait.png");
    EXPECT_EQ(saveAnswering(saved.getFullPathName()), std::optional<bool>(true));
    expectSameEllipses(placed, ellipses(), "after a save");
    const juce::Image written = loadImageWithDefaultFormats(saved);
    EXPECT_EQ(written.getWidth(), 512) << "the file is painted at the photo's own size";

    EXPECT_EQ(saveAnswering({}), std::optional<bool>(false));
    expectSameEllipses(placed, ellipses(), "after a cancelled save");
    EXPECT_EQ(saveAnswering(folder.getChildFile("again.jpg").getFullPathName()), std::optional<bool>(true));
    expectSameEllipses(placed, ellipses(), "after a second save");

    // A save is no edit: the history is as it was, and its top state holds
    // the ellipses as placed.
    EXPECT_EQ(app.undoHistory.getTopIndex(), undoTop);
    app.undo();
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }, 120000));
    EXPECT_EQ(ellipses().size(), 1u) << "undo takes back the added ellipse, not a save";
    app.redo();
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }, 120000));
    expectSameEllipses(placed, ellipses(), "after undo and redo", 0.01f);
}

// Ctrl+S, then Cancel in the dialog: the painting on screen stays exactly as
// it was, strokes and all, and no new render starts.
TEST_F(PainterSession, ACancelledSaveLeavesThePaintingAsItWas)
{
    ASSERT_TRUE(app.loadImageFile(sample("grace_hopper.jpg"), false));
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }, 120000));
    ASSERT_NE(app.imageView->getImage(), nullptr);
    const std::vector<uint8_t> before = pictureBytes(app.imageView->getPicture());
    const SxRef<SxImageRgbaBytes> shownBefore = app.imageView->getImage()->clone();
    int rendersStarted = 0;
    const juce::uint32 until = juce::Time::getMillisecondCounter() + 120000;

    SxFileChooser::setTestAnswer({});
    // Ctrl+S as the main component's key mappings receive it when it has
    // the keys (a bare Xvfb gives no window the focus).
    ASSERT_TRUE(app.getCommandManager().getKeyMappings()->keyPressed(
        juce::KeyPress('s', juce::ModifierKeys::commandModifier, 0), &app));
    ASSERT_TRUE(pumpUntil([this] { return app.activityWindow != nullptr; }, 10000))
        << "Ctrl+S started the full-size render";
    // The full-size render and the dialog's answer, until the save has ended;
    // then whatever its end posted or timed has its turn, watched all along.
    TimerFiredOnce afterwards;
    bool ended = false;
    while (juce::Time::getMillisecondCounter() < until)
    {
        rendersStarted += app.runningRenderThread != nullptr;
        if (!ended && app.savesRunning == 0 && idle(app))
        {
            ended = true;
            afterwards.startTimer(300);
        }
        if (afterwards.fired)
            break;
        pump(5);
    }
    ASSERT_TRUE(afterwards.fired) << "the cancelled save never ended";
    ASSERT_TRUE(handleMessagesPostedSoFar());
    rendersStarted += app.runningRenderThread != nullptr;
    ASSERT_TRUE(idle(app));
    EXPECT_EQ(rendersStarted, 0) << "a cancelled save renders no new preview";
    ASSERT_NE(app.imageView->getImage(), nullptr);
    const std::vector<uint8_t> after = pictureBytes(app.imageView->getPicture());
    ASSERT_EQ(after.size(), before.size());
    int differing = 0;
    for (size_t i = 0; i < after.size(); ++i)
        differing += after[i] != before[i];
    EXPECT_EQ(differing, 0) << "bytes of the shown painting changed";
    EXPECT_EQ(std::memcmp(app.imageView->getImage()->pixels, shownBefore->pixels, shownBefore->byteCount()), 0);

    // Whatever renders the preview again with nothing changed (a style
    // applied and taken back, a change made during the save) paints the same
    // strokes: the detail ellipse's soft edge included.
    ASSERT_EQ(ellipses().size(), 1u);
    app.layerManager->getEffectLayer()->setNeedsRender(true);
    app.requestFullRender();
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }, 120000));
    const std::vector<uint8_t> again = pictureBytes(app.imageView->getPicture());
    ASSERT_EQ(again.size(), before.size());
    differing = 0;
    for (size_t i = 0; i < again.size(); ++i)
        differing += again[i] != before[i];
    EXPECT_EQ(differing, 0) << "bytes changed by a render of the same settings";
}

namespace
{
// The product's main component with its whole interface, panels included.
struct PainterWithPanels : ::testing::Test
{
    BuiltWindow<ZovuviruAppComponent> shown{{1400, 900}};
    ZovuviruAppComponent* app = shown.app;

    SxSlider* findSlider(juce::Component& in, const juce::String& name)
    {
        for (juce::Component* child : in.getChildren())
        {
            if (auto* slider = dynamic_cast<SxSlider*>(child); slider != nullptr && slider->getName() == name)
                return slider;
            if (SxSlider* deeper = findSlider(*child, name))
                return deeper;
        }
        return nullptr;
    }
};

// A press on a slider's track at one fraction of its width, a drag to
// another and the release, through the window's peer as X delivers them.
void dragAcross(juce::Component& slider, float from, float to)
{
    juce::ComponentPeer* peer = slider.getPeer();
    ASSERT_NE(peer, nullptr);
    const int y = slider.getHeight() / 2;
    constexpr int steps = 6;
    for (int i = 0; i <= steps + 1; ++i)
    {
        const float fraction = from + (to - from) * float(std::min(i, steps)) / float(steps);
        const juce::Point<int> point(juce::roundToInt(fraction * float(slider.getWidth() - 1)), y);
        const juce::Point<int> screen = slider.localPointToGlobal(point);
        moveRealPointer(screen.x, screen.y);
        const juce::ModifierKeys mods =
            i <= steps ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse,
                               peer->getComponent().getLocalPoint(&slider, point).toFloat(), mods,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               juce::Time::currentTimeMillis());
        pump(20);
    }
}
} // namespace

// The painter drags "Brush Size" and takes the drag back with Ctrl+Z: the
// slider is where it was and the painting on screen is the one of before,
// byte for byte (undo states hold the settings as text, and the detail
// ellipse in a frame of its own; neither may move a value by a hair).
TEST_F(PainterWithPanels, ASliderDragTakenBackWithUndoGivesBackThePainting)
{
    // The adjustment panel open, as the painter left it last time.
    app->getSettings()->setValue("effectControlComponentOpened", true);
    ASSERT_TRUE(app->loadImageFile(sample("grace_hopper.jpg"), false));
    app->initialisationComplete();
    pumpUntil([this] { return !app->linkedAnimator.isAnimating() && !app->animator.isAnimating(); });
    ASSERT_TRUE(pumpUntil([this] { return idle(*app); }, 120000));
    auto* portrait = dynamic_cast<ZovuviruEffect*>(app->layerManager->getEffectLayer());
    ASSERT_NE(portrait, nullptr);
    SxSlider* brushSize = findSlider(*app, "brushSizeSlider");
    ASSERT_NE(brushSize, nullptr);
    ASSERT_TRUE(brushSize->isShowing());
    ASSERT_NE(app->imageView->getImage(), nullptr);
    const std::vector<uint8_t> before = pictureBytes(app->imageView->getPicture());
    const SxRef<SxImageRgbaBytes> paintedBefore = app->imageView->getImage()->clone();
    const double shownBefore = brushSize->getSlider()->getValue();
    const ZovuviruSettings settingsBefore = portrait->settings;

    dragAcross(*brushSize->getSlider(), 0.1f, 0.95f);
    ASSERT_TRUE(pumpUntil([this] { return idle(*app); }, 120000));
    ASSERT_NE(portrait->settings.mBrushSize, settingsBefore.mBrushSize) << "the drag reached the slider";
    EXPECT_NE(pictureBytes(app->imageView->getPicture()), before) << "the larger brush was painted";
    saveScreenshot("undo-after-drag");

    ASSERT_TRUE(app->getCommandManager().getKeyMappings()->keyPressed(
        juce::KeyPress('z', juce::ModifierKeys::commandModifier, 0), app));
    ASSERT_TRUE(pumpUntil([this] { return idle(*app); }, 120000));
    saveScreenshot("undo-after-ctrl-z");
    EXPECT_EQ(brushSize->getSlider()->getValue(), shownBefore);
    EXPECT_EQ(portrait->settings.mBrushSize, settingsBefore.mBrushSize);
    EXPECT_EQ(portrait->settings.mVariation, settingsBefore.mVariation);
    EXPECT_EQ(portrait->settings.bristleStrength, settingsBefore.bristleStrength);
    const std::vector<uint8_t> after = pictureBytes(app->imageView->getPicture());
    ASSERT_EQ(after.size(), before.size());
    size_t differing = 0;
    for (size_t i = 0; i < after.size(); ++i)
        differing += after[i] != before[i];
    EXPECT_EQ(differing, 0u) << "bytes of the shown painting changed";
    const SxImageRgbaBytes& paintedAfter = *app->imageView->getImage();
    ASSERT_EQ(paintedAfter.byteCount(), paintedBefore->byteCount());
    EXPECT_EQ(std::memcmp(paintedAfter.pixels, paintedBefore->pixels, paintedBefore->byteCount()), 0);
}

namespace
{
// The main component built as the main window builds it: a photo given on
// the command line is loaded before the start-up ends and the panels slide in.
struct StartUp : ::testing::Test
{
    BuiltWindow<ShadeAppComponent> shown{{1024, 672}};
    juce::DocumentWindow& window = shown.window;
    ShadeAppComponent* app = shown.app;
    juce::File folder = TestEnvironment::makeTempFolder("startup");

    void settle()
    {
        pumpUntil([this] { return !app->linkedAnimator.isAnimating() && !app->animator.isAnimating(); });
        pumpUntil([this] { return idle(*app); });
        pump(100);
    }

    // The picture's box in the view, and the part of the view that no panel covers.
    juce::Rectangle<float> picture() const
    {
        const PixelBox box = app->imageView->getImageAreaInView();
        return {box.left, box.top, box.right - box.left, box.bottom - box.top};
    }
    // The zoom that fits the working image into the view as it is now.
    float fittingZoom() const
    {
        const float w = float(app->imageView->getWidth()), h = float(app->imageView->getHeight());
        return std::min(w * 0.95f / float(app->workingImage->width), h * 0.95f / float(app->workingImage->height));
    }
    juce::Rectangle<float> uncovered() const
    {
        juce::Rectangle<int> free = app->imageView->getLocalBounds();
        for (juce::Component* panel : {static_cast<juce::Component*>(app->presetPanel),
                                       static_cast<juce::Component*>(app->effectControlComponent)})
            if (panel != nullptr && panel->isVisible())
            {
                const juce::Rectangle<int> over = app->imageView->getLocalArea(app, panel->getBounds());
                if (over.getY() > free.getY() && over.getY() < free.getBottom() && over.getX() <= free.getX() + 1)
                    free.setBottom(over.getY());
                else if (over.getX() > free.getX() && over.getX() < free.getRight())
                    free.setRight(over.getX());
            }
        return free.toFloat();
    }
};
} // namespace

TEST_F(StartUp, ACommandLinePhotoIsFittedIntoTheViewThePanelsLeave)
{
    const juce::File file = writePhoto(*gradientPhoto(900, 1200), folder.getChildFile("tall.png"));
    // Both panels open at the start, as on a first run.
    app->getSettings()->setValue("PresetManagerOpened", true);
    app->getSettings()->setValue("effectControlComponentOpened", true);
    ASSERT_TRUE(app->loadImageFile(file, false));
    app->initialisationComplete();
    settle();
    ASSERT_GT(app->presetPanel->getY(), 0);
    EXPECT_TRUE(app->imageView->isFitFollowingLayout());
    EXPECT_TRUE(uncovered().contains(picture())) << picture().toString() << " inside " << uncovered().toString();
    // Fitted, not merely inside.
    EXPECT_FLOAT_EQ(app->imageView->getZoom(), fittingZoom());
    saveScreenshot(*app, "startup-fit");

    // The window manager maximises a window saved maximised after the start.
    window.setSize(1600, 1100);
    settle();
    EXPECT_TRUE(uncovered().contains(picture())) << "after the window grew";
    EXPECT_FLOAT_EQ(app->imageView->getZoom(), fittingZoom()) << "after the window grew";

    // Once the painter zooms, a resize keeps the picture where it is.
    app->imageView->zoomIn();
    const float zoom = app->imageView->getZoom();
    window.setSize(1300, 900);
    settle();
    EXPECT_EQ(app->imageView->getZoom(), zoom);
}

namespace
{
// A press and release through the peer of the component's window, as X
// delivers them.
void clickThroughPeer(juce::Component& component)
{
    juce::ComponentPeer* peer = component.getPeer();
    ASSERT_NE(peer, nullptr);
    const juce::Point<int> centre = component.getLocalBounds().getCentre();
    const juce::Point<float> at = peer->getComponent().getLocalPoint(&component, centre).toFloat();
    // The framework asks the X server where the pointer is: keep it there.
    const juce::Point<int> screen = component.localPointToGlobal(centre);
    moveRealPointer(screen.x, screen.y);
    for (const juce::ModifierKeys mods :
         {juce::ModifierKeys(), juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys()})
    {
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               juce::Time::currentTimeMillis());
        pump(20);
    }
}

juce::Component* findChild(juce::Component& in, const std::function<bool(juce::Component&)>& wanted)
{
    for (juce::Component* child : in.getChildren())
    {
        if (wanted(*child))
            return child;
        if (juce::Component* deeper = findChild(*child, wanted))
            return deeper;
    }
    return nullptr;
}
} // namespace

// The keys of the window reach the main component right after a file dialog
// or an alert closes, without a click in the window first.
TEST_F(StartUp, ShortcutsWorkRightAfterADialogOrAnAlertCloses)
{
    const juce::File file = writePhoto(*gradientPhoto(900, 1200), folder.getChildFile("tall.png"));
    ASSERT_TRUE(app->loadImageFile(file, false));
    app->initialisationComplete();
    settle();

    struct Case
    {
        const char* what;
        std::function<void()> openAndClose;
    };
    const Case cases[] = {
        {"a file dialog cancelled",
         [this]
         {
             bool closed = false;
             SxFileChooser chooser("Image Selection", folder, "*.png");
             chooser.launchAsync(SxFileChooser::Purpose::openFile, false,
                                 [&](const juce::Array<juce::File>&) { closed = true; });
             juce::DialogWindow* dialog = nullptr;
             ASSERT_TRUE(pumpUntil(
                 [&]
                 {
                     for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
                         if (auto* d = dynamic_cast<juce::DialogWindow*>(juce::TopLevelWindow::getTopLevelWindow(i)))
                             dialog = d;
                     return dialog != nullptr && dialog->isShowing();
                 },
                 5000));
             pump(200);
             juce::Component* cancel = findChild(*dialog,
                                                 [](juce::Component& c)
                                                 {
                                                     auto* button = dynamic_cast<juce::Button*>(&c);
                                                     return button != nullptr && button->getButtonText() == "Cancel";
                                                 });
             ASSERT_NE(cancel, nullptr);
             clickThroughPeer(*cancel);
             ASSERT_TRUE(pumpUntil([&] { return closed; }, 5000));
         }},
        {"an alert answered",
         [this]
         {
             app->showAlert("Cannot Open Photo", "\"x.jpg\" could not be opened.");
             auto* alert = dynamic_cast<SxAlertComponent*>(
                 findChild(*app, [](juce::Component& c) { return dynamic_cast<SxAlertComponent*>(&c) != nullptr; }));
             ASSERT_NE(alert, nullptr);
             // It takes no answer while it drops in.
             ASSERT_TRUE(pumpUntil([&] { return !alert->animator.isAnimating(alert); })) << "it never came to rest";
             ASSERT_NE(alert->getDoneButton(), nullptr);
             clickThroughPeer(*alert->getDoneButton());
             ASSERT_TRUE(pumpUntil([this] { return juce::Component::getNumCurrentlyModalComponents() == 0; }, 5000));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        app->imageView->zoomToFit(false);
        c.openAndClose();
        pump(200);
        const float before = app->imageView->getZoom();
        juce::ComponentPeer* peer = window.getPeer();
        ASSERT_NE(peer, nullptr);
        // Ctrl+- as the window's peer receives it from X.
        peer->handleKeyPress(juce::KeyPress('-', juce::ModifierKeys::commandModifier, 0));
        EXPECT_TRUE(pumpUntil([&] { return app->imageView->getZoom() < before; })) << "Ctrl+- never zoomed out";
        juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
        EXPECT_TRUE(app->hasKeyboardFocus(true))
            << "the main component has the keys, not " << (focused ? focused->getName() : juce::String("nothing"));
    }
}
