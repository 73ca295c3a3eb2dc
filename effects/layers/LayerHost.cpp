/*
 * Swaps one process-wide host pointer atomically and answers with a static default while that
 * pointer is null.
 */
#include "effects/layers/LayerHost.h"

#include <atomic>

namespace
{
LayerHost defaultHost;
std::atomic<LayerHost*> installedHost{nullptr};
} // namespace

void LayerHost::install(LayerHost* host)
{
    installedHost.store(host);
}

LayerHost& LayerHost::current()
{
    LayerHost* host = installedHost.load();
    return host != nullptr ? *host : defaultHost;
}
