#pragma once

#include "effects/layers/SxEllipseToolCallback.h"
#include "effects/layers/SxTool.h"
#include "imaging/DetailEllipse.h"

// The canvas tool that places, moves, resizes and turns the detail ellipses.
// It edits its owner's list in place (under detailEllipsesLock, which the
// render takes while it reads the list), draws every outline over the view and
// five handles on the selected ellipse. A press on a handle or inside the
// selected ellipse starts an edit, a press inside another ellipse selects it,
// a click on empty canvas hides or shows the outlines.
class SxEllipseTool : public SxTool
{
public:
    SxEllipseTool(const juce::String& toolName, const juce::Image& normal, const juce::Image& over,
                  const juce::Image& down);

    // Appends a copy as the only selected ellipse, below the maximum count.
    void addEllipse(const DetailEllipse& ellipse);
    // Removes the selected ellipses and selects the first one left; the last
    // ellipse goes only when forced.
    void removeSelectedEllipse(bool force);

    void setSelected(bool isNowSelected) override;
    void paintOverImage(juce::Graphics& g, const PixelBox& imageArea) override;
    void toolMouseDown(const SxPointer& pointer) override;
    void toolMouseDrag(const SxPointer& pointer) override;
    void toolMouseUp(const SxPointer& pointer) override;

    int getMaximumCount() const { return maximumCount; }

    // What a press started.
    enum HandleMode
    {
        side0Mode = 0, // the y axis' end at -radius y
        side1Mode = 1, // the x axis' end at +radius x
        side2Mode = 2,
        side3Mode = 3,
        moveMode = 5,
        idleMode = 10,
        selectionChangedMode = 12
    };
    int getHandleMode() const { return handleMode; }

    // Hit radius of a handle, in view pixels; the smallest radius a drag
    // sets, in image pixels.
    static constexpr float handleHitRadius = 30.0f;
    static constexpr float minimumRadius = 20.0f;

    SxEllipseToolCallback* callback = nullptr; // not owned; set by the owner

private:
    std::vector<DetailEllipse>* ellipses() const;
    void reportChange();

    int maximumCount = 4;
    int handleMode = idleMode;
    bool pinching = false;
    bool pressed = false;
    // The record the press picked: drags and the release act on it.
    int editedIndex = -1;
    DetailEllipse pressSnapshot;
    SxPoint moveOffset;
    SxPoint pressPoint;
};
