/*
 * Runs the mask builders on tiny images whose right answer is known pixel by pixel: masks by
 * colour, hue and Lab distance, flood fills, region finding, clean-up of masks with few regions,
 * and polygon filling. Many masks start with an odd value such as 3, 7 or 9, which tells a pixel
 * the call left alone from one it wrote. Boxes include their right and bottom pixels, so a single
 * pixel has equal corners. The tests share no state beyond the two small image builders.
 */
#include "generators/SelectionMasks.h"

#include "algorithms/ColourSpaces.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageRgbaFloat.h"

#include <gtest/gtest.h>

namespace
{
// One row of pixels with the given colours (alpha 255).
SxImageRgbaBytes rowOf(const std::vector<std::array<uint8_t, 3>>& colours)
{
    SxImageRgbaBytes image(int32_t(colours.size()), 1);
    for (size_t i = 0; i < colours.size(); ++i)
        image.setPixel(ColourWord::make(255, colours[i][0], colours[i][1], colours[i][2]), int32_t(i), 0);
    return image;
}

SxImageAlphaByte filledMask(int32_t w, int32_t h, uint8_t value)
{
    SxImageAlphaByte mask(w, h);
    std::fill(mask.pixels, mask.pixels + mask.byteCount(), value);
    return mask;
}
} // namespace

TEST(ColourMasks, KeyColourWithinTolerance)
{
    const SxImageRgbaBytes image = rowOf({{100, 100, 100}, {109, 91, 100}, {110, 100, 100}, {100, 100, 89}});
    SxImageAlphaByte mask = filledMask(4, 1, 7);
    // The tolerance is strict: differences of 9 are taken, 10 and 11 are not. Pixels not taken get
    // 255 - 200 = 55 in place of the old 7. The key's alpha of 0 does not stop it matching opaque
    // pixels.
    colourKeyMask(image, mask, ColourWord::make(0, 100, 100, 100), 10, 200);
    const uint8_t expected[] = {200, 200, 55, 55};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(mask.pixels[i], expected[i]) << i;
}

TEST(ColourMasks, HueRangeWrapsRoundZeroWithStrictLimitsAndNeedsSaturation)
{
    struct Case
    {
        std::array<uint8_t, 3> colour;
        bool taken;
    };
    // The range is 355 plus or minus 10, so it runs from 345 through 0 to 5 with both ends left
    // out. The green of 21 gives 60 * 21 / 255 = 4.94 degrees, which is outside only because the
    // hue counts as a whole 5.
    const Case cases[] = {
        {{255, 0, 59}, true},     // hue 346
        {{255, 0, 64}, false},    // hue 345: exactly the tolerance away
        {{255, 0, 0}, true},      // hue 0
        {{255, 17, 0}, true},     // hue 4
        {{255, 21, 0}, false},    // hue 5
        {{255, 204, 204}, true},  // hue 0, saturation 51
        {{255, 205, 205}, false}, // saturation 50
        {{0, 0, 255}, false},     // hue 240
    };
    std::vector<std::array<uint8_t, 3>> colours;
    for (const Case& c : cases)
        colours.push_back(c.colour);
    SxImageAlphaByte mask = filledMask(int32_t(colours.size()), 1, 9);
    // Unlike the key colour mask, this one leaves pixels it does not take at their old value, here
    // 9.
    hueRangeMask(rowOf(colours), mask, 355.0f, 10.0f, 0, 180);
    for (size_t i = 0; i < colours.size(); ++i)
        EXPECT_EQ(mask.pixels[i], cases[i].taken ? 180 : 9) << i;
}

