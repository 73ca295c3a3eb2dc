/*
 * Exercises graph-based image segmentation from the bottom up: the disjoint-set forest alone, the
 * smoothing of a single plane, then whole segmentations and the ways of colouring them. The
 * pictures are small and synthetic, so region counts and colours can be worked out by hand.
 * makeBlocks supplies four coloured quadrants, with noise on request, and distinctRoots recounts
 * the regions of a finished forest to check the count that segmentImage reports.
 */
#include "generators/GraphSegmentation.h"

#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxRandom.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
// Blocks of colour with a little noise, so that there is something to merge.
RgbByteImage makeBlocks(int32_t w, int32_t h, int noise)
{
    RgbByteImage image(w, h);
    // The fixed seed gives the same picture for the same arguments, so separate runs on it can be
    // compared.
    juce::Random random(7);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            uint8_t* p = image.row(y) + x * 3;
            const bool right = x >= w / 2, lower = y >= h / 2;
            // Top left is (40, 60, 150), top right (200, 60, 90), bottom left (40, 180, 90) and
            // bottom right (200, 180, 150): two quadrants differ in two channels.
            const int base[3] = {right ? 200 : 40, lower ? 180 : 60, right != lower ? 90 : 150};
            // Adds -noise to +noise per channel, nextInt(25) - 12 for a noise of 12. With a noise
            // of 0 the base colours stand exactly, which the test of the mean colours needs.
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(std::clamp(base[c] + (noise > 0 ? random.nextInt(2 * noise + 1) - noise : 0), 0, 255));
        }
    return image;
}

// Collects the root of each element and counts the different ones. findSet may shorten paths on
// the way, hence the non-const reference; the grouping itself does not change.
int32_t distinctRoots(DisjointSetForest& forest)
{
    std::set<int32_t> roots;
    for (int32_t i = 0; i < forest.elementCount; ++i)
        roots.insert(findSet(forest, i));
    return int32_t(roots.size());
}
} // namespace

TEST(DisjointSetForest, JoinsByRankAndCompressesOnlyTheQueriedElement)
{
    DisjointSetForest forest(5);
    EXPECT_EQ(forest.setCount, 5);
    joinSets(forest, 0, 1); // equal ranks: 0 goes under 1, whose rank grows
    EXPECT_EQ(forest.elements[0].parent, 1);
    EXPECT_EQ(forest.elements[1].rank, 1);
    EXPECT_EQ(forest.elements[1].size, 2);
    joinSets(forest, 1, 2); // rank(2) < rank(1): 2 goes under 1
    EXPECT_EQ(forest.elements[2].parent, 1);
    EXPECT_EQ(forest.elements[1].size, 3);
    // Another tie: 3 goes under 4, whose rank becomes 1. That equals the rank of element 1 and
    // sets up the tie of the next join.
    joinSets(forest, 3, 4);
    joinSets(forest, 4, 1); // equal ranks: 4 goes under 1
    EXPECT_EQ(forest.elements[4].parent, 1);
    EXPECT_EQ(forest.elements[1].rank, 2);
    // Five single sets less four joins.
    EXPECT_EQ(forest.setCount, 1);
    // 3 hangs below 4; asking for 3 hangs it on the root.
    EXPECT_EQ(forest.elements[3].parent, 4);
    EXPECT_EQ(findSet(forest, 3), 1);
    EXPECT_EQ(forest.elements[3].parent, 1);
}

TEST(GraphSegmentation, OnePixelIsOneRegionInItsOwnColour)
{
    RgbByteImage one(1, 1);
    one.pixels = {12, 34, 56};
    int32_t count = 0;
    // The minimum size of 50 cannot be met by one pixel; without a neighbour to merge with, the
    // region stays.
    auto forest = segmentImage(one, 0.8f, 300.0f, 50, count, false);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(forest->elements[0].colour, ColourWord::make(255, 12, 34, 56));
    auto coloured = segmentToColourImage(one, 0.8f, 300.0f, 50, count, false);
    EXPECT_EQ(coloured->pixels, one.pixels);
}

TEST(GraphSegmentation, TinySigmaMeansTwoTapsAndNoSmoothing)
{
    const std::vector<float> mask = segmentationSmoothingMask(0.005f);
    ASSERT_EQ(mask.size(), 2u);
    EXPECT_FLOAT_EQ(mask[0], 1.0f);
    // One pixel away, a Gaussian of this sigma is exp(-20000), which underflows to 0, so the exact
    // comparison holds.
    EXPECT_EQ(mask[1], 0.0f);
    EXPECT_EQ(segmentationSmoothingMask(1.0f).size(), 5u);

    FloatImage plane(5, 3);
    // Small whole numbers are exact in float, so a weight of 1 must give them back bit for bit.
    for (size_t i = 0; i < plane.pixels.size(); ++i)
        plane.pixels[i] = float((i * 37) % 11);
    const std::vector<float> before = plane.pixels;
    smoothSegmentationPlane(plane, 0.005f);
    EXPECT_EQ(plane.pixels, before);

    // A real sigma smooths, and a flat plane stays flat.
    smoothSegmentationPlane(plane, 1.0f);
    EXPECT_NE(plane.pixels, before);
    FloatImage flat(6, 4);
    std::fill(flat.pixels.begin(), flat.pixels.end(), 50.0f);
    smoothSegmentationPlane(flat, 2.0f);
    for (float v : flat.pixels)
        EXPECT_NEAR(v, 50.0f, 1e-3f);
}

