#pragma once

#include "imaging/SxPoint.h"

#include <juce_core/juce_core.h>

struct PixelBox;
class SxPropertySet;
class SxTransform;

// A straight segment between two float points, kept in lists by the stroke
// and crease code, with an integer crossing test and its property-set form.
// The doubles after the points are the crease code's cache of the segment's
// geometry; they start at zero and copies carry them along.
class SxSegment
{
public:
    SxSegment() = default;
    SxSegment(SxPoint a, SxPoint b) : mPt1(a), mPt2(b) {}
    // One side of a transform's rectangle, so that sides 0 to 3 run once round
    // it: 0 left (corner 0 to 1), 1 bottom (1 to 3), 2 right (3 to 2), 3 top
    // (2 to 0). Any other side gives the zero segment.
    SxSegment(const SxTransform& transform, int side);

    // Whether the two segments cross, with all eight coordinates truncated to
    // integers; the crossing point is rounded to whole numbers. Parallel and
    // collinear segments never cross.
    bool intersects(const SxSegment& other, SxPoint& crossing) const;

    // "mPt1.x", "mPt1.y", "mPt2.x", "mPt2.y" as a nested property list under
    // the key. Loading a missing key leaves the segment unchanged; a value
    // missing from the list reads 0.
    void saveToPropertySet(SxPropertySet& parent, const juce::String& key) const;
    void loadFromPropertySet(const SxPropertySet& parent, const juce::String& key);

    // The crease code's line geometry.
    // Recomputes the cached dx, dy, length, direction and inverse length in
    // doubles, first moving x2 (y2) by 0.01 when it equals x1 (y1), so that
    // the length is never 0; returns the length.
    double updateCache();
    // The distance from the point to the nearest point of the segment.
    float distanceToPoint(SxPoint point) const;
    // Replaces the ends by the points where the segment's line, from its mid
    // point, leaves the box; nothing changes for an empty box or a mid point
    // outside it.
    void extendToBox(const PixelBox& box);
    // Walking from the first end in steps along the segment, the edge point
    // of the box nearest each visited point; of these, the one farthest from
    // its visited point (the first end's for a segment without length).
    SxPoint farthestEdgePoint(const PixelBox& box, float step) const;

    SxPoint mPt1;
    SxPoint mPt2;
    double dx = 0.0;
    double dy = 0.0;
    double length = 0.0;
    double directionX = 0.0;
    double directionY = 0.0;
    double inverseLength = 0.0;
};

// Replaces the point by its coordinates in the frame of the segment a-b: along
// the segment and across it (positive to the left of a->b in image space),
// both in units of the segment's length.
void projectOntoSegmentFrame(SxPoint& point, SxPoint a, SxPoint b);
