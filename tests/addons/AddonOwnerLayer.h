#pragma once

#include "addons/addons/BrushAddon.h"
#include "addons/addons/BrushPointListAddon.h"
#include "addons/addons/EllipseAddon.h"
#include "effects/layers/Layer.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"

#include <algorithm>
#include <atomic>

// A small layer that owns add-ons as an effect would. Its overlay picture is
// the photo's negative; it shows through the painted mask of a BrushAddon,
// through the strokes of a BrushPointListAddon and through the ellipse mask
// of an EllipseAddon. It renders at every request, so that the squares the
// tools ask for show at once.
class NegativeOverlayLayer : public Layer
{
public:
    juce::String getClassName() const override { return "NegativeOverlayLayer"; }
    juce::String getDisplayName() const override { return "Negative Overlay"; }

    SxImageRgbaBytes* getRenderedImage(LayerRenderRequest& request) override
    {
        dirty = false;
        render(request);
        return outputImage.get();
    }

    void render(LayerRenderRequest& request) override
    {
        ++renders;
        Layer::render(request);
        const SxImageRgbaBytes* input = request.inputImage;
        if (!outputImage || input == nullptr)
            return;
        SxImageRgbaBytes negative(*input);
        invertColours(negative);

        if (brush != nullptr)
            brush->applyMask(request, *outputImage, &negative);
        else
            outputImage->copyPixelsFrom(*input);

        if (strokes != nullptr)
        {
            SxImageAlphaByte mask(input->width, input->height);
            if (strokes->getFill())
                std::fill(mask.pixels, mask.pixels + mask.byteCount(), uint8_t(255));
            strokes->renderStrokes(mask, 3);
            compositeThroughMask(*outputImage, negative, mask);
        }
        if (ellipses != nullptr && ellipses->getMask() != nullptr)
            compositeThroughMask(*outputImage, negative, *ellipses->getMask());
    }

    BrushAddon* brush = nullptr;            // owned as an add-on
    BrushPointListAddon* strokes = nullptr; // owned as an add-on
    EllipseAddon* ellipses = nullptr;       // owned as an add-on
    std::atomic<int> renders{0};
};
