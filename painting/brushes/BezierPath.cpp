/*
 * Turns cubic outlines into sample points and reshapes the outlines themselves. Sampling by
 * flatten and cutIntoPointLists goes through segment(), which pairs neighbouring nodes into a
 * BezierSegment, and forEachSample, which steps t along it; sampleSpline reads the anchors alone.
 * The reshaping methods change the path's own nodes, whereas splitByLength copies nodes into new
 * paths. Lengths are sums of straight distances between samples or anchors, not true arc lengths.
 */
#include "painting/brushes/BezierPath.h"

#include "imaging/Geometry.h"
#include "imaging/Resampling.h"

#include <algorithm>
#include <cmath>

// The order matters: b needs c, and a needs both. Values 0, 1, 2, 3 on one axis give c = 3, b = 0,
// a = 0, the straight run 3t.
BezierSegment::BezierSegment(SxPoint a, SxPoint b, SxPoint c, SxPoint d) : p0(a), p1(b), p2(c), p3(d)
{
    cx = 3.0 * (double(p1.x) - double(p0.x));
    bx = 3.0 * (double(p2.x) - double(p1.x)) - cx;
    ax = double(p3.x) - double(p0.x) - cx - bx;
    cy = 3.0 * (double(p1.y) - double(p0.y));
    by = 3.0 * (double(p2.y) - double(p1.y)) - cy;
    ay = double(p3.y) - double(p0.y) - cy - by;
}

// Horner's scheme: t = 0 gives P0 itself, t = 1 gives P3 to within rounding.
SxPoint BezierSegment::pointAt(double t) const
{
    return SxPoint(float(((ax * t + bx) * t + cx) * t + double(p0.x)),
                   float(((ay * t + by) * t + cy) * t + double(p0.y)));
}

std::unique_ptr<BezierPath> BezierPath::clone() const
{
    return std::make_unique<BezierPath>(*this);
}

// Needs 0 <= i < segmentCount(): nodes[i] is read before any test, so an empty path must not come
// here.
BezierSegment BezierPath::segment(int i) const
{
    const int n = int(nodes.size());
    const BezierNode& from = nodes[size_t(i)];
    if (n < 2)
        return BezierSegment(from.anchor, from.secondControl, from.anchor, from.anchor);
    // On a closed path of three nodes, segment 2 runs from node 2 to node 0.
    const int j = (closed && i == n - 1) ? 0 : i + 1;
    const BezierNode& to = nodes[size_t(j)];
    return BezierSegment(from.anchor, from.secondControl, to.firstControl, to.anchor);
}

int BezierPath::segmentCount() const
{
    const int n = int(nodes.size());
    if (n == 0)
        return 0;
    // The floor of 1 covers a lone open node, where n - 1 is 0; its segment leaves the anchor and
    // returns to it.
    return std::max(1, closed ? n : n - 1);
}

namespace
{
// t = 0, 1/steps, ... up to 1 (with a tenth of a step's slack for rounding).
template <typename Visit> void forEachSample(const BezierSegment& s, float steps, Visit&& visit)
{
    // With steps = 4, t runs 0, 0.25, 0.5, 0.75, 1 and the limit is 1.025. Without the slack, a
    // sum that rounds to just above 1 would lose the end point.
    const double step = 1.0 / double(steps);
    const double last = 1.0 + 0.1 / double(steps);
    // Zero, negative or NaN steps visit nothing; infinite steps make step 0, which would never end
    // the loop.
    if (!(step > 0.0) || !std::isfinite(step))
        return;
    for (double t = 0.0; t <= last; t += step)
        visit(s.pointAt(t));
}
} // namespace

void BezierPath::flatten(std::vector<SxPoint>& points, float steps) const
{
    const int count = segmentCount();
    // The list may already hold other points, so closing compares with the first one appended
    // here.
    const size_t first = points.size();
    for (int i = 0; i < count; ++i)
        forEachSample(segment(i), steps, [&](SxPoint p) { points.push_back(p); });
    if (closed && points.size() > first)
    {
        const SxPoint a = points[first], z = points.back();
        if (z.x != a.x && z.y != a.y)
            points.push_back(a);
    }
}

