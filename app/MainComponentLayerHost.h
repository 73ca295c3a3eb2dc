#pragma once

#include "effects/layers/LayerHost.h"

// The layer host of the application: answers the layers' questions through
// the main component once it exists, and with the defaults before that.
class MainComponentLayerHost final : public LayerHost
{
public:
    SxTool* getPanTool() override;
    SxTool* getActiveTool() override;
    void clearActiveTool() override;
    bool activateTool(SxTool* tool, bool flag) override;
    SxImageRgbaBytes* getWorkingImage() override;
    bool usesAlternateTopBar() const override;
    uint32_t getMaximumLayerCount() const override;
    bool showRenderOverlayAfterRestore() const override;
    void renderRegionNow(const PixelBox& region, bool callerFlag) override;
};
