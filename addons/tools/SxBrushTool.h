#pragma once

#include "addons/tools/SxDabBrushTool.h"

#include <vector>

class SxBrushTool;
class SxBrushLineTool;

// What a mask-painting brush asks of its owner. The tool never owns it.
class SxBrushToolCallback
{
public:
    virtual ~SxBrushToolCallback() = default;
    // The mask the tool paints into (null: nothing to paint).
    virtual SxImageAlphaByte* getBrushMask() { return nullptr; }
    // Where a dab for this image point goes.
    virtual SxPoint mapBrushPoint(SxPoint imagePoint) { return imagePoint; }
    // The distance between dabs, in image pixels, for a tip of that width.
    virtual float getDabSpacing(float tipWidth) { return tipWidth * 0.125f; }
    virtual void brushStrokeEnded(SxBrushTool* tool) { (void)tool; }
    // Held while a dab is painted into the mask, so that a render on another
    // thread can copy the mask whole (null: no lock).
    virtual juce::CriticalSection* getBrushMaskLock() { return nullptr; }
};

// The owner of a line tool: it is told each new point and paints and keeps
// the strokes itself.
class SxBrushLineToolCallback : public SxBrushToolCallback
{
public:
    float getDabSpacing(float tipWidth) override { return tipWidth / 5.0f; }
    // A new point of the stroke after the previous one (both image points);
    // the first point of a stroke comes as its own previous point.
    virtual void strokeSegmentAdded(SxBrushLineTool* tool, SxPoint point, SxPoint previous, SxBrush& brush,
                                    bool erase)
    {
        (void)tool, (void)point, (void)previous, (void)brush, (void)erase;
    }
    virtual void paintStrokeOverlay(SxBrushLineTool* tool, juce::Graphics& g, SxToolView* view,
                                    const PixelBox& imageArea)
    {
        (void)tool, (void)g, (void)view, (void)imageArea;
    }
    virtual void strokeEnded(SxBrushLineTool* tool, const std::vector<SxPoint>& points) { (void)tool, (void)points; }
    // Whether the tool renders the area its points touch at once.
    virtual bool shouldRepaintStrokeArea() { return true; }
};

// The canvas tool that paints into (or erases from) its owner's alpha mask
// along pointer drags, and draws its own brush-outline cursor on the view.
class SxBrushTool : public SxDabBrushTool
{
public:
    SxBrushTool(const juce::String& toolName, const juce::Image& normal, const juce::Image& over,
                const juce::Image& down, bool eraseMode);
    ~SxBrushTool() override;

    // Also clears where a larger old cursor was drawn.
    void setBrushSize(float size) override;

    void updateToolCursor() override;
    void paintOverImage(juce::Graphics& g, const PixelBox& imageArea) override;
    void toolMouseDown(const SxPointer& pointer) override;
    void toolMouseDrag(const SxPointer& pointer) override;
    void toolMouseUp(const SxPointer& pointer) override;
    void toolMouseMove(const SxPointer& pointer) override;
    void toolMouseEnter(const SxPointer& pointer) override;
    void toolMouseExit(const SxPointer& pointer) override;

    // The drawn cursor (twice its size on screen) and where the pointer was
    // last seen on the view ((-1000, -1000): not on it).
    const juce::Image& getCursorPicture() const { return cursorPicture; }
    SxPoint getLastPointerPosition() const { return lastPointer; }
    SxPoint getLastDabPoint() const { return lastDabPoint; }
    bool isPinching() const { return pinching; }

    SxBrushToolCallback* callback = nullptr; // not owned
    // Recomputes the diameter from the view zoom at each press.
    bool constantScreenSize = false;
    // The cursor is a ring; false: the brush tip itself.
    bool ringCursor = true;
    // No red mask overlay while painting.
    bool hideMaskOverlay = false;

protected:
    // Cursor tracking: repaints around the old and the new position.
    void trackPointer(SxPoint viewPosition);
    void drawCursor(juce::Graphics& g);

    SxPoint lastPointer{-1000.0f, -1000.0f};
    SxRef<SxImageRgbaBytes> cursorImage;
    juce::Image cursorPicture;

private:
    // One dab at an image point; the square it touched.
    PixelBox paintDab(SxPoint p);
    // The red overlay is on the view while this is set.
    bool overlayShown = false;
};

// A brush tool that paints nothing itself: it records each stroke as image
// points, spacing apart, and reports every new point and the stroke's end to
// its owner, which paints and keeps the strokes.
class SxBrushLineTool : public SxBrushTool
{
public:
    SxBrushLineTool(const juce::String& toolName, const juce::Image& normal, const juce::Image& over,
                    const juce::Image& down, bool eraseMode);
    ~SxBrushLineTool() override;

    void setSelected(bool isNowSelected) override;
    void paintOverImage(juce::Graphics& g, const PixelBox& imageArea) override;
    void beginStroke(int x, int y) override;
    void continueStroke(int x, int y) override;
    void endStroke(int x, int y) override;
    void toolMouseDown(const SxPointer& pointer) override;
    void toolMouseDrag(const SxPointer& pointer) override;
    void toolMouseUp(const SxPointer& pointer) override;

    // The stroke so far; the owner may empty it.
    std::vector<SxPoint> points;
    SxBrushLineToolCallback* lineCallback = nullptr; // not owned; the only callback this tool uses

private:
    void startAt(SxPoint viewPosition);
    void continueTo(SxPoint viewPosition);
    void finishAt(SxPoint viewPosition);
    float touchedHalf();
    void render(const PixelBox& box);

    bool lineButtonDown = false;
    bool moved = false;
};
