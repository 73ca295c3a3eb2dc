#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class GenericAppComponent;
class SxMainWindowLookAndFeel;

// The main window: owns the main component as its content, sizes itself from
// the desktop, keeps its position in the settings ("windowSavedState") and
// sends its close button to the application's quit decision. It draws its own
// 22-pixel title bar, so it looks the same with and without a window manager.
class QvelMainWindow : public juce::DocumentWindow
{
public:
    QvelMainWindow();
    ~QvelMainWindow() override;

    GenericAppComponent* getMainComponent() const { return mainComponent; }

    void resized() override;
    void moved() override;
    void closeButtonPressed() override;
    // Passes the keys on to the main component at once (see takeKeysFromWindow).
    void focusGained(FocusChangeType cause) override;

    // The content size for a desktop whose display user areas together are
    // this wide: 30 % of it within 1024 .. 1920, and 65 % of that 30 % but at
    // least 601 high.
    static juce::Point<int> contentSizeForDesktopWidth(int desktopWidth);

    static constexpr int titleBarHeight = 22;

private:
    void saveWindowState();

    GenericAppComponent* mainComponent = nullptr;
    std::unique_ptr<SxMainWindowLookAndFeel> windowLookAndFeel;
    // False until the window has restored its saved place: the moves and
    // resizes of its own construction are not the user's.
    bool mayStoreWindowState = false;
};

// Posted at the end of start-up; delivered once the window shows and the
// command line has been handled.
class InitializeCompleteMessage : public juce::CallbackMessage
{
public:
    void messageCallback() override;
};