void BezierPath::cutIntoPointLists(std::vector<SxPointList>& lists, float length, float steps) const
{
    const int n = int(nodes.size());
    // Unlike flatten, a lone open node gives nothing here.
    if (n == 0 || (closed ? n : n - 1) == 0)
        return;
    SxPointList current;
    current.points.reserve(2);
    SxPoint prev = segment(0).p0;
    float sum = 0.0f;
    const int count = segmentCount();
    for (int i = 0; i < count; ++i)
        forEachSample(segment(i), steps,
                      [&](SxPoint p)
                      {
                          current.points.push_back(p);
                          sum += pointDistance(prev, p);
                          // With length 10 and samples 4 apart, the sums are 4, 8, 12: the list is
                          // cut at the fourth sample, which also opens the next list. Repeated
                          // joints add no length.
                          if (sum > length)
                          {
                              lists.push_back(current);
                              current.points.clear();
                              current.points.push_back(p);
                              sum = 0.0f;
                          }
                          prev = p;
                      });
}

void BezierPath::sampleSpline(std::vector<SxPoint>& points, float steps) const
{
    const int n = int(nodes.size());
    if (n < 2)
        return;
    const float step = 1.0f / steps;
    if (!(step > 0.0f) || !std::isfinite(step))
        return;
    const auto anchor = [&](int i) { return nodes[size_t(i)].anchor; };
    // A closed path has a span back to its first anchor and neighbours that
    // wrap round; an open one repeats its end anchors.
    const int spans = closed ? n : n - 1;
    for (int i = 0; i < spans; ++i)
    {
        SxPoint a, b = anchor(i), c, d;
        if (closed)
        {
            // Adding n before the remainder keeps the index from going negative at i = 0.
            a = anchor((i + n - 1) % n);
            c = anchor((i + 1) % n);
            d = anchor((i + 2) % n);
        }
        else
        {
            // Three open nodes use anchors 0, 0, 1, 2 for the first span and 0, 1, 2, 2 for the
            // second.
            a = anchor(std::max(i - 1, 0));
            c = anchor(i + 1);
            d = i < n - 2 ? anchor(i + 2) : anchor(i + 1);
        }
        // With steps = 4 the bound is 1.25, so t = 1 is still drawn and the next span repeats that
        // point.
        for (float t = 0.0f; t < 1.0f + step; t += step)
            points.emplace_back(cubicInterpolate4(t, a.x, b.x, c.x, d.x), cubicInterpolate4(t, a.y, b.y, c.y, d.y));
    }
}

SxPoint BezierPath::centre() const
{
    if (nodes.empty())
        return SxPoint();
    float minX = nodes[0].anchor.x, maxX = minX, minY = nodes[0].anchor.y, maxY = minY;
    const auto include = [&](SxPoint p)
    {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    };
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        include(nodes[i].anchor);
        // An open path has no segment that uses the first node's incoming or the last node's
        // outgoing control, so both stay out of the box.
        if (i > 0)
            include(nodes[i].firstControl);
        if (i + 1 < nodes.size())
            include(nodes[i].secondControl);
    }
    return SxPoint((minX + maxX) * 0.5f, (minY + maxY) * 0.5f);
}

// The stretch from the last node back to the first is not counted, even when closed; fewer than
// two nodes measure 0.
bool BezierPath::isNoLongerThan(float length) const
{
    float sum = 0.0f;
    for (size_t i = 1; i < nodes.size(); ++i)
        sum += pointDistance(nodes[i].anchor, nodes[i - 1].anchor);
    return length >= sum;
}

void BezierPath::translate(SxPoint offset)
{
    // Controls are absolute positions, not offsets from the anchor, so they have to move with it.
    for (auto& node : nodes)
    {
        node.anchor += offset;
        node.firstControl += offset;
        node.secondControl += offset;
    }
}

