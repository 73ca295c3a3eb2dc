/*
 * Lets a test drive an SxTool by hand and read back what the tool did. The test sets tool and
 * passes SxPointer records to pointerDown, pointerDrag and pointerUp; these update the pointer
 * list first and then hand the event to the tool if it is selected. The tool answers through the
 * SxToolView overrides, which work on the shared zoom, offset and imageSize. Finger builds the
 * records, so that one gesture keeps its source and press position throughout.
 */
#pragma once

#include "effects/layers/SxTool.h"
#include "effects/layers/SxToolView.h"

#include <algorithm>
#include <vector>

// A plain image view for the tool tests: a picture of a given size at a
// zoom and offset, the pointer list kept and routed as the application's
// view keeps and routes it, and the zoom requests the tools make recorded
// before anything snaps them to a ladder.
class ToolTestView : public juce::Component, public SxToolView
{
public:
    juce::Component& getViewComponent() override { return *this; }
    std::vector<SxPointer> getActivePointers() const override { return pointers; }
    SxTool* getCurrentTool() const override { return tool; }
    void setCurrentTool(SxTool* newTool) override { tool = newTool; }
    float getZoom() const override { return zoom; }
    SxPoint getImageSize() const override { return imageSize; }
    // At zoom 2 and offset (10, 20), image point (100, 50) lands at view point (210, 120);
    // viewToImage undoes this and needs a zoom other than 0.
    SxPoint imageToView(SxPoint p) const override { return p * zoom + offset; }
    SxPoint viewToImage(SxPoint p) const override { return (p - offset) / zoom; }
    bool isTouchMode() const override { return touch; }

    void zoomStepUpFrom(float factor, bool animate) override
    {
        zoomRequests.push_back(factor);
        (void)animate;
        zoom = factor;
    }
    void animateZoomTo(float factor, SxPoint viewPoint, bool animate) override
    {
        animatedZoom = factor;
        animatedAround = viewPoint;
        (void)animate;
        // The zoom jumps at once and offset stays, so viewPoint is recorded but not held in place.
        zoom = factor;
    }
    void zoomToFit(bool animate) override
    {
        ++fits;
        (void)animate;
        // The smaller ratio wins so that both sides fit: a 1000x400 view of a 1000x800 picture
        // gives min(0.95, 0.475) = 0.475. The component needs a size first, or the zoom becomes 0.
        zoom = std::min(float(getWidth()) * 0.95f / imageSize.x, float(getHeight()) * 0.95f / imageSize.y);
    }
    // Also performs the pan. An axis that would pass its limit is set to the limit and its step
    // zeroed, which the caller sees: at width 500, offset 400 and step 100, offset becomes 455 and
    // step 0.
    void constrainPan(SxPoint& step) override
    {
        // The picture keeps 45 pixels in view on every side.
        const float w = float(getWidth()), h = float(getHeight());
        if (step.x + offset.x >= w - 45.0f)
            step.x = 0.0f, offset.x = w - 45.0f;
        if (imageSize.x * zoom + step.x + offset.x <= 45.0f)
            step.x = 0.0f, offset.x = 45.0f - imageSize.x * zoom;
        if (step.y + offset.y >= h - 45.0f)
            step.y = 0.0f, offset.y = h - 45.0f;
        if (imageSize.y * zoom + step.y + offset.y <= 45.0f)
            step.y = 0.0f, offset.y = 45.0f - imageSize.y * zoom;
        offset += step;
    }

    // Routing as the application's view does it.
    void pointerDown(const SxPointer& p)
    {
        pointers.push_back(p);
        if (forward())
            tool->toolMouseDown(p);
    }
    void pointerDrag(const SxPointer& p)
    {
        for (SxPointer& entry : pointers)
            if (entry.source == p.source)
                entry = p;
        if (forward())
            tool->toolMouseDrag(p);
    }
    void pointerUp(const SxPointer& p)
    {
        // The last pointer goes whatever its source; among several, the source decides. Removal
        // comes before toolMouseUp, so the tool sees only the pointers still down.
        if (pointers.size() < 2)
        {
            if (!pointers.empty())
                pointers.pop_back();
        }
        else
        {
            pointers.erase(std::remove_if(pointers.begin(), pointers.end(),
                                          [&p](const SxPointer& e) { return e.source == p.source; }),
                           pointers.end());
        }
        if (forward())
            tool->toolMouseUp(p);
    }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colours::black);
        // The box's far edges are inclusive, hence the -1: 1000 pixels from offset 0 end at 999.
        if (forward())
            tool->paintOverImage(g, PixelBox(offset.x, offset.y, offset.x + imageSize.x * zoom - 1.0f,
                                             offset.y + imageSize.y * zoom - 1.0f));
    }

    SxTool* tool = nullptr;
    std::vector<SxPointer> pointers;
    SxPoint imageSize{1000.0f, 800.0f};
    float zoom = 1.0f;
    SxPoint offset;
    std::vector<float> zoomRequests;
    float animatedZoom = 0.0f;
    SxPoint animatedAround;
    int fits = 0;
    bool touch = false;

private:
    bool forward()
    {
        if (tool == nullptr || !tool->isSelected())
            return false;
        // Set before every forwarded call, so the tool's callbacks reach this view.
        tool->setView(this);
        return true;
    }
};

// Pointer records as a finger or the mouse makes them.
struct Finger
{
    Finger(int sourceIndex = 0, SxPoint pressed = {}, int clickCount = 1, juce::ModifierKeys keys = {})
        : source(sourceIndex), pressedAt(pressed), clicks(clickCount), modifiers(keys)
    {
    }

    int source = 0;
    SxPoint pressedAt;
    int clicks = 1;
    juce::ModifierKeys modifiers;

    SxPointer at(SxPoint position, bool moved = true) const
    {
        SxPointer p;
        p.source = source;
        p.position = position;
        p.pressPosition = pressedAt;
        p.clicks = clicks;
        p.modifiers = modifiers;
        p.moved = moved;
        return p;
    }
    SxPointer press() const { return at(pressedAt, false); }
};
