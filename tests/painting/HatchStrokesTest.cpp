/*
 * Tests hatching in the order its stages build on one another: a line test against a mask,
 * segments taken from a mask, strokes made from segments, and two generators that run on a whole
 * photo. The first three stages get small hand-made inputs whose answers can be worked out by
 * pixel, while the generators get a drawn picture and are held to looser properties. Strokes
 * depend on an integer seed, so the later tests run twice with one seed and compare the points.
 */
#include "painting/strokes/HatchStrokes.h"
#include "BrushTestSupport.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Both corners are inclusive: (2, 4) to (17, 5) sets 16 x 2 pixels. Nothing clips the corners, so
// they must lie inside the w x h mask. The 200 is above the threshold of 100 the tests use.
SxImageAlphaByte barMask(int w, int h, int x0, int y0, int x1, int y1)
{
    SxImageAlphaByte mask(w, h);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            mask.getRow(y)[x] = 200;
    return mask;
}
} // namespace

TEST(HatchStrokes, LineInsideMask)
{
    const SxImageAlphaByte mask = barMask(20, 10, 2, 4, 17, 5);
    EXPECT_TRUE(lineInsideMask({2, 4}, {17, 5}, 100, mask));
    // Column 18 is one past the bar but still inside the mask, so the last pixel alone makes this
    // line fail.
    EXPECT_FALSE(lineInsideMask({2, 4}, {18, 5}, 100, mask)) << "the end pixel counts";
    EXPECT_FALSE(lineInsideMask({2, 4}, {10, 8}, 100, mask));
    // Row 4 is a valid row, but x = 30 is beyond the width of 20; the answer must be false rather
    // than a read past the row.
    EXPECT_FALSE(lineInsideMask({2, 4}, {30, 4}, 100, mask)) << "outside the mask";
}

TEST(HatchStrokes, SegmentsFollowTheMaskAndNeedAnExtent)
{
    std::vector<SxSegment> segments;
    extractHatchSegments(SxImageAlphaByte(40, 40), segments, 5, 50, 4, 1);
    EXPECT_TRUE(segments.empty()) << "no value above 100";

    // In this 3 x 3 block the farthest pixel from a corner is 2 away on each axis, about 2.8 in
    // all, which is short of 3.
    extractHatchSegments(barMask(40, 40, 4, 4, 6, 6), segments, 5, 50, 4, 1);
    EXPECT_TRUE(segments.empty()) << "a flood within 3 pixels of its seed gives no segment";

    // A horizontal bar two pixels high: one long segment along it, and the
    // seeds on it are not used again.
    extractHatchSegments(barMask(60, 20, 4, 8, 40, 9), segments, 5, 50, 4, 1);
    ASSERT_FALSE(segments.empty());
    const SxSegment& s = segments.front();
    EXPECT_EQ(s.mPt1, SxPoint(4, 8));
    // The bar spans x = 4 to 40, so a full run measures 36; the bound leaves some room at the far
    // end.
    EXPECT_GE(s.mPt2.x - s.mPt1.x, 30.0f);
    EXPECT_LE(std::abs(s.mPt2.y - s.mPt1.y), 1.0f);
    // The bar holds 37 x 2 = 74 pixels above the threshold, so reusing covered seeds would give
    // far more than three segments.
    EXPECT_LE(segments.size(), size_t(3));
}

TEST(HatchStrokes, ChainsBecomeFiveStrokesAndLoneSegmentsTwoPointStrokes)
{
    SxImageRgbaBytes photo(100, 100);
    // With one colour everywhere, the colour check below holds wherever a stroke takes its sample.
    fill(photo, ColourWord::make(255, 10, 20, 30));
    const FlatBrush brush(3, 3, 255);

    // Three collinear segments that continue one another.
    const std::vector<SxSegment> chain{{{10, 50}, {20, 50}}, {{21, 50}, {31, 50}}, {{32, 50}, {42, 50}}};
    std::vector<SxStroke> strokes;
    hatchStrokesFromSegments(photo, chain, strokes, 1000, 7, brush);
    ASSERT_GE(strokes.size(), 5u) << "the first segment's chain gives five strokes";
    for (const auto& s : strokes)
    {
        EXPECT_EQ(s.getColour(), ColourWord::make(255, 10, 20, 30));
        EXPECT_EQ(s.getDiameter(), 3.0f);
        EXPECT_FALSE(s.mLine.points.empty());
    }

    std::vector<SxStroke> lone;
    // The lengths are 20 and 5, and the two lie too far apart to continue one another, so just the
    // first can become a stroke.
    hatchStrokesFromSegments(photo, {{{10, 10}, {30, 10}}, {{60, 60}, {65, 60}}}, lone, 0, 7, brush);
    ASSERT_EQ(lone.size(), 1u) << "segments of 10 or less give nothing";
    EXPECT_EQ(lone[0].mLine.points, (std::vector<SxPoint>{{10, 10}, {30, 10}}));

    std::vector<SxStroke> again;
    hatchStrokesFromSegments(photo, chain, again, 1000, 7, brush);
    ASSERT_EQ(again.size(), strokes.size());
    EXPECT_EQ(again[0].mLine.points, strokes[0].mLine.points) << "the jitter repeats for a seed";
}

