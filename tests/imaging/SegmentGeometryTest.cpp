/*
 * Checks SxSegment and PixelBox against results that can be worked out by hand. Segments are
 * measured, stretched to a box and walked in steps; the box supplies the nearest edge points which
 * that walk compares. Zero-length segments, an empty box and a zero step are included because each
 * could otherwise divide by zero or never advance.
 */
#include "imaging/PixelBox.h"
#include "imaging/SxSegment.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SegmentGeometry, CacheMovesAxisAlignedEndsSoTheLengthIsNeverZero)
{
    SxSegment vertical({10.0f, 2.0f}, {10.0f, 12.0f});
    const double length = vertical.updateCache();
    // The ends share x = 10, so updateCache moves the second one by 0.01 and writes it back. The
    // length is then sqrt(0.01² + 10²), just above 10, and the cached direction and inverse divide
    // by that.
    EXPECT_FLOAT_EQ(vertical.mPt2.x, 10.01f);
    EXPECT_NEAR(length, std::sqrt(0.01 * 0.01 + 100.0), 1e-5);
    EXPECT_NEAR(vertical.directionY, 10.0 / length, 1e-9);
    EXPECT_NEAR(vertical.inverseLength, 1.0 / length, 1e-9);

    SxSegment point({3.0f, 3.0f}, {3.0f, 3.0f});
    EXPECT_GT(point.updateCache(), 0.0);
    EXPECT_FLOAT_EQ(point.mPt2.y, 3.01f);
}

TEST(SegmentGeometry, DistanceMeasuresFromTheNearestPointOfTheSegment)
{
    const SxSegment segment({0.0f, 0.0f}, {10.0f, 0.0f});
    struct Case
    {
        SxPoint p;
        float distance;
    };
    for (const Case& c :
         {Case{{5.0f, 3.0f}, 3.0f}, Case{{-3.0f, 4.0f}, 5.0f}, Case{{13.0f, -4.0f}, 5.0f}, Case{{10.0f, 0.0f}, 0.0f}})
        EXPECT_FLOAT_EQ(segment.distanceToPoint(c.p), c.distance) << c.p.x << "," << c.p.y;
    // Distance to a zero-length segment is the plain distance to its point: offsets 3 and 4 give
    // 5.
    const SxSegment dot({2.0f, 2.0f}, {2.0f, 2.0f});
    EXPECT_FLOAT_EQ(dot.distanceToPoint({5.0f, 6.0f}), 5.0f);
}

TEST(SegmentGeometry, ExtendingReachesTheBoxEdgesFromTheMidPoint)
{
    const PixelBox box(0.0f, 0.0f, 99.0f, 49.0f);
    SxSegment across({40.0f, 20.0f}, {60.0f, 20.0f});
    across.extendToBox(box);
    EXPECT_EQ(across.mPt1, SxPoint(0.0f, 20.0f));
    EXPECT_EQ(across.mPt2, SxPoint(99.0f, 20.0f));

    // The mid point (150, 20) lies right of the box edge at 99, so the first end stays put.
    SxSegment outside({140.0f, 20.0f}, {160.0f, 20.0f});
    outside.extendToBox(box);
    EXPECT_EQ(outside.mPt1, SxPoint(140.0f, 20.0f));
    SxSegment unchanged({40.0f, 20.0f}, {60.0f, 20.0f});
    unchanged.extendToBox(PixelBox());
    EXPECT_EQ(unchanged.mPt2, SxPoint(60.0f, 20.0f));
}

TEST(SegmentGeometry, NearestEdgePointPrefersTopBottomLeftRight)
{
    const PixelBox box(0.0f, 0.0f, 10.0f, 10.0f);
    struct Case
    {
        SxPoint p, expected;
    };
    for (const Case& c :
         {Case{{3.0f, 1.0f}, {3.0f, 0.0f}}, Case{{3.0f, 9.0f}, {3.0f, 10.0f}}, Case{{1.0f, 4.0f}, {0.0f, 4.0f}},
          Case{{9.0f, 4.0f}, {10.0f, 4.0f}}, Case{{5.0f, 5.0f}, {5.0f, 0.0f}}, Case{{-7.0f, 30.0f}, {0.0f, 10.0f}}})
        EXPECT_EQ(box.nearestEdgePoint(c.p), c.expected) << c.p.x << "," << c.p.y;
}

TEST(SegmentGeometry, FarthestEdgePointLiesAcrossFromTheDeepestPoint)
{
    const PixelBox box(0.0f, 0.0f, 100.0f, 100.0f);
    const SxSegment diagonal({10.0f, 10.0f}, {50.0f, 50.0f});
    const SxPoint far = diagonal.farthestEdgePoint(box, 1.0f);
    // The last visited point, 56 steps along, is farthest from every edge;
    // of its nearest edges the top one is preferred.
    EXPECT_NEAR(far.x, 10.0f + 56.0f / std::sqrt(2.0f), 1e-3f);
    EXPECT_FLOAT_EQ(far.y, 0.0f);
    const SxSegment dot({30.0f, 5.0f}, {30.0f, 5.0f});
    EXPECT_EQ(dot.farthestEdgePoint(box, 1.0f), SxPoint(30.0f, 0.0f));
    // With a zero step only the first end counts: (10, 10) is equally near top and left, and top
    // wins.
    EXPECT_EQ(diagonal.farthestEdgePoint(box, 0.0f), SxPoint(10.0f, 0.0f));
}
