#pragma once

#include "imaging/PixelBox.h"
#include "imaging/SxPoint.h"

#include <cstdint>
#include <vector>

class SxBrush;
class SxImageAlphaByte;
class SxImageRgbaBytes;
class SxStroke;
struct FloatGrayImage;

// Dab painters: one brush tip centred on a point, stamped into an image. The
// tip is the brush's scaledTip (1, or the tip factor given); the weight of a
// pixel is tip × mask / 255 rounded (mask 255 when there is none), and pixels
// of weight 0 are left alone. Masks are read at the target's pixel positions
// (pixels outside the mask are not painted), except where a function says it
// scales them.

// Paints towards 255: a = weight / 255 × level, v += a × (255 − v) / 255.
void paintBrushDab(SxImageAlphaByte& target, const SxImageAlphaByte* mask, SxPoint point, uint8_t level,
                   SxBrush& brush);
// Erases towards 0: v = clamp(v − weight × level).
void eraseBrushDab(SxImageAlphaByte& target, const SxImageAlphaByte* mask, SxPoint point, SxBrush& brush, float level);
// Paints towards 1: v += weight / 255 × level × (1 − v).
void paintBrushDabFloat(FloatGrayImage& target, const SxImageAlphaByte* mask, SxPoint point, float level,
                        SxBrush& brush);
// Composites the colour word over the pixels with its alpha scaled by the
// weight. A mask of another width than the target is sampled (bilinear) at
// the position scaled by the width ratio.
void paintBrushDabRgba(SxImageRgbaBytes& target, const SxImageAlphaByte* mask, SxPoint point, uint32_t colour,
                       SxBrush& brush, float tipFactor);
// Lowers the alpha byte by the weight; colour bytes stay.
void eraseBrushDab(SxImageRgbaBytes& target, const SxImageAlphaByte* mask, SxPoint point, SxBrush& brush);
// Composites the source's pixel at the same position by the weight: a clone
// brush. The mask is scaled as in paintBrushDabRgba; an optional box (clipped
// to the target, edges truncated) further limits the pixels touched. Pixels
// outside the source are left alone.
void copyBrushDabFromSource(SxImageRgbaBytes& target, const SxImageRgbaBytes& source, const SxImageAlphaByte* mask,
                            SxPoint point, SxBrush& brush, const PixelBox* box, float tipFactor);

// Replays recorded strokes into a mask, one dab per point, in list order:
// erase-style strokes erase by their opacity, others paint at level
// opacity × 255 (opacity up to 1) or opacity itself (above 1). The strokes
// share one brush of softness 0.5 for the call, rebuilt only when the
// diameter changes; calls on different threads share nothing.
void renderStrokes(SxImageAlphaByte& target, const std::vector<SxStroke>& strokes);
