/*
 * Answers each call by looking up the main component afresh, so no pointer to it is kept here
 * between calls. The queries and activateTool fall back on the LayerHost implementation when the
 * lookup gives null, while the two plain commands, clearActiveTool and renderRegionNow, then do
 * nothing.
 */
#include "app/MainComponentLayerHost.h"

#include "app/GenericAppComponent.h"

SxTool* MainComponentLayerHost::getPanTool()
{
    GenericAppComponent* main = getMainComponent();
    return main != nullptr ? main->getPanTool() : LayerHost::getPanTool();
}

SxTool* MainComponentLayerHost::getActiveTool()
{
    GenericAppComponent* main = getMainComponent();
    return main != nullptr ? main->getActiveTool() : LayerHost::getActiveTool();
}

void MainComponentLayerHost::clearActiveTool()
{
    if (GenericAppComponent* main = getMainComponent())
        main->clearActiveTool();
}

bool MainComponentLayerHost::activateTool(SxTool* tool, bool flag)
{
    GenericAppComponent* main = getMainComponent();
    return main != nullptr ? main->activateTool(tool, flag) : LayerHost::activateTool(tool, flag);
}

SxImageRgbaBytes* MainComponentLayerHost::getWorkingImage()
{
    GenericAppComponent* main = getMainComponent();
    return main != nullptr ? main->getWorkingImage() : LayerHost::getWorkingImage();
}

bool MainComponentLayerHost::usesAlternateTopBar() const
{
    GenericAppComponent* main = getMainComponent();
    return main != nullptr ? main->usesAlternateTopBar() : LayerHost::usesAlternateTopBar();
}

// The main component's -1 becomes 4294967295 here, so a caller has to keep the limit unsigned when
// it compares a layer count with it; stored in an int it would turn negative again.
uint32_t MainComponentLayerHost::getMaximumLayerCount() const
{
    GenericAppComponent* main = getMainComponent();
    // -1 read unsigned: no limit.
    return main != nullptr ? uint32_t(main->getMaximumLayerCount()) : LayerHost::getMaximumLayerCount();
}

bool MainComponentLayerHost::showRenderOverlayAfterRestore() const
{
    GenericAppComponent* main = getMainComponent();
    return main != nullptr ? main->showRenderOverlayAfterRestore() : LayerHost::showRenderOverlayAfterRestore();
}

void MainComponentLayerHost::renderRegionNow(const PixelBox& region, bool callerFlag)
{
    // Without a main component the request is dropped, not queued: the region is not rendered
    // later on its account.
    if (GenericAppComponent* main = getMainComponent())
        main->renderRegionNow(region, callerFlag);
}
