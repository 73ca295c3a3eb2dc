#pragma once

#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxSmartPtr.h"
#include "painting/sprites/Sprite.h"

#include <vector>

class SpriteSheet;
struct TensorField;
struct ZovuviruRenderReport;

// The bristle relief of a painting: a second, independent set of grey brush
// dabs drawn into a height map that lights the painting, so that paint ridges
// catch the light. Previews draw the map once and keep it; a full-resolution
// render draws its own and leaves the kept one alone.

// The depth sheet's image and frame description in the pack "Brushes_02".
constexpr const char* kDepthBrushImage = "Brushes_Depth";
constexpr const char* kDepthBrushDescription = "Brushes_Depth_Atlas";

// The depth dabs of an output: a grid of strokes of size 45 x previewScale
// fitted from the depth sheet, jittered, turned along the field, opacity 0.4;
// only dabs whose centre lies inside the output are made.
std::vector<Sprite> buildDepthStrokeList(const SpriteSheet& sheet, int32_t outputWidth, int32_t outputHeight,
                                         float previewScale, float variation, const TensorField* tensors);

// Raises the floor of the narrow pits of a height map. The dabs stack at 40 %
// opacity, so a pixel few or none of them reach (a seam where their outlines
// meet) lies far below its neighbours; the strong bristle lighting turns each
// such pit into a dark crescent and a pale speck, plain to see in dark, flat
// paint. A pit narrower than five pixels is lifted to six levels below the
// heights around it (a grey-scale closing less that depth).
void floorDepthPits(SxImageAlphaByte& map);

// Lowers the narrow bumps of a height map: a dab's tip or a lone texel of
// fine relief drawn a few times smaller than its frame stands a pixel or two
// high above the paint around, and the strong bristle lighting turns it into
// a pale dot or a short pale scratch. A bump narrower than five pixels is
// held to six levels above the heights around it (a grey-scale opening plus
// that height); broader and lower ridges keep their shape.
void capDepthPeaks(SxImageAlphaByte& map);

// Lifts the bare ground of a drawn height map. The dabs are drawn over a
// ground of height 0 and each pulls the map only part of the way to its own
// height, so wherever they cover little of a pixel (between the tips of
// neighbouring dabs) the map sinks towards 0 and the lighting shows a pit
// with a pale rim. A pixel below the height of the well-covered paint within
// radius (the drawn heights weighted by their coverage) rises towards it by
// its uncovered share (255 less its coverage). Fully covered pixels, pixels
// above their surroundings and a map with no coverage near keep their
// heights: no relief is added, only the pits are filled.
void fillDepthGround(SxImageAlphaByte& map, const SxImageAlphaByte& coverage, int32_t radius);

// Draws the dabs' red channel as grey levels into a height map of the size,
// its bare ground filled, narrow pits floored and narrow bumps capped; null
// when the GPU drew nothing. The dabs' size (45 x previewScale) sets the
// filling's reach.
SxRef<SxImageAlphaByte> drawDepthMap(SpriteSheet& sheet, const std::vector<Sprite>& strokes, int32_t width,
                                     int32_t height, float previewScale);

// The whole pass on an output: builds the map when the render is at full
// resolution (not kept) or no map is cached (kept in cachedMap), then lights
// the output with it at "bristleDepth" x 5 + 1 (full resolution) or x 6 + 1
// (preview). A missing depth sheet is logged and reported, and leaves the
// output unlit.
void renderBristleDepthPass(SxImageRgbaBytes& output, float previewScale, bool fullResolution, float variation,
                            float bristleDepth, const TensorField* tensors, SxRef<SxImageAlphaByte>& cachedMap,
                            ZovuviruRenderReport* report);