TEST(ColourMasks, LabDistanceFromColoursAndFromALabImage)
{
    const SxImageRgbaBytes image = rowOf({{200, 30, 30}, {205, 35, 30}, {30, 30, 200}, {30, 200, 30}});
    const std::vector<uint32_t> list = {ColourWord::make(255, 200, 30, 30), ColourWord::make(255, 30, 200, 30)};
    SxImageAlphaByte mask = filledMask(4, 1, 3);
    // A pixel is taken when it is near any colour in the list: the first two match the red, the
    // last the green. The blue matches neither and keeps its 3.
    labDistanceMask(image, mask, list, 5.0f);
    const uint8_t expected[] = {255, 255, 3, 255};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(mask.pixels[i], expected[i]) << i;

    SxImageRgbaFloat lab(4, 1);
    rgbaToLabImage(image, lab);
    SxImageAlphaByte fromLab = filledMask(4, 1, 3);
    labDistanceMaskFromLab(lab, fromLab, list, 5.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(fromLab.pixels[i], expected[i]) << i;

    // An empty list selects nothing and leaves the mask as it was.
    SxImageAlphaByte untouched = filledMask(4, 1, 3);
    labDistanceMask(image, untouched, {}, 5.0f);
    EXPECT_EQ(untouched.pixels[0], 3);
}

TEST(ColourMasks, HueListNeedsHueAndBrightnessBelowTheLimit)
{
    // The pale pink is just short of full brightness and so passes a limit of 1, which white does
    // not. Blue fails on hue. Pixels not taken get 255 - 90 = 165.
    const SxImageRgbaBytes image =
        rowOf({{200, 20, 20}, {20, 200, 20}, {255, 255, 255}, {250, 240, 240}, {20, 20, 200}});
    const std::vector<uint32_t> list = {ColourWord::make(255, 255, 0, 0), ColourWord::make(255, 0, 255, 0)};
    struct Case
    {
        int32_t limit;
        std::array<uint8_t, 5> expected;
    };
    // White has hue 0 but is never below a limit of 1; a limit of 0 selects nothing.
    const Case cases[] = {{1, {90, 90, 165, 90, 165}}, {0, {165, 165, 165, 165, 165}}};
    for (const Case& c : cases)
    {
        SxImageAlphaByte mask(5, 1);
        hueListMask(image, mask, list, 15, c.limit, 90);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(mask.pixels[i], c.expected[size_t(i)]) << "limit " << c.limit << " pixel " << i;
    }
}

TEST(FloodFillRegion, ZeroTolerancesTakeOnlyTheSeedColour)
{
    SxImageRgbaBytes image(6, 4);
    fill(image, ColourWord::make(255, 10, 20, 30));
    image.setPixel(ColourWord::make(255, 11, 20, 30), 2, 1);
    // This pixel differs from the seed in alpha alone, by 1, and must still be left out.
    image.setPixel(ColourWord::make(254, 10, 20, 30), 3, 2);
    SxImageAlphaByte mask(6, 4);
    EXPECT_TRUE(floodFillRegion(image, mask, {0.5f, 0.5f}, 0, 0, 0, 0));
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x)
        {
            const bool odd = (x == 2 && y == 1) || (x == 3 && y == 2);
            EXPECT_EQ(mask.getRow(y)[x], odd ? 0 : 255) << x << ", " << y;
        }
}

