#pragma once

#include "addons/tools/SxBrushTool.h"
#include "addons/tools/SxDabBrushTool.h"
#include "imaging/SxArgbColor.h"

// The owner of a colour brush: the image the brush paints into and shows.
class SxColorBrushToolCallback : public SxBrushToolCallback
{
public:
    virtual SxImageRgbaBytes* getPaintImage() { return nullptr; }
};

// The canvas tool that paints one colour into (or erases the alpha of) its
// owner's colour image along pointer drags. Its cursor is a real mouse cursor
// made from the brush tip.
class SxColorBrushTool : public SxDabBrushTool
{
public:
    SxColorBrushTool(const juce::String& toolName, const juce::Image& normal, const juce::Image& over,
                     const juce::Image& down, bool eraseMode);
    ~SxColorBrushTool() override;

    // The colour alone: no rebuild.
    void setBrushColour(SxArgbColor colour) { brushColour = colour; }
    SxArgbColor getBrushColour() const { return brushColour; }

    void updateToolCursor() override;
    void paintOverImage(juce::Graphics& g, const PixelBox& imageArea) override;
    void toolMouseDown(const SxPointer& pointer) override;
    void toolMouseDrag(const SxPointer& pointer) override;
    void toolMouseUp(const SxPointer& pointer) override;

    SxColorBrushToolCallback* callback = nullptr; // not owned
    bool hidePaintOverlay = false;

private:
    // One dab at an image point; the square it touched (empty: nothing painted).
    PixelBox paintDab(SxPoint p);

    SxArgbColor brushColour{255, 255, 0, 0};
};
