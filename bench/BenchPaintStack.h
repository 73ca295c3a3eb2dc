#pragma once

#include "effects/layers/HeadlessLayerHost.h"
#include "effects/layers/Layer.h"
#include "effects/layers/LayerManager.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxPropertySet.h"
#include "imaging/SxSmartPtr.h"

#include <juce_core/juce_core.h>

#include <memory>

// The layer stack the harnesses paint with: the photo layer and one painting
// effect above it, set up as the program does when a photo is opened. The
// effect is told of the photo first (the landscape effect picks its palette
// from the full-size photo then, the portrait effect places its detail
// ellipse), then its settings start from their fixed starting values and a preset
// and single values change them.
class BenchPaintStack
{
public:
    struct Setup
    {
        juce::String effectName = "ZovuviruEffect";
        SxImageRgbaBytes* photo = nullptr; // the full-size photo as loaded
        SxImageRgbaBytes* input = nullptr; // what is painted: the photo or its working-size copy
        bool fullResolution = false;
        bool withEllipse = true;
        const SxPropertySet* preset = nullptr;
        SxPropertySet* overrides = nullptr; // read only
    };

    // False (with the reason) when the effect class is unknown.
    bool prepare(const Setup& setup, juce::String& reason);

    // One render of the whole stack, every layer invalidated first.
    SxRef<SxImageRgbaBytes> render();

    Layer* effect = nullptr; // owned by the manager
    HeadlessLayerHost host;
    LayerManager manager;
};

// A preset from XML property-list text; null for text that does not parse.
std::unique_ptr<SxPropertySet> readPresetText(const juce::String& text);
// A built-in preset of either effect by name; null when there is none.
std::unique_ptr<SxPropertySet> builtInPresetSettings(const juce::String& name);
// The painting flattened onto white, written as the file's extension says;
// false with the reason when it could not be written.
bool writePaintingFile(const SxImageRgbaBytes& image, const juce::File& file, juce::String& reason);
