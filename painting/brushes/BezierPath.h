#pragma once

#include "imaging/SxPoint.h"
#include "imaging/SxPointList.h"

#include <memory>
#include <vector>

// One node of a cubic outline: the point the curve passes through, the
// control on the incoming side (P2 of the segment ending here) and the one
// on the outgoing side (P1 of the segment starting here).
struct BezierNode
{
    SxPoint anchor;
    SxPoint firstControl;
    SxPoint secondControl;
};

// One cubic piece P0..P3 with its power-form coefficients (double), so that
// point(t) = a t³ + b t² + c t + P0.
struct BezierSegment
{
    SxPoint p0, p1, p2, p3;
    double ax = 0, bx = 0, cx = 0;
    double ay = 0, by = 0, cy = 0;

    BezierSegment(SxPoint p0, SxPoint p1, SxPoint p2, SxPoint p3);
    SxPoint pointAt(double t) const;
};

// The vector outline of the CPU stroke code: cubic nodes, open or closed (the
// closing segment runs from the last node back to the first). Traced
// outlines, curve templates and chained hatch lines are held as paths,
// cleaned, cut, moved and finally sampled into stroke point lists.
class BezierPath
{
public:
    std::vector<BezierNode> nodes;
    bool closed = false;

    std::unique_ptr<BezierPath> clone() const;

    // Segment i; a one-node path gives the node's anchor and outgoing control
    // with the anchor repeated.
    BezierSegment segment(int i) const;
    // Segments of the path: max(1, n − 1) open, max(1, n) closed; 0 when empty.
    int segmentCount() const;

    // Appends steps + 1 samples of every segment (t = 0, 1/steps, …, 1), so
    // neighbouring segments repeat their joint. A closed path appends its
    // first point again when the last differs from it in both x and y.
    void flatten(std::vector<SxPoint>& points, float steps) const;
    // Walks the samples of flatten and appends a point list each time the
    // running length passes length; the next list starts with the sample that
    // ended the last. The shorter rest is dropped.
    void cutIntoPointLists(std::vector<SxPointList>& lists, float length, float steps) const;
    // A Catmull-Rom style curve through the anchors (controls are not read),
    // steps samples a span. A closed path wraps round and also draws the span
    // back to its first anchor. Fewer than two nodes give nothing.
    void sampleSpline(std::vector<SxPoint>& points, float steps) const;
    // The centre of the box around the anchors and the inner controls; (0, 0)
    // for an empty path.
    SxPoint centre() const;
    // Whether the anchors' polyline is at most length long.
    bool isNoLongerThan(float length) const;

    void translate(SxPoint offset);
    // Turns every point about the centre and scales it from there.
    void rotateAndScale(double angle, SxPoint about, float scale);
    // Pulls inner nodes' controls towards tangents along their neighbours, by
    // weight 0..1; the end nodes stay.
    void smoothTangents(float weight);
    // Pulls inner anchors towards their neighbours' midpoint (in place, in
    // order), then smooths the tangents.
    void smoothAnchors(float weight);
    // Appends open pieces, each ending at the first anchor past length along
    // the anchors and the next starting there; an unfinished last piece gets
    // its last node twice.
    void splitByLength(std::vector<std::unique_ptr<BezierPath>>& pieces, float length) const;
    // Keeps node 0, every node at least distance from the last kept anchor,
    // and the last node.
    void simplify(float distance);
};
