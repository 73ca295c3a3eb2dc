/*
 * Checks the geometry helpers on shapes small enough to work out by hand, from single points up to
 * polylines, filled polygons and overlap tests. Many helpers change their argument in place, so
 * the tests build a fresh list, call the helper and then compare the same list. Raster results are
 * turned into rows of text, which makes a failed fill readable as a picture. Results that floats
 * hold exactly are compared with equality, and the rest with a small tolerance.
 */
#include "imaging/Geometry.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageAlphaOps.h"
#include "imaging/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// Only coverage shows here: 1 and 255 both become '#', so a wrong fill value would not be noticed
// through this helper.
std::vector<std::string> picture(const SxImageAlphaByte& image)
{
    std::vector<std::string> rows;
    for (int y = 0; y < image.height; ++y)
    {
        std::string row;
        for (int x = 0; x < image.width; ++x)
            row += image.getRow(y)[x] != 0 ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

std::vector<SxPoint> pointsOf(std::initializer_list<SxPoint> list)
{
    return std::vector<SxPoint>(list);
}

void expectPoints(const std::vector<SxPoint>& actual, const std::vector<SxPoint>& expected)
{
    // A fatal assertion leaves just this helper, which keeps the loop from indexing past the
    // shorter list; the calling test carries on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-5f) << i;
    }
}
} // namespace

