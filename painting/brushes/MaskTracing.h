#pragma once

#include "painting/brushes/BezierPath.h"

#include <memory>
#include <vector>

class SxImageAlphaByte;

// Mask outlines traced by potrace into bezier paths. A pixel is part of the
// shape when its value is 76 or more (band low −1), or when it lies in
// low..high; outlines of at most speckleLimit pixels are dropped. Outline
// points lie on pixel corners, y downwards. A failure of the tracer is logged
// and gives no paths.

// Open pieces of every outline, each cut once its running length along the
// anchors passes maximumLength; the next piece starts at the last anchor.
void traceMaskToPaths(std::vector<std::unique_ptr<BezierPath>>& out, const SxImageAlphaByte& mask, int maximumLength,
                      int speckleLimit, int bandLow, int bandHigh);
// One closed path per outline that reproduces the tracer's curves.
void traceMaskToClosedPaths(std::vector<BezierPath>& out, const SxImageAlphaByte& mask, int speckleLimit, int bandLow,
                            int bandHigh);
// A vector-smoothed copy of the shapes: the outlines, smoothed by weight,
// filled into the destination (holes cleared). In band mode the outermost
// rows and columns count as clear.
void traceAndFill(const SxImageAlphaByte& mask, SxImageAlphaByte& destination, int speckleLimit, int bandLow,
                  int bandHigh, float weight);