TEST(FloodFillRegion, GradesBySimilarityAndStopsAtWhatTheMaskHolds)
{
    // Red differs by 0, 5, 10 from the seed; tolerance 10 on red.
    const SxImageRgbaBytes image = rowOf({{100, 0, 0}, {105, 0, 0}, {110, 0, 0}, {100, 0, 0}});
    // A difference of 5 out of 10 leaves half of 255, 127.5, stored as 127. The fourth pixel has
    // the seed's own colour and stays 0 because nothing reaches it.
    SxImageAlphaByte mask(4, 1);
    EXPECT_TRUE(floodFillRegion(image, mask, {0.0f, 0.0f}, 10, 1, 1, 1));
    // The pixel at distance 1 gets 0, so the grow does not pass it.
    const uint8_t expected[] = {255, 127, 0, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(mask.pixels[i], expected[i]) << i;

    // Pixels already at 255 count as visited. Were they graded again, the second would drop to
    // 127.
    SxImageAlphaByte full = filledMask(4, 1, 255);
    floodFillRegion(image, full, {0.0f, 0.0f}, 10, 1, 1, 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(full.pixels[i], 255);
}

TEST(FloodFillRegion, SaysWhenTheRoundLimitCutItShort)
{
    // A column one pixel wide takes one round per pixel.
    for (int32_t height : {1000, 100005})
    {
        // The seed is at the top, so the bottom pixel is the last to be reached. At 1000 rows the
        // fill gets there; at 100005 the rounds run out first, the call returns false and the
        // bottom stays 0.
        SxImageRgbaBytes column(1, height);
        fill(column, ColourWord::make(255, 1, 2, 3));
        SxImageAlphaByte mask(1, height);
        const bool complete = floodFillRegion(column, mask, {0.0f, 0.0f}, 0, 0, 0, 0);
        EXPECT_EQ(complete, height < 99999) << height;
        EXPECT_EQ(mask.getRow(height - 1)[0], complete ? 255 : 0) << height;
    }
}

TEST(FindRegions, SeparateRegionsStopAtTheListLimitAndSaySo)
{
    for (int32_t spots : {999, 1200})
    {
        // Single bright pixels two apart, 40 to a row.
        SxImageAlphaByte grey(80, 60);
        // Spot 41 falls at row 41 / 40 * 2 = 2 and column 41 % 40 * 2 = 2. Regions are listed row
        // by row and labels start at 1, so it is boxes[41] with label 42. The gaps keep spots from
        // touching, even at corners.
        for (int32_t s = 0; s < spots; ++s)
            grey.getRow((s / 40) * 2)[(s % 40) * 2] = 255;
        std::vector<PixelBox> boxes;
        std::vector<SxPoint> seeds;
        RegionLabelGrid grid(80, 60);
        const bool complete = findRegions(grey, &grid, boxes, seeds, 128, true);
        EXPECT_EQ(complete, spots <= 1000);
        EXPECT_EQ(boxes.size(), std::min<size_t>(size_t(spots), 1000));
        EXPECT_EQ(seeds.size(), boxes.size());
        EXPECT_EQ(boxes[41], PixelBox(2.0f, 2.0f, 2.0f, 2.0f));
        EXPECT_EQ(grid.at(2, 2), 42);
    }
}

TEST(FindRegions, ConnectedShapeGetsOneLabelAndItsBox)
{
    // An L and a separate dot; the limit box leaves out a third shape.
    SxImageAlphaByte grey(12, 10);
    for (int32_t y = 1; y <= 6; ++y)
        grey.getRow(y)[2] = 200;
    for (int32_t x = 2; x <= 7; ++x)
        grey.getRow(6)[x] = 200;
    grey.getRow(3)[9] = 255;
    grey.getRow(9)[11] = 255;
    std::vector<PixelBox> boxes;
    std::vector<SxPoint> seeds;
    const PixelBox limit(0.0f, 0.0f, 10.0f, 8.0f);
    // The label grid is optional. The L comes first because its top pixel, which becomes its seed,
    // is in row 1, before the dot in row 3. The pixel at (11, 9) lies outside the limit.
    EXPECT_TRUE(findRegions(grey, nullptr, boxes, seeds, 150, true, &limit));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], PixelBox(2.0f, 1.0f, 7.0f, 6.0f));
    EXPECT_EQ(seeds[0], SxPoint(2.0f, 1.0f));
    EXPECT_EQ(boxes[1], PixelBox(9.0f, 3.0f, 9.0f, 3.0f));
}

TEST(FindRegions, NotSeparateGivesOneBoxOrNothing)
{
    SxImageAlphaByte grey(7, 5);
    std::vector<PixelBox> boxes(1); // entries already there stay
    std::vector<SxPoint> seeds(1);
    EXPECT_TRUE(findRegions(grey, nullptr, boxes, seeds, 100, false));
    EXPECT_EQ(boxes.size(), 1u);

    // A value equal to the threshold counts as part of a region. The new box goes behind the entry
    // already in the list, yet the label is still 1.
    grey.getRow(4)[6] = 100;
    RegionLabelGrid grid(7, 5);
    EXPECT_TRUE(findRegions(grey, &grid, boxes, seeds, 100, false));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], PixelBox(6.0f, 4.0f, 6.0f, 4.0f));
    EXPECT_EQ(grid.at(6, 4), 1);
}

