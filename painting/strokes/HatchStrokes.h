#pragma once

#include "imaging/SxPoint.h"
#include "imaging/SxSegment.h"

#include <vector>

class SxBrush;
class SxImageAlphaByte;
class SxImageRgbaBytes;
class SxStroke;

// Pencil hatching that follows a photo's structure: short straight segments
// found inside a dark-line mask, chained where they continue one another, and
// turned into strokes coloured from the photo.

// Whether every pixel of the line from (trunc from) to (trunc to), both ends
// included, is at least threshold (pixels outside the mask are not).
bool lineInsideMask(SxPoint from, SxPoint to, int threshold, const SxImageAlphaByte& mask);

// From seeds on a grid of gridStep, the longest straight segment (at least
// 0.7 × minimumExtent, less than 0.7 × maximumExtent in x or y) that stays
// inside the mask (values above 100) from the seed; seeds on segments already
// found are skipped.
void extractHatchSegments(const SxImageAlphaByte& mask, std::vector<SxSegment>& segments, float minimumExtent,
                          float maximumExtent, float gridStep, float neighbourStep);

// Chains every step-th segment (density 100 takes every sixth, 1000 and more
// every one) with the segments that continue it, jitters the chains by seed,
// samples them as splines and cuts each into five strokes; lone segments
// longer than 10 become two-point strokes. Colours come from the photo,
// diameters from the brush.
void hatchStrokesFromSegments(const SxImageRgbaBytes& photo, const std::vector<SxSegment>& segments,
                              std::vector<SxStroke>& strokes, int density, int seed, const SxBrush& brush);

// Hatching along the dark lines of two photocopies of the photo: one of the
// photo, one of its blurred negative overlaid on it. maskRadius sets the
// photocopies' wide blur.
void generateHatchStrokes(const SxImageRgbaBytes& photo, std::vector<SxStroke>& strokes, int density, int seed,
                          float maskRadius, const SxBrush& brush);

// Hatching along the line mask of the photo's grey (lineStrength sets how
// much of the median-filtered detail counts as line).
void generateLineHatchStrokes(const SxImageRgbaBytes& photo, std::vector<SxStroke>& strokes, int density, int seed,
                              const SxBrush& brush, float lineStrength);
