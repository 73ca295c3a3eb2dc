/*
 * Turns pointer events into pans and zooms of the view. A press records an anchor point and, for
 * two fingers, their distance; each accepted drag step hands the view the difference from the
 * anchor and then makes the new point the anchor. The release picks the double-click toggle or the
 * return to fit and clears the gesture, so a drag without a fresh press does nothing.
 */
#include "panels/SxPanTool.h"

#include <algorithm>
#include <cmath>

namespace
{
SxPoint wholePoint(const SxPointer& pointer)
{
    return {float(pointer.getX()), float(pointer.getY())};
}
} // namespace

SxPanTool::SxPanTool(const juce::String& toolName, const juce::Image& normal, const juce::Image& over,
                     const juce::Image& down)
    : SxTool(toolName, normal, over, down)
{
}

void SxPanTool::endGesture()
{
    gestureUnderway = false;
    lastPoint = {};
    panning = false;
    pinchDistance = 0.0f;
}

void SxPanTool::toolMouseDown(const SxPointer& pointer)
{
    gestureUnderway = false;
    if (view == nullptr)
        return;
    const std::vector<SxPointer> pointers = view->getActivePointers();
    if (pointers.size() == 2)
    {
        lastPoint = integerMidpoint(pointers[0], pointers[1]);
        pinchDistance = pointers[0].pressPosition.getDistanceFrom(pointers[1].pressPosition);
        gestureUnderway = true;
    }
    else if (pointers.size() == 1 && panEnabled)
    {
        lastPoint = wholePoint(pointer);
        gestureUnderway = true;
    }
}

void SxPanTool::toolMouseDrag(const SxPointer& pointer)
{
    if (view == nullptr || !gestureUnderway)
        return;
    const std::vector<SxPointer> pointers = view->getActivePointers();
    SxPoint newPoint;
    // Once panning is set, a drag back inside the dead zone still pans.
    if (panEnabled && pointers.size() == 1 && (pointer.getDistanceFromDragStart() > panThreshold || panning))
    {
        panning = true;
        newPoint = wholePoint(pointer);
    }
    else if (pointers.size() == 2 && pointer.source == 0)
    {
        const float distance = pointers[1].position.getDistanceFrom(pointers[0].position);
        // Two fingers pressed on one spot give no scale to compare with yet.
        if (pinchDistance > 0.0f)
        {
            // Each ratio is relative to the previous step and multiplies the view's current zoom:
            // fingers moving from 100 to 150 apart ask for 1.5 times, then 150 to 165 for 1.1
            // times.
            const float zoom = distance / pinchDistance * view->getZoom();
            view->zoomStepUpFrom(juce::jlimit(minimumPinchZoom, maximumPinchZoom, zoom), false);
        }
        pinchDistance = distance;
        newPoint = integerMidpoint(pointers[0], pointers[1]);
    }
    else
    {
        return;
    }
    SxPoint step = newPoint - lastPoint;
    view->constrainPan(step);
    lastPoint = newPoint;
}

void SxPanTool::toolMouseUp(const SxPointer& pointer)
{
    if (view == nullptr)
    {
        endGesture();
        return;
    }
    const float fit85 = fitZoom(0.85f);
    const float zoom = view->getZoom();
    if (pointer.clicks >= 2)
    {
        // With fit85 at 0.5, a zoom of 0.45 lies within 0.1 of it and goes to 1.0; a double click
        // at 1.0 fits again.
        if (zoom >= fit85 + 0.1f || zoom <= fit85 - 0.1f)
            view->zoomToFit(true);
        else
            view->animateZoomTo(2.0f * fit85, pointer.position, true);
    }
    else if (gestureUnderway && view->getActivePointers().size() == 1)
    {
        // One finger of a two-finger gesture lifted: a picture zoomed out
        // below the comfortable size goes back to fit.
        if (fit85 >= zoom)
            view->zoomToFit(true);
    }
    endGesture();
}
