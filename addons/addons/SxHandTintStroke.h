#pragma once

#include "painting/strokes/SxStroke.h"

#include <cstdint>
#include <vector>

// One hand-tint brush stroke: a recorded stroke plus the colours of the
// colour-selection mask it was painted through, how far colours may stray
// from them, and the brush size at each recorded point. It stores itself as
// one nested property list under a key, so lists of strokes fit any set.
class SxHandTintStroke : public SxStroke
{
public:
    SxHandTintStroke() = default;
    SxHandTintStroke(SxPointList& line, uint32_t colour, float opacity) : SxStroke(line, colour, opacity) {}

    // Every per-point diameter follows the width ratio as the diameter does.
    void rescale(const SxSize& newSize, const SxSize& oldSize) override;

    std::vector<SxArgbColor> maskColours;
    float hueVariance = 0.0f;
    std::vector<float> diameters; // one per point of the line, in order

protected:
    // After the stroke's keys: "count", "colorMaskColor<i>.red"/".green"/
    // ".blue"/".alpha", "hueVariance" and "brushDiameterList" (memory-block
    // text of an int32 count and that many float32s, little-endian).
    void saveMoreKeys(SxPropertySet& nested) const override;
    // Saved strokes come from presets and undo snapshots, so nothing in them
    // sizes a list: mask colours stop at the first index with no keys, and a
    // diameter block that is not exactly 4 + 4n bytes gives one diameter per
    // point. A key without a property list leaves the stroke as it was.
    void loadMoreKeys(const SxPropertySet& nested) override;
};
