#pragma once

#include "effects/layers/LayerCallback.h"
#include "effects/layers/LayerManager.h"
#include "imaging/SxImageRgbaBytes.h"

#include <algorithm>

// What a layer stack asks of the application frame, for renders with no window
// (the paint harness, the preset thumbnails, tests): the working image the
// effects measure their ellipses on, and the preview scale derived from it.
class HeadlessLayerHost final : public LayerCallback, public LayerManagerCallback
{
public:
    SxImageRgbaBytes* workingImage = nullptr;
    // The photo as loaded, when it is larger than the working image.
    SxImageRgbaBytes* originalImage = nullptr;
    // When above 0, the preview scale given instead of the working image's:
    // a small picture then paints as a crop of a larger one would.
    float previewScaleOverride = 0.0f;

    SxImageRgbaBytes* getWorkingImage() override { return workingImage; }
    SxImageRgbaBytes* getOriginalImage() override { return originalImage != nullptr ? originalImage : workingImage; }
    void repaintDocument() override {}
    void pushUndoState() override {}
    bool activateTool(SxTool*, bool) override { return false; }
    void renderRequested(bool, const PixelBox*) override {}

    // Size-dependent effect parameters are given for a 1024-pixel image.
    float getPreviewScale() override
    {
        if (previewScaleOverride > 0.0f)
            return previewScaleOverride;
        return workingImage != nullptr ? float(std::max(workingImage->width, workingImage->height)) / 1024.0f : 1.0f;
    }
};
