/*
 * Checks paper creases from their stored settings to the heights and folds drawn along segments.
 * The data tests save, load and prepare a single crease. The drawing tests pair a list of segments
 * with a list of creases, render into a height map and read back single pixels or compare whole
 * maps. Band rendering receives creases as they are, while the single ridge is prepared by its
 * caller. Folds additionally change a sheet image and write a separate flap image.
 */
#include "LightingTestSupport.h"
#include "imaging/SxPropertySet.h"
#include "painting/lighting/PaperCreases.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// With unevenness and bumps at zero, a ridge can be compared with a closed formula. The other
// fields keep their defaults, such as depth 0.5, width 0.25 and way-up 0.
SxCreaseData plainCrease(int type)
{
    SxCreaseData crease;
    crease.creaseType = type;
    crease.unevenness = 0.0f;
    crease.bumps = 0.0f;
    return crease;
}

// The corners are inclusive pixel positions, hence the minus one: a 64 by 64 map gives a box from
// 0 to 63.
PixelBox wholeMap(const TestHeightMap& map)
{
    return PixelBox(0.0f, 0.0f, float(map.image.width - 1), float(map.image.height - 1));
}

bool allZero(const TestHeightMap& map)
{
    for (float v : map.values)
        if (v != 0.0f)
            return false;
    return true;
}
} // namespace

TEST(SxCreaseData, DefaultsAndStoredForm)
{
    const SxCreaseData crease;
    EXPECT_EQ(crease.creaseType, 1);
    EXPECT_FLOAT_EQ(crease.depth, 0.5f);
    EXPECT_FLOAT_EQ(crease.width, 0.25f);
    EXPECT_EQ(crease.wayUp, 0);
    EXPECT_FLOAT_EQ(crease.frequency, 50.0f);
    EXPECT_EQ(crease.seed, 5);
    EXPECT_FLOAT_EQ(crease.unevenness, 0.25f);
    EXPECT_FLOAT_EQ(crease.bumps, 0.65f);

    // Each value differs from its default, so a field skipped by saving or loading would not come
    // back with the number expected below.
    SxCreaseData saved;
    saved.creaseType = 9;
    saved.depth = 0.8f;
    saved.width = 12.0f;
    saved.wayUp = 1;
    saved.frequency = 33.0f;
    saved.seed = 71;
    saved.unevenness = 0.1f;
    saved.bumps = 0.2f;
    SxPropertySet parent;
    saved.saveToPropertySet(parent, "crease");
    SxCreaseData loaded;
    loaded.loadFromPropertySet(parent, "crease");
    EXPECT_EQ(loaded.creaseType, 9);
    EXPECT_FLOAT_EQ(loaded.depth, 0.8f);
    EXPECT_FLOAT_EQ(loaded.width, 12.0f);
    EXPECT_EQ(loaded.wayUp, 1);
    EXPECT_FLOAT_EQ(loaded.frequency, 33.0f);
    EXPECT_EQ(loaded.seed, 71);
    EXPECT_FLOAT_EQ(loaded.unevenness, 0.1f);
    EXPECT_FLOAT_EQ(loaded.bumps, 0.2f);

    // One object takes both loads, so their order matters. A missing nested set leaves the fields
    // alone and the type is still 1; a set that exists without the keys overwrites the defaults
    // with 0.
    SxCreaseData untouched;
    untouched.loadFromPropertySet(parent, "missing");
    EXPECT_EQ(untouched.creaseType, 1);
    parent.storeNestedSet("empty", SxPropertySet());
    untouched.loadFromPropertySet(parent, "empty");
    EXPECT_EQ(untouched.creaseType, 0);
    EXPECT_FLOAT_EQ(untouched.frequency, 0.0f);
    EXPECT_EQ(untouched.seed, 0);
}

