#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Input for the list, scroller and pop-over tests that the shared helpers do
// not send: drags with chosen event times (so that a flick's speed is known)
// and key presses, all through the window's peer as the real events arrive.
namespace WidgetInput
{
// A button-down move to the point, stamped with the given time in ms.
void dragTo(juce::Component& component, juce::Point<int> point, juce::int64 time);
void pressAt(juce::Component& component, juce::Point<int> point, juce::int64 time);
void releaseAt(juce::Component& component, juce::Point<int> point, juce::int64 time);

// A key press delivered to whatever the window routes keys to.
bool pressKey(juce::Component& anyComponentInWindow, const juce::KeyPress& key);

// The colour at a point of a snapshot of the component's window content.
juce::Colour pixelAt(juce::Component& windowContent, juce::Point<int> point);
} // namespace WidgetInput
