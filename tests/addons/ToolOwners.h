#pragma once

#include "addons/tools/SxBrushTool.h"
#include "addons/tools/SxColorBrushTool.h"
#include "addons/tools/SxEyeDropperTool.h"
#include "effects/layers/LayerHost.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImagePixelOps.h"
#include "painting/brushes/BrushDabs.h"

#include "panels/ToolTestView.h"

#include <vector>

// Small owners of the canvas tools, as an add-on would be: they hand the
// tools an image and record what the tools report.

inline Finger fingerAt(int source, SxPoint pressedAt)
{
    Finger finger;
    finger.source = source;
    finger.pressedAt = pressedAt;
    return finger;
}

// Records the renders the tools ask for and answers with a working image.
struct RecordingLayerHost : LayerHost
{
    // The installed host is shared by the whole program, and the destructor installs null, not the
    // host that was there before. Keep one of these alive at a time.
    RecordingLayerHost() { LayerHost::install(this); }
    ~RecordingLayerHost() override { LayerHost::install(nullptr); }
    void renderRegionNow(const PixelBox& region, bool callerFlag) override
    {
        (void)callerFlag;
        renders.push_back(region);
    }
    bool activateTool(SxTool* tool, bool flag) override
    {
        (void)flag;
        activations.push_back(tool);
        // Activation is accepted without selecting the tool; a test selects it through ToolOnView.
        return true;
    }
    SxImageRgbaBytes* getWorkingImage() override { return workingImage; }

    std::vector<PixelBox> renders;
    std::vector<SxTool*> activations;
    SxImageRgbaBytes* workingImage = nullptr;
};

struct MaskOwner : SxBrushToolCallback
{
    explicit MaskOwner(int width = 400, int height = 300) : mask(width, height) {}
    SxImageAlphaByte* getBrushMask() override { return &mask; }
    // With the default, a tip 24 wide gives a spacing of 3. A test may set 0 or a small negative
    // spacing and have it passed on unchanged, which is why the marker lies so far below zero.
    float getDabSpacing(float tipWidth) override { return spacing < -1e6f ? tipWidth * 0.125f : spacing; }
    void brushStrokeEnded(SxBrushTool*) override { ++strokesEnded; }

    SxImageAlphaByte mask;
    float spacing = -1e9f; // below -1e6: the default
    int strokesEnded = 0;
};

struct LineOwner : SxBrushLineToolCallback
{
    struct Segment
    {
        SxPoint point, previous;
    };
    void strokeSegmentAdded(SxBrushLineTool*, SxPoint point, SxPoint previous, SxBrush&, bool) override
    {
        segments.push_back({point, previous});
    }
    void strokeEnded(SxBrushLineTool*, const std::vector<SxPoint>& points) override { ended.push_back(points); }
    float getDabSpacing(float tipWidth) override
    {
        // Unlike the other owners, the default here comes from the callback's own base version, so
        // that one is exercised too.
        return spacing < -1e6f ? SxBrushLineToolCallback::getDabSpacing(tipWidth) : spacing;
    }

    std::vector<Segment> segments;
    std::vector<std::vector<SxPoint>> ended;
    float spacing = -1e9f;
};

struct PaintOwner : SxColorBrushToolCallback
{
    PaintOwner() : image(400, 300) { clear(image); }
    SxImageRgbaBytes* getPaintImage() override { return &image; }
    float getDabSpacing(float tipWidth) override { return spacing < -1e6f ? tipWidth * 0.125f : spacing; }
    SxImageRgbaBytes image;
    float spacing = -1e9f;
};

struct PickOwner : SxEyeDropperToolCallback, SxClickToolCallback
{
    struct Pick
    {
        SxPoint point;
        bool shift;
    };
    void colourPicked(SxEyeDropperTool*, SxPoint point, bool shift) override { picks.push_back({point, shift}); }
    void toolClicked(SxClickTool*, SxPoint point, bool shift) override { clicks.push_back({point, shift}); }
    std::vector<Pick> picks, clicks;
};

// A picture of the given size at zoom 1 on a plain view, with the tool on it,
// pressed, dragged and released in image points.
struct ToolOnView
{
    ToolTestView view;
    Finger finger;

    ToolOnView(SxTool& tool, int width, int height)
    {
        view.setSize(width, height);
        view.imageSize = {float(width), float(height)};
        select(tool);
    }
    void select(SxTool& tool)
    {
        // The old tool is deselected while it is still the view's tool, and the new one has its
        // view before it is selected.
        if (view.tool != nullptr)
            view.tool->setSelected(false);
        view.tool = &tool;
        tool.setView(&view);
        tool.setSelected(true);
    }
    void press(SxPoint p)
    {
        // A new finger for each press, so nothing of the last gesture carries over.
        finger = Finger(0, p);
        view.pointerDown(finger.press());
    }
    void drag(SxPoint p) { view.pointerDrag(finger.at(p)); }
    void release(SxPoint p, bool moved = true) { view.pointerUp(finger.at(p, moved)); }
    void stroke(SxPoint from, SxPoint to)
    {
        press(from);
        // Eight equal steps: from x = 0 to x = 80 the drags fall at 10, 20 and so on to 80. The
        // last drag is already at the end point, so the release adds no distance.
        for (int i = 1; i <= 8; ++i)
            drag(from + (to - from) * (float(i) / 8.0f));
        release(to);
    }
};