TEST(Geometry, FitModesBetweenSizes)
{
    struct Case
    {
        FitMode mode;
        SxPoint expected;
    };
    // From 1000 × 1000 to 2000 × 500: rx = 2, ry = 0.5.
    const Case cases[] = {
        {FitModes::stretch, {1000.0f, 250.0f}},
        {FitModes::cover, {1000.0f, 1000.0f}},
        {FitModes::contain, {250.0f, 250.0f}},
        {FitModes::containCentred, {1000.0f, 250.0f}},
        {0, {500.0f, 500.0f}},
        {5, {500.0f, 500.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        SxPoint p(500.0f, 500.0f);
        // The target size comes first and the source size second. Cover takes the larger ratio,
        // 500 · 2 = 1000 on both axes; contain takes the smaller, 500 · 0.5 = 250. The centred
        // form adds half the spare width, 250 + (2000 - 500) / 2 = 1000. Modes 0 and 5 leave the
        // point as it was.
        rescalePointBetweenSizes(p, SxSize(2000.0f, 500.0f), SxSize(1000.0f, 1000.0f), c.mode);
        EXPECT_EQ(p, c.expected);
    }

    // The centred mode offsets along the axis with room to spare.
    SxPoint corner(0.0f, 0.0f);
    // The scale is 0.5, so the content is 500 high in a target of 2000, and (2000 - 500) / 2 = 750
    // is left above it.
    rescalePointBetweenSizes(corner, SxSize(500.0f, 2000.0f), SxSize(1000.0f, 1000.0f), FitModes::containCentred);
    EXPECT_EQ(corner, SxPoint(0.0f, 750.0f));
}

TEST(Geometry, PointAndVectorHelpers)
{
    EXPECT_EQ(perpendicularVector({1.0f, 2.0f}, false), SxPoint(-2.0f, 1.0f));
    EXPECT_EQ(perpendicularVector({1.0f, 2.0f}, true), SxPoint(2.0f, -1.0f));

    SxPoint v(1.0f, 0.0f);
    // A positive quarter turn takes (1, 0) to (0, -1), so this pins the direction of rotation as
    // well as the amount.
    rotateVector(v, float(M_PI / 2));
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, -1.0f, 1e-6f);
    SxPoint p(3.0f, 2.0f);
    // The offset from the centre is (1, 0); half a turn makes it (-1, 0), which lands on (1, 2).
    rotatePointAround(p, float(M_PI), SxPoint(2.0f, 2.0f));
    EXPECT_NEAR(p.x, 1.0f, 1e-6f);
    EXPECT_NEAR(p.y, 2.0f, 1e-6f);

    EXPECT_EQ(pointDistance({0.0f, 0.0f}, {3.0f, 4.0f}), 5.0f);
    EXPECT_EQ(pointDistanceSquared({1.0f, 1.0f}, {4.0f, 5.0f}), 25.0f);
    EXPECT_EQ(pointMidpoint({1.0f, 2.0f}, {3.0f, 6.0f}), SxPoint(2.0f, 4.0f));
    // The line runs along y = 1 and the point sits at y = 5, so the distance is 4.
    EXPECT_EQ(pointLineDistance({0.0f, 5.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}), 4.0f);
    EXPECT_EQ(vectorLength({-3.0f, 4.0f}), 5.0f);
    EXPECT_EQ(squareOf(-1.5f), 2.25f);
    // Negative zero counts as zero, but there is no tolerance: even 1e-30 is not zero.
    EXPECT_TRUE(pointIsZero({0.0f, -0.0f}));
    EXPECT_FALSE(pointIsZero({0.0f, 1e-30f}));

    SxPoint outside(-4.0f, 20.0f);
    clampPointToBox(outside, PixelBox(0.0f, 0.0f, 9.0f, 9.0f));
    EXPECT_EQ(outside, SxPoint(0.0f, 9.0f));

    SxVector3 n{3.0f, 0.0f, 4.0f};
    // The return value is the length before scaling, 5, while the vector itself is divided by it
    // in place.
    EXPECT_EQ(normaliseVector3(n), 5.0f);
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_EQ(n.y, 0.0f);
    EXPECT_FLOAT_EQ(n.z, 0.8f);

    // A new box must start out empty rather than at the origin. Had it started as 0, 0, 0, 0, the
    // first point would leave the left edge at 0 instead of 3.
    PixelBox box;
    box.includePoint({3.0f, 4.0f});
    EXPECT_EQ(box, PixelBox(3.0f, 4.0f, 3.0f, 4.0f));
    box.includePoint({-1.0f, 6.0f});
    EXPECT_EQ(box, PixelBox(-1.0f, 4.0f, 3.0f, 6.0f));

    std::vector<SxPoint> moved = pointsOf({{1.0f, 1.0f}, {2.0f, 3.0f}});
    translatePoints(moved, {10.0f, -1.0f});
    expectPoints(moved, {{11.0f, 0.0f}, {12.0f, 2.0f}});
}

TEST(Geometry, PolylineThinningResamplingAndSubdivision)
{
    SxPointList line;
    line.referenceWidth = 640.0f;
    line.referenceHeight = 480.0f;
    line.points = pointsOf({{0, 0}, {1, 0}, {2, 0}, {6, 0}, {7, 0}});
    // Spacing is measured from the last point kept, not from the previous one: 1 and 2 are too
    // near 0, and 6 is far enough.
    thinPolyline(line, 5.0f);
    expectPoints(line.points, {{0, 0}, {6, 0}, {7, 0}}); // 7 because it is last
    EXPECT_EQ(line.referenceWidth, 640.0f);

    SxPointList leg;
    leg.points = pointsOf({{0, 0}, {3.5f, 0}});
    // The end point is kept even though the last step is only 0.5 long.
    expectPoints(resamplePolyline(leg, 1.0f), {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3.5f, 0}});

    // Corners are cut: the second leg starts from the last placed point.
    SxPointList corner;
    corner.points = pointsOf({{0, 0}, {2.5f, 0}, {2.5f, 10}});
    const auto resampled = resamplePolyline(corner, 2.0f);
    ASSERT_GE(resampled.size(), 4u);
    // The last step is left out of the check because it may be shorter than the spacing.
    for (size_t i = 1; i + 1 < resampled.size(); ++i)
        EXPECT_NEAR(pointDistance(resampled[i - 1], resampled[i]), 2.0f, 1e-4f) << i;
    EXPECT_EQ(resampled.back(), SxPoint(2.5f, 10.0f));

    // A zero spacing cannot run away.
    SxPointList stuck;
    stuck.points = pointsOf({{0, 0}, {1, 1}});
    EXPECT_LE(resamplePolyline(stuck, 0.0f).size(), 32767u + 2u);

    SxPointList path;
    path.referenceWidth = 5.0f;
    path.points = pointsOf({{0, 0}, {2, 0}, {2, 2}});
    // Two legs cut into two parts give 2 · 2 + 1 = 5 points, with the shared corner placed once.
    const SxPointList halves = subdividePolyline(path, 2);
    expectPoints(halves.points, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}});
    EXPECT_EQ(halves.referenceWidth, 5.0f);
    expectPoints(subdividePolyline(path, 1).points, path.points);
}

