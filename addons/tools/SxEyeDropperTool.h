#pragma once

#include "effects/layers/SxTool.h"
#include "imaging/SxArgbColor.h"

class SxEyeDropperTool;
class SxClickTool;

// The owner of an eyedropper: told where the user released, and asked for
// the colour under the pointer.
class SxEyeDropperToolCallback
{
public:
    virtual ~SxEyeDropperToolCallback() = default;
    // The image point of a release; the owner samples the colour itself.
    virtual void colourPicked(SxEyeDropperTool* tool, SxPoint imagePoint, bool shiftHeld) = 0;
    virtual void paintPickerOverlay(SxEyeDropperTool* tool, juce::Graphics& g, SxToolView* view,
                                    const PixelBox& imageArea)
    {
        (void)tool, (void)g, (void)view, (void)imageArea;
    }
    // The working image's pixel at the point; the point is moved inside the
    // image first (written back). Transparent black without a working image.
    virtual SxArgbColor sampleColourAt(SxEyeDropperTool* tool, SxPoint& imagePoint);
};

// The canvas tool that picks a colour: an eyedropper cursor and a swatch of
// the colour under the pointer while active, each release reported to the
// owner as an image point.
class SxEyeDropperTool : public SxTool
{
public:
    SxEyeDropperTool(const juce::String& toolName, const juce::Image& normal, const juce::Image& over,
                     const juce::Image& down, SxEyeDropperToolCallback* callback);
    ~SxEyeDropperTool() override;

    void setSelected(bool isNowSelected) override;
    void paintOverImage(juce::Graphics& g, const PixelBox& imageArea) override;
    void toolMouseUp(const SxPointer& pointer) override;
    void toolMouseMove(const SxPointer& pointer) override;
    // A press or drag does nothing: only the release picks.
    void toolMouseDown(const SxPointer& pointer) override { (void)pointer; }
    void toolMouseDrag(const SxPointer& pointer) override { (void)pointer; }

    // Where the swatch circle goes for a pointer at that view position, and
    // whether one is drawn at all.
    bool swatchBounds(juce::Point<int> pointer, juce::Rectangle<int>& bounds) const;
    juce::Point<int> getLastPointerPosition() const { return lastPointer; }

    SxEyeDropperToolCallback* const callback; // not owned

    static constexpr int swatchSize = 30;

private:
    juce::Point<int> lastPointer;
    juce::Image cursorImage; // loaded at the first switch-on
};

// The owner of a click tool.
class SxClickToolCallback
{
public:
    virtual ~SxClickToolCallback() = default;
    virtual void toolClicked(SxClickTool* tool, SxPoint imagePoint, bool shiftHeld) = 0;
};

// A canvas tool that only reports each release on the view, as an image
// point, to its owner; two fingers still pinch-zoom through the base.
class SxClickTool : public SxTool
{
public:
    SxClickTool(const juce::String& toolName, const juce::Image& normal, const juce::Image& over,
                const juce::Image& down, SxClickToolCallback* callback);
    ~SxClickTool() override;

    void toolMouseUp(const SxPointer& pointer) override;

    SxClickToolCallback* const callback; // not owned
};
