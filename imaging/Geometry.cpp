/*
 * Computes on points, polylines and boxes, and turns polylines into pixels. smoothPolylineSpline
 * and thinPolyline build their result in a local vector and move it into the list at the end,
 * because they still read the old points meanwhile; relaxPolyline and simplifyPolyline edit in
 * place, so later points see earlier changes. thinPolyline is the shared first step of
 * resamplePolyline and both drawPointList functions. fillPolygon is a scanline fill on whole-pixel
 * coordinates with its own edge tables.
 */
#include "imaging/Geometry.h"

#include "imaging/PixelCoordinates.h"
#include "imaging/Resampling.h"
#include "imaging/SmallHelpers.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageAlphaOps.h"
#include "imaging/SxImageGeometry.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxRandom.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The point lists build into a local vector that starts with room for two
// points and grows by half when full.
void reserveMore(std::vector<SxPoint>& v)
{
    // The floor of 2 is needed: growing by half would leave a capacity of 0 or 1 unchanged, as 1 /
    // 2 is 0.
    if (v.size() == v.capacity())
        v.reserve(v.capacity() < 2 ? 2 : v.capacity() + v.capacity() / 2);
}

// p must not refer to an element of v, since reserveMore may move the storage before push_back
// copies p.
void appendPoint(std::vector<SxPoint>& v, const SxPoint& p)
{
    reserveMore(v);
    v.push_back(p);
}

constexpr int maxStepsPerLeg = 32767;
} // namespace

void PixelBox::includePoint(SxPoint p)
{
    // The empty box is a marker, not an extent to grow from, so the first point replaces it with a
    // zero-size box at that point.
    if (*this == emptyPixelBox)
    {
        *this = PixelBox(p.x, p.y, p.x, p.y);
        return;
    }
    left = minFloat(p.x, left);
    right = maxFloat(p.x, right);
    top = minFloat(p.y, top);
    bottom = maxFloat(p.y, bottom);
}

float squareOf(float x)
{
    return x * x;
}

bool pointIsZero(const SxPoint& p)
{
    return p.x == 0.0f && p.y == 0.0f;
}

void clampPointToBox(SxPoint& p, const PixelBox& box)
{
    p.x = minFloat(maxFloat(box.left, p.x), box.right);
    p.y = minFloat(maxFloat(box.top, p.y), box.bottom);
}

float pointDistance(const SxPoint& a, const SxPoint& b)
{
    return std::sqrt(pointDistanceSquared(a, b));
}

float pointDistanceSquared(const SxPoint& a, const SxPoint& b)
{
    const float dy = b.y - a.y;
    const float dx = b.x - a.x;
    return dy * dy + dx * dx;
}

