#pragma once

#include "effects/layers/SxTool.h"

// The tool that moves the picture inside the view: a one-finger drag pans it
// once the pointer has left an 8-pixel dead zone, two fingers zoom it, and a
// double click toggles between the fit zoom and twice that.
class SxPanTool : public SxTool
{
public:
    SxPanTool(const juce::String& toolName, const juce::Image& normal, const juce::Image& over,
              const juce::Image& down);

    void toolMouseDown(const SxPointer& pointer) override;
    void toolMouseDrag(const SxPointer& pointer) override;
    void toolMouseUp(const SxPointer& pointer) override;

    // Off: one finger does nothing; two fingers still zoom.
    void setPanEnabled(bool enabled) { panEnabled = enabled; }
    bool isPanEnabled() const { return panEnabled; }

    // Beyond this many view pixels from the press a drag starts to pan.
    static constexpr int panThreshold = 8;
    static constexpr float minimumPinchZoom = 0.125f;
    static constexpr float maximumPinchZoom = 3.0f;

private:
    void endGesture();

    bool panEnabled = true;
    // A gesture is under way from the press on; its anchor is lastPoint. A
    // flag of its own, so that a press on the view's first row or column
    // counts too.
    bool gestureUnderway = false;
    SxPoint lastPoint;
    bool panning = false;
    float pinchDistance = 0.0f;
};