TEST(SxCreaseData, PrepareDerivesLineValues)
{
    SxCreaseData crease;
    // Length is sqrt(900 + 1600) = 50 and its inverse 1 / 50 = 0.02. The normal is (-dy, dx) /
    // length, here (-40 / 50, 30 / 50).
    prepareCrease(crease, SxSegment({0.0f, 0.0f}, {30.0f, 40.0f}), 2);
    EXPECT_FLOAT_EQ(crease.length, 50.0f);
    EXPECT_FLOAT_EQ(crease.inverseLength, 0.02f);
    EXPECT_FLOAT_EQ(crease.sideSign, -1.0f);
    EXPECT_FLOAT_EQ(crease.normalX, -0.8f);
    EXPECT_FLOAT_EQ(crease.normalY, 0.6f);
    // 2 is the seed argument and 5 the crease's own default seed, which gives 167.
    EXPECT_FLOAT_EQ(crease.noise.seed, float(2 + 33 * 5));
    EXPECT_EQ(crease.noise.octaves, 7);
    EXPECT_FLOAT_EQ(crease.noise.scale, 1.0f);
    crease.wayUp = 1;
    prepareCrease(crease, SxSegment({0.0f, 0.0f}, {30.0f, 40.0f}), 2);
    EXPECT_FLOAT_EQ(crease.sideSign, 1.0f);
}

TEST(SxCreaseData, ReachOfAVerticalCreaseThroughTheMiddleIsHalfTheWidth)
{
    for (bool reversed : {false, true})
    {
        SxCreaseData crease;
        SxSegment line =
            reversed ? SxSegment({60.0f, 50.0f}, {60.0f, 20.0f}) : SxSegment({60.0f, 20.0f}, {60.0f, 50.0f});
        // The line is changed as well as measured: its ends at y = 20 and 50 move out to about 0
        // and 69, whichever end comes first.
        const int reach = creaseReach(crease, line, 120, 70);
        EXPECT_NEAR(reach, 59, 2) << reversed;
        // Extended to the image's edges.
        EXPECT_NEAR(std::min(line.mPt1.y, line.mPt2.y), 0.0f, 1.0f);
        EXPECT_NEAR(std::max(line.mPt1.y, line.mPt2.y), 69.0f, 1.0f);
    }
}

TEST(PaperCreases, UnknownTypesAddNothing)
{
    for (int type : {3, 4, 5, -1, 10})
    {
        TestHeightMap map(40, 30), second(40, 30);
        const std::vector<SxSegment> lines{SxSegment({5.0f, 5.0f}, {35.0f, 25.0f})};
        renderCreaseBand(map.image, &second.image, lines, {plainCrease(type)}, nullptr, wholeMap(map));
        EXPECT_TRUE(allZero(map)) << type;
        EXPECT_TRUE(allZero(second)) << type;
    }
}

TEST(PaperCreases, PlainRidgeIsACubicBumpOfItsDepth)
{
    TestHeightMap map(64, 64), second(64, 64);
    SxCreaseData crease = plainCrease(SxCreaseData::broadRidge);
    const std::vector<SxSegment> lines{SxSegment({32.0f, 0.0f}, {32.0f, 63.0f})};
    renderCreaseBand(map.image, &second.image, lines, {crease}, nullptr, wholeMap(map));

    // Depth 0.5 and width 0.25 give dPrime = 0.575 * 0.625 = 0.359 and D of about 2.516. R is
    // int(32 * 0.25) = 8, so reach is 6 pixels and core about 0.0234.
    const float dPrime = (crease.depth * 0.85f + 0.15f) * ((crease.width + 1.0f) * 0.5f);
    const float D = dPrime * 7.0f;
    const int R = int(64.0f * 0.5f * (crease.width * 0.5f + 0.125f));
    const float reach = float(R) * 0.75f;
    const float core = (64.0f / 1024.0f) * 3.0f / float(R);
    // sg = -1: the ridge of way-up 0 is pressed into the sheet.
    for (int x = 26; x <= 38; ++x)
    {
        // Measured from 32.005, pixel 26 is 6.005 away and just past the reach, while pixel 38 at
        // 5.995 is just inside. At x = 35, r is 2.995 / 6 = 0.499 and the height -(0.501 cubed) *
        // 2.516, about -0.316.
        const float across = std::fabs(float(x) - 32.005f);
        float r = across / reach;
        // The crest is rounded near the line, where r stays at or above half the core. At x = 32
        // it becomes about 0.0117, so the height is about -2.43 and not the full -2.516.
        if (r < core)
            r = ((r / core) * (r / core) * 0.5f + 0.5f) * core;
        const float expected = r < 1.0f ? -std::pow(1.0f - r, 3.0f) * D : 0.0f;
        EXPECT_NEAR(map.at(x, 30), expected, 1e-3f) << x;
        // A ridge writes equal heights into both maps; for steps and grooves the second map gets
        // minus a quarter of the first.
        EXPECT_FLOAT_EQ(second.at(x, 30), map.at(x, 30));
    }
    EXPECT_NEAR(map.at(32, 20), -D, 0.05f * D);
    EXPECT_EQ(map.at(32 + int(std::ceil(reach)) + 1, 20), 0.0f);
    // Ridges never reach the last row and column.
    for (int x = 0; x < 64; ++x)
        EXPECT_EQ(map.at(x, 63), 0.0f);
}

