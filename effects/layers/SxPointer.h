#pragma once

#include "imaging/SxPoint.h"

#include <juce_gui_basics/juce_gui_basics.h>

// One pressed pointer as the canvas tools see it, in the image view's own
// coordinates. The view makes one from every framework mouse event; tests
// build them directly, which is how two-finger gestures are driven on a system
// whose framework delivers a single mouse.
struct SxPointer
{
    int source = 0; // index of the input source (finger) that made the event
    SxPoint position;
    SxPoint pressPosition; // where this pointer went down
    int clicks = 1;
    juce::ModifierKeys modifiers;
    bool moved = false; // dragged since the press

    // Whole view pixels, rounded as the framework rounds its event positions.
    int getX() const { return juce::roundToInt(position.x); }
    int getY() const { return juce::roundToInt(position.y); }
    juce::Point<int> getPoint() const { return {getX(), getY()}; }
    // The framework's rounded distance from the press.
    int getDistanceFromDragStart() const { return juce::roundToInt(pressPosition.getDistanceFrom(position)); }

    static SxPointer fromMouseEvent(const juce::MouseEvent& event)
    {
        SxPointer pointer;
        pointer.source = event.source.getIndex();
        pointer.position = event.position;
        pointer.pressPosition = event.mouseDownPosition;
        pointer.clicks = event.getNumberOfClicks();
        pointer.modifiers = event.mods;
        pointer.moved = event.mouseWasDraggedSinceMouseDown();
        return pointer;
    }
};

// Two fingers' midpoint in whole view pixels, halves truncated: where a
// two-finger gesture is anchored.
inline SxPoint integerMidpoint(const SxPointer& a, const SxPointer& b)
{
    return {float((a.getX() + b.getX()) / 2), float((a.getY() + b.getY()) / 2)};
}
