#pragma once

#include <vector>

class SxImageAlphaByte;
class SxImageRgbaBytes;
class SxStroke;

// Strokes that follow a photo's structure: a grey mask is traced into bezier
// outlines, the outlines are cleaned and cut, and each becomes a stroke
// coloured from the photo at its middle point. Strokes are appended to the
// list. A value of 0 for simplifyDistance, smoothAmount or minimumLength
// switches that cleaning step off; minimumLength keeps only outlines longer
// than it.

// The photocopy of the photo traced; long outlines split into pieces of 200,
// each piece repeated one to ten times with a small repeatable jitter.
void generateTracedStrokes(const SxImageRgbaBytes& photo, std::vector<SxStroke>& strokes, float simplifyDistance,
                           float smoothAmount, float minimumLength);
// Short outlines of the dark lines of the photo and of its blurred negative.
void generateTracedLineStrokes(const SxImageRgbaBytes& photo, std::vector<SxStroke>& strokes, float maskRadius,
                               float simplifyDistance, float smoothAmount, float minimumLength);
// Outlines of the caller's mask (76 and above), cut into strokes of about 20.
void generateMaskOutlineStrokes(const SxImageRgbaBytes& photo, const SxImageAlphaByte& mask,
                                std::vector<SxStroke>& strokes, float simplifyDistance, float smoothAmount,
                                float minimumLength);
// Outlines of the mask's pixels within low..high, cut into strokes of about 20.
void generateMaskBandOutlineStrokes(const SxImageRgbaBytes& photo, const SxImageAlphaByte& mask, int low, int high,
                                    std::vector<SxStroke>& strokes);
