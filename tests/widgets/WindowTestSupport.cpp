#include "WindowTestSupport.h"

#include "support/RealPointer.h"

#include <algorithm>

namespace WindowTest
{
void pump(int milliseconds)
{
    // In short slices, each after waking the framework's X connection, so
    // that real input it has already read is handled in time.
    const auto end = juce::Time::getMillisecondCounter() + juce::uint32(std::max(0, milliseconds));
    do
    {
        if (juce::ComponentPeer::getNumPeers() > 0)
            wakeWindowConnection(reinterpret_cast<unsigned long>(juce::ComponentPeer::getPeer(0)->getNativeHandle()));
        const auto now = juce::Time::getMillisecondCounter();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(int(std::min<juce::uint32>(end - std::min(end, now), 10)));
    } while (juce::Time::getMillisecondCounter() < end);
}

bool pumpUntil(const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + juce::uint32(timeoutMilliseconds);
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return condition();
        pump(10);
    }
    return true;
}

namespace
{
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
    contentComponent = content.get();
    window->setContentOwned(content.release(), true);
    window->setTopLeftPosition(20, 20);
    window->setVisible(true);
    waitUntilShown();
}

Window::~Window()
{
    window.reset();
    pump(20);
}

void Window::waitUntilShown()
{
    pumpUntil([this] { return window->isOnDesktop() && window->getPeer() != nullptr && window->isShowing(); });
    pump(100);
    // Mouse events find their component by screen position, which is only
    // right once the X server has placed the window: move the pointer in
    // until it lands on the content.
    pumpUntil(
        [this]
        {
            mouseMove(*contentComponent, contentComponent->getLocalBounds().getCentre());
            juce::Component* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
            return under != nullptr && (under == contentComponent || contentComponent->isParentOf(under));
        });
}

juce::Image Window::snapshot()
{
    return contentComponent->createComponentSnapshot(contentComponent->getLocalBounds(), true, 1.0f);
}

juce::Image Window::shownSnapshot()
{
    const juce::Image drawn = snapshot();
    juce::Image picture(juce::Image::ARGB, drawn.getWidth(), drawn.getHeight(), false);
    juce::Graphics g(picture);
    g.fillAll(background);
    g.drawImageAt(drawn, 0, 0);
    return picture;
}

void sendMouse(juce::Component& component, juce::Point<int> point, juce::ModifierKeys mods, juce::int64 time)
{
    juce::ComponentPeer* peer = component.getPeer();
    if (peer == nullptr)
        return;
    const auto inPeer = peer->getComponent().getLocalPoint(&component, point).toFloat();
    // The framework asks the X server where the pointer is: keep it where the
    // event happens.
    const juce::Point<int> screen = component.localPointToGlobal(point);
    moveRealPointer(screen.x, screen.y);
    juce::ModifierKeys::currentModifiers = mods;
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, inPeer, mods,
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    pump(5);
}

namespace
{
void send(juce::Component& component, juce::Point<int> point, juce::ModifierKeys mods)
{
    sendMouse(component, point, mods);
}
} // namespace

void mouseMove(juce::Component& component, juce::Point<int> point)
{
    send(component, point, {});
}

void mouseDown(juce::Component& component, juce::Point<int> point)
{
    send(component, point, {});
    send(component, point, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
}

void mouseUp(juce::Component& component, juce::Point<int> point)
{
    send(component, point, {});
}

void click(juce::Component& component, juce::Point<int> point)
{
    mouseDown(component, point);
    mouseUp(component, point);
}

void RecordingHost::enterModalComponent(juce::Component* component, bool beep)
{
    modalCalls.push_back("enter " + component->getName() + (beep ? " beep" : " quiet"));
    WidgetHost::enterModalComponent(component, beep);
}

void RecordingHost::exitModalComponent(juce::Component* component)
{
    modalCalls.push_back("exit " + component->getName());
    WidgetHost::exitModalComponent(component);
}

bool runWhilePumping(const juce::String& command)
{
    juce::ChildProcess process;
    if (!process.start(command))
        return false;
    while (process.isRunning())
        pump(10);
    pump(80);
    return process.getExitCode() == 0;
}

void saveScreenshot(const juce::Image& image, const juce::String& name)
{
    const juce::String folder = juce::SystemStats::getEnvironmentVariable("ZOV_SCREENSHOT_DIR", {});
    if (folder.isEmpty())
        return;
    juce::File file = juce::File(folder).getChildFile(name + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out(file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream(image, out);
}
} // namespace WindowTest
