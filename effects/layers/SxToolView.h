#pragma once

#include "effects/layers/SxPointer.h"
#include "imaging/SxPoint.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class SxTool;

// What a canvas tool needs of the image view it works on. The application's
// view implements it; the tools sit below the application and see nothing else.
class SxToolView
{
public:
    // The component the view draws in: its size, its cursor, its repaints.
    virtual juce::Component& getViewComponent() = 0;
    // A copy of the pointers pressed on the view, the first pressed first.
    virtual std::vector<SxPointer> getActivePointers() const = 0;

    // The tool the view routes pointers to and lets paint (null: none).
    virtual SxTool* getCurrentTool() const = 0;
    virtual void setCurrentTool(SxTool* tool) = 0;

    // View pixels per image pixel, and the shown image's size ((0, 0): none).
    virtual float getZoom() const = 0;
    virtual SxPoint getImageSize() const = 0;
    virtual SxPoint imageToView(SxPoint point) const = 0;
    virtual SxPoint viewToImage(SxPoint point) const = 0;

    // The zoom ladder's step at or above factor.
    virtual void zoomStepUpFrom(float factor, bool animate) = 0;
    // Zooms to factor around a view point.
    virtual void animateZoomTo(float factor, SxPoint viewPoint, bool animate) = 0;
    virtual void zoomToFit(bool animate) = 0;
    // Moves the picture by step, limited so that some of it stays in view;
    // step is changed to the part that was not taken.
    virtual void constrainPan(SxPoint& step) = 0;

    // Touch-screen hosts: the tools' own two-finger zoom is live only there.
    virtual bool isTouchMode() const { return false; }

protected:
    ~SxToolView() = default;
};
