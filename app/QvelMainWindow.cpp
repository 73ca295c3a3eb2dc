#include "app/QvelMainWindow.h"

#include "app/GenericAppComponent.h"
#include "app/GenericApplication.h"
#include "app/MainMenuBar.h"
#include "app/SxMainWindowLookAndFeel.h"
#include "widgets/core/WindowOwner.h"

QvelMainWindow::QvelMainWindow()
    : juce::DocumentWindow("QvelMainWindow", juce::Colour(0xffd3d3d3), juce::DocumentWindow::allButtons, true)
{
    setResizable(true, false);
    setResizeLimits(1024, 660, 15000, 15000);
    setTitleBarHeight(titleBarHeight);

    GenericApplication* app = GenericApplication::getInstance();
    mainComponent = app != nullptr ? app->createMainComponent() : nullptr;
    if (app != nullptr)
        app->setMainComponent(mainComponent);
    if (mainComponent == nullptr)
        return;

    mainComponent->initialiseComponent();
    mainComponent->buildInterface();
    mainComponent->interfaceBuilt();

    const int desktopWidth = juce::Desktop::getInstance().getDisplays().getTotalBounds(true).getWidth();
    const juce::Point<int> size = contentSizeForDesktopWidth(desktopWidth);
    mainComponent->setSize(size.x, size.y);
    // The menu bar first, so that the window grows by its height and the
    // content keeps the size just given.
    setMenuBar(mainComponent);
    // The window owns the bar; the model and height stay as set just above.
    setMenuBarComponent(new MainMenuBar(mainComponent));
    setContentOwned(mainComponent, true);
    centreWithSize(getWidth(), getHeight());

    windowLookAndFeel = std::make_unique<SxMainWindowLookAndFeel>();
    setLookAndFeel(windowLookAndFeel.get());
    // The framework's own title bar: without a window manager (Xvfb) a native
    // one would not exist at all.
    setUsingNativeTitleBar(false);

    if (juce::PropertiesFile* settings = mainComponent->getSettings())
    {
        const juce::String state = settings->getValue("windowSavedState");
        if (state.isNotEmpty())
            restoreWindowStateFromString(state);
        settings->setValue("freshProject", true);
    }
    // A -r job's window shows its progress only: the painter's window keeps
    // its place and size, even while a job runs beside it.
    mayStoreWindowState = !mainComponent->isRestartJobStart();
    // The window the painter started takes the keys as it shows; from now on
    // the program takes none from another application by itself.
    setVisible(true);
    keepKeysWithOtherApplications();
}

QvelMainWindow::~QvelMainWindow()
{
    // The main component goes with the content: nothing may reach it after.
    mayStoreWindowState = false;
    mainComponent = nullptr;
    setMenuBar(nullptr);
    clearContentComponent();
    setLookAndFeel(nullptr);
}

juce::Point<int> QvelMainWindow::contentSizeForDesktopWidth(int desktopWidth)
{
    // Whole-number arithmetic gives the truncations of int(W * 0.3) and
    // int(int(W * 0.3) * 0.65) without rounding surprises.
    const int share = desktopWidth * 3 / 10;
    return {juce::jlimit(1024, 1920, share), juce::jmax(601, share * 65 / 100)};
}

void QvelMainWindow::saveWindowState()
{
    if (!mayStoreWindowState || mainComponent == nullptr)
        return;
    if (juce::PropertiesFile* settings = mainComponent->getSettings())
        settings->setValue("windowSavedState", getWindowStateAsString());
}

void QvelMainWindow::resized()
{
    saveWindowState();
    juce::DocumentWindow::resized();
}

void QvelMainWindow::focusGained(FocusChangeType cause)
{
    juce::DocumentWindow::focusGained(cause);
    if (mainComponent != nullptr)
        mainComponent->takeKeysFromWindow();
}

void QvelMainWindow::moved()
{
    saveWindowState();
    juce::DocumentWindow::moved();
}

void QvelMainWindow::closeButtonPressed()
{
    if (juce::JUCEApplicationBase* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

void InitializeCompleteMessage::messageCallback()
{
    if (GenericAppComponent* main = getMainComponent())
        main->initialisationComplete();
}
