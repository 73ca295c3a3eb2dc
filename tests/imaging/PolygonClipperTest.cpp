/*
 * Checks the four clip operations on polygons made of contours that each carry a hole flag.
 * Polygon owns a ClipPolygon, fills it through clipAddContour() and frees it at the end of its
 * scope, for inputs and results alike. Results are compared mainly by area, through signedArea()
 * and areaOf(), because the first vertex and the direction of a result contour are left open.
 * Random shapes are checked against convexClip(), which works by half-planes and calls nothing of
 * the clipper.
 */
#include "imaging/PolygonClipper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace
{
using Ring = std::vector<ClipVertex>;

// A polygon the caller owns, freed at the end of the test.
struct Polygon
{
    // No contours and null arrays: the empty polygon, and also the state that clipFreePolygon()
    // leaves behind.
    ClipPolygon p{0, nullptr, nullptr};
    Polygon() = default;
    Polygon(std::initializer_list<std::pair<Ring, int>> contours)
    {
        for (const auto& [ring, hole] : contours)
            add(ring, hole);
    }
    // A copy would point to the same contour arrays, and both destructors would free them.
    Polygon(const Polygon&) = delete;
    ~Polygon() { clipFreePolygon(&p); }
    // The clipper copies the vertices, so the ring may go when this returns. ASSERT_TRUE needs a
    // function returning void, which is why the constructor calls this one; a refused contour
    // fails the test but ends only this call.
    void add(Ring ring, int hole = 0)
    {
        const ClipContour contour{int(ring.size()), ring.data()};
        ASSERT_TRUE(clipAddContour(&p, &contour, hole));
    }
};

Ring square(double left, double bottom, double size)
{
    return {{left, bottom}, {left + size, bottom}, {left + size, bottom + size}, {left, bottom + size}};
}

// Shoelace formula, positive for a counter-clockwise ring. For square(0, 0, 10) the terms are 0,
// 100, 100 and 0, and half their sum is 100. The index wraps so that the last vertex joins the
// first; no vertices give 0.
double signedArea(const ClipVertex* v, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const ClipVertex& a = v[i];
        const ClipVertex& b = v[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2.0;
}

// Outer contours add their area, holes take theirs away.
double areaOf(const ClipPolygon& p)
{
    double total = 0.0;
    for (int c = 0; c < p.contourCount; ++c)
    {
        // The sign is dropped because the hole flag, not the direction of the contour, decides
        // whether the area counts for or against the total.
        const double a = std::fabs(signedArea(p.contours[c].vertices, p.contours[c].vertexCount));
        total += p.holeFlags[c] != 0 ? -a : a;
    }
    return total;
}

// A set forgets the order, the starting vertex and repeated points, so two outlines compare equal
// wherever they begin. The coordinates must match exactly.
std::set<std::pair<double, double>> pointsOf(const ClipContour& c)
{
    std::set<std::pair<double, double>> points;
    for (int i = 0; i < c.vertexCount; ++i)
        points.insert({c.vertices[i].x, c.vertices[i].y});
    return points;
}

// An independent clip of any polygon by a convex, counter-clockwise one.
Ring convexClip(Ring subject, const Ring& convex)
{
    // Each edge of the convex ring cuts away what lies to its right, and the next edge works on
    // what is left. An empty subject ends the loop early.
    for (size_t i = 0; i < convex.size() && !subject.empty(); ++i)
    {
        const ClipVertex a = convex[i];
        const ClipVertex b = convex[(i + 1) % convex.size()];
        // Positive to the left of the line from a to b, 0 on it, negative to the right.
        const auto side = [&](const ClipVertex& p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
        Ring out;
        for (size_t j = 0; j < subject.size(); ++j)
        {
            const ClipVertex p = subject[j];
            const ClipVertex q = subject[(j + 1) % subject.size()];
            const double sp = side(p);
            const double sq = side(q);
            if (sp >= 0)
                out.push_back(p);
            if ((sp >= 0) != (sq >= 0))
            {
                // The ends lie on different sides, so the divisor cannot be 0. With sp = 2 and sq
                // = -6, t is 0.25: a quarter of the way from p to q.
                const double t = sp / (sp - sq);
                out.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
            }
        }
        subject = std::move(out);
    }
    return subject;
}

Ring randomConvex(std::mt19937& random)
{
    std::uniform_real_distribution<double> centre(-50.0, 50.0), radius(5.0, 60.0), unit(0.0, 1.0);
    std::uniform_int_distribution<int> corners(3, 9);
    const double cx = centre(random), cy = centre(random), r = radius(random);
    std::vector<double> angles(size_t(corners(random)));
    for (double& a : angles)
        a = unit(random) * 2.0 * M_PI;
    // Without the sort the ring could cross itself, and convexClip() would no longer be a valid
    // reference.
    std::sort(angles.begin(), angles.end());
    Ring ring;
    for (double a : angles)
        ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    return ring; // points on a circle in angle order: convex, counter-clockwise
}
} // namespace

// The squares of area 100 share a 5 x 5 corner: 25 in common, 200 - 25 = 175 together, 100 - 25 =
// 75 left of the first. The exclusive or is two L shapes of 75 each, which meet only at points and
// so stay two contours.
TEST(PolygonClipper, TwoOverlappingSquaresUnderEachOperation)
{
    struct Case
    {
        ClipOperation operation;
        int contours;
        double area;
    };
    const Case cases[] = {
        {ClipOperation::intersection, 1, 25.0},
        {ClipOperation::unionOf, 1, 175.0},
        {ClipOperation::difference, 1, 75.0},
        {ClipOperation::exclusiveOr, 2, 150.0},
    };
    for (const Case& c : cases)
    {
        const Polygon a{{square(0, 0, 10), 0}};
        const Polygon b{{square(5, 5, 10), 0}};
        Polygon result;
        ASSERT_TRUE(clipPolygons(c.operation, &a.p, &b.p, &result.p));
        EXPECT_EQ(result.p.contourCount, c.contours) << int(c.operation);
        EXPECT_DOUBLE_EQ(areaOf(result.p), c.area) << int(c.operation);
        for (int i = 0; i < result.p.contourCount; ++i)
            EXPECT_EQ(result.p.holeFlags[i], 0) << int(c.operation);
    }

    const Polygon a{{square(0, 0, 10), 0}};
    const Polygon b{{square(5, 5, 10), 0}};
    Polygon overlap;
    ASSERT_TRUE(clipPolygons(ClipOperation::intersection, &a.p, &b.p, &overlap.p));
    ASSERT_EQ(overlap.p.contourCount, 1);
    ASSERT_EQ(overlap.p.contours[0].vertexCount, 4);
    const std::set<std::pair<double, double>> expected{{5, 5}, {10, 5}, {10, 10}, {5, 10}};
    EXPECT_EQ(pointsOf(overlap.p.contours[0]), expected);
}

TEST(PolygonClipper, DisjointSquaresAndAHoleCutIntoASquare)
{
    const Polygon a{{square(0, 0, 10), 0}};
    const Polygon far{{square(20, 0, 10), 0}};
    Polygon none;
    ASSERT_TRUE(clipPolygons(ClipOperation::intersection, &a.p, &far.p, &none.p));
    // An empty result is a success, and it holds null arrays.
    EXPECT_EQ(none.p.contourCount, 0);
    EXPECT_EQ(none.p.contours, nullptr);
    EXPECT_EQ(none.p.holeFlags, nullptr);

    Polygon both;
    ASSERT_TRUE(clipPolygons(ClipOperation::unionOf, &a.p, &far.p, &both.p));
    EXPECT_EQ(both.p.contourCount, 2);
    EXPECT_DOUBLE_EQ(areaOf(both.p), 200.0);

    Polygon kept;
    ASSERT_TRUE(clipPolygons(ClipOperation::difference, &a.p, &far.p, &kept.p));
    ASSERT_EQ(kept.p.contourCount, 1);
    EXPECT_EQ(pointsOf(kept.p.contours[0]), pointsOf(a.p.contours[0]));

    // Squares that only touch along a side share no area.
    const Polygon touching{{square(10, 0, 10), 0}};
    Polygon edge;
    ASSERT_TRUE(clipPolygons(ClipOperation::intersection, &a.p, &touching.p, &edge.p));
    // Only the area is checked, so a flat contour along the shared side would be accepted too.
    EXPECT_DOUBLE_EQ(areaOf(edge.p), 0.0);

    const Polygon inner{{square(3, 3, 4), 0}};
    Polygon ring;
    ASSERT_TRUE(clipPolygons(ClipOperation::difference, &a.p, &inner.p, &ring.p));
    ASSERT_EQ(ring.p.contourCount, 2);
    int holes = 0;
    for (int c = 0; c < 2; ++c)
    {
        const double area = std::fabs(signedArea(ring.p.contours[c].vertices, ring.p.contours[c].vertexCount));
        EXPECT_DOUBLE_EQ(area, ring.p.holeFlags[c] != 0 ? 16.0 : 100.0);
        // Summing the flags also requires the hole's flag to be exactly 1.
        holes += ring.p.holeFlags[c];
    }
    EXPECT_EQ(holes, 1);
}

TEST(PolygonClipper, RandomConvexPairsMatchAnIndependentClip)
{
    // A fixed seed repeats the same pairs from run to run, so a pair number in a failure message
    // can be found again.
    std::mt19937 random(20240601);
    int overlapping = 0;
    for (int pair = 0; pair < 200; ++pair)
    {
        const Ring ra = randomConvex(random);
        const Ring rb = randomConvex(random);
        const Polygon a{{ra, 0}};
        const Polygon b{{rb, 0}};
        const double areaA = signedArea(ra.data(), int(ra.size()));
        const double areaB = signedArea(rb.data(), int(rb.size()));
        const Ring reference = convexClip(ra, rb);
        // Fewer than three points enclose nothing.
        const double expected = reference.size() >= 3 ? signedArea(reference.data(), int(reference.size())) : 0.0;
        // The tolerance grows with the shapes: an area of 5000 allows an error of 0.000005.
        const double scale = std::max(areaA, areaB);
        overlapping += expected > 0.0 ? 1 : 0;

        Polygon i, u, d, x;
        ASSERT_TRUE(clipPolygons(ClipOperation::intersection, &a.p, &b.p, &i.p));
        ASSERT_TRUE(clipPolygons(ClipOperation::unionOf, &a.p, &b.p, &u.p));
        ASSERT_TRUE(clipPolygons(ClipOperation::difference, &a.p, &b.p, &d.p));
        ASSERT_TRUE(clipPolygons(ClipOperation::exclusiveOr, &a.p, &b.p, &x.p));
        EXPECT_NEAR(areaOf(i.p), expected, 1e-9 * scale) << "pair " << pair;
        // Two convex shapes overlap in a single convex one, or not at all.
        EXPECT_LE(i.p.contourCount, 1) << "pair " << pair;
        EXPECT_NEAR(areaOf(u.p), areaA + areaB - expected, 1e-9 * scale) << "pair " << pair;
        EXPECT_NEAR(areaOf(d.p), areaA - expected, 1e-9 * scale) << "pair " << pair;
        EXPECT_NEAR(areaOf(x.p), areaA + areaB - 2.0 * expected, 1e-9 * scale) << "pair " << pair;
    }
    // The pairs must exercise both overlapping and separate shapes.
    EXPECT_GT(overlapping, 50);
    EXPECT_LT(overlapping, 200);
}

TEST(PolygonClipper, SelfIntersectionsAndHolesFollowTheEvenOddRule)
{
    // A bow tie: two triangles meeting at (5, 5).
    const Polygon bowTie{{{{0, 0}, {10, 10}, {10, 0}, {0, 10}}, 0}};
    // Covers the whole bow tie, so the intersection is the bow tie itself: two triangles of base
    // 10 and height 5, 25 each. Their directions are opposite, so signedArea() of the input ring
    // is 0, and 50 needs a result that is not the same crossing outline.
    const Polygon big{{square(-5, -5, 20), 0}};
    Polygon both;
    ASSERT_TRUE(clipPolygons(ClipOperation::intersection, &bowTie.p, &big.p, &both.p));
    // Even-odd: both triangles (they may come out as one contour through the
    // point where they meet).
    EXPECT_DOUBLE_EQ(areaOf(both.p), 50.0);
    Polygon inverse;
    ASSERT_TRUE(clipPolygons(ClipOperation::difference, &big.p, &bowTie.p, &inverse.p));
    EXPECT_DOUBLE_EQ(areaOf(inverse.p), 400.0 - 50.0);

    // A square with a square hole, cut by a square over its right half.
    const Polygon framed{{square(0, 0, 10), 0}, {square(2, 2, 6), 1}};
    const Polygon right{{{{5, -1}, {11, -1}, {11, 11}, {5, 11}}, 0}};
    Polygon half;
    ASSERT_TRUE(clipPolygons(ClipOperation::intersection, &framed.p, &right.p, &half.p));
    // The cut takes 5 x 10 of the square, less the 3 x 6 of the hole that lies beyond x = 5.
    EXPECT_DOUBLE_EQ(areaOf(half.p), 50.0 - 18.0);
    Polygon whole;
    ASSERT_TRUE(clipPolygons(ClipOperation::unionOf, &framed.p, &right.p, &whole.p));
    // 64 of the frame, 72 of the cut, 32 shared.
    EXPECT_DOUBLE_EQ(areaOf(whole.p), 64.0 + 72.0 - 32.0);
}

// The target may be either input, so both must have been read before it is overwritten.
TEST(PolygonClipper, TheResultMayBeAnInput)
{
    for (const bool asSubject : {true, false})
    {
        Polygon a{{square(0, 0, 10), 0}};
        Polygon b{{square(5, 5, 10), 0}};
        ClipPolygon* target = asSubject ? &a.p : &b.p;
        ASSERT_TRUE(clipPolygons(ClipOperation::intersection, &a.p, &b.p, target));
        ASSERT_EQ(target->contourCount, 1);
        EXPECT_DOUBLE_EQ(areaOf(*target), 25.0);
        // Again with the result of the first run as the subject.
        ASSERT_TRUE(clipPolygons(ClipOperation::unionOf, target, asSubject ? &b.p : &a.p, target));
        // The overlap lies inside the other square, so the union is that whole square.
        EXPECT_DOUBLE_EQ(areaOf(*target), 100.0);
    }
}

TEST(PolygonClipper, BuildingTrivialResultsAndRefusedInput)
{
    Ring ring = square(0, 0, 1);
    Polygon a;
    a.add(ring, 0);
    // A contour without vertices is still stored and counted, with a null vertex pointer.
    a.add({}, 1);
    ring[0].x = 99.0; // the polygon holds its own copy
    ASSERT_EQ(a.p.contourCount, 2);
    EXPECT_EQ(a.p.contours[0].vertices[0].x, 0.0);
    EXPECT_EQ(a.p.holeFlags[1], 1);
    EXPECT_EQ(a.p.contours[1].vertexCount, 0);
    EXPECT_EQ(a.p.contours[1].vertices, nullptr);

    const Polygon empty;
    struct Case
    {
        ClipOperation operation;
        bool subjectEmpty;
        bool clipEmpty;
        double area;
    };
    const Case cases[] = {
        {ClipOperation::unionOf, true, true, 0.0},      {ClipOperation::intersection, true, false, 0.0},
        {ClipOperation::difference, true, false, 0.0},  {ClipOperation::intersection, false, true, 0.0},
        {ClipOperation::unionOf, true, false, 1.0},     {ClipOperation::difference, false, true, 1.0},
        {ClipOperation::exclusiveOr, false, true, 1.0},
    };
    // An empty side leaves nothing of an intersection and nothing of a difference from it;
    // otherwise the other side comes back whole. The area of 1 also shows that the empty hole in
    // the unit square changes nothing.
    for (const Case& c : cases)
    {
        Polygon result;
        ASSERT_TRUE(
            clipPolygons(c.operation, c.subjectEmpty ? &empty.p : &a.p, c.clipEmpty ? &empty.p : &a.p, &result.p));
        EXPECT_DOUBLE_EQ(areaOf(result.p), c.area) << int(c.operation) << c.subjectEmpty << c.clipEmpty;
    }

    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    {
        // Adding a contour does not look at its coordinates; the clip is what refuses them.
        const Polygon broken{{{{0, 0}, {bad, 0}, {1, 1}}, 0}};
        Polygon result;
        EXPECT_FALSE(clipPolygons(ClipOperation::unionOf, &a.p, &broken.p, &result.p));
        EXPECT_EQ(result.p.contourCount, 0);
    }

    // The destructor frees this polygon once more at the end of the test, which works because the
    // first call resets the count and both pointers.
    clipFreePolygon(&a.p);
    EXPECT_EQ(a.p.contourCount, 0);
    EXPECT_EQ(a.p.contours, nullptr);
    EXPECT_EQ(a.p.holeFlags, nullptr);
}
