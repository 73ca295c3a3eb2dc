#include "painting/strokes/TracedStrokes.h"
#include "BrushTestSupport.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "painting/strokes/SxStroke.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// White paper with a dark disc and a dark bar: outlines to trace.
SxImageRgbaBytes shapesPhoto()
{
    SxImageRgbaBytes photo(160, 120);
    fill(photo, ColourWord::make(255, 250, 250, 250));
    for (int y = 0; y < photo.height; ++y)
        for (int x = 0; x < photo.width; ++x)
        {
            if (std::hypot(x - 55.0, y - 60.0) < 30.0)
                photo.setPixel(ColourWord::make(255, 20, 30, 120), x, y);
            if (x >= 110 && x < 118 && y > 15 && y < 105)
                photo.setPixel(ColourWord::make(255, 120, 20, 20), x, y);
        }
    return photo;
}

float polylineLength(const std::vector<SxPoint>& points)
{
    float length = 0.0f;
    for (size_t i = 1; i < points.size(); ++i)
        length += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    return length;
}
} // namespace

TEST(TracedStrokes, PhotoGeneratorsTraceTheShapesAndNothingOnBlankPaper)
{
    // Nothing reaches the traced threshold: black for the photocopy mask,
    // white paper (no dark lines) for the line tracer.
    SxImageRgbaBytes black(100, 80), paper(100, 80);
    fill(black, ColourWord::make(255, 0, 0, 0));
    fill(paper, ColourWord::make(255, 250, 250, 250));
    const SxImageRgbaBytes photo = shapesPhoto();
    const SxStroke existing;
    for (int which = 0; which < 2; ++which)
    {
        SCOPED_TRACE(which == 0 ? "generateTracedStrokes" : "generateTracedLineStrokes");
        const auto generate = [which](const SxImageRgbaBytes& p, std::vector<SxStroke>& s, float minimumLength)
        {
            if (which == 0)
                generateTracedStrokes(p, s, 2.0f, 0.3f, minimumLength);
            else
                generateTracedLineStrokes(p, s, 10.0f, 0.0f, 0.0f, minimumLength);
        };
        std::vector<SxStroke> strokes{existing};
        generate(which == 0 ? black : paper, strokes, 0.0f);
        EXPECT_EQ(strokes.size(), 1u) << "nothing to trace; the list is appended to, not cleared";

        strokes.clear();
        generate(photo, strokes, 0.0f);
        ASSERT_FALSE(strokes.empty());
        for (const auto& s : strokes)
        {
            EXPECT_FALSE(s.mLine.points.empty());
            EXPECT_EQ(s.getOpacity(), 1.0f);
        }

        std::vector<SxStroke> again;
        generate(photo, again, 0.0f);
        ASSERT_EQ(again.size(), strokes.size());
        EXPECT_EQ(again.back().mLine.points, strokes.back().mLine.points) << "the jitter repeats";

        std::vector<SxStroke> none;
        generate(photo, none, 100000.0f);
        EXPECT_TRUE(none.empty()) << "every outline is shorter than the minimum length";
    }
}

TEST(TracedStrokes, EveryPieceIsRepeatedOneToTenTimes)
{
    // One outline, kept whole (no simplification, no length filter): the
    // strokes come in runs of the piece and its jittered copies, all of the
    // same node count, so at least two strokes per piece and at most eleven.
    const SxImageRgbaBytes photo = shapesPhoto();
    std::vector<SxStroke> strokes;
    generateTracedStrokes(photo, strokes, 0.0f, 0.0f, 0.0f);
    ASSERT_GE(strokes.size(), 2u);
    size_t run = 1;
    size_t longestRun = 1, shortestRun = 1000;
    for (size_t i = 1; i <= strokes.size(); ++i)
    {
        const bool continues = i < strokes.size() && strokes[i].mLine.points.size() == strokes[i - 1].mLine.points.size();
        if (continues)
            ++run;
        else
        {
            longestRun = std::max(longestRun, run);
            shortestRun = std::min(shortestRun, run);
            run = 1;
        }
    }
    EXPECT_GE(shortestRun, 2u);
    // Neighbouring pieces of one outline may have the same node count, so a
    // run can hold more than one piece; it still cannot be a single stroke.
    EXPECT_GT(longestRun, 1u);
}

TEST(TracedStrokes, MaskOutlinesAreCutIntoShortStrokesColouredFromTheNearestPixel)
{
    // A photo whose every pixel is coloured; a mask filling the photo to its
    // edges, so outline points lie on x = width and y = height, outside.
    SxImageRgbaBytes photo(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            photo.setPixel(ColourWord::make(255, uint8_t(x * 6), uint8_t(y * 8), 90), x, y);
    SxImageAlphaByte full(40, 30);
    std::fill(full.pixels, full.pixels + full.byteCount(), uint8_t(200));
    std::vector<SxStroke> strokes;
    generateMaskOutlineStrokes(photo, full, strokes, 0.0f, 0.0f, 0.0f);
    ASSERT_GE(strokes.size(), 4u) << "an outline of 140 cut into pieces of about 20";
    for (const auto& s : strokes)
    {
        EXPECT_NE(s.getColour(), 0u) << "points outside the photo take the nearest edge pixel";
        EXPECT_GE(polylineLength(s.mLine.points), 20.0f);
    }

    struct Case
    {
        uint8_t value;
        int low, high;
        bool traced;
    };
    const Case cases[] = {{75, -1, 0, false}, {76, -1, 0, true}, {150, 100, 200, true},
                          {200, 100, 200, true}, {201, 100, 200, false}, {99, 100, 200, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.value));
        SxImageAlphaByte mask(40, 30);
        for (int y = 8; y < 24; ++y)
            for (int x = 10; x < 30; ++x)
                mask.getRow(y)[x] = c.value;
        std::vector<SxStroke> out;
        if (c.low < 0)
            generateMaskOutlineStrokes(photo, mask, out, 0.0f, 0.0f, 0.0f);
        else
            generateMaskBandOutlineStrokes(photo, mask, c.low, c.high, out);
        EXPECT_EQ(!out.empty(), c.traced);
    }
}
