/*
 * Holds one process-wide factory pointer in an atomic, so installing and reading it need no lock.
 */
#include "effects/layers/LayerItemFactory.h"

#include <atomic>

namespace
{
std::atomic<LayerItemFactory*> installedFactory{nullptr};
} // namespace

void LayerItemFactory::install(LayerItemFactory* factory)
{
    installedFactory.store(factory);
}

LayerItemFactory* LayerItemFactory::current()
{
    return installedFactory.load();
}
