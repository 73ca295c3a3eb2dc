#pragma once

#include "effects/layers/Layer.h"

// A layer that lives inside another layer's sub-layer list and works on its
// parent's picture. The parent reaches its sub-layers through the relays of
// Layer; the layer panel tells a sub-layer when the user changed it.
class SubLayer : public Layer
{
public:
    juce::String getClassName() const override { return "SubLayer"; }
    std::unique_ptr<Layer> createInstance() const override { return std::make_unique<SubLayer>(); }

    // The user toggled the sub-layer's visibility, or the panel has just
    // added it. The sub-layer decides whether that needs a render.
    virtual void subLayerChanged() {}

    // What the parent relays (Layer::relayToSubLayers and the two visible-only
    // relays): a message with a value, and a pass over the parent's picture,
    // optionally limited by a mask.
    virtual void parentMessage(int message, int value)
    {
        (void)message;
        (void)value;
    }
    virtual void renderOver(SxImageRgbaBytes& target, const SxImageRgbaBytes& source, const PixelBox& region,
                            float previewScale, bool fullResolution)
    {
        (void)target;
        (void)source;
        (void)region;
        (void)previewScale;
        (void)fullResolution;
    }
    virtual void renderOverMasked(SxImageRgbaBytes& target, const SxImageRgbaBytes& source, const PixelBox& region,
                                  float previewScale, bool fullResolution, const SxImageAlphaByte* mask)
    {
        (void)mask;
        renderOver(target, source, region, previewScale, fullResolution);
    }
};
