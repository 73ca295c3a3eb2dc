/*
 * Builds small paths by hand, runs path operations on them and compares the results with values
 * that can be worked out on paper. The helpers carry data both ways: anchorsPath turns plain
 * anchors into nodes joined by straight segments, and anchorsOf takes the anchors back out for
 * comparison. Output vectors are cleared between calls, so a size check counts what one call
 * produced.
 */
#include "painting/brushes/BezierPath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// With both controls on the anchor, the curve between two such nodes is a straight line, so path
// lengths are plain distances between anchors.
BezierNode straightNode(float x, float y)
{
    // The order is anchor, incoming control, outgoing control.
    return {{x, y}, {x, y}, {x, y}};
}

BezierPath anchorsPath(std::initializer_list<SxPoint> anchors, bool closed = false)
{
    BezierPath path;
    for (const SxPoint& p : anchors)
        path.nodes.push_back(straightNode(p.x, p.y));
    path.closed = closed;
    return path;
}

// Controls are left out, so a test that cares about them has to check them separately.
std::vector<SxPoint> anchorsOf(const BezierPath& path)
{
    std::vector<SxPoint> out;
    for (const auto& n : path.nodes)
        out.push_back(n.anchor);
    return out;
}
} // namespace

TEST(BezierPath, FlattenGivesEachSegmentsEndsAndClosesOnlyWhenBothCoordinatesDiffer)
{
    BezierPath open;
    // The curve leaves (0, 0) towards its outgoing control (10, 20) and arrives at (40, 10) from
    // the incoming control (30, -10). The other two controls matter only once the path is closed.
    open.nodes = {{{0, 0}, {0, 0}, {10, 20}}, {{40, 10}, {30, -10}, {40, 10}}};
    std::vector<SxPoint> points;
    open.flatten(points, 4.0f);
    // Four steps give five samples, because both ends of the segment are included.
    ASSERT_EQ(points.size(), size_t(5));
    EXPECT_EQ(points.front(), SxPoint(0, 0));
    EXPECT_NEAR(points.back().x, 40.0f, 1e-4f);
    EXPECT_NEAR(points.back().y, 10.0f, 1e-4f);

    BezierPath closed = open;
    closed.closed = true;
    points.clear();
    closed.flatten(points, 4.0f);
    EXPECT_EQ(points.size(), size_t(10)) << "the closing segment ends on the first point";

    BezierPath empty;
    points.clear();
    empty.flatten(points, 4.0f);
    EXPECT_TRUE(points.empty());
}

TEST(BezierPath, CutIntoPointListsAtTheSampleThatPassesTheLength)
{
    // Controls at exact thirds make x(t) = 99 t, so every sample falls on a
    // whole pixel and the running length is exact.
    BezierPath path;
    path.nodes = {{{0, 0}, {0, 0}, {33, 0}}, {{99, 0}, {66, 0}, {99, 0}}};
    std::vector<SxPointList> lists;
    // A list ends at the first sample whose running length exceeds 30, which is 31 pixels from its
    // start, and the next list begins on that same sample: 0 to 31, 31 to 62, 62 to 93. The 6
    // pixels left after 93 never exceed 30, so there is no fourth list.
    path.cutIntoPointLists(lists, 30.0f, 99.0f);
    ASSERT_EQ(lists.size(), size_t(3));
    const int starts[] = {0, 31, 62};
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(lists[size_t(i)].points.size(), size_t(32)) << i;
        EXPECT_EQ(lists[size_t(i)].points.front().x, float(starts[i]));
        EXPECT_EQ(lists[size_t(i)].points.back().x, float(starts[i] + 31)) << "samples 94 to 99 are dropped";
        EXPECT_EQ(lists[size_t(i)].referenceWidth, 0.0f);
    }

    lists.clear();
    anchorsPath({{5, 5}}).cutIntoPointLists(lists, 1.0f, 10.0f);
    EXPECT_TRUE(lists.empty()) << "an open one-node path has no segment to cut";
}

TEST(BezierPath, SampleSplinePassesThroughTheAnchorsAndWrapsWhenClosed)
{
    const BezierPath open = anchorsPath({{0, 0}, {10, 0}, {10, 10}});
    std::vector<SxPoint> points;
    open.sampleSpline(points, 4.0f);
    ASSERT_EQ(points.size(), size_t(10)); // 5 samples for each of two spans
    EXPECT_EQ(points[0], SxPoint(0, 0));
    // Index 4 ends the first span and index 9 ends the second.
    EXPECT_NEAR(points[4].x, 10.0f, 1e-4f);
    EXPECT_NEAR(points[9].y, 10.0f, 1e-4f);

    BezierPath closed = open;
    closed.closed = true;
    points.clear();
    closed.sampleSpline(points, 4.0f);
    ASSERT_EQ(points.size(), size_t(15)) << "a third span runs back to the first anchor";
    EXPECT_NEAR(points.back().x, 0.0f, 1e-4f);
    EXPECT_NEAR(points.back().y, 0.0f, 1e-4f);

    points.clear();
    anchorsPath({{1, 1}}).sampleSpline(points, 4.0f);
    EXPECT_TRUE(points.empty());
}