TEST(Geometry, SplineRelaxAndSimplify)
{
    SxPointList curve;
    curve.points = pointsOf({{0, 0}, {10, 0}, {20, 10}, {30, 10}});
    smoothPolylineSpline(curve);
    // First point, then 20 samples for each of the two inner segments.
    ASSERT_EQ(curve.points.size(), 41u);
    EXPECT_EQ(curve.points[0], SxPoint(0.0f, 0.0f));
    EXPECT_EQ(curve.points[1], SxPoint(10.0f, 0.0f)); // t = 0 is the segment's start
    EXPECT_EQ(curve.points[21], SxPoint(20.0f, 10.0f));
    // Samples 1 to 20 belong to the first inner segment. They must stay short of x = 20, since
    // that end point is placed as the start of the next segment.
    for (size_t i = 2; i < 21; ++i)
    {
        EXPECT_GT(curve.points[i].x, curve.points[i - 1].x);
        EXPECT_LT(curve.points[i].x, 20.0f);
    }

    SxPointList two;
    two.points = pointsOf({{1, 1}, {2, 2}});
    // Two points have no inner segment to sample, so just the first point is left.
    smoothPolylineSpline(two);
    expectPoints(two.points, {{1, 1}});

    std::vector<SxPoint> zigzag = pointsOf({{0, 0}, {1, 2}, {2, 0}, {3, 2}});
    // Neighbours (0, 0) and (2, 0) have their midpoint at (1, 0), which pulls (1, 2) to (1, 1).
    // The next midpoint, of (1, 1) and (3, 2), is (2, 1.5), which pulls (2, 0) to (2, 0.75). The
    // two ends do not move.
    relaxPolyline(zigzag, 0.5f);
    // Point 1 moves halfway to (1, 0); point 2 uses the moved point 1.
    expectPoints(zigzag, {{0, 0}, {1, 1}, {2, 0.75f}, {3, 2}});

    // A reversal is removed; a step shorter than 4 pixels too.
    std::vector<SxPoint> back = pointsOf({{0, 0}, {10, 0}, {5, 0}, {20, 0}});
    simplifyPolyline(back);
    EXPECT_EQ(back.size(), 3u);
    std::vector<SxPoint> shortStep = pointsOf({{0, 0}, {2, 0}, {10, 0}, {20, 0}});
    simplifyPolyline(shortStep);
    expectPoints(shortStep, {{0, 0}, {10, 0}, {20, 0}});
    std::vector<SxPoint> pair = pointsOf({{0, 0}, {0, 0}});
    // A line of two points is left alone, even when both lie on the same spot.
    simplifyPolyline(pair);
    EXPECT_EQ(pair.size(), 2u);
}

