/*
 * Gives the widget tests a real window, mouse gestures, a host that records modal calls, and ways
 * to wait and to take pictures. A gesture is first resolved to a window peer and a point; each
 * event then moves the real pointer, goes to the peer and is followed by a short pump so its
 * effects are seen before the next. Creating a Window blocks until the framework finds its content
 * under the pointer, because input sent earlier could miss it.
 */
#include "WindowTestSupport.h"

#include "support/RealPointer.h"
#include "widgets/controls/GenericImageList.h"

#include <algorithm>

namespace WindowTest
{
void pump(int milliseconds)
{
    WaitFor::pump(milliseconds);
}

// Returns false on timeout without failing the test itself, so the caller must check the result.
bool pumpUntil(const std::function<bool()>& condition, int timeoutMilliseconds)
{
    return bool(WaitFor::state("the awaited state", condition, timeoutMilliseconds));
}

namespace
{
// Without a native frame or a title bar, no bar takes space above the content. The close button is
// left without effect, as the test decides how long the window lives.
class PlainWindow : public juce::DocumentWindow
{
public:
    explicit PlainWindow(juce::Colour background)
        : juce::DocumentWindow("Zovuviru window test", background, juce::DocumentWindow::allButtons)
    {
        setUsingNativeTitleBar(false);
        setTitleBarHeight(0);
    }
    void closeButtonPressed() override {}
};
} // namespace

Window::Window(int width, int height, juce::Colour backgroundColour)
    : background(backgroundColour), window(std::make_unique<PlainWindow>(backgroundColour))
{
    auto content = std::make_unique<juce::Component>("content");
    content->setSize(width, height);
    // Kept before release hands the component to the window, which deletes it; this pointer is
    // valid no longer than the window.
    contentComponent = content.get();
    // The true makes the window fit itself to the content, which is why the size is set
    // beforehand.
    window->setContentOwned(content.release(), true);
    window->setTopLeftPosition(20, 20);
    window->setVisible(true);
    waitUntilShown();
}

Window::~Window()
{
    window.reset();
    // Lets messages left over from the closed window run now and not in the middle of the next
    // test.
    pump(20);
}

void Window::waitUntilShown()
{
    EXPECT_TRUE(
        WaitFor::state("the test window on the desktop and showing", [this]
                       { return window->isOnDesktop() && window->getPeer() != nullptr && window->isShowing(); }));
    pump(100);
    // Being on the desktop is not enough: the pointer must also find the content before a test may
    // send it input.
    EXPECT_TRUE(waitUntilUnderPointer(*contentComponent));
}

testing::AssertionResult waitUntilUnderPointer(juce::Component& component)
{
    return WaitFor::state("the window of \"" + component.getName() + "\" on screen, under the pointer",
                          [&component]
                          {
                              if (component.getPeer() == nullptr || !component.isShowing())
                                  return false;
                              // Repeated on each poll, since a move sent before the window is
                              // ready may have no effect. A child under the pointer counts too, as
                              // the content may be covered by its widgets.
                              mouseMove(component, component.getLocalBounds().getCentre());
                              juce::Component* under =
                                  juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
                              return under != nullptr && (under == &component || component.isParentOf(under));
                          });
}

juce::Image Window::snapshot()
{
    return contentComponent->createComponentSnapshot(contentComponent->getLocalBounds(), true, 1.0f);
}

// The content alone can leave pixels transparent, so it is drawn over the window's background
// colour to give the picture a viewer would see.
juce::Image Window::shownSnapshot()
{
    const juce::Image drawn = snapshot();
    juce::Image picture(juce::Image::ARGB, drawn.getWidth(), drawn.getHeight(), false);
    juce::Graphics g(picture);
    g.fillAll(background);
    g.drawImageAt(drawn, 0, 0);
    return picture;
}

namespace
{
// Where the events of one gesture go: the window's peer and the point in it,
// worked out while the component exists. A press may delete the component
// (a button that closes its dialog) during the pump that follows it; the
// release still reaches the peer, while that exists, so the framework sees
// the button go up, and nothing touches the deleted component.
struct Aim
{
    juce::ComponentPeer* peer = nullptr;
    juce::Point<float> inPeer;
    juce::Point<int> screen;
};

Aim aimAt(juce::Component& component, juce::Point<int> point)
{
    Aim aim;
    aim.peer = component.getPeer();
    // A component without a window leaves the peer null, and deliver then does nothing.
    if (aim.peer != nullptr)
    {
        aim.inPeer = aim.peer->getComponent().getLocalPoint(&component, point).toFloat();
        aim.screen = component.localPointToGlobal(point);
    }
    return aim;
}

void deliver(const Aim& aim, juce::ModifierKeys mods, juce::int64 time = juce::Time::currentTimeMillis())
{
    // An earlier event of the same gesture may have closed the window. isValidPeer looks the
    // address up among the living peers, so a deleted one is not touched.
    if (aim.peer == nullptr || !juce::ComponentPeer::isValidPeer(aim.peer))
        return;
    // The framework asks the X server where the pointer is: keep it where the
    // event happens.
    moveRealPointer(aim.screen.x, aim.screen.y);
    // Code that asks for the current modifiers, and not for the event's own, must see the same
    // button state.
    juce::ModifierKeys::currentModifiers = mods;
    aim.peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, aim.inPeer, mods,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               time);
    pump(5);
}

const juce::ModifierKeys leftButton(juce::ModifierKeys::leftButtonModifier);
} // namespace