TEST(GraphSegmentation, ZeroKMergesOnlyEqualNeighboursAndSmallSizesChangeNothing)
{
    // Exact colours without smoothing: each 8-connected patch of one colour is a region.
    RgbByteImage image(6, 4);
    const char* rows[] = {"aabbcc", "aabbcc", "ddddcc", "abddee"};
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x)
        {
            // The letters a to e become the greys 0, 40, 80, 120 and 160.
            const uint8_t v = uint8_t((rows[y][x] - 'a') * 40);
            uint8_t* p = image.row(y) + x * 3;
            p[0] = p[1] = p[2] = v;
        }
    // Patches: a (top left), b (top), c, d, e, the lone a and the lone b below.
    for (int32_t minSize : {0, 1})
    {
        int32_t count = 0;
        auto forest = segmentImage(image, 0.005f, 0.0f, minSize, count, false);
        EXPECT_EQ(count, 7) << minSize;
        EXPECT_EQ(distinctRoots(*forest), count);
    }
    // A minimum size of 3 merges the two lone pixels and the pair of e into neighbours.
    int32_t count = 0;
    // Three patches are smaller than 3 and each ends up in another: 7 - 3 = 4.
    segmentImage(image, 0.005f, 0.0f, 3, count, false);
    EXPECT_EQ(count, 4);
}

TEST(GraphSegmentation, EveryRegionHasOneColourAndTheCountMatchesTheRoots)
{
    const RgbByteImage image = makeBlocks(40, 30, 12);
    for (bool random : {false, true})
    {
        int32_t count = 0;
        auto forest = segmentImage(image, 0.8f, 300.0f, 20, count, random);
        EXPECT_EQ(count, distinctRoots(*forest));
        EXPECT_GE(count, 4); // the blocks differ far more than their noise

        int32_t colourCount = 0;
        const auto coloured = segmentToColourImage(image, 0.8f, 300.0f, 20, colourCount, random);
        EXPECT_EQ(colourCount, count);
        // Every pixel of a region carries the same colour.
        auto regions = segmentImage(image, 0.8f, 300.0f, 20, count, false);
        // The forest above serves both passes: the grouping depends on pixels and parameters, not
        // on how colours are handed out.
        std::map<int32_t, std::array<uint8_t, 3>> seen;
        for (int32_t i = 0; i < 40 * 30; ++i)
        {
            const uint8_t* p = coloured->pixels.data() + size_t(i) * 3;
            const std::array<uint8_t, 3> colour = {p[0], p[1], p[2]};
            // emplace keeps the colour already stored for a root, so each later pixel is compared
            // with the first one of its region.
            auto [it, inserted] = seen.emplace(findSet(*regions, i), colour);
            ASSERT_EQ(it->second, colour) << "pixel " << i;
        }
    }
}

TEST(GraphSegmentation, MeanColoursAreTheRegionMeans)
{
    // Without noise the mean of a quadrant is its own colour, so the output must equal the input
    // byte for byte.
    const RgbByteImage image = makeBlocks(20, 20, 0);
    int32_t count = 0;
    const auto coloured = segmentToColourImage(image, 0.005f, 300.0f, 5, count, false);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(coloured->pixels, image.pixels);
}

TEST(GraphSegmentation, RgbaFormsChangeOnlyTheColourBytes)
{
    SxImageRgbaBytes image(20, 20);
    const RgbByteImage blocks = makeBlocks(20, 20, 0);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x)
        {
            const uint8_t* p = blocks.row(y) + x * 3;
            // Alpha runs from 0 to 228 by column, so a lost or shifted alpha would show.
            image.setPixel(ColourWord::make(uint8_t(x * 12), p[0], p[1], p[2]), x, y);
        }
    auto forest = segmentRgbaImage(image, 0.005f, 300.0f, 5);
    EXPECT_EQ(forest->setCount, 4);

    // The palette's alpha of 0 differs from that of most columns and must not reach the image.
    const std::vector<uint32_t> palette = {ColourWord::make(0, 1, 2, 3), ColourWord::make(0, 250, 251, 252)};
    setRandomSeed(3);
    SxImageRgbaBytes painted(image);
    segmentRgbaPaletteColours(painted, 0.005f, 300.0f, 5, palette);
    SxImageRgbaBytes random(image);
    segmentRgbaRandomColours(random, 0.005f, 300.0f, 5);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x)
        {
            const uint32_t p = painted.getPixel(x, y);
            EXPECT_EQ(ColourWord::alpha(p), uint8_t(x * 12));
            EXPECT_EQ(ColourWord::alpha(random.getPixel(x, y)), uint8_t(x * 12));
            // Alpha sits in the lowest byte of the word; clearing it leaves the colour alone to
            // compare.
            const uint32_t colour = p & 0xFFFFFF00u;
            EXPECT_TRUE(colour == (palette[0] & 0xFFFFFF00u) || colour == (palette[1] & 0xFFFFFF00u));
        }

#if !JUCE_DEBUG
    // No palette, no colour to draw: the image stays as it is.
    SxImageRgbaBytes untouched(image);
    segmentRgbaPaletteColours(untouched, 0.005f, 300.0f, 5, {});
    EXPECT_EQ(std::memcmp(untouched.pixels, image.pixels, image.byteCount()), 0);
    int32_t count = -1;
    // Starting at -1 shows that the call writes the count even when it returns no image.
    EXPECT_EQ(segmentToPaletteImage(blocks, 0.005f, 300.0f, 5, count, {}), nullptr);
    EXPECT_EQ(count, 0);
#endif
}
