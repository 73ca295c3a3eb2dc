#pragma once

#include "imaging/SxPoint.h"

#include <vector>

class SxBrush;
class SxImageAlphaByte;
class SxImageRgbaBytes;
class SxStroke;

// The CPU painters of generated strokes: one dab per point with the stamps
// of DabStamping.h. The dab size comes from the brush; the strokes give the
// points, colour and opacity.

// One dab of a colour stroke: where, and at which opacity.
struct StrokeDab
{
    SxPoint point;
    float opacity = 0.0f;
};

// The dabs a colour painter draws for a stroke: one at the only point of a
// one-point stroke; otherwise one at every point that moved from the point
// before it (so never at the first), the second half fading out as
// (1 − (m − half) / (n − half))².
std::vector<StrokeDab> colourStrokeDabs(const SxStroke& stroke);

// Paints shuffled strokes with textured dabs into a copy of the destination,
// scales its alpha by the texture when one is given, and composites the copy
// over the destination. With resample the strokes are first resampled to
// dabs diameter × 0.0405 apart. The list is consumed: it is empty afterwards.
void paintStrokesWithBrush(SxImageRgbaBytes& destination, std::vector<SxStroke>& strokes, SxBrush& brush,
                           float textureStrength, const SxImageAlphaByte* texture, float textureScale, bool resample);
// The same through the brush's angle tip, without texture.
void paintStrokesWithRotatedTips(SxImageRgbaBytes& destination, std::vector<SxStroke>& strokes, SxBrush& brush,
                                 bool resample);
// Smears the canvas along each stroke of more than five points: a pickup
// buffer filled with the stroke's colour picks the canvas up and lays it down
// again through 360 turned tips, the tip following the stroke's direction
// with a drift drawn per stroke from seed. The list stays (resampled when
// asked).
void paintSmudgeStrokes(SxImageRgbaBytes& canvas, std::vector<SxStroke>& strokes, SxBrush& brush, float opacityScale,
                        int seed, bool resample, float pickupStrength);
