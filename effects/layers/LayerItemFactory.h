#pragma once

class Layer;
class LayerItem;

// Makes the layer panel's row for a layer. The rows belong to the panels,
// which sit above the layers, so the panels install the factory at start-up;
// until then (and in a product without a layer panel) no row is made.
class LayerItemFactory
{
public:
    virtual ~LayerItemFactory() = default;

    // A new row for the layer, owned by the caller; null when none can be made.
    virtual LayerItem* createLayerItem(Layer& layer) = 0;

    // Installs the factory used from now on (not owned; it must outlive its
    // use). nullptr removes it.
    static void install(LayerItemFactory* factory);
    // The installed factory, or null.
    static LayerItemFactory* current();
};
