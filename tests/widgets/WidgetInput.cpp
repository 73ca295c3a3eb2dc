#include "WidgetInput.h"

#include "WindowTestSupport.h"

namespace WidgetInput
{
namespace
{
void send(juce::Component& component, juce::Point<int> point, juce::ModifierKeys mods, juce::int64 time)
{
    juce::ComponentPeer* peer = component.getPeer();
    if (peer == nullptr)
        return;
    const auto inPeer = peer->getComponent().getLocalPoint(&component, point).toFloat();
    // Buttons ask where the real pointer is while dragging: move it along.
    juce::Desktop::setMousePosition(component.localPointToGlobal(point));
    juce::ModifierKeys::currentModifiers = mods;
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, inPeer, mods,
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    WindowTest::pump(2);
}

const juce::ModifierKeys leftButton(juce::ModifierKeys::leftButtonModifier);
} // namespace

void dragTo(juce::Component& component, juce::Point<int> point, juce::int64 time)
{
    send(component, point, leftButton, time);
}

void pressAt(juce::Component& component, juce::Point<int> point, juce::int64 time)
{
    send(component, point, {}, time);
    send(component, point, leftButton, time);
}

void releaseAt(juce::Component& component, juce::Point<int> point, juce::int64 time)
{
    send(component, point, {}, time);
}

bool pressKey(juce::Component& anyComponentInWindow, const juce::KeyPress& key)
{
    juce::ComponentPeer* peer = anyComponentInWindow.getPeer();
    if (peer == nullptr)
        return false;
    const bool used = peer->handleKeyPress(key);
    WindowTest::pump(5);
    return used;
}

juce::Colour pixelAt(juce::Component& windowContent, juce::Point<int> point)
{
    const juce::Image image = windowContent.createComponentSnapshot(windowContent.getLocalBounds(), true, 1.0f);
    return image.getPixelAt(point.x, point.y);
}
} // namespace WidgetInput
