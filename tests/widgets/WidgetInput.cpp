/*
 * Turns drags, presses, releases and keys into events on a window's peer, the mouse ones by way of
 * sendMouse with the caller's time stamp.
 */
#include "WidgetInput.h"

#include "WindowTestSupport.h"

namespace WidgetInput
{
namespace
{
const juce::ModifierKeys leftButton(juce::ModifierKeys::leftButtonModifier);
} // namespace

void dragTo(juce::Component& component, juce::Point<int> point, juce::int64 time)
{
    WindowTest::sendMouse(component, point, leftButton, time);
}

void pressAt(juce::Component& component, juce::Point<int> point, juce::int64 time)
{
    // The pointer arrives with no button down first, so the press is a fresh one at this point and
    // not part of a drag.
    WindowTest::sendMouse(component, point, {}, time);
    WindowTest::sendMouse(component, point, leftButton, time);
}

void releaseAt(juce::Component& component, juce::Point<int> point, juce::int64 time)
{
    WindowTest::sendMouse(component, point, {}, time);
}

bool pressKey(juce::Component& anyComponentInWindow, const juce::KeyPress& key)
{
    juce::ComponentPeer* peer = anyComponentInWindow.getPeer();
    if (peer == nullptr)
        return false;
    // False means either no window or a key nobody used.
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