TEST(Geometry, FillPolygonCases)
{
    struct Case
    {
        const char* name;
        std::vector<SxPoint> points;
        std::vector<std::string> expected;
    };
    // The expected rows leave out pixels lying on the left and right edges and the bottom row. The
    // square from 0 to 4 fills columns 1 to 3 in rows 0 to 3. In row 4 of the triangle the slope
    // is at x = 2, so only column 1 is filled.
    const Case cases[] = {
        {"square",
         pointsOf({{0, 0}, {4, 0}, {4, 4}, {0, 4}}),
         {".###..", ".###..", ".###..", ".###..", "......", "......"}},
        {"triangle", pointsOf({{0, 0}, {6, 0}, {0, 6}}), {".#####", ".####.", ".###..", ".##...", ".#....", "......"}},
        {"partly outside",
         pointsOf({{-2, -2}, {3, -2}, {3, 3}, {-2, 3}}),
         {"###...", "###...", "###...", "......", "......", "......"}},
        {"empty", {}, {"......", "......", "......", "......", "......", "......"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SxImageAlphaByte image(6, 6);
        std::vector<SxPoint> points = c.points;
        fillPolygon(points, image, 255);
        EXPECT_EQ(picture(image), c.expected);
        if (!c.points.empty())
        {
            // Closed in place, once.
            ASSERT_EQ(points.size(), c.points.size() + 1);
            EXPECT_EQ(points.back(), c.points.front());
            // The second call meets a list whose last point already equals its first, and must not
            // add another.
            fillPolygon(points, image, 255);
            EXPECT_EQ(points.size(), c.points.size() + 1);
        }
    }

    // Far-off coordinates finish and draw nothing.
    SxImageAlphaByte image(6, 6);
    std::vector<SxPoint> far = pointsOf({{0, 1.0e8f}, {5, 1.0e8f}, {5, 2.0e8f}});
    fillPolygon(far, image, 255);
    // With nothing above the threshold the box comes back inverted: minima at the image size, 6,
    // and maxima at 0.
    EXPECT_EQ(getBoundsAbove(image, 0), PixelBox(6.0f, 6.0f, 0.0f, 0.0f));
}

TEST(Geometry, DrawPointListAlphaDrawsEveryLeg)
{
    SxPointList list;
    list.points = pointsOf({{0, 0}, {3, 0}, {3, 3}});
    SxImageAlphaByte image(5, 5);
    drawPointListAlpha(list, image);
    EXPECT_EQ(picture(image), (std::vector<std::string>{"####.", "...#.", "...#.", "...#.", "....."}));
    // Unlike a filled polygon, the list is not closed: no leg runs from (3, 3) back to the start.
    EXPECT_EQ(list.points.size(), 3u);

    SxImageRgbaBytes colour(5, 5);
    drawPointListRgba(list, colour);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(colour.getPixel(x, y), image.getRow(y)[x] == 255 ? 0xFFFFFFFFu : 0u) << x << "," << y;
}

TEST(Geometry, PolygonsOverlap)
{
    const auto square = pointsOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    auto shifted = [&square](float dx, float dy)
    {
        auto moved = square;
        translatePoints(moved, {dx, dy});
        return moved;
    };
    EXPECT_FALSE(polygonsOverlap(square, shifted(2.0f, 0.0f)));
    EXPECT_TRUE(polygonsOverlap(square, shifted(0.5f, 0.5f)));
    EXPECT_FALSE(polygonsOverlap(square, {}));
    EXPECT_FALSE(polygonsOverlap({}, square));
    // A diamond beside the square's corner: only the diamond's axis separates.
    const auto diamond = pointsOf({{1.5f, 0.6f}, {2.4f, 1.5f}, {1.5f, 2.4f}, {0.6f, 1.5f}});
    // Along x and along y the two shapes overlap between 0.6 and 1. Along the diagonal x + y the
    // square ends at 2 and the diamond begins at 2.1.
    EXPECT_FALSE(polygonsOverlap(square, diamond));
    // The gap of 2 must still be found far from the origin; floats near a million are 0.0625
    // apart, so these corners are exact.
    EXPECT_FALSE(polygonsOverlap(shifted(1.0e6f, 0.0f), shifted(1.0e6f + 3.0f, 0.0f)));
}

TEST(Geometry, RandomPointOnBoxEdgeStaysOnTheBorder)
{
    // The box includes its last pixel: 109 - 100 + 1 = 10 wide and 204 - 200 + 1 = 5 high. The
    // returned points are measured from its corner, not from the image's origin.
    const PixelBox box(100.0f, 200.0f, 109.0f, 204.0f); // 10 × 5
    bool sides[4] = {};
    for (int i = 0; i < 400; ++i)
    {
        const SxPoint p = randomPointOnBoxEdge(box);
        const bool onX = p.x == 0.0f || p.x == 10.0f;
        const bool onY = p.y == 0.0f || p.y == 5.0f;
        ASSERT_TRUE(onX || onY) << p.x << " " << p.y;
        ASSERT_TRUE(p.x >= 0.0f && p.x <= 10.0f && p.y >= 0.0f && p.y <= 5.0f);
        // A corner lies on two sides and counts for the first that matches, in the order top,
        // right, bottom, left.
        sides[p.y == 0.0f ? 0 : p.x == 10.0f ? 1 : p.y == 5.0f ? 2 : 3] = true;
    }
    EXPECT_TRUE(sides[0] && sides[1] && sides[2] && sides[3]);
}
