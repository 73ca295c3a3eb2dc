#pragma once

#include "imaging/SxArgbColor.h"

#include <vector>

class SxBrush;
class SxImageAlphaByte;
class SxImageRgbaBytes;
class SxStroke;

// Strokes placed without tracing the photo: short strokes on a jittered grid
// turned by the photo's tone (type 0), straight strokes at random places and
// angles (type 1), or jittered copies of a built-in curve (types 7 and 9).
// The list is replaced; other types leave it empty and the brush untouched.
// The first placement sets the brush up (diameter, softness 1, level = that
// stroke's opacity) and rebuilds its tip. Strokes are kept where the density
// (the mask, 255 without one; 0 outside it) and the colour's alpha exceed 10.
// The same inputs give the same strokes.
void generatePatternStrokes(const SxImageRgbaBytes& photo, const SxImageAlphaByte* densityMask, int type, int count,
                            int seed, float size, float variation, float diameter, float angleOffset, SxBrush& brush,
                            std::vector<SxStroke>& strokes, float angleRange, bool maskOpacity, bool usePhotoColour,
                            SxArgbColor colour);

// Short tapered strokes drawn straight into the canvas wherever the density
// mask allows, with a probability that follows it; colours from the source
// (scaled to the canvas) or the given colour.
void scatterShortStrokes(SxImageRgbaBytes& canvas, const SxImageRgbaBytes* source, const SxImageAlphaByte& densityMask,
                         float spacing, float lengthFactor, bool useSourceColours, uint32_t colour, float width,
                         float scale);
