#pragma once

#include "imaging/SxPoint.h"
#include "imaging/SxSmartPtr.h"

#include <array>
#include <cstdint>

class SxBrush;
class SxImageAlphaByte;
class SxImageRgbaBytes;

// 360 brush tips, entry k drawn for a stroke angle of k whole degrees, so
// that a turned dab needs no rotation per pixel. Built by the smudge painter
// from its brush; the stamps only read it.
struct RotatedTipCache
{
    std::array<SxRef<SxImageAlphaByte>, 360> tips;

    // Entry a is a size × size copy of the brush's tip for angle a degrees
    // (cells beyond that tip stay 0), size = ceil(diameter).
    void buildFrom(SxBrush& brush);
};

// The cache entry of an angle in radians: whole degrees, wrapped once into
// 0..359 and clamped there.
int rotatedTipIndex(float angle);

// The CPU stamps of the generated-stroke painters. A dab covers the tip's
// pixels centred on the point (clipped to the canvas); tip value 0 leaves a
// pixel alone.

// Lays the colour on through the tip × opacity, and through a texture tiled
// in canvas coordinates when one is given (its texel × (textureStrength +
// 0.15), clamped to a byte).
void stampTexturedDab(SxImageRgbaBytes& canvas, SxPoint centre, uint32_t colour, SxBrush& brush, float opacity,
                      float angle, float textureStrength, const SxImageAlphaByte* texture);
// Lays the colour on through the tip for the angle: the cache entry when a
// cache is given, else the brush's own tip for the angle.
void stampRotatedDab(SxImageRgbaBytes& canvas, SxPoint centre, uint32_t colour, SxBrush& brush, float angle,
                     float opacity, const RotatedTipCache* tipCache);
// One smudge dab: pixel by pixel, the canvas colour is picked up into the
// pickup buffer (weight pickupStrength × 255) and the buffer deposited back
// onto the canvas (weight tip × opacity × 255). The buffer is addressed in tip
// coordinates; tip pixels beyond it are skipped.
void stampSmudgeDab(SxImageRgbaBytes& canvas, SxImageRgbaBytes& pickup, SxPoint centre, SxBrush& brush, float opacity,
                    float angle, float pickupStrength, const RotatedTipCache* tipCache);

// An anti-aliased segment whose half-width and opacity run linearly from the
// start to the end values, with round caps of the end widths. Widths below
// minimumWidth are drawn at that width with the opacity scaled down instead.
// Coinciding ends draw nothing.
void drawTaperedSegment(SxImageRgbaBytes& canvas, uint32_t colour, SxPoint start, float startWidth, float startOpacity,
                        SxPoint end, float endWidth, float endOpacity, float minimumWidth);
