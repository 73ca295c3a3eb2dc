#pragma once

#include "imaging/SxArgbColor.h"

#include <vector>

class SxImageRgbaBytes;
class SxImageAlphaByte;

// Watercolour-like colour regions, painted one palette colour after another
// by accumulating draws in a pair of framebuffers that take turns as source
// and target. Palette entry n has the colour id (n + 1) / 255; an index
// pixel whose alpha byte is n + 1 belongs to entry n, alpha 0 to none.
// Images of any size go through in padded tiles (150 pixels each side).

// The perceived brightness of a colour: sqrt(0.241 r^2 + 0.691 g^2 + 0.068 b^2), r, g, b in 0..1.
double perceivedBrightness(const SxArgbColor& colour);

// For every palette entry in order: the entry's region of the index image is
// cut out, blurred by the blur radius, roughened by two noise maps (coarse,
// then fine, made once per image size), diffused and median-filtered, and
// the processed region writes the entry's brightness into the brightness map
// and n + 1 into the id map over what earlier entries left. Very light and
// very dark entries (by the threshold) also write their brightness over their
// exact region first. Untouched pixels: brightness 255, id 0. The maps and
// the edge map must have the index image's size: otherwise nothing is
// written and false is returned, logged; false, logged, on a GPU failure.
// With pause set, each tile is followed by 25 ms of rest for the GPU.
bool gpuAccumulateColourRegions(SxImageAlphaByte& brightnessMap, SxImageAlphaByte& idMap,
                                const SxImageAlphaByte& edgeMap, const SxImageRgbaBytes& indexImage,
                                std::vector<SxArgbColor> palette, float blurRadius, float threshold, float seed,
                                bool pause, float scale);

// Paints the regions wet into the target: on white paper (or the target's own
// pixels with startFromImage), each entry glazes its colour over its region
// (the second map is the id map, the first the brightness map, the third
// rides along as a further edge guide), followed by jitter passes that move
// paint within places whose three maps differ by at most
// (4 + 2 x edge amount) / 255; then each entry glazes its region's rim again
// at the outline alpha. The maps must have the target's size: otherwise the
// target is left unchanged and false is returned, logged.
bool gpuPaintWetColourRegions(SxImageRgbaBytes& target, const SxImageAlphaByte& firstMap,
                              const SxImageAlphaByte& secondMap, const SxImageAlphaByte& thirdMap,
                              std::vector<SxArgbColor> palette, float edgeAmount, float outlineAlpha, float seed,
                              bool startFromImage, float scale);

// Jitter passes per colour: 255 / palette size x 1.25 x (1.5 x edge amount + 1), rounded up.
int wetJitterPassCount(int paletteSize, float edgeAmount);