SxPoint pointMidpoint(const SxPoint& a, const SxPoint& b)
{
    return SxPoint((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
}

float pointLineDistance(const SxPoint& p, const SxPoint& a, const SxPoint& b)
{
    const float bx = b.x - a.x;
    const float by = b.y - a.y;
    // The cross product is the area of the parallelogram on a-b and a-p; divided by the length of
    // a-b it gives the height. For p (3, 4) and a line from (0, 0) to (10, 0) that is 40 / 10 = 4.
    return std::abs((p.x - a.x) * by - (p.y - a.y) * bx) / std::sqrt(bx * bx + by * by);
}

float vectorLength(const SxPoint& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

SxPoint perpendicularVector(const SxPoint& v, bool flipped)
{
    return flipped ? SxPoint(v.y, -v.x) : SxPoint(-v.y, v.x);
}

void rotateVector(SxPoint& v, float angle)
{
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    // Both results are computed before v is written, as y still needs the old x. A quarter turn
    // takes (1, 0) to (0, -1).
    const float x = v.x * c + v.y * s;
    const float y = v.y * c - v.x * s;
    v.x = x;
    v.y = y;
}

void rotatePointAround(SxPoint& p, float angle, const SxPoint& centre)
{
    SxPoint v(p.x - centre.x, p.y - centre.y);
    rotateVector(v, angle);
    p.x = v.x + centre.x;
    p.y = v.y + centre.y;
}

void rescalePointBetweenSizes(SxPoint& p, const SxSize& target, const SxSize& source, FitMode mode)
{
    // From 100 x 50 to 200 x 200 the ratios are 2 and 4: cover scales both axes by 4, contain by
    // 2. The source sides must not be zero.
    const float rx = target.width / source.width;
    const float ry = target.height / source.height;
    switch (mode)
    {
    case FitModes::stretch:
        p.x = rx * p.x;
        p.y = ry * p.y;
        break;
    case FitModes::cover:
    case FitModes::contain:
    {
        const double s = mode == FitModes::cover ? (rx > ry ? rx : ry) : (rx < ry ? rx : ry);
        p.x = float(double(p.x) * s);
        p.y = float(double(p.y) * s);
        break;
    }
    case FitModes::containCentred:
    {
        const double s = ry > rx ? rx : ry;
        p.x = float(double(p.x) * s);
        // Adds half the space left over on each axis. In the same example (10, 10) scales to (20,
        // 20), then moves by (0, 50) to (20, 70). The offset makes this mode fit for positions,
        // not for sizes.
        p.x = float((double(target.width) - double(source.width) * s) * 0.5 + double(p.x));
        p.y = float(double(p.y) * s);
        p.y = float((double(target.height) - double(source.height) * s) * 0.5 + double(p.y));
        break;
    }
    default:
        break;
    }
}

SxPoint cubicInterpolatePoint(const SxPoint& p0, const SxPoint& p1, const SxPoint& p2, const SxPoint& p3, float t)
{
    return SxPoint(cubicInterpolate4(t, p0.x, p1.x, p2.x, p3.x), cubicInterpolate4(t, p0.y, p1.y, p2.y, p3.y));
}

void translatePoints(std::vector<SxPoint>& points, const SxPoint& offset)
{
    for (auto& p : points)
    {
        p.x += offset.x;
        p.y += offset.y;
    }
}

void smoothPolylineSpline(SxPointList& list)
{
    const auto& in = list.points;
    const size_t n = in.size();
    if (n == 0)
        return;
    std::vector<SxPoint> out;
    appendPoint(out, in[0]);
    // Sampling starts at j = 1, the first segment with a point before it, so in[0] to in[1] stays
    // one straight leg.
    for (size_t j = 1; j + 1 < n; ++j)
    {
        // The last segment takes the first point as its fourth control point.
        const SxPoint& p3 = in[j + 2 >= n ? 0 : j + 2];
        for (float t = 0.0f; t < 1.0f; t += 0.05f)
            appendPoint(out, cubicInterpolatePoint(in[j - 1], in[j], in[j + 1], p3, t));
    }
    list.points = std::move(out);
}

void relaxPolyline(std::vector<SxPoint>& points, float weight)
{
    const float c = float(1.0 - double(weight));
    // Written as i + 1 < size() so that an empty list does not underflow; both end points stay
    // fixed. A weight of 0 changes nothing, 1 puts the point on the midpoint.
    for (size_t i = 1; i + 1 < points.size(); ++i)
    {
        // Point i - 1 has moved already: the relaxation runs in place.
        const SxPoint& before = points[i - 1];
        const SxPoint& after = points[i + 1];
        SxPoint& p = points[i];
        p.x = ((after.x + before.x) * 0.5f) * weight + c * p.x;
        p.y = ((after.y + before.y) * 0.5f) * weight + c * p.y;
    }
}

void thinPolyline(SxPointList& list, float spacing)
{
    const auto& in = list.points;
    if (in.empty())
        return;
    std::vector<SxPoint> out;
    appendPoint(out, in[0]);
    // Distance is measured from the last kept point, not the previous input point, so runs of tiny
    // steps add up. With spacing 1, x values 0, 0.4, 1.2, 1.5 become 0, 1.2, 1.5; the final one
    // stays though it is only 0.3 away.
    for (size_t i = 1; i < in.size(); ++i)
        if (spacing <= pointDistance(out.back(), in[i]) || i + 1 == in.size())
            appendPoint(out, in[i]);
    list.points = std::move(out);
}

SxPointList subdividePolyline(const SxPointList& list, int count)
{
    if (float(count) <= 1.0f || list.points.empty())
        return list;
    count = std::min(count, maxStepsPerLeg);
    const auto& in = list.points;
    SxPointList result;
    result.referenceWidth = list.referenceWidth;
    result.referenceHeight = list.referenceHeight;
    result.points.reserve(in.size() * size_t(count));
    result.points.push_back(in[0]);
    const float part = 1.0f / float(count);
    for (size_t i = 1; i < in.size(); ++i)
    {
        const SxPoint a = in[i - 1];
        const SxPoint d(in[i].x - a.x, in[i].y - a.y);
        // k + 1 skips the leg's start, which the previous leg already added, so n points give (n -
        // 1) * count + 1. A leg from 0 to 9 with count 3 adds 3, 6 and 9.
        for (int k = 0; k < count; ++k)
            result.points.push_back(SxPoint(a.x + d.x * part * float(k + 1), a.y + d.y * part * float(k + 1)));
    }
    return result;
}

std::vector<SxPoint> resamplePolyline(SxPointList& list, float spacing)
{
    thinPolyline(list, spacing);
    const auto& in = list.points;
    std::vector<SxPoint> out;
    if (in.empty())
        return out;
    appendPoint(out, in[0]);
    SxPoint a = in[0];
    for (size_t i = 1; i < in.size(); ++i)
    {
        const SxPoint& v = in[i];
        // f is the leg's length in spacings. From 0 to 10 with spacing 4, f is 2.5 and the step 4,
        // so the loop adds 4 and 8. The floor of 1 keeps a short leg from dividing by zero or
        // adding points.
        const float f = maxFloat(pointDistance(a, v) / spacing, 1.0f);
        const SxPoint step((v.x - a.x) / f, (v.y - a.y) / f);
        int k = 0;
        // One leg gives at most maxStepsPerLeg points, whatever the spacing.
        for (; k < maxStepsPerLeg && float(k) < f - 1.0f; ++k)
            appendPoint(out, SxPoint(a.x + step.x * float(k + 1), a.y + step.y * float(k + 1)));
        // The next leg starts from the last point made, not from the corner v, which keeps the
        // spacing across corners. If no point was made, a stays and the next vertex is measured
        // from it.
        if (k > 0)
            a = out.back();
    }
    appendPoint(out, in.back());
    return out;
}

void simplifyPolyline(std::vector<SxPoint>& points)
{
    for (size_t i = 1; i + 1 < points.size(); ++i)
    {
        const SxPoint& prev = points[i - 1];
        const SxPoint& here = points[i];
        const SxPoint& next = points[i + 1];
        // The dot product of the incoming and outgoing steps is near zero or negative for a turn
        // of about 90 degrees or more: (0, 0), (10, 0), (10, 10) gives 0, so the middle point
        // goes.
        const float dot = (next.y - here.y) * (here.y - prev.y) + (next.x - here.x) * (here.x - prev.x);
        if (double(dot) < 0.1)
        {
            // This invalidates prev, here and next, so they must not be used below. The following
            // point slides into slot i and ++i passes it, so two neighbours are not both removed
            // in one call.
            points.erase(points.begin() + std::ptrdiff_t(i));
            // Smooth the neighbourhood of the removed corner.
            const int n = int(points.size());
            // The range is clamped to interior points of the shortened list, so the ends never
            // move; with two points left it is empty.
            const int lo = std::max(int(i) - 3, 1);
            const int hi = std::min(int(i) + 3, n - 2);
            for (int k = lo; k <= hi; ++k)
                points[size_t(k)] = pointMidpoint(points[size_t(k - 1)], points[size_t(k + 1)]);
        }
        else if (pointDistance(prev, here) < 4.0f)
        {
            points.erase(points.begin() + std::ptrdiff_t(i));
        }
    }
}

void fillPolygon(std::vector<SxPoint>& points, SxImageAlphaByte& image, uint8_t value)
{
    if (points.empty())
        return;
    if (points.back().x != points.front().x || points.back().y != points.front().y)
        points.push_back(points.front());

    struct Edge
    {
        // x is the edge's column on the current row. err is the part of the true position that x
        // leaves out, in units of 1 / (2 * dy) column, so stepping needs no fractions.
        int32_t x;
        int32_t yMin;
        int32_t yMax;
        int64_t dx;
        int64_t dy;
        int64_t err;
    };

    int32_t minY = 5000000;
    int32_t maxY = 0;
    for (const auto& p : points)
    {
        const int32_t y = truncCoord(p.y);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }

    // The edge table, ordered by first row; within a row the edges come in
    // reverse order of the points, as pushing onto a bucket's head gives.
    std::vector<Edge> edges;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i)
    {
        const SxPoint& p = points[i];
        const SxPoint& q = points[i + 1 < n ? i + 1 : 0];
        int32_t xa = truncCoord(p.x), ya = truncCoord(p.y);
        int32_t xb = truncCoord(q.x), yb = truncCoord(q.y);
        // Horizontal edges cross no row. This also drops the zero-length edge from the closing
        // point back to the first, and guarantees dy > 0 for the divisions and slope comparison
        // below.
        if (ya == yb)
            continue;
        if (ya > yb)
        {
            std::swap(xa, xb);
            std::swap(ya, yb);
        }
        edges.push_back(Edge{xa, ya, yb, int64_t(xb) - xa, int64_t(yb) - ya, 0});
    }
    std::reverse(edges.begin(), edges.end());
    std::stable_sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.yMin < b.yMin; });

    // Sorted by x (ties by slope) when an edge enters; not re-sorted later.
    std::vector<Edge> active;
    size_t nextEdge = 0;
    for (int64_t y = minY; y <= maxY; ++y)
    {
        if (active.empty())
        {
            if (nextEdge == edges.size())
                break;
            // Nothing to step: jump to the next row where an edge starts.
            y = std::max<int64_t>(y, edges[nextEdge].yMin);
        }
        if (y >= image.height)
            break;

        // Edges ending on this row leave before those starting on it enter, so a vertex joining an
        // upper and a lower edge counts once and the active edges still pair up. New edges are
        // added after the stepping, so they begin at their own x.
        for (size_t k = 0; k < active.size();)
        {
            Edge& e = active[k];
            if (e.yMax == y)
            {
                active.erase(active.begin() + std::ptrdiff_t(k));
                continue;
            }
            if (e.dx != 0)
            {
                const int64_t q = e.dx / e.dy;
                e.x += int32_t(q);
                e.err += 2 * e.dx - 2 * e.dy * q;
                // Past half a column, x moves one further and err drops by a whole column, which
                // keeps x at the nearest column. With dx 5 and dy 3 the first step gives x 1, err
                // 4, corrected to x 2, err -2 (true position 1.67).
                if (e.err > e.dy || e.err < -e.dy)
                {
                    if (e.dx > 0)
                    {
                        e.x += 1;
                        e.err -= 2 * e.dy;
                    }
                    else
                    {
                        e.x -= 1;
                        e.err += 2 * e.dy;
                    }
                }
            }
            ++k;
        }

        for (; nextEdge < edges.size() && edges[nextEdge].yMin == y; ++nextEdge)
        {
            const Edge& e = edges[nextEdge];
            // Edges meeting at the same x are ordered by slope, so the one heading further left
            // comes first. Cross-multiplying avoids division and is valid because every dy is
            // positive.
            auto at =
                std::find_if(active.begin(), active.end(),
                             [&e](const Edge& a) { return !(a.x < e.x || (a.x == e.x && a.dx * e.dy < a.dy * e.dx)); });
            active.insert(at, e);
        }

        // Rows above the image are still stepped, though not drawn, so that edges reach row 0 at
        // the right column.
        if (y < 0 || image.pixels == nullptr)
            continue;
        uint8_t* row = image.getRow(int32_t(y));
        // Fills between the 1st and 2nd edge, the 3rd and 4th, and so on. A rectangle from (0, 0)
        // to (4, 3) gets columns 1 to 3 on rows 0 to 2.
        for (size_t k = 0; k + 1 < active.size(); k += 2)
        {
            const int32_t from = std::max(active[k].x + 1, 0);
            const int32_t to = std::min(active[k + 1].x - 1, image.width - 1);
            for (int32_t c = from; c <= to; ++c)
                row[c] = value;
        }
    }
}

