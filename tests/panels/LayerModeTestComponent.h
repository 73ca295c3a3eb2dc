// The program's main component with layer mode switched on, as a product
// that shows the layer panel has it; it counts undo snapshots and records
// which layers the panel selected.

#pragma once

#include "app/window/AppTestSupport.h"
#include "effects/layers/EffectRegistry.h"

#include <vector>

class LayerModeComponent : public ShadeAppComponent
{
public:
    bool isLayerMode() const override { return true; }
    int getMaximumLayerCount() const override { return maximum; }
    void createEffects() override
    {
        ShadeAppComponent::createEffects();
        for (Layer* effect : getCurrentCategory().effects)
            registerEffectClass(effect);
    }
    void pushUndoState() override
    {
        ++snapshots;
        ShadeAppComponent::pushUndoState();
    }
    void layerSelectionChanged(Layer* layer) override
    {
        told.push_back(layer);
        ShadeAppComponent::layerSelectionChanged(layer);
    }

    // The layer panel reads the limit when it is made, so a test sets it
    // before the component exists; fixtures put it back to "none" (-1).
    static inline int maximum = -1;
    int snapshots = 0;
    std::vector<Layer*> told;
};
