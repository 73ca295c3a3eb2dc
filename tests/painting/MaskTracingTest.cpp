/*
 * Traces masks made in code into bezier outlines and checks which pixel values count, where an
 * outline runs, how it is cut into open pieces and whether a hole survives refilling. The last two
 * values of a trace choose the pixel test: -1 and 0 give a plain threshold at 76, while 100 and
 * 200 give a band with both ends included.
 */
#include "painting/brushes/MaskTracing.h"
#include "imaging/Geometry.h"
#include "imaging/SxImageAlphaByte.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
SxImageAlphaByte squareMask(int size, int left, int side, uint8_t value)
{
    SxImageAlphaByte mask(size, size);
    for (int y = left; y < left + side; ++y)
        for (int x = left; x < left + side; ++x)
            mask.getRow(y)[x] = value;
    return mask;
}

// Judges a trace by its number of outlines alone, with the speck limit fixed at 2 pixels.
size_t closedCount(const SxImageAlphaByte& mask, int low, int high)
{
    std::vector<BezierPath> paths;
    traceMaskToClosedPaths(paths, mask, 2, low, high);
    return paths.size();
}
} // namespace

TEST(MaskTracing, PixelTestThresholdAndBand)
{
    EXPECT_EQ(closedCount(squareMask(30, 5, 20, 75), -1, 0), 0u) << "all below 76: no paths";
    EXPECT_EQ(closedCount(squareMask(30, 5, 20, 76), -1, 0), 1u);
    EXPECT_EQ(closedCount(squareMask(30, 5, 20, 100), 100, 200), 1u);
    EXPECT_EQ(closedCount(squareMask(30, 5, 20, 200), 100, 200), 1u);
    EXPECT_EQ(closedCount(squareMask(30, 5, 20, 201), 100, 200), 0u);
    EXPECT_EQ(closedCount(squareMask(30, 5, 1, 255), -1, 0), 0u) << "a speck of 1 pixel is dropped (limit 2)";
    EXPECT_EQ(closedCount(squareMask(30, 5, 2, 255), -1, 0), 1u) << "4 pixels are more than the limit";
}

TEST(MaskTracing, ClosedOutlineOfASquareFollowsItsEdges)
{
    std::vector<BezierPath> paths;
    // The square fills pixels 10 to 29, so its outer corners lie at 10 and 30, the values expected
    // below.
    traceMaskToClosedPaths(paths, squareMask(40, 10, 20, 255), 10, -1, 0);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_TRUE(paths[0].closed);
    std::vector<SxPoint> points;
    paths[0].flatten(points, 10.0f);
    float minX = 1e9f, maxX = -1e9f;
    for (const auto& p : points)
    {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
    }
    EXPECT_NEAR(minX, 10.0f, 0.6f) << "outline points lie on pixel corners";
    EXPECT_NEAR(maxX, 30.0f, 0.6f);
}

TEST(MaskTracing, OpenPiecesAreCutJustPastTheLengthAndChain)
{
    std::vector<std::unique_ptr<BezierPath>> pieces;
    traceMaskToPaths(pieces, squareMask(40, 10, 20, 255), 30, 10, -1, 0);
    // The outline is about 4 x 20 = 80 long, so cutting past 30 must give at least two pieces.
    ASSERT_GE(pieces.size(), 2u);
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        EXPECT_FALSE(pieces[i]->closed);
        // The last piece is whatever remains, so it is not held to the length.
        if (i + 1 < pieces.size())
        {
            float length = 0.0f;
            for (size_t k = 1; k < pieces[i]->nodes.size(); ++k)
                length += pointDistance(pieces[i]->nodes[k].anchor, pieces[i]->nodes[k - 1].anchor);
            EXPECT_GT(length, 30.0f) << "piece " << i;
            // One side is 20 long, so a cut at the next corner overshoots 30 by about 20 at most.
            EXPECT_LT(length, 30.0f + 21.0f) << "piece " << i << ": cut at the first anchor past 30";
            EXPECT_EQ(pieces[i + 1]->nodes.front().anchor, pieces[i]->nodes.back().anchor) << "piece " << i + 1;
        }
    }
}

TEST(MaskTracing, TraceAndFillKeepsTheRingsHole)
{
    SxImageAlphaByte ring(60, 60);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
        {
            // The centre 29.5 is the middle of pixels 0 to 59, which makes the ring symmetric. The
            // samples below lie about 17.5, 0.7 and 39 from it: in the ring, in the hole and
            // outside.
            const float d = std::hypot(float(x) - 29.5f, float(y) - 29.5f);
            ring.getRow(y)[x] = d < 25.0f && d >= 10.0f ? 255 : 0;
        }
    SxImageAlphaByte filled(60, 60);
    traceAndFill(ring, filled, 10, -1, 0, 0.5f);
    EXPECT_EQ(filled.getRow(30)[12], 255) << "inside the ring";
    EXPECT_EQ(filled.getRow(30)[30], 0) << "the hole";
    EXPECT_EQ(filled.getRow(2)[2], 0) << "outside";
}