void drawPointListAlpha(const SxPointList& list, SxImageAlphaByte& image)
{
    // thinPolyline edits its argument, so it works on a copy and the caller's list stays as it is.
    SxPointList copy = list;
    thinPolyline(copy, 1.0f);
    for (size_t i = 1; i < copy.points.size(); ++i)
        drawLine(image, copy.points[i - 1], copy.points[i], 255);
}

void drawPointListRgba(const SxPointList& list, SxImageRgbaBytes& image)
{
    SxPointList copy = list;
    thinPolyline(copy, 1.0f);
    for (size_t i = 1; i < copy.points.size(); ++i)
        drawLine(image, copy.points[i - 1], copy.points[i], 0xFFFFFFFFu);
}

bool polygonsOverlap(const std::vector<SxPoint>& a, const std::vector<SxPoint>& b)
{
    for (const auto* polygon : {&a, &b})
    {
        const size_t n = polygon->size();
        for (size_t j = 0; j < n; ++j)
        {
            const SxPoint& p = (*polygon)[j];
            const SxPoint& q = (*polygon)[(j + 1) % n];
            // The axis is perpendicular to the edge. It needs no unit length, as both polygons are
            // projected onto the same axis and only compared; a repeated point gives a zero axis,
            // which separates nothing.
            const double axisX = -double(q.y - p.y);
            const double axisY = double(q.x - p.x);
            auto project = [axisX, axisY](const std::vector<SxPoint>& points, double& lo, double& hi)
            {
                lo = std::numeric_limits<double>::infinity();
                hi = -std::numeric_limits<double>::infinity();
                for (const auto& v : points)
                {
                    const double d = double(v.x) * axisX + double(v.y) * axisY;
                    lo = std::min(lo, d);
                    hi = std::max(hi, d);
                }
            };
            double minA, maxA, minB, maxB;
            project(a, minA, maxA);
            project(b, minB, maxB);
            // One axis with a gap proves the polygons apart. The comparison is strict, so polygons
            // that only touch count as overlapping.
            if (minB > maxA || minA > maxB)
                return false;
        }
    }
    return true;
}

float normaliseVector3(SxVector3& v)
{
    // Requires a non-zero vector. (3, 0, 4) becomes (0.6, 0, 0.8) and 5 is returned.
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const float inverse = 1.0f / length;
    v.x *= inverse;
    v.y *= inverse;
    v.z *= inverse;
    return length;
}

SxPoint randomPointOnBoxEdge(const PixelBox& box)
{
    // The far edges are inclusive: left 10 and right 19 give a width of 10. The box's position is
    // not added to the result.
    const float width = float(truncCoord(box.right - box.left + 1.0f));
    const float height = float(truncCoord(box.bottom - box.top + 1.0f));
    // The side is picked without regard to its length, so points lie denser on the shorter sides
    // of a long box.
    const int side = int(4.0f * systemRandomFloat());
    const float along = systemRandomFloat();
    switch (side)
    {
    case 0:
        return SxPoint(along * width, 0.0f);
    case 1:
        return SxPoint(width, along * height);
    case 2:
        return SxPoint(along * width, height);
    default:
        return SxPoint(0.0f, along * height);
    }
}