TEST(BezierPath, MeasuresMovesAndCleansUp)
{
    BezierPath path = anchorsPath({{6000, 10}, {7000, 30}});
    // The box runs from (6000, 10) to (7000, 30). If this control counted, the centre would be
    // (3500, 15).
    path.nodes[0].firstControl = {0, 0}; // node 0's incoming control is not part of the box
    EXPECT_EQ(path.centre(), SxPoint(6500, 20));
    EXPECT_EQ(BezierPath().centre(), SxPoint(0, 0));

    EXPECT_TRUE(anchorsPath({{3, 3}}).isNoLongerThan(0.0f));
    // The limit is inclusive: the 3-4-5 segment passes at 5.0 and fails at 4.9.
    EXPECT_TRUE(anchorsPath({{0, 0}, {3, 4}}).isNoLongerThan(5.0f));
    EXPECT_FALSE(anchorsPath({{0, 0}, {3, 4}}).isNoLongerThan(4.9f));

    BezierPath turned = anchorsPath({{1, 0}});
    // A positive quarter turn takes (1, 0) to (0, 1). The cosine of a rounded pi / 2 is not
    // exactly 0, hence the tolerance below.
    turned.rotateAndScale(M_PI / 2.0, {0, 0}, 1.0f);
    EXPECT_NEAR(turned.nodes[0].anchor.x, 0.0f, 1e-6f);
    EXPECT_NEAR(turned.nodes[0].anchor.y, 1.0f, 1e-6f);
    BezierPath moved = anchorsPath({{1, 2}, {3, 2}});
    // Scaling by 3 about (1, 2) keeps the first anchor and sends (3, 2) to (7, 2); the move then
    // gives (3, 0) and (9, 0). Controls have to follow their anchors, or the segment would bend.
    moved.rotateAndScale(0.0, {1, 2}, 3.0f);
    moved.translate({2, -2});
    EXPECT_EQ(anchorsOf(moved), (std::vector<SxPoint>{{3, 0}, {9, 0}}));
    EXPECT_EQ(moved.nodes[1].firstControl, SxPoint(9, 0));

    BezierPath simple = anchorsPath({{0, 0}, {1, 0}, {6, 0}, {7, 0}});
    // The node at 1 is closer than 5 to the start and goes. The node at 7 is only 1 from its
    // neighbour but stays, because the path must keep its end.
    simple.simplify(5.0f);
    EXPECT_EQ(anchorsOf(simple), (std::vector<SxPoint>{{0, 0}, {6, 0}, {7, 0}}));

    const auto copy = simple.clone();
    simple.nodes.clear();
    EXPECT_EQ(copy->nodes.size(), size_t(3));
}

TEST(BezierPath, SplitByLengthEndsEachPieceAtTheAnchorThatPassesIt)
{
    const BezierPath path = anchorsPath({{0, 0}, {10, 0}, {20, 0}, {30, 0}});
    std::vector<std::unique_ptr<BezierPath>> pieces;
    // The first piece has length 10 at the second anchor and 20 at the third, where it passes 15
    // and ends. The next piece starts on that anchor; it is the remainder, and it holds the last
    // anchor twice.
    path.splitByLength(pieces, 15.0f);
    ASSERT_EQ(pieces.size(), size_t(2));
    EXPECT_EQ(anchorsOf(*pieces[0]), (std::vector<SxPoint>{{0, 0}, {10, 0}, {20, 0}}));
    EXPECT_EQ(anchorsOf(*pieces[1]), (std::vector<SxPoint>{{20, 0}, {30, 0}, {30, 0}}));

    pieces.clear();
    anchorsPath({{0, 0}, {10, 0}, {20, 0}}).splitByLength(pieces, 15.0f);
    ASSERT_EQ(pieces.size(), size_t(1)) << "a piece ending exactly at the last node leaves no stub";
    EXPECT_EQ(pieces[0]->nodes.size(), size_t(3));
}

TEST(BezierPath, SmoothingPullsInnerNodesOnly)
{
    BezierPath path = anchorsPath({{0, 0}, {10, 10}, {20, 0}});
    // At full strength the middle anchor lands on the midpoint of its neighbours, (10, 0), and its
    // controls lie halfway towards them, at 5 and 15.
    path.smoothAnchors(1.0f);
    EXPECT_EQ(path.nodes[1].anchor, SxPoint(10, 0));
    EXPECT_EQ(path.nodes[1].firstControl, SxPoint(5, 0));
    EXPECT_EQ(path.nodes[1].secondControl, SxPoint(15, 0));
    EXPECT_EQ(path.nodes[0].secondControl, SxPoint(0, 0));
    EXPECT_EQ(path.nodes[2].anchor, SxPoint(20, 0));

    // Neighbours on one spot give no direction: no controls of not-a-number.
    BezierPath folded = anchorsPath({{0, 0}, {5, 5}, {0, 0}});
    folded.smoothTangents(1.0f);
    EXPECT_EQ(folded.nodes[1].firstControl, SxPoint(5, 5));
}
