#pragma once

#include "imaging/PixelBox.h"

#include <cstdint>
#include <memory>
#include <vector>

class Sprite;
class SpriteSheet;
class SxImageRgbaBytes;
class SxStroke;

// Whole-image brush and tint passes on the GPU. They drive the painting
// engine's brush renderers, so they live here rather than among the filters.
// Each keeps its tip sheet and renderer for the process (made on first use)
// and must not run on two threads at once. A region (inclusive edges, in
// target pixels) limits what is drawn and changed; pixels outside it stay.

// One soft round dab per stroke point, the stroke's diameter across, in the
// stroke's colour and opacity (strokes of opacity 0.01 or less, or without
// points, draw nothing). Without a region the dabs go over the target when
// paintOver is set, else over transparent black, which then replaces the
// whole target. The list is consumed.
void gpuRenderBrushStrokes(SxImageRgbaBytes& target, std::vector<SxStroke>& strokes, bool paintOver,
                           const PixelBox* region = nullptr);
// The same dabs showing the source image at the same place (a clone brush),
// always over the target. The list is consumed.
void gpuRenderSourceCopyStrokes(SxImageRgbaBytes& target, const SxImageRgbaBytes& source,
                                std::vector<SxStroke>& strokes, bool paintOver, const PixelBox* region = nullptr);
// Ready-made sprites of the caller's sheet over the target, shifted by the
// region's corner (the region clipped to the target first). The list is
// emptied; the sheet stays the caller's.
void gpuRenderBrushSprites(SxImageRgbaBytes& target, std::vector<Sprite>& sprites, SpriteSheet& sheet,
                           const PixelBox* region = nullptr);
// Lays the tint image's colour over the image's lightness by strength (mode
// 0, the only mode). Images larger than a texture go in tiles. Another mode,
// or a GPU failure, is logged and leaves the image unchanged; false then.
bool gpuApplyHandTint(SxImageRgbaBytes& image, const SxImageRgbaBytes& tintImage, int32_t mode, float strength);