// The angle is in radians and turns +x towards +y: (1, 0) about the origin by a quarter turn at
// scale 2 becomes (0, 2).
void BezierPath::rotateAndScale(double angle, SxPoint about, float scale)
{
    const float s = float(std::sin(angle));
    const float c = float(std::cos(angle));
    const auto turn = [&](SxPoint& p)
    {
        const float dx = p.x - about.x, dy = p.y - about.y;
        p = SxPoint(about.x + (c * dx - s * dy) * scale, about.y + (s * dx + c * dy) * scale);
    };
    for (auto& node : nodes)
    {
        turn(node.anchor);
        turn(node.firstControl);
        turn(node.secondControl);
    }
}

void BezierPath::smoothTangents(float weight)
{
    for (size_t i = 1; i + 1 < nodes.size(); ++i)
    {
        const SxPoint before = nodes[i - 1].anchor, here = nodes[i].anchor, after = nodes[i + 1].anchor;
        const SxPoint chord = after - before;
        const float chordLength = vectorLength(chord);
        // Neighbours on one spot give no direction: the tangent shrinks to the anchor.
        const SxPoint u = chordLength > 0.0f ? chord / chordLength : SxPoint();
        // Control arms are half the distance to the neighbour on their side. Anchors (0, 0), (4,
        // 3), (8, 0) give u = (1, 0) and arms of 2.5, so weight 1 puts the controls at (1.5, 3)
        // and (6.5, 3).
        const float f = 0.5f * pointDistance(after, here);
        const float g = 0.5f * pointDistance(here, before);
        BezierNode& node = nodes[i];
        node.firstControl = (here - u * g) * weight + node.firstControl * (1.0f - weight);
        node.secondControl = (here + u * f) * weight + node.secondControl * (1.0f - weight);
    }
}

// Node i averages with a predecessor that has already moved: x values 0, 8, 0, 0 at weight 1 make
// node 2 0, not 4. Tangents come last because they are aimed from the moved anchors.
void BezierPath::smoothAnchors(float weight)
{
    for (size_t i = 1; i + 1 < nodes.size(); ++i)
        nodes[i].anchor =
            (nodes[i + 1].anchor + nodes[i - 1].anchor) * 0.5f * weight + nodes[i].anchor * (1.0f - weight);
    smoothTangents(weight);
}

void BezierPath::splitByLength(std::vector<std::unique_ptr<BezierPath>>& pieces, float length) const
{
    if (nodes.size() < 2)
        return;
    auto piece = std::make_unique<BezierPath>();
    piece->nodes.push_back(nodes[0]);
    float sum = 0.0f;
    for (size_t i = 1; i < nodes.size(); ++i)
    {
        sum += pointDistance(nodes[i].anchor, nodes[i - 1].anchor);
        piece->nodes.push_back(nodes[i]);
        // The cut node goes into both pieces, so they join without a gap.
        if (sum > length)
        {
            pieces.push_back(std::move(piece));
            piece = std::make_unique<BezierPath>();
            piece->nodes.push_back(nodes[i]);
            sum = 0.0f;
        }
    }
    // A sum of 0 means the last node ended a piece, or only coincident anchors followed; that rest
    // is dropped.
    if (sum != 0.0f)
    {
        piece->nodes.push_back(nodes.back());
        pieces.push_back(std::move(piece));
    }
}

void BezierPath::simplify(float distance)
{
    if (nodes.empty())
        return;
    std::vector<BezierNode> kept{nodes[0]};
    // Distance is measured from the last kept node, so short steps add up: x values 0, 3, 6, 9
    // with distance 5 keep 0, 6 and, as the last node, 9.
    for (size_t i = 1; i < nodes.size(); ++i)
        if (pointDistance(nodes[i].anchor, kept.back().anchor) >= distance || i + 1 == nodes.size())
            kept.push_back(nodes[i]);
    nodes = std::move(kept);
}
