#pragma once

#include "imaging/SxArgbColor.h"

#include <juce_core/juce_core.h>

#include <cstdint>

class SxPropertySet;

// The portrait effect's own settings, each saved under its field name, with
// their defaults and the randomiser. Every float is edited on a 0..1 slider.
struct ZovuviruSettings
{
    SxArgbColor artisticEdgeColor;       // colour of the painted edge
    float artisticEdge = 0.0f;           // width of the painted edge
    float mBrushSize = 0.0f;             // size of the medium strokes
    float detailBrushSize = 0.0f;        // size of the strokes inside the detail ellipses
    int32_t brushStyle = 0;              // brush set 0, 1 or 2
    float mVariation = 0.0f;             // random spread of the stroke sizes
    float canvasDepth = 0.0f;            // strength of the canvas relief
    int32_t overlayStyle = 0;            // saved and loaded only
    float overlayStrength = 0.0f;        // strength of the artistic finish
    juce::String overlayTextureFileName; // finish image in the "Artistic_Overlay" pack
    float saturation = 0.0f;             // colour enhancement
    float bristleStrength = 0.0f;        // bristle texture inside the strokes
    float bristleDepth = 0.0f;           // height of the stroke relief
    int32_t canvasStyle = 0;             // 0 canvas, 1 linen

    // The fixed starting values (before the effect randomises them).
    void setDefaults();

    // New values for every randomised setting, drawn from the unseeded system
    // generator in a fixed order; brush style, edge colour and overlay style
    // are kept. The finish is picked from the "Artistic_Overlay" pack and
    // left unchanged when the pack has no images; seven times in ten the
    // finish strength is 0.
    void randomize();

    // The setting keys only (no layer keys, no ellipses).
    void save(SxPropertySet& set) const;
    // A missing key gives 0, except "detailBrushSize" (0.15) and
    // "overlayTextureFileName" ("Artistic_01"); a finish name ending in .jpg
    // or .png (any case) loses the extension.
    void load(const SxPropertySet& set);
};
