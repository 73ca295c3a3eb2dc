/*
 * Tests segments for crossings with each other and with the edges of a box, and measures, extends
 * and stores them. The crossing test in intersects runs on whole numbers;
 * PixelBox::intersectsSegment applies it to the four sides of a box, and extendToBox sends two
 * rays through that. farthestEdgePoint leans on nearestEdgePoint for each point it visits. Of the
 * methods here only updateCache writes the cached doubles, so they describe the ends as of its
 * last call; the others work from the two points.
 */
#include "imaging/SxSegment.h"

#include "imaging/PixelBox.h"
#include "imaging/SxPropertySet.h"
#include "imaging/SxTransform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// Truncation toward zero; coordinates beyond the 32-bit range are limited to
// it (the conversion itself would be undefined) and NaN reads 0.
int64_t wholeNumber(float v)
{
    // Only NaN differs from itself. It has to be caught before the clamp, which would pass it on
    // to the conversion.
    if (!(v == v))
        return 0;
    return int64_t(std::clamp(double(v), -2147483648.0, 2147483647.0));
}

bool sameSigns(__int128 a, __int128 b)
{
    return (a < 0) == (b < 0);
}

// The quotient rounded to nearest: the numerator moves away from zero by half
// the denominator's size before the integer division.
float roundedQuotient(__int128 numerator, __int128 denominator)
{
    // Halves go away from zero: 7 / 2 becomes (7 + 1) / 2 = 4, and -7 / 2 becomes -4. The
    // denominator must not be 0.
    const __int128 half = (denominator < 0 ? -denominator : denominator) / 2;
    return float((numerator < 0 ? numerator - half : numerator + half) / denominator);
}
} // namespace