void sendMouse(juce::Component& component, juce::Point<int> point, juce::ModifierKeys mods, juce::int64 time)
{
    deliver(aimAt(component, point), mods, time);
}

void mouseMove(juce::Component& component, juce::Point<int> point)
{
    deliver(aimAt(component, point), {});
}

// Moves there first, then presses. The button stays down until a mouseUp or another event without
// buttons follows.
void mouseDown(juce::Component& component, juce::Point<int> point)
{
    const Aim aim = aimAt(component, point);
    deliver(aim, {});
    deliver(aim, leftButton);
}

void mouseUp(juce::Component& component, juce::Point<int> point)
{
    deliver(aimAt(component, point), {});
}

void click(juce::Component& component, juce::Point<int> point)
{
    // Aimed once for all three events, so the release needs nothing from the component after the
    // press.
    const Aim aim = aimAt(component, point);
    deliver(aim, {});
    deliver(aim, leftButton);
    deliver(aim, {});
}

void RecordingHost::enterModalComponent(juce::Component* component, bool beep)
{
    // Written down before the call is passed on, so nested modal calls appear in the order they
    // were made, for example "enter box quiet".
    modalCalls.push_back("enter " + component->getName() + (beep ? " beep" : " quiet"));
    WidgetHost::enterModalComponent(component, beep);
}

void RecordingHost::exitModalComponent(juce::Component* component)
{
    // The name is read first, in case leaving the modal state leads to the component's deletion.
    modalCalls.push_back("exit " + component->getName());
    WidgetHost::exitModalComponent(component);
}

// Keeps the message loop turning while the command runs, so this program can answer the input it
// sends. The result is false if the command does not start, does not end in time or exits with a
// code other than 0; a timeout also fails the test.
bool runWhilePumping(const juce::String& command)
{
    juce::ChildProcess process;
    if (!process.start(command))
        return false;
    const bool ended = WaitFor::state("the end of `" + command + "`", [&process] { return !process.isRunning(); });
    EXPECT_TRUE(ended);
    if (!ended)
    {
        process.kill();
        return false;
    }
    // Events the command sent just before it ended may still be queued; this gives them time to be
    // handled.
    pump(80);
    return process.getExitCode() == 0;
}

// One running timer is enough to say no: a slide may be over while its report is still to come, so
// timers, animation and pending updates must all be clear in the same poll.
testing::AssertionResult waitUntilAtRest(GenericImageList& list)
{
    return WaitFor::state("the image list at rest (no slide, no timer, no report pending)",
                          [&list]
                          {
                              for (int id : {GenericImageList::panelInPlaceTimer, GenericImageList::panelOutTimer,
                                             GenericImageList::reportTimer, GenericImageList::panelClosedTimer})
                                  if (list.isTimerRunning(id))
                                      return false;
                              return !list.isPanelAnimating() && !list.isUpdatePending();
                          });
}

void saveScreenshot(const juce::Image& image, const juce::String& name)
{
    const juce::String folder = juce::SystemStats::getEnvironmentVariable("ZOV_SCREENSHOT_DIR", {});
    if (folder.isEmpty())
        return;
    juce::File file = juce::File(folder).getChildFile(name + ".png");
    file.getParentDirectory().createDirectory();
    // FileOutputStream writes on at the end of an existing file, so an old picture has to go
    // first.
    file.deleteFile();
    juce::FileOutputStream out(file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream(image, out);
}
} // namespace WindowTest
