#pragma once

#include "imaging/PixelBox.h"

#include <cstdint>

class SxImageRgbaBytes;
class SxTool;

// The few services of the one application component that layers and the layer
// manager use directly. The layer library sits below the application frame, so
// the frame installs its implementation at start-up; until then (and in tests
// that install nothing) a default answers with the product's constants and does
// nothing.
class LayerHost
{
public:
    virtual ~LayerHost() = default;

    // The tool a layer offers as its default (holding the space bar selects it).
    virtual SxTool* getPanTool() { return nullptr; }

    // The frame's active canvas tool; clearActiveTool clears it and the image
    // view's current tool (before that tool is deleted).
    virtual SxTool* getActiveTool() { return nullptr; }
    virtual void clearActiveTool() {}

    // The frame's own tool activation (LayerCallback::activateTool of the
    // application component).
    virtual bool activateTool(SxTool* tool, bool flag)
    {
        (void)tool;
        (void)flag;
        return false;
    }

    // The loaded photo fitted into the working size (LayerCallback::getWorkingImage
    // of the application component), or null.
    virtual SxImageRgbaBytes* getWorkingImage() { return nullptr; }

    virtual bool usesAlternateTopBar() const { return false; }
    // Compared as an unsigned number: the default never limits.
    virtual uint32_t getMaximumLayerCount() const { return 0xffffffffu; }
    virtual bool showRenderOverlayAfterRestore() const { return true; }

    // Renders the stack for the region at once on the calling thread.
    virtual void renderRegionNow(const PixelBox& region, bool callerFlag)
    {
        (void)region;
        (void)callerFlag;
    }

    // Installs the host used from now on (not owned; it must outlive its use).
    // Passing nullptr returns to the default.
    static void install(LayerHost* host);
    static LayerHost& current();
};
