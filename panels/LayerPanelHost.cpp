/*
 * Keeps one replaceable host pointer for the layer panel and falls back to a lasting default
 * object.
 */
#include "panels/LayerPanelHost.h"

namespace
{
LayerPanelHost* installedHost = nullptr;
} // namespace

void LayerPanelHost::install(LayerPanelHost* host)
{
    installedHost = host;
}

LayerPanelHost& LayerPanelHost::current()
{
    static LayerPanelHost defaultHost;
    return installedHost != nullptr ? *installedHost : defaultHost;
}
