#pragma once

#include "effects/layers/Layer.h"

// The base layer of every stack (index 0): it hands the document's photo to
// the layers above without rendering anything, and keeps the change mask that
// travels in every render request.
class StaticImageLayer : public Layer
{
public:
    StaticImageLayer() = default;
    ~StaticImageLayer() override = default;

    juce::String getClassName() const override { return "StaticImageLayer"; }
    std::unique_ptr<Layer> createInstance() const override;

    // Returns sourceImage itself (no copy), or null while no source is set.
    SxImageRgbaBytes* getRenderedImage(LayerRenderRequest& request) override;

    // The image the stack starts from; the application frame owns it and sets it.
    SxImageRgbaBytes* sourceImage = nullptr;
    // Of the source's size, replaced lazily when the size changes.
    SxRef<SxImageAlphaByte> changeMask;
};