TEST(SeedFills, GradeFromThresholdAndOnePixelDoesNoRound)
{
    // The threshold itself is graded 1, not 0, so it still shows as part of the region. The grow
    // starts at x = 2 and goes both ways; 99 is below the threshold, so the box ends at x = 3.
    const uint8_t values[] = {100, 101, 178, 255, 99};
    SxImageAlphaByte grey(5, 1);
    std::copy(values, values + 5, grey.pixels);
    SxImageAlphaByte mask(5, 1);
    PixelBox box;
    EXPECT_TRUE(gradeRegionFrom(grey, mask, 100, box, 2, 0));
    const uint8_t expected[] = {1, 2, 129, 255, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(mask.pixels[i], expected[i]) << i;
    EXPECT_EQ(box, PixelBox(0.0f, 0.0f, 3.0f, 0.0f));

    // With no neighbour to grow into, the label 5 is never written and the grid stays 0, though
    // the box is still set to the seed pixel.
    SxImageAlphaByte one(1, 1);
    one.pixels[0] = 255;
    RegionLabelGrid grid(1, 1);
    PixelBox oneBox;
    labelRegionFrom(one, grid, 10, oneBox, 0, 0, 5);
    EXPECT_EQ(grid.at(0, 0), 0);
    EXPECT_EQ(oneBox, PixelBox(0.0f, 0.0f, 0.0f, 0.0f));
}

TEST(IsolateFewRegions, AllWhiteIsRefusedAndLeftAsItWas)
{
    SxImageAlphaByte mask = filledMask(30, 20, 255);
    EXPECT_FALSE(isolateFewRegions(mask, 5));
    for (size_t i = 0; i < mask.byteCount(); ++i)
        ASSERT_EQ(mask.pixels[i], 255);
}

TEST(IsolateFewRegions, FewRegionsBecomeATwoLevelMask)
{
    SxImageAlphaByte mask(30, 20);
    for (int32_t y = 2; y < 8; ++y)
        for (int32_t x = 2; x < 9; ++x)
        {
            mask.getRow(y)[x] = 150; // above half: kept
            mask.getRow(y + 10)[x + 15] = 230;
        }
    mask.getRow(15)[3] = 100; // below half: dropped
    // The two blocks exceed a limit of 1, so this copy is refused and keeps its 150. The original
    // is saved for the call with a limit of 2, which does rewrite it.
    SxImageAlphaByte refused(mask);
    EXPECT_FALSE(isolateFewRegions(refused, 1));
    EXPECT_EQ(refused.getRow(3)[3], 150);

    EXPECT_TRUE(isolateFewRegions(mask, 2));
    EXPECT_EQ(mask.getRow(3)[3], 255);
    EXPECT_EQ(mask.getRow(13)[20], 255);
    EXPECT_EQ(mask.getRow(15)[3], 0);
    EXPECT_EQ(mask.getRow(0)[0], 0);
}

TEST(IsolateFewRegions, SpecksGoThroughTheMedianWhenThereAreTooMany)
{
    // Wide enough for a median radius of 5: one big blob and thirty specks.
    SxImageAlphaByte mask(1100, 60);
    for (int32_t y = 10; y < 50; ++y)
        for (int32_t x = 100; x < 300; ++x)
            mask.getRow(y)[x] = 255;
    // The specks are 20 apart and a radius of 5 spans 11 pixels, so a window holds one at most and
    // its median is 0. The blob, 200 by 40, is far wider than the window and survives.
    for (int32_t s = 0; s < 30; ++s)
        mask.getRow(30)[400 + s * 20] = 255;
    EXPECT_TRUE(isolateFewRegions(mask, 3));
    EXPECT_EQ(mask.getRow(30)[200], 255);
    EXPECT_EQ(mask.getRow(30)[400], 0);
}

TEST(FillPolygonAlpha, ClosesTheOutlineAndLeavesSpanEndsAndTheBottomRow)
{
    SxImageAlphaByte mask(16, 12);
    // The fill appends the first point to the caller's list to close the outline, which makes
    // five. Edges at x = 2 and 10 leave columns 3 to 9, and the bottom row 8 is left out. A value
    // of .5 becomes 127.
    std::vector<SxPoint> rectangle = {{2.0f, 2.0f}, {10.0f, 2.0f}, {10.0f, 8.0f}, {2.0f, 8.0f}};
    fillPolygonAlpha(mask, rectangle, 0.5f);
    EXPECT_EQ(rectangle.size(), 5u);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 16; ++x)
        {
            const bool inside = y >= 2 && y <= 7 && x >= 3 && x <= 9;
            EXPECT_EQ(mask.getRow(y)[x], inside ? 127 : 0) << x << ", " << y;
        }

    // An open triangle with a flat top, larger values taken as bytes.
    SxImageAlphaByte tri(16, 12);
    // Row 1 is the flat top from 1 to 13, so pixels 2 to 12 are filled. The tip in row 10 is the
    // bottom row and stays empty.
    std::vector<SxPoint> triangle = {{1.0f, 1.0f}, {13.0f, 1.0f}, {7.0f, 10.0f}};
    fillPolygonAlpha(tri, triangle, 200.0f);
    EXPECT_EQ(triangle.size(), 4u);
    EXPECT_EQ(tri.getRow(1)[1], 0);
    EXPECT_EQ(tri.getRow(1)[2], 200);
    EXPECT_EQ(tri.getRow(1)[12], 200);
    EXPECT_EQ(tri.getRow(1)[13], 0);
    EXPECT_EQ(tri.getRow(0)[7], 0);
    EXPECT_EQ(tri.getRow(10)[7], 0);
}
