// What opens over the main window and closes again leaves the window as it
// was on screen: the detail ellipse beyond the painting, the menu bar's titles.

#include "AppTestSupport.h"

#include <algorithm>

#include "app/GenericApplication.h"
#include "app/QvelMainWindow.h"
#include "app/ZovuviruAppComponent.h"
#include "effects/layers/SxTool.h"
#include "effects/painting/ZovuviruEffect.h"
#include "support/RealPointer.h"
#include "support/ScreenPixels.h"
#include "widgets/core/SxFileChooser.h"
#include "widgets/core/SxNamingDialog.h"

using namespace AppTest;

namespace
{
// The share of the pixels of two same-size pictures that differ visibly.
double differingShare(const juce::Image& a, const juce::Image& b)
{
    return visiblyDifferingShare(a, b, 12);
}

// The pixels of two same-size pictures of a screen area that differ visibly,
// outside the given screen rectangles.
int differingOutside(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area,
                     std::initializer_list<juce::Rectangle<int>> left)
{
    if (a.isNull() || a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight();
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const juce::Point<int> onScreen = area.getPosition() + juce::Point<int>(x, y);
            if (std::any_of(left.begin(), left.end(), [&](const auto& r) { return r.contains(onScreen); }))
                continue;
            differing += differVisibly(a.getPixelAt(x, y), b.getPixelAt(x, y), 12) ? 1 : 0;
        }
    return differing;
}

// Kept for a look when ZOV_SCREENSHOT_DIR names a folder.
void keepShot(const juce::Image& shot, const juce::String& name)
{
    const juce::String folder = juce::SystemStats::getEnvironmentVariable("ZOV_SCREENSHOT_DIR", {});
    if (folder.isEmpty() || shot.isNull())
        return;
    const juce::File file = juce::File(folder).getChildFile(name + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(shot, out);
}

// The program's own main window, menu bar and all, around the product's main
// component.
struct MainWindow
{
    MainComponentWidgetHost host;
    // The main window asks the application for its main component.
    GenericApplication application;
    ZovuviruAppComponent* app = new ZovuviruAppComponent();
    std::unique_ptr<QvelMainWindow> window;

    MainWindow()
    {
        WidgetHost::install(&host);
        application.setMainComponent(app);
        window = std::make_unique<QvelMainWindow>();
        window->setTopLeftPosition(0, 0);
        pump(300);
    }
    ~MainWindow()
    {
        pumpUntil([this] { return idle(*app); });
        window.reset();
        WidgetHost::install(nullptr);
    }
};
// The painting in the view with its shadow, on the screen: what lies beyond
// it is the grey view.
juce::Rectangle<int> paintingOnScreen(GenericAppDocument& view)
{
    const PixelBox area = view.getImageAreaInView();
    return view
        .localAreaToGlobal(juce::Rectangle<int>::leftTopRightBottom(int(area.left), int(area.top), int(area.right) + 1,
                                                                    int(area.bottom) + 1))
        .expanded(24);
}

// The light pixels of the screen area beside the painting: the detail
// ellipse's outline and handles on the grey of the view.
int lightBeside(const juce::Image& shot, juce::Rectangle<int> onScreen, juce::Rectangle<int> painting)
{
    int light = 0;
    for (int y = 0; y < shot.getHeight(); ++y)
        for (int x = 0; x < shot.getWidth(); ++x)
            if (!painting.contains(onScreen.getPosition() + juce::Point<int>(x, y)) &&
                shot.getPixelAt(x, y).getBrightness() > 0.75f)
                ++light;
    return light;
}

// A tall photo in a wide view, painted, with its detail ellipse widened to
// reach well beyond both sides of the painting, and shown so on the screen.
void showWideEllipseBesideTallPainting(ZovuviruAppComponent& app)
{
    app.initialisationComplete();
    pumpUntil([&] { return !app.linkedAnimator.isAnimating() && !app.animator.isAnimating(); });
    SxFileChooser::clearTestAnswer();

    const juce::File folder = TestEnvironment::makeTempFolder("closing");
    const juce::File photo = writePhoto(*gradientPhoto(120, 200), folder.getChildFile("tall.png"));
    ASSERT_TRUE(app.loadImageFile(photo, false));
    ASSERT_TRUE(pumpUntil([&] { return idle(app); }, 120000));
    auto* effect = dynamic_cast<ZovuviruEffect*>(app.layerManager->getEffectLayer());
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(app.getActiveTool(), nullptr);
    ASSERT_TRUE(app.getActiveTool()->isSelected());
    {
        const juce::ScopedLock lock(detailEllipsesLock);
        ASSERT_FALSE(effect->getEllipses()->empty());
        DetailEllipse& e = effect->getEllipses()->front();
        e.radiusX = float(app.workingImage->width) * 0.9f;
        e.orientation = 0.0;
        e.updateTrigCache();
    }
    app.imageView->repaint();
    GenericAppDocument& view = *app.imageView;
    const juce::Rectangle<int> onScreen = view.getScreenBounds().getIntersection(app.getScreenBounds());
    ASSERT_TRUE(
        pumpUntil([&] { return lightBeside(readScreen(onScreen), onScreen, paintingOnScreen(view)) > 100; }, 20000, 20))
        << "the widened outline never showed beyond the painting";
    // Then nothing moves any more: the picture read next is the one to come back.
    juce::Image last = readScreen(onScreen);
    ASSERT_TRUE(pumpUntil(
        [&]
        {
            juce::Image now = readScreen(onScreen);
            const bool still = differingShare(last, now) == 0.0;
            last = now;
            return still;
        },
        20000, 100))
        << "the view never came to rest";
}
} // namespace

TEST(ClosingOverTheWindow, TheDetailEllipseBeyondThePaintingIsDrawnAgain)
{
    MainWindow shown;
    ZovuviruAppComponent& app = *shown.app;
    ASSERT_NO_FATAL_FAILURE(showWideEllipseBesideTallPainting(app));
    GenericAppDocument& view = *app.imageView;

    const juce::Rectangle<int> onScreen = view.getScreenBounds().getIntersection(app.getScreenBounds());
    const juce::Image before = readScreen(onScreen);
    keepShot(before, "ellipse-before");

    app.getPhoto();
    ASSERT_TRUE(pumpUntil([&] { return windowOtherThan(*shown.window) != nullptr; }));
    juce::Component* dialog = windowOtherThan(*shown.window);
    ASSERT_TRUE(pumpUntil([&] { return dialog->isShowing(); }));
    dialog->setTopLeftPosition(onScreen.getX() + 10, onScreen.getY() + 10);
    // A closed dialog that never showed would leave nothing to draw again.
    ASSERT_TRUE(pumpUntil([&] { return differingShare(before, readScreen(onScreen)) > 0.1; }, 20000, 20))
        << "the open dialog never showed over the view";
    keepShot(readScreen(onScreen), "ellipse-dialog");
    if (auto* window = dynamic_cast<juce::DialogWindow*>(dialog))
        window->exitModalState(0);
    ASSERT_TRUE(pumpUntil([&] { return windowOtherThan(*shown.window) == nullptr; }));
    EXPECT_TRUE(pumpUntil([&] { return differingShare(before, readScreen(onScreen)) < 0.001; }, 20000, 20))
        << "the view was never drawn again as it was before the open dialog";
    keepShot(readScreen(onScreen), "ellipse-after");

    app.savePhoto({});
    ASSERT_TRUE(pumpUntil([&] { return dynamic_cast<juce::DialogWindow*>(windowOtherThan(*shown.window)) != nullptr; },
                          120000));
    {
        auto* saveDialog = dynamic_cast<juce::DialogWindow*>(windowOtherThan(*shown.window));
        ASSERT_TRUE(pumpUntil([&] { return saveDialog->isShowing(); }));
        saveDialog->setTopLeftPosition(onScreen.getX() + 10, onScreen.getY() + 10);
        ASSERT_TRUE(pumpUntil([&] { return differingShare(before, readScreen(onScreen)) > 0.1; }, 20000, 20))
            << "the save dialog never showed over the view";
        keepShot(readScreen(onScreen), "ellipse-save-dialog");
        saveDialog->exitModalState(0);
    }
    ASSERT_TRUE(pumpUntil([&] { return windowOtherThan(*shown.window) == nullptr; }));
    EXPECT_TRUE(pumpUntil([&] { return differingShare(before, readScreen(onScreen)) < 0.001; }, 20000, 20))
        << "the view was never drawn again as it was before the save dialog";
    keepShot(readScreen(onScreen), "ellipse-after-save");

    SxNamingDialog* naming = app.showSavePresetDialog();
    ASSERT_NE(naming, nullptr);
    // It takes no answer while it slides in: Cancel once it has come to rest.
    ASSERT_TRUE(pumpUntil([&] { return differingShare(before, readScreen(onScreen)) > 0.02; }, 20000, 20))
        << "the naming box never showed over the view";
    ASSERT_TRUE(pumpUntil([&] { return !naming->animator.isAnimating(); })) << "the naming box never came to rest";
    keepShot(readScreen(onScreen), "ellipse-naming");
    naming->getCancelButton()->triggerClick();
    EXPECT_TRUE(pumpUntil([&] { return differingShare(before, readScreen(onScreen)) < 0.001; }, 20000, 20))
        << "the view was never drawn again as it was before the naming box";
    keepShot(readScreen(onScreen), "ellipse-after-naming");
}

// The full-size render behind Ctrl+S hides the outline while it works; the
// view shows it again when the render is done, also where no dialog lay.
TEST(ClosingOverTheWindow, TheDetailEllipseBeyondThePaintingComesBackAfterTheSaveRender)
{
    MainWindow shown;
    ZovuviruAppComponent& app = *shown.app;
    ASSERT_NO_FATAL_FAILURE(showWideEllipseBesideTallPainting(app));
    GenericAppDocument& view = *app.imageView;

    const juce::Rectangle<int> onScreen = view.getScreenBounds().getIntersection(app.getScreenBounds());
    const juce::Rectangle<int> painting = paintingOnScreen(view);
    const juce::Image before = readScreen(onScreen);
    keepShot(before, "save-render-before");
    // The outline and its handles are the light marks on the grey beside the painting.
    ASSERT_GT(lightBeside(before, onScreen, painting), 100) << "the outline reaches beyond the painting";

    // Ctrl+S as the window's peer receives it from X: the full-size render, then the dialog.
    shown.window->getPeer()->handleKeyPress(juce::KeyPress('s', juce::ModifierKeys::commandModifier, 0));
    ASSERT_TRUE(pumpUntil([&] { return app.activityWindow != nullptr; }, 10000)) << "Ctrl+S renders";
    ASSERT_TRUE(pumpUntil([&] { return dynamic_cast<juce::DialogWindow*>(windowOtherThan(*shown.window)) != nullptr; },
                          120000));
    auto* saveDialog = dynamic_cast<juce::DialogWindow*>(windowOtherThan(*shown.window));
    // The dialog is moved off the view: whatever the view shows again, it
    // must draw of its own.
    saveDialog->setTopLeftPosition(onScreen.getX(), onScreen.getBottom() + 40);
    const juce::Rectangle<int> dialogArea = saveDialog->getScreenBounds();
    EXPECT_TRUE(pumpUntil(
        [&] {
            return differingOutside(before, readScreen(onScreen), onScreen, {painting, dialogArea}) < 10;
        },
        20000, 20))
        << "after the full-size render, with the dialog open away from the view, the outline never came back";
    keepShot(readScreen(onScreen), "save-render-dialog-away");

    saveDialog->exitModalState(0);
    ASSERT_TRUE(pumpUntil([&] { return windowOtherThan(*shown.window) == nullptr; }));
    EXPECT_TRUE(
        pumpUntil([&] { return differingOutside(before, readScreen(onScreen), onScreen, {painting}) < 10; }, 20000, 20))
        << "after the dialog closed, the view was never drawn again as before";
    keepShot(readScreen(onScreen), "save-render-after");
}

// The title as the screen shows it and as the bar draws it now.
TEST(ClosingOverTheWindow, EscapeLeavesTheMenuTitlePlain)
{
    // The server's pointer outside the window as it opens: the window then
    // hears of no real pointer event but the one this test makes. (A real
    // event handled late, after Escape, would be a move the bar must show.)
    const juce::Rectangle<int> screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    moveRealPointer(screen.getRight() - 5, screen.getBottom() - 5);
    MainWindow shown;
    QvelMainWindow& window = *shown.window;
    auto* bar = dynamic_cast<juce::MenuBarComponent*>(window.getMenuBarComponent());
    ASSERT_NE(bar, nullptr);
    ASSERT_GT(bar->getNumChildComponents(), 0);
    // The window of a bare X server is never the active one: its bar is on
    // as on a desktop.
    bar->setEnabled(true);
    const juce::Rectangle<int> title = bar->getChildComponent(0)->getBounds();
    const juce::Rectangle<int> titleOnScreen = bar->localAreaToGlobal(title);
    const auto drawnTitle = [&] { return bar->createComponentSnapshot(title, true, 1.0f); };
    // A move of the pointer, as the window hears it, to a point of the window.
    const auto movePointerTo = [&](juce::Point<int> inWindow)
    {
        const juce::ModifierKeys none;
        juce::ModifierKeys::currentModifiers = none;
        window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, inWindow.toFloat(), none,
                                           juce::MouseInputSource::defaultPressure,
                                           juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    };
    // The window's pointer starts away from the bar: the window takes it where
    // the last window left it, which may be where the title is now, and the
    // plain title would be taken lit.
    movePointerTo(window.getLocalBounds().getCentre());
    ASSERT_FALSE(bar->isMouseOver(true));
    const juce::Image plain = drawnTitle();
    // The screen shows the enabled title before it is taken as the plain one.
    ASSERT_TRUE(pumpUntil([&] { return differingShare(plain, readScreen(titleOnScreen)) < 0.01; }, 20000, 20))
        << "the screen never showed the title as the bar draws it";
    const juce::Image plainShown = readScreen(titleOnScreen);
    keepShot(readScreen(window.getScreenBounds().withHeight(200)), "menu-before");

    // The painter moves the pointer onto the title, clicks it and leaves the
    // pointer there. The bar must have heard of the real move before the
    // click: heard later, it would come after Escape.
    moveRealPointer(titleOnScreen.getCentreX(), titleOnScreen.getCentreY());
    const auto nativeWindow = reinterpret_cast<unsigned long>(window.getPeer()->getNativeHandle());
    ASSERT_TRUE(pumpUntil(
        [&]
        {
            wakeWindowConnection(nativeWindow);
            return bar->isMouseOver(true);
        }))
        << "the window never heard of the pointer's move onto the title";
    clickAt(*bar, title.getCentre());
    ASSERT_TRUE(pumpUntil([&] { return windowOtherThan(window) != nullptr; }));
    EXPECT_TRUE(pumpUntil([&] { return differingShare(plain, drawnTitle()) > 0.3; }))
        << "the open menu's title never stood out";
    EXPECT_TRUE(pumpUntil([&] { return differingShare(plainShown, readScreen(titleOnScreen)) > 0.3; }, 20000, 20))
        << "the screen never showed the open title";
    keepShot(readScreen(window.getScreenBounds().withHeight(200)), "menu-open");
    keepShot(bar->createComponentSnapshot(bar->getLocalBounds()), "menu-open-bar-drawn");

    window.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
    ASSERT_TRUE(pumpUntil([&] { return windowOtherThan(window) == nullptr; }));
    pumpUntil([&] { return differingShare(plainShown, readScreen(titleOnScreen)) < 0.01; }, 20000, 20);
    keepShot(readScreen(window.getScreenBounds().withHeight(200)), "menu-escape");
    keepShot(bar->createComponentSnapshot(bar->getLocalBounds()), "menu-escape-bar-drawn");
    EXPECT_LT(differingShare(plain, drawnTitle()), 0.01) << "the closed menu's title still stands out";
    EXPECT_LT(differingShare(plainShown, readScreen(titleOnScreen)), 0.01) << "the screen shows the title as open";

    // The hover comes back with the pointer's next move.
    movePointerTo(window.getLocalPoint(bar, title.getCentre() + juce::Point<int>(2, 0)));
    EXPECT_TRUE(pumpUntil([&] { return differingShare(plain, drawnTitle()) > 0.3; }))
        << "the title under a moving pointer never showed the hover";
}
