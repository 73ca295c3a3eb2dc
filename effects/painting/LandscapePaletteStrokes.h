#pragma once

#include "imaging/SxArgbColor.h"
#include "painting/sprites/Sprite.h"

#include <cstdint>
#include <vector>

class SpriteSheet;
class SxImageRgbaBytes;
struct TensorField;

// The landscape effect's finish: a layer of brush strokes in the artist
// palette's colours, laid on a grid over the working copy, turned along the
// diffusion-tensor field and overlaid on it, so that the main strokes, which
// sample their colours from the working copy, carry the palette.

struct PaletteStrokeSettings
{
    std::vector<SxArgbColor> palette;
    float strength = 0.5f;    // "overlayStrength", the palette strength
    int32_t effectStyle = 0;  // 0 "Limited": the strokes are laid on a second time at a quarter of the strength
    float variation = 0.125f; // "mVariation": random spread of the stroke sizes
    float previewScale = 1.0f;
};

// The stroke list for an output of width x height (new sprites, owned by the
// caller): one stroke per grid point, at opacity 0.33 in a palette colour.
// Reseeds the shared generator first, so the same palette, settings and size
// give the same strokes. An empty palette or a sheet without frames gives an
// empty list.
std::vector<Sprite> buildPaletteStrokeList(const SpriteSheet& sheet, const std::vector<SxArgbColor>& palette,
                                           float variation, float previewScale, int32_t width, int32_t height,
                                           const TensorField* tensors);

// Paints the palette strokes on a transparent layer and overlays it on the
// working copy. Nothing happens with an empty palette. False, logged, when the
// brush set is missing or the GPU work failed; the working copy is then left
// as it was (or with the first overlay only, if the second one failed).
bool applyPaletteStrokes(SxImageRgbaBytes& working, const PaletteStrokeSettings& settings, const TensorField* tensors);

// Decodes the brush sheet the palette strokes draw from into the process-wide
// image cache, without the render lock.
void preloadPaletteStrokeSheet();
