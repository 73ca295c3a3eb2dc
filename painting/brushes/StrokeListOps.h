#pragma once

#include <vector>

class SxImageAlphaByte;
class SxImageRgbaBytes;
class SxStroke;

// Operations on whole stroke lists and on the alpha of painted images.

// Reorders the list with the shared generator reseeded to seed: every
// position, the last one included, swaps with a position drawn from the
// whole list.
void shuffleStrokes(std::vector<SxStroke>& strokes, int seed);
// The same order change drawn from the unseeded system generator (the
// painters' shuffle).
void shuffleStrokesUnseeded(std::vector<SxStroke>& strokes);

// Gives each stroke the image's colour under its middle point (clamped into
// the image); strokes without points keep theirs.
void colourStrokesFromImage(const SxImageRgbaBytes& image, std::vector<SxStroke>& strokes);

// Scales the destination's alpha by a texture tiled from its top-left
// corner, resized by scale: texels below c = 255 − amount × 255 clear the
// alpha; above it, smooth ramps from c to 255, else the alpha is kept whole.
// Source and destination may be one image; the common area is written.
void applyTextureToAlpha(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, const SxImageAlphaByte& texture,
                         float scale, float amount, bool smooth);

// Scales a mask by a texture tiled from its top-left corner, resized by
// scale: each texel t gives g = (strength + 0.25) × t (linear) or t through
// brightness −0.15 and then contrast 0.45; v becomes g / 255 × v × amount +
// (1 − amount) × v.
void applyTextureToMask(SxImageAlphaByte& target, const SxImageAlphaByte& texture, float scale, float strength,
                        bool linear, float amount);