SxSegment::SxSegment(const SxTransform& transform, int side)
{
    // Corners 0 and 1 form one side and 2 and 3 the opposite one, hence the ring 0, 1, 3, 2. They
    // are read as they stand, so the transform's updateCorners has to have run.
    static const int ends[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
    if (side < 0 || side > 3)
        return;
    mPt1 = transform.corners[size_t(ends[side][0])];
    mPt2 = transform.corners[size_t(ends[side][1])];
}

bool SxSegment::intersects(const SxSegment& other, SxPoint& crossing) const
{
    // The products below can reach about 96 bits, too wide for int64_t.
    const __int128 x1 = wholeNumber(mPt1.x), y1 = wholeNumber(mPt1.y);
    const __int128 x2 = wholeNumber(mPt2.x), y2 = wholeNumber(mPt2.y);
    const __int128 x3 = wholeNumber(other.mPt1.x), y3 = wholeNumber(other.mPt1.y);
    const __int128 x4 = wholeNumber(other.mPt2.x), y4 = wholeNumber(other.mPt2.y);

    // The other segment's ends on one side of this line: no crossing.
    const __int128 a1 = y2 - y1, b1 = x1 - x2, c1 = x2 * y1 - x1 * y2;
    // The sign of a * x + b * y + c tells on which side of a line a point lies. For (0,0)-(10,10)
    // against (0,10)-(10,0), r3 is -100 and r4 is 100, so the test goes on. A 0 is an end on the
    // line and counts as touching.
    const __int128 r3 = a1 * x3 + b1 * y3 + c1, r4 = a1 * x4 + b1 * y4 + c1;
    if (r3 != 0 && r4 != 0 && sameSigns(r3, r4))
        return false;
    // And the other way round.
    const __int128 a2 = y4 - y3, b2 = x3 - x4, c2 = x4 * y3 - x3 * y4;
    const __int128 r1 = a2 * x1 + b2 * y1 + c2, r2 = a2 * x2 + b2 * y2 + c2;
    if (r1 != 0 && r2 != 0 && sameSigns(r1, r2))
        return false;

    // 0 for parallel lines, for collinear ones, whose side tests all give 0, and for a segment
    // whose ends truncate to the same point.
    const __int128 denominator = a1 * b2 - a2 * b1;
    if (denominator == 0)
        return false;
    // In the example above both quotients are -1000 / -200 = 5. The crossing is written only on
    // success.
    crossing.x = roundedQuotient(b1 * c2 - b2 * c1, denominator);
    crossing.y = roundedQuotient(a2 * c1 - a1 * c2, denominator);
    return true;
}

void SxSegment::saveToPropertySet(SxPropertySet& parent, const juce::String& key) const
{
    // The cached doubles are not stored, and loading does not refresh them.
    SxPropertySet set;
    set.setFloatValue("mPt1.x", mPt1.x);
    set.setFloatValue("mPt1.y", mPt1.y);
    set.setFloatValue("mPt2.x", mPt2.x);
    set.setFloatValue("mPt2.y", mPt2.y);
    parent.storeNestedSet(key, set);
}

void SxSegment::loadFromPropertySet(const SxPropertySet& parent, const juce::String& key)
{
    if (!parent.containsKey(key))
        return;
    const SxPropertySet set = parent.readNestedSet(key);
    mPt1 = {set.getFloatValue("mPt1.x"), set.getFloatValue("mPt1.y")};
    mPt2 = {set.getFloatValue("mPt2.x"), set.getFloatValue("mPt2.y")};
}

void projectOntoSegmentFrame(SxPoint& point, SxPoint a, SxPoint b)
{
    const double dx = double(b.x) - a.x;
    const double dy = double(b.y) - a.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double px = double(point.x) - a.x;
    const double py = double(point.y) - a.y;
    // One division gives the distance, the second expresses it in segment lengths: with a = (0,0)
    // and b = (10,0), the point (5,5) becomes (0.5, 0.5). The two ends must differ.
    point.x = float(((px * dx + py * dy) / length) / length);
    point.y = float((dx * py - dy * px) / length / length);
}

bool PixelBox::intersectsSegment(const SxSegment& segment, SxPoint& crossing) const
{
    const SxSegment sides[4] = {
        {{left, top}, {right, top}},
        {{right, top}, {right, bottom}},
        {{right, bottom}, {left, bottom}},
        {{left, bottom}, {left, top}},
    };
    // The first side hit wins, in the order top, right, bottom, left, so a segment passing right
    // through reports one crossing of two.
    for (const SxSegment& side : sides)
    {
        if (side.intersects(segment, crossing))
            return true;
    }
    return false;
}

double SxSegment::updateCache()
{
    // This moves the stored end itself, each axis on its own: (0,5)-(10,5) becomes
    // (0,5)-(10,5.01).
    if (mPt2.x == mPt1.x)
        mPt2.x += 0.01f;
    if (mPt2.y == mPt1.y)
        mPt2.y += 0.01f;
    dx = double(mPt2.x) - double(mPt1.x);
    dy = double(mPt2.y) - double(mPt1.y);
    length = std::sqrt(dx * dx + dy * dy);
    directionX = dx / length;
    directionY = dy / length;
    inverseLength = 1.0 / length;
    return length;
}

float SxSegment::distanceToPoint(SxPoint p) const
{
    const float ddx = mPt2.x - mPt1.x, ddy = mPt2.y - mPt1.y;
    if (ddx == 0.0f && ddy == 0.0f)
        return p.getDistanceFrom(mPt1);
    // The foot of the perpendicular as a fraction of the segment. For (0,0)-(10,0), the point
    // (5,3) gives t = 0.5 and distance 3; (13,4) gives t = 1.3 and is measured from the second
    // end, distance 5.
    const float t = ((p.y - mPt1.y) * ddy + (p.x - mPt1.x) * ddx) / (ddx * ddx + ddy * ddy);
    if (t < 0.0f)
        return p.getDistanceFrom(mPt1);
    if (t > 1.0f)
        return p.getDistanceFrom(mPt2);
    return p.getDistanceFrom(SxPoint(mPt1.x + t * ddx, mPt1.y + t * ddy));
}

void SxSegment::extendToBox(const PixelBox& box)
{
    const SxPoint m((mPt1.x + mPt2.x) * 0.5f, (mPt1.y + mPt2.y) * 0.5f);
    if (box.isEmpty() || !box.contains(m.x, m.y))
        return;
    const float ddx = mPt2.x - mPt1.x, ddy = mPt2.y - mPt1.y;
    const float len = std::sqrt(ddx * ddx + ddy * ddy);
    if (len == 0.0f)
        return;
    // Each ray starts inside the box, so it leaves through one side. An edge more than 5000 away
    // is not reached, and that end then keeps its old place.
    const SxPoint r(ddx / len * 5000.0f, ddy / len * 5000.0f);
    SxPoint crossing;
    SxPoint first = mPt1, second = mPt2;
    if (box.intersectsSegment(SxSegment(m, m - r), crossing))
        first = crossing;
    if (box.intersectsSegment(SxSegment(m, m + r), crossing))
        second = crossing;
    mPt1 = first;
    mPt2 = second;
}

SxPoint SxSegment::farthestEdgePoint(const PixelBox& box, float step) const
{
    const float ddx = mPt2.x - mPt1.x, ddy = mPt2.y - mPt1.y;
    const float len = std::sqrt(ddx * ddx + ddy * ddy);
    SxPoint best = box.nearestEdgePoint(mPt1);
    if (len == 0.0f || !(step > 0.0f))
        return best;
    float bestDistance = best.getDistanceFrom(mPt1);
    const float ex = ddx / len, ey = ddy / len;
    // Counted rather than summed, so that a step too small to move a float
    // still ends.
    for (int64_t i = 1; double(i) * double(step) < double(len) && i < 10000000; ++i)
    {
        // A length of 10 with step 3 visits 3, 6 and 9; the second end itself is not visited.
        const float travelled = float(double(i) * double(step));
        const SxPoint visited(mPt1.x + ex * travelled, mPt1.y + ey * travelled);
        const SxPoint edge = box.nearestEdgePoint(visited);
        const float distance = edge.getDistanceFrom(visited);
        if (distance > bestDistance)
        {
            bestDistance = distance;
            best = edge;
        }
    }
    return best;
}

SxPoint PixelBox::nearestEdgePoint(SxPoint p) const
{
    // An outside point is first pulled onto the box. The std::max keeps the upper limit from
    // falling below the lower one, which std::clamp does not allow.
    const SxPoint c(std::clamp(p.x, left, std::max(left, right)), std::clamp(p.y, top, std::max(top, bottom)));
    const float toTop = std::fabs(c.y - top), toBottom = std::fabs(c.y - bottom);
    const float toLeft = std::fabs(c.x - left), toRight = std::fabs(c.x - right);
    const float nearest = std::min(std::min(toTop, toBottom), std::min(toLeft, toRight));
    // The exact comparison works because nearest is one of these four values. Ties go to top, then
    // bottom, then left.
    if (toTop == nearest)
        return {c.x, top};
    if (toBottom == nearest)
        return {c.x, bottom};
    if (toLeft == nearest)
        return {left, c.y};
    return {right, c.y};
}
