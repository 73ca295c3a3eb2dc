#pragma once

#include "support/WaitFor.h"
#include "widgets/core/WidgetHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class GenericImageList;
#include <memory>
#include <vector>

// Helpers of the window tests: a real top-level window under the X display,
// mouse input sent through the window's peer exactly as the X events are,
// message pumping from the main thread, and a widget host that records what
// widgets asked of the main component.
namespace WindowTest
{
// Runs the message loop for the given time: for letting things happen, never
// for deciding a result (see WaitFor).
void pump(int milliseconds);

// Runs the message loop until the condition holds or the time is up;
// returns the condition. Prefer WaitFor::state, which names what never came.
bool pumpUntil(const std::function<bool()>& condition, int timeoutMilliseconds = WaitFor::defaultBoundMs);

// A top-level window without the native title bar (Xvfb has no window
// manager) whose content is a plain component of the given size.
class Window
{
public:
    explicit Window(int width = 400, int height = 300, juce::Colour background = juce::Colours::black);
    ~Window();

    juce::Component& content() { return *contentComponent; }

    // Waits until the window is on screen and painted.
    void waitUntilShown();

    // Takes a picture of the content as it is drawn now; where the content
    // draws nothing the picture is transparent.
    juce::Image snapshot();
    // The same over the window's background, as it shows on screen: light
    // captions on a transparent picture are unreadable in a viewer.
    juce::Image shownSnapshot();

private:
    juce::Colour background;
    std::unique_ptr<juce::DocumentWindow> window;
    juce::Component* contentComponent = nullptr;
};

// Waits until the component's window is on screen and the framework finds the
// component under the pointer moved to its centre. Mouse events find their
// component by screen position, which is right only once the X server has
// placed the window and the framework has taken in what the mapping reported.
testing::AssertionResult waitUntilUnderPointer(juce::Component& component);

// Mouse input through the peer of the component's window, at a point in the
// component's own coordinates.
void mouseMove(juce::Component& component, juce::Point<int> point);
// One mouse event with these buttons at the point, stamped with the time in
// ms (now by default): drags whose speed matters choose their own times.
void sendMouse(juce::Component& component, juce::Point<int> point, juce::ModifierKeys mods,
               juce::int64 time = juce::Time::currentTimeMillis());
void mouseDown(juce::Component& component, juce::Point<int> point);
void mouseUp(juce::Component& component, juce::Point<int> point);
void click(juce::Component& component, juce::Point<int> point);

// A widget host that keeps the framework's modal state and records calls.
class RecordingHost : public WidgetHost
{
public:
    RecordingHost() { WidgetHost::install(this); }
    ~RecordingHost() override { WidgetHost::install(nullptr); }

    juce::Component* getMainComponent() override { return mainComponent; }
    void enterModalComponent(juce::Component* component, bool beep) override;
    void exitModalComponent(juce::Component* component) override;
    void controlChanged(juce::Component* source) override { changed.push_back(source); }
    bool isQuitRequested() const override { return quitRequested; }
    juce::PropertiesFile* getSettings() override { return settings; }

    juce::Component* mainComponent = nullptr;
    bool quitRequested = false;
    juce::PropertiesFile* settings = nullptr; // not owned
    std::vector<juce::String> modalCalls;     // "enter <name> beep|quiet", "exit <name>"
    std::vector<juce::Component*> changed;
};

// Runs a command (xdotool) while the message loop keeps going, so that the
// window handles the input as it arrives; true when it exited with 0 within
// the bound (a command that hangs is killed and fails).
bool runWhilePumping(const juce::String& command);

// Waits until an image list is at rest: no slide, none of its timers, no
// report pending. Whatever it was going to do has been done then, so a report
// or a change missing at that point never comes.
testing::AssertionResult waitUntilAtRest(GenericImageList& list);

// Writes a screenshot into the folder given by ZOV_SCREENSHOT_DIR, when set.
void saveScreenshot(const juce::Image& image, const juce::String& name);
} // namespace WindowTest