TEST(PaperCreases, StepsChangeOneSideAndGroovesBothWithZeroOnTheLine)
{
    // The line runs downward, so its normal (-dy, dx) / length points left. Columns 16 and 24 lie
    // 4 pixels from it on opposite sides.
    const std::vector<SxSegment> lines{SxSegment({20.0f, 2.0f}, {20.0f, 37.0f})};
    {
        TestHeightMap map(40, 40), second(40, 40);
        SxCreaseData step = plainCrease(SxCreaseData::step);
        step.width = 6.0f;
        step.wayUp = 1;
        renderCreaseBand(map.image, &second.image, lines, {step}, nullptr, wholeMap(map));
        // across < 0 lies to the right of a downward line.
        EXPECT_GT(map.at(24, 20), 0.0f);
        EXPECT_EQ(map.at(16, 20), 0.0f);
        EXPECT_FLOAT_EQ(second.at(24, 20), -0.25f * map.at(24, 20));
        EXPECT_GT(map.at(25, 20), map.at(22, 20)); // rises away from the line
    }
    {
        TestHeightMap map(40, 40), second(40, 40);
        SxCreaseData groove = plainCrease(SxCreaseData::groove);
        groove.width = 6.0f;
        renderCreaseBand(map.image, &second.image, lines, {groove}, nullptr, wholeMap(map));
        EXPECT_LT(map.at(16, 20), 0.0f);
        EXPECT_LT(map.at(24, 20), 0.0f);
        EXPECT_NEAR(map.at(20, 20), 0.0f, 1e-5f);
        EXPECT_FLOAT_EQ(second.at(16, 20), -0.25f * map.at(16, 20));
    }
    {
        // A width below one pixel used to divide by zero on the line.
        TestHeightMap map(40, 40);
        SxCreaseData groove = plainCrease(SxCreaseData::groove);
        groove.width = 0.25f;
        renderCreaseBand(map.image, nullptr, lines, {groove}, nullptr, wholeMap(map));
        for (float v : map.values)
            ASSERT_TRUE(std::isfinite(v));
    }
}

TEST(PaperCreases, BandsMatchOneThreadAndListsUseTheirCommonLength)
{
    const std::vector<SxSegment> lines{SxSegment({3.0f, 4.0f}, {50.0f, 30.0f}),
                                       SxSegment({10.0f, 0.0f}, {12.0f, 39.0f}),
                                       SxSegment({0.0f, 20.0f}, {59.0f, 22.0f})};
    std::vector<SxCreaseData> creases(3);
    creases[1].creaseType = SxCreaseData::narrowRidge;
    creases[2].creaseType = SxCreaseData::groove;
    creases[2].width = 5.0f;
    // Heights 1 and 3 have fewer rows than the largest processor count, 4.
    for (int height : {1, 3, 40})
    {
        std::vector<float> reference;
        for (int processors : {1, 2, 4})
        {
            ScopedProcessors scoped(processors);
            TestHeightMap map(60, height), second(60, height);
            renderCreases(map.image, &second.image, lines, creases, nullptr);
            // The run with one processor comes first and becomes the reference. Later runs must
            // match it exactly, without a tolerance, so a height may not depend on where the bands
            // are cut.
            if (reference.empty())
                reference = map.values;
            else
                EXPECT_EQ(map.values, reference) << height << " rows, " << processors;
        }
    }
    // Surplus entries of the longer list are ignored: both calls draw just the first two pairs.
    // The last check rules out two empty maps matching.
    TestHeightMap twoLines(60, 40), twoCreases(60, 40);
    renderCreases(twoLines.image, nullptr, {lines[0], lines[1]}, creases, nullptr);
    renderCreases(twoCreases.image, nullptr, lines, {creases[0], creases[1]}, nullptr);
    EXPECT_EQ(twoLines.values, twoCreases.values);
    EXPECT_FALSE(allZero(twoLines));
}

