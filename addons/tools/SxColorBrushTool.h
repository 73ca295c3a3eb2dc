#pragma once

#include "addons/tools/SxBrushTool.h"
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
class SxColorBrushTool : public SxTool
{
public:
    SxColorBrushTool(const juce::String& toolName, const juce::Image& normal, const juce::Image& over,
                     const juce::Image& down, bool eraseMode);
    ~SxColorBrushTool() override;

    // Each rebuilds the brush and, while the tool is on a view, the cursor.
    void setBrushOpacity(float opacity);
    void setBrushSize(float size);
    void setBrushSoftness(float softness);
    // The colour alone: no rebuild.
    void setBrushColour(SxArgbColor colour) { brushColour = colour; }

    SxArgbColor getBrushColour() const { return brushColour; }
    SxBrush& getBrush() { return *brush; }

    void updateToolCursor() override;
    void setSelected(bool isNowSelected) override;
    void paintOverImage(juce::Graphics& g, const PixelBox& imageArea) override;
    void toolMouseDown(const SxPointer& pointer) override;
    void toolMouseDrag(const SxPointer& pointer) override;
    void toolMouseUp(const SxPointer& pointer) override;

    SxColorBrushToolCallback* callback = nullptr; // not owned
    bool hidePaintOverlay = false;
    juce::Button* companions[2] = {nullptr, nullptr}; // told the selected state (not owned)

private:
    void rebuildBrush();
    // One dab at an image point; the square it touched (empty: nothing painted).
    PixelBox paintDab(SxPoint p);
    size_t pointerCount() const;

    std::unique_ptr<SxBrush> brush;
    SxPoint lastDabPoint;
    bool pinching = false;
    SxArgbColor brushColour{255, 255, 0, 0};
    float brushOpacity = 0.5f;
    float brushSize = 40.0f;
    float brushSoftness = 1.0f;
    bool eraseMode;
    bool buttonDown = false;
    bool draggedSinceDown = false;
};