namespace
{
// Light ground with dark strokes across it, the kind of picture hatching
// follows: two diagonal bands and a vertical bar in distinct colours.
SxImageRgbaBytes drawnPhoto()
{
    SxImageRgbaBytes photo(160, 120);
    fill(photo, ColourWord::make(255, 235, 230, 220));
    for (int y = 0; y < photo.height; ++y)
        for (int x = 0; x < photo.width; ++x)
        {
            // Sums 0 to 3, 40 to 43 and so on are dark, which gives bands 4 pixels wide along a
            // row, leaning from top right to bottom left.
            const int diagonal = (x + y) % 40;
            if (diagonal < 4)
                photo.setPixel(ColourWord::make(255, 30, 40, 90), x, y);
            // Drawn after the band test, so the bar's colour wins where the two cross.
            if (x >= 120 && x < 124 && y > 10 && y < 110)
                photo.setPixel(ColourWord::make(255, 90, 20, 20), x, y);
        }
    return photo;
}
} // namespace

TEST(HatchStrokes, GeneratorsFollowTheDarkLinesAndNothingOnAFlatPhoto)
{
    const FlatBrush brush(4, 4, 255);
    const SxStroke existing;
    using Generate = std::function<void(const SxImageRgbaBytes&, std::vector<SxStroke>&, int seed)>;
    // The lambdas give both generators one signature although their parameters differ. They hold
    // the brush by reference, so it must outlive this array.
    const std::pair<const char*, Generate> generators[] = {
        {"photocopy hatching",
         [&](const SxImageRgbaBytes& p, std::vector<SxStroke>& s, int seed)
         { generateHatchStrokes(p, s, 100, seed, 10.0f, brush); }},
        {"line hatching", [&](const SxImageRgbaBytes& p, std::vector<SxStroke>& s, int seed)
         { generateLineHatchStrokes(p, s, 100, seed, brush, 0.8f); }},
    };
    SxImageRgbaBytes flat(120, 90);
    fill(flat, ColourWord::make(255, 128, 128, 128));
    const SxImageRgbaBytes photo = drawnPhoto();
    // Must stay equal to the fill colour in drawnPhoto, or ground strokes would be counted as
    // lying on the lines.
    const uint32_t ground = ColourWord::make(255, 235, 230, 220);
    for (const auto& [name, generate] : generators)
    {
        SCOPED_TRACE(name);
        std::vector<SxStroke> strokes{existing};
        generate(flat, strokes, 3);
        EXPECT_EQ(strokes.size(), 1u) << "a flat photo has no lines; the list is appended to, not cleared";

        strokes.clear();
        generate(photo, strokes, 3);
        ASSERT_GT(strokes.size(), 5u);
        size_t onTheLines = 0;
        for (const auto& s : strokes)
        {
            EXPECT_EQ(s.getDiameter(), 4.0f);
            EXPECT_GE(s.mLine.points.size(), 1u);
            onTheLines += s.getColour() != ground ? 1 : 0;
        }
        EXPECT_GT(onTheLines, 0u) << "some strokes are coloured from the drawn lines";

        std::vector<SxStroke> again, otherSeed;
        generate(photo, again, 3);
        generate(photo, otherSeed, 4);
        // The loop below indexes both lists by the same i, so a length mismatch has to stop the
        // test here.
        ASSERT_EQ(again.size(), strokes.size());
        bool same = true, differs = false;
        for (size_t i = 0; i < strokes.size(); ++i)
        {
            same = same && again[i].mLine.points == strokes[i].mLine.points;
            // Another seed may give fewer strokes, hence the bound check; a single stroke with
            // other points is enough.
            differs = differs || (i < otherSeed.size() && otherSeed[i].mLine.points != strokes[i].mLine.points);
        }
        EXPECT_TRUE(same) << "the same seed gives the same strokes";
        EXPECT_TRUE(differs || otherSeed.size() != strokes.size()) << "another seed jitters differently";
    }
}