TEST(PaperCreases, TextureAndUnevennessBreakTheRidge)
{
    SxImageAlphaByte texture(7, 5);
    // 97 is odd, so the products modulo 256 give 35 different bytes: 0, 97, 194, 35 and so on.
    for (int i = 0; i < 35; ++i)
        texture.pixels[i] = uint8_t((i * 97) & 255);
    const std::vector<SxSegment> lines{SxSegment({30.0f, 0.0f}, {30.0f, 59.0f})};
    TestHeightMap plain(60, 60), textured(60, 60);
    renderCreaseBand(plain.image, nullptr, lines, {plainCrease(1)}, nullptr, wholeMap(plain));
    SxCreaseData uneven = plainCrease(1);
    uneven.unevenness = 0.8f;
    uneven.bumps = 0.5f;
    renderCreaseBand(textured.image, nullptr, lines, {uneven}, &texture, wholeMap(textured));
    EXPECT_NE(plain.values, textured.values);
}

TEST(PaperCreases, SingleRidgeUsesTheDepthAndTheFullWidth)
{
    TestHeightMap map(50, 50);
    SxCreaseData crease = plainCrease(1);
    crease.depth = 2.0f;
    crease.width = 0.2f; // reach 10 pixels, ridge 7.5
    crease.wayUp = 1;
    SxSegment line({25.0f, 0.0f}, {25.0f, 49.0f});
    // The derived line values, such as the normal and the side sign, are filled in before the
    // ridge is drawn.
    prepareCrease(crease, line, crease.seed);
    renderCreaseRidge(line, map.image, crease, nullptr);
    EXPECT_NEAR(map.at(25, 25), 2.0f, 0.05f);
    // Column 29 is 4 pixels from the line, within the ridge's 7.5; column 33 is 8 away and stays
    // zero.
    EXPECT_GT(map.at(29, 25), 0.0f);
    EXPECT_EQ(map.at(33, 25), 0.0f);
    EXPECT_NE(map.at(25, 49), 0.0f); // may reach the last row
}

TEST(PaperCreases, FoldFalloffProfile)
{
    EXPECT_FLOAT_EQ(creaseFoldFalloff(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(creaseFoldFalloff(1.0f), 0.0f);
    EXPECT_NEAR(creaseFoldFalloff(0.5f), 0.703f, 0.001f);
    EXPECT_GE(creaseFoldFalloff(2.5f), 0.0f);
    EXPECT_LE(creaseFoldFalloff(-3.0f), 1.0f);
}

TEST(PaperCreases, FoldsCutTheSheetAndMarkTheFlap)
{
    const uint32_t paper = ColourWord::make(255, 230, 220, 200);
    std::vector<SxSegment> lines{SxSegment({40.0f, 10.0f}, {40.0f, 30.0f})};
    {
        auto image = solidImage(60, 40, paper);
        auto flap = solidImage(60, 40, 0);
        TestHeightMap map(60, 40);
        renderCreaseFolds(*image, *flap, map.image, lines, {plainCrease(1)}, nullptr, 1.0f);
        EXPECT_TRUE(samePixels(*image, *solidImage(60, 40, paper)));
        EXPECT_TRUE(allZero(map));
    }
    auto image = solidImage(60, 40, paper);
    auto flap = solidImage(60, 40, 0);
    TestHeightMap map(60, 40);
    SxCreaseData fold = plainCrease(SxCreaseData::foldOver);
    renderCreaseFolds(*image, *flap, map.image, lines, {fold}, nullptr, 0.5f);
    // The narrower right side (x > 40) is the far side: cut away, folded
    // over onto the left.
    EXPECT_EQ(image->getPixel(45, 20), 0u);
    EXPECT_EQ(image->getPixel(30, 20), paper);
    // The flap is marked in opaque red in its own image, and the sheet beneath keeps its paper
    // colour. A caller can use the flap's alpha as a mask and choose the colour of the paper's
    // back.
    EXPECT_EQ(flap->getPixel(35, 20), ColourWord::make(255, 255, 0, 0));
    EXPECT_EQ(flap->getPixel(20, 20), 0u); // beyond half the reach
    EXPECT_GT(map.at(35, 20), 0.0f);
}
