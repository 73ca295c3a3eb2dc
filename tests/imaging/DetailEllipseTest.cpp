/*
 * Checks a soft elliptical mask record: its geometry, the weight it gives each pixel, and the
 * mask, outline, handle and tint drawing built on that weight. Distance is 0 at the centre and 1
 * on the rim; weight is full up to the hardness, then falls along a smoothstep to nothing at the
 * rim, and passing true for invert puts the full weight inside. Mask bytes are dithered with draws
 * from the system random generator, so simple checks accept a small range, while the last two
 * tests replay the generator and compare exact bytes. One test works on the program-wide ellipse
 * list, which it reaches under its lock and leaves empty.
 */
#include "imaging/DetailEllipse.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageAlphaOps.h"
#include "imaging/SxImageGeometry.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxRandom.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

namespace
{
// Fields are written directly, so updateTrigCache has to come after orientation is set; called
// earlier, it would work from the record's initial angle.
DetailEllipse makeEllipse(float cx, float cy, float rx, float ry, double orientation = 0.0, double hardness = 0.0)
{
    DetailEllipse e;
    e.centerX = cx;
    e.centerY = cy;
    e.radiusX = rx;
    e.radiusY = ry;
    e.orientation = orientation;
    e.hardness = hardness;
    e.updateTrigCache();
    return e;
}

// A known, non-zero background lets a test tell bytes that renderMask wrote from bytes it left
// alone.
SxImageAlphaByte filled(int w, int h, uint8_t v)
{
    SxImageAlphaByte image(w, h);
    std::memset(image.pixels, v, image.byteCount());
    return image;
}

// The dither moves a byte by less than 1.5 levels around u · 255.
void expectNear(uint8_t byte, int lo, int hi)
{
    // Ranges used below follow from truncating and clamping after the dither. Weight 0 gives a
    // value from -1.5 to 1.5, which ends as 0 or 1; weight 1 gives 253.5 to 256.5, which ends as
    // 253 to 255.
    EXPECT_GE(int(byte), lo);
    EXPECT_LE(int(byte), hi);
}
} // namespace

TEST(DetailEllipse, BlankRecord)
{
    const DetailEllipse e;
    EXPECT_EQ(e.centerX, 0.0f);
    EXPECT_EQ(e.radiusX, 1.0f);
    EXPECT_EQ(e.radiusY, 1.0f);
    EXPECT_EQ(e.orientation, 0.0);
    EXPECT_EQ(e.hardness, 0.0);
    EXPECT_FALSE(e.isSelected);
}

TEST(DetailEllipse, BoundsCases)
{
    struct Case
    {
        const char* name;
        DetailEllipse ellipse;
        PixelBox expected;
    };
    // Far edges are inclusive and lie one below the corner's whole part: 110.5 gives 109 and 70
    // gives 69. After a quarter turn the radii change places, so x spans 50 ± 20 and y spans 50 ±
    // 10. For the wholly negative ellipse the far edges are expected at -1, not at -91, which
    // BoundedMaskWritesOnlyTheClippedBox relies on as well.
    const Case cases[] = {
        // Corners x 90.5 and 110.5, y 30.5 and 70.5.
        {"unrotated", makeEllipse(100.5f, 50.5f, 10.0f, 20.0f), PixelBox(90.0f, 30.0f, 109.0f, 69.0f)},
        {"quarter turn", makeEllipse(50.0f, 50.0f, 10.0f, 20.0f, M_PI / 2), PixelBox(30.0f, 40.0f, 69.0f, 59.0f)},
        {"wholly negative", makeEllipse(-100.0f, -100.0f, 10.0f, 10.0f), PixelBox(-110.0f, -110.0f, -1.0f, -1.0f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.ellipse.getBounds(), c.expected);
    }
}

TEST(DetailEllipse, HandlesAndCorners)
{
    // Side midpoints are numbered clockwise from the top, while corners go row by row: top left,
    // top right, bottom left, bottom right. A side index outside 0 to 3 gives the origin, not a
    // wrapped side.
    const DetailEllipse flat = makeEllipse(100.0f, 50.0f, 10.0f, 20.0f);
    EXPECT_EQ(flat.getSideMidpoint(0), SxPoint(100.0f, 30.0f));
    EXPECT_EQ(flat.getSideMidpoint(1), SxPoint(110.0f, 50.0f));
    EXPECT_EQ(flat.getSideMidpoint(2), SxPoint(100.0f, 70.0f));
    EXPECT_EQ(flat.getSideMidpoint(3), SxPoint(90.0f, 50.0f));
    EXPECT_EQ(flat.getSideMidpoint(4), SxPoint(0.0f, 0.0f));
    EXPECT_EQ(flat.getSideMidpoint(-1), SxPoint(0.0f, 0.0f));
    EXPECT_EQ(flat.getCorner(0), SxPoint(90.0f, 30.0f));
    EXPECT_EQ(flat.getCorner(1), SxPoint(110.0f, 30.0f));
    EXPECT_EQ(flat.getCorner(2), SxPoint(90.0f, 70.0f));
    EXPECT_EQ(flat.getCorner(3), SxPoint(110.0f, 70.0f));

    // A positive angle turns the x axis towards +y: the top handle (at
    // -radiusY) moves to the right.
    const DetailEllipse turned = makeEllipse(100.0f, 50.0f, 10.0f, 20.0f, M_PI / 2);
    // Turned by 90 degrees, the top offset (0, -20) becomes (20, 0) and the right offset (10, 0)
    // becomes (0, 10), hence (120, 50) and (100, 60). Cosine of M_PI / 2 is not exactly zero, so
    // these compare with a tolerance.
    const SxPoint top = turned.getSideMidpoint(0);
    EXPECT_NEAR(top.x, 120.0f, 1e-4f);
    EXPECT_NEAR(top.y, 50.0f, 1e-4f);
    const SxPoint right = turned.getSideMidpoint(1);
    EXPECT_NEAR(right.x, 100.0f, 1e-4f);
    EXPECT_NEAR(right.y, 60.0f, 1e-4f);
}

TEST(DetailEllipse, UnitFrameAndDistance)
{
    const DetailEllipse e = makeEllipse(40.0f, 30.0f, 12.0f, 5.0f, 0.7);
    // Both conversions change the point in place, so running them one after the other must bring
    // back the starting unit coordinates. The radii differ and the angle is not zero, which
    // exposes a swapped radius or a wrong sign in either direction.
    SxPoint p(0.3f, -0.8f);
    e.unitToImage(p);
    e.imageToUnit(p);
    EXPECT_NEAR(p.x, 0.3f, 1e-5f);
    EXPECT_NEAR(p.y, -0.8f, 1e-5f);

    EXPECT_EQ(e.normalisedDistance({40.0f, 30.0f}), 0.0);
    for (double t = 0.0; t < 6.2; t += 0.5)
        EXPECT_NEAR(e.normalisedDistance(e.pointAtAngle(t)), 1.0, 1e-5) << t;
    // Along the turned x axis, one radius out.
    const SxPoint alongX(40.0f + 12.0f * float(std::cos(0.7)), 30.0f + 12.0f * float(std::sin(0.7)));
    EXPECT_NEAR(e.normalisedDistance(alongX), 1.0, 1e-5);

    // Angles here are counted from the ellipse's own x axis: angle 0 gives radiusX although the
    // ellipse is turned by 0.7.
    EXPECT_FLOAT_EQ(float(e.radiusAtAngle(0.0)), 12.0f);
    EXPECT_FLOAT_EQ(float(e.radiusAtAngle(M_PI / 2)), 5.0f);
}

TEST(DetailEllipse, WeightInsideCoreAndRim)
{
    // With hardness 0.4 the core ends 2 pixels from the centre along x, and the fade runs from
    // there to the rim at x = 15. The rim itself has no weight, so containsPoint refuses (15, 10)
    // but accepts 14.9, where d = 0.98.
    const DetailEllipse e = makeEllipse(10.0f, 10.0f, 5.0f, 3.0f, 0.0, 0.4);
    EXPECT_TRUE(e.containsPoint({10.0f, 10.0f}));
    EXPECT_TRUE(e.containsPoint({14.9f, 10.0f}));
    EXPECT_FALSE(e.containsPoint({15.0f, 10.0f})); // on the rim
    EXPECT_FALSE(e.containsPoint({10.0f, 13.5f}));

    // Each render draws fresh dither values, so one pass could stay in range by luck; the ranges
    // have to hold on every run.
    for (int run = 0; run < 20; ++run)
    {
        DetailEllipse copy = e;
        SxImageAlphaByte inside(21, 21);
        copy.renderMask(inside, true, false);
        expectNear(inside.getRow(10)[15], 0, 1);     // rim
        expectNear(inside.getRow(10)[10], 253, 255); // centre
        expectNear(inside.getRow(10)[11], 253, 255); // d = 0.2, inside the core
        expectNear(inside.getRow(0)[0], 0, 1);       // far outside

        SxImageAlphaByte outside(21, 21);
        copy.renderMask(outside, false, false);
        expectNear(outside.getRow(10)[15], 253, 255);
        expectNear(outside.getRow(10)[10], 0, 1);

        // In the soft edge: d = 0.6, t = 1/3, smoothstep 0.259.
        expectNear(inside.getRow(10)[13] /* d = 0.6 */, int(255 * (1 - 0.2592593f)) - 2,
                   int(255 * (1 - 0.2592593f)) + 2);
    }
}

TEST(DetailEllipse, HardnessOneAndZeroRadiusStayDefined)
{
    // At hardness 1 there is no fade to divide by, and the rim changes sides: d = 1 now has full
    // weight and counts as contained, unlike the soft ellipse in WeightInsideCoreAndRim.
    DetailEllipse hard = makeEllipse(10.0f, 10.0f, 5.0f, 5.0f, 0.0, 1.0);
    SxImageAlphaByte mask(21, 21);
    hard.renderMask(mask, true, false);
    expectNear(mask.getRow(10)[14], 253, 255); // d = 0.8
    expectNear(mask.getRow(10)[15], 253, 255); // d = 1: full
    expectNear(mask.getRow(10)[16], 0, 1);     // beyond the rim: none
    EXPECT_TRUE(hard.containsPoint({15.0f, 10.0f}));
    EXPECT_FALSE(hard.containsPoint({15.5f, 10.0f}));

    // Both radii are zero, so a plain division by the radius would be undefined at the centre and
    // along its row and column. Full weight is expected at the centre pixel alone.
    DetailEllipse point = makeEllipse(10.0f, 10.0f, 0.0f, 0.0f);
    SxImageAlphaByte dot(21, 21);
    point.renderMask(dot, true, false);
    expectNear(dot.getRow(10)[10], 253, 255);
    // Only the centre: not the centre's row and column.
    for (int i = 0; i < 21; ++i)
    {
        if (i == 10)
            continue;
        expectNear(dot.getRow(10)[i], 0, 1);
        expectNear(dot.getRow(i)[10], 0, 1);
    }
    EXPECT_FALSE(point.containsPoint({12.0f, 10.0f}));

    // A zero-width ellipse weighs its own segment.
    DetailEllipse segment = makeEllipse(10.0f, 10.0f, 0.0f, 5.0f);
    EXPECT_TRUE(segment.containsPoint({10.0f, 13.0f}));
    EXPECT_FALSE(segment.containsPoint({10.0f, 16.0f}));
    EXPECT_FALSE(segment.containsPoint({11.0f, 10.0f}));
}

TEST(DetailEllipse, BoundedMaskWritesOnlyTheClippedBox)
{
    // Centre 10 with radii 3 and 2 gives the inclusive box x 7 to 12, y 8 to 11. Bytes in the box
    // are written even where the weight is zero; those outside keep the 7.
    DetailEllipse inside = makeEllipse(10.0f, 10.0f, 3.0f, 2.0f);
    SxImageAlphaByte image = filled(30, 30, 7);
    inside.renderMask(image, true, true);
    EXPECT_EQ(image.getRow(0)[0], 7);
    EXPECT_EQ(image.getRow(20)[20], 7);
    expectNear(image.getRow(10)[10], 253, 255);
    expectNear(image.getRow(8)[7], 0, 1); // a box corner, outside the ellipse but written
    EXPECT_EQ(image.getRow(8)[13], 7);    // right edge of the box is 12

    // Wholly left of the image: the box collapses onto column 0, still written.
    DetailEllipse away = makeEllipse(-50.0f, 5.0f, 5.0f, 5.0f);
    SxImageAlphaByte edge = filled(10, 10, 7);
    away.renderMask(edge, false, true);
    for (int y = 0; y < 10; ++y)
    {
        expectNear(edge.getRow(y)[0], 253, 255);
        EXPECT_EQ(edge.getRow(y)[1], 7);
    }
}

TEST(DetailEllipse, RescaleBetweenImageSizes)
{
    DetailEllipse e = makeEllipse(500.0f, 500.0f, 100.0f, 100.0f);
    // The new size comes first and the old size second. Stretching scales each axis on its own: x
    // by 2000 / 1000 = 2 and y by 500 / 1000 = 0.5.
    e.rescale(SxSize(2000.0f, 500.0f), SxSize(1000.0f, 1000.0f), FitModes::stretch);
    EXPECT_EQ(e.centerX, 1000.0f);
    EXPECT_EQ(e.centerY, 250.0f);
    EXPECT_EQ(e.radiusX, 200.0f);
    EXPECT_EQ(e.radiusY, 50.0f);

    // Centred: the offset places the centre; the radii are only scaled.
    DetailEllipse centred = makeEllipse(500.0f, 500.0f, 100.0f, 100.0f);
    // Containing takes the smaller factor, 0.5, for both axes. The scaled image is 500 wide in
    // 2000, so it shifts right by 750: 500 · 0.5 + 750 = 1000. The radii take the factor but not
    // the shift.
    centred.rescale(SxSize(2000.0f, 500.0f), SxSize(1000.0f, 1000.0f), FitModes::containCentred);
    EXPECT_EQ(centred.centerX, 1000.0f);
    EXPECT_EQ(centred.centerY, 250.0f);
    EXPECT_EQ(centred.radiusX, 50.0f);
    EXPECT_EQ(centred.radiusY, 50.0f);
}

TEST(DetailEllipse, OutlineLiesOnTheRim)
{
    DetailEllipse e = makeEllipse(20.0f, 20.0f, 10.0f, 5.0f, 0.3);
    SxImageAlphaByte image(41, 41);
    e.drawOutline(image, false);
    int set = 0;
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x)
            if (image.getRow(y)[x] == 255)
            {
                ++set;
                const double d = e.normalisedDistance({float(x), float(y)});
                // One pixel across the short radius of 5 already changes the distance by 0.2, so
                // the tolerance allows for about two pixels there.
                EXPECT_NEAR(d, 1.0, 0.45) << x << "," << y;
            }
    EXPECT_GT(set, 40);
    // The tip is at about (29.55, 22.96), and the pixel expected to be set is its truncated place,
    // (29, 22), not the nearest one.
    const SxPoint tip = e.pointAtAngle(0.0);
    EXPECT_EQ(image.getRow(int(tip.y))[int(tip.x)], 255);

    // The second argument erases: the same path is drawn again with zeros. A box whose near edges
    // are the image size and whose far edges are 0 is what getBoundsAbove gives when no pixel is
    // above the level.
    e.drawOutline(image, true);
    EXPECT_EQ(getBoundsAbove(image, 0), PixelBox(41.0f, 41.0f, 0.0f, 0.0f));
}

TEST(DetailEllipse, SharedListIsReadUnderItsLock)
{
    {
        // The inner scope releases the lock before copyDetailEllipses is called, so the copy is
        // made with no lock held by this test.
        const juce::ScopedLock lock(detailEllipsesLock);
        detailEllipses.clear();
        detailEllipses.push_back(makeEllipse(1.0f, 2.0f, 3.0f, 4.0f));
    }
    auto copy = copyDetailEllipses();
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_EQ(copy[0].radiusY, 4.0f);

    // An editor changes the list while a render takes copies: every copy is
    // a whole state, never a half-edited one.
    std::atomic<bool> done{false};
    std::thread editor(
        [&done]
        {
            // Push, edit and pop happen under one hold of the lock, so the second ellipse exists
            // only while it is held. A reader that respects the lock therefore sees exactly one
            // entry, the one centred at x = 1.
            for (int i = 0; i < 2000; ++i)
            {
                const juce::ScopedLock lock(detailEllipsesLock);
                detailEllipses.push_back(makeEllipse(float(i), 0.0f, 5.0f, 5.0f));
                detailEllipses.back().radiusX = 6.0f;
                detailEllipses.pop_back();
            }
            done = true;
        });
    while (!done)
    {
        const auto snapshot = copyDetailEllipses();
        ASSERT_EQ(snapshot.size(), 1u);
        ASSERT_EQ(snapshot[0].centerX, 1.0f);
    }
    editor.join();

    // The list is shared by the whole process, so it is emptied again for whatever runs next.
    const juce::ScopedLock lock(detailEllipsesLock);
    detailEllipses.clear();
}

TEST(DetailEllipse, ColourOutlineHandlesAndTint)
{
    const uint32_t white = 0xFFFFFFFFu;
    DetailEllipse e = makeEllipse(20.0f, 20.0f, 10.0f, 6.0f);

    SxImageRgbaBytes outline(41, 41);
    e.drawOutlineRgba(outline, false);
    int set = 0;
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x)
            if (outline.getPixel(x, y) == white)
            {
                ++set;
                EXPECT_NEAR(e.normalisedDistance({float(x), float(y)}), 1.0, 0.4) << x << "," << y;
            }
    EXPECT_GT(set, 40);
    EXPECT_EQ(outline.getPixel(30, 20), white);
    e.drawOutlineRgba(outline, true);
    EXPECT_EQ(getBoundsAbove(outline, 0), PixelBox(41.0f, 41.0f, 0.0f, 0.0f));

    SxImageRgbaBytes handles(41, 41);
    // Sizes 2 and 4 show in the pixels checked below: the right handle at x = 30 still covers 32
    // but not 33, and the centre cross ends at 20 + 4 = 24. Black here is opaque, so a ring pixel
    // differs from an untouched one, which is 0.
    e.drawHandles(handles, false, 2, 4, true);
    const uint32_t black = ColourWord::make(255, 0, 0, 0);
    EXPECT_EQ(handles.getPixel(20, 20), white);
    EXPECT_EQ(handles.getPixel(23, 20), black); // the ring around the centre dot
    EXPECT_EQ(handles.getPixel(24, 20), white); // the end of the cross
    EXPECT_EQ(handles.getPixel(20, 14), white); // side handles
    EXPECT_EQ(handles.getPixel(30, 20), white);
    EXPECT_EQ(handles.getPixel(20, 26), white);
    EXPECT_EQ(handles.getPixel(10, 20), white);
    EXPECT_EQ(handles.getPixel(32, 20), white);
    EXPECT_EQ(handles.getPixel(33, 20), 0u);
    // Erasing has to be given the same sizes as drawing, or parts of the handles would remain.
    e.drawHandles(handles, true, 2, 4, true);
    EXPECT_EQ(getBoundsAbove(handles, 0), PixelBox(41.0f, 41.0f, 0.0f, 0.0f));

    const uint32_t blue = ColourWord::make(255, 0, 0, 255);
    const uint32_t red = ColourWord::make(255, 255, 0, 0);
    for (bool invert : {true, false})
    {
        SCOPED_TRACE(invert);
        SxImageRgbaBytes image(41, 41);
        for (int y = 0; y < 41; ++y)
            for (int x = 0; x < 41; ++x)
                image.setPixel(blue, x, y);
        DetailEllipse soft = makeEllipse(20.0f, 20.0f, 10.0f, 6.0f, 0.0, 0.4);
        soft.tintImage(image, red, invert);
        EXPECT_EQ(image.getPixel(20, 20), invert ? red : blue);
        EXPECT_EQ(image.getPixel(0, 0), invert ? blue : red);
        // In the soft edge both colours show.
        const uint32_t edge = image.getPixel(28, 20);
        EXPECT_GT(ColourWord::red(edge), 0);
        EXPECT_GT(ColourWord::blue(edge), 0);
    }
}

TEST(DetailEllipse, MaskRenderedInBandsMatchesOnePassAndItsDraws)
{
    // A tilted soft ellipse running off the image, whole and bounded: the
    // dither must draw what one pass in row order draws, however the rows
    // are shared out, and leave the system generator where that pass does.
    struct Case
    {
        bool invert, boundedOnly;
        int32_t bands;
    };
    const int32_t w = 301, h = 199;
    for (const Case& c : {Case{true, false, 7}, Case{false, false, 3}, Case{true, true, 5}, Case{false, true, 64}})
    {
        const DetailEllipse e = makeEllipse(250.0f, 90.0f, 140.0f, 70.0f, 0.6, 0.3);
        juce::Random& system = systemRandom();
        // A draw leaves the seed within the generator's 48 bits. A wider seed set earlier could
        // never be reached again by the rewind below.
        system.nextInt();
        const juce::int64 start = system.getSeed();

        SxImageAlphaByte onePass = filled(w, h, 17);
        DetailEllipse(e).renderMask(onePass, c.invert, c.boundedOnly, 1);
        const juce::int64 end = system.getSeed();
        // Steps a second generator from the start seed until it meets the end seed, which counts
        // the draws the render used. The limit of one draw per pixel, 301 · 199 = 59,899, keeps
        // the loop short if the end seed is never met; the assertion after it then fails.
        juce::Random counter(start);
        uint64_t draws = 0;
        while (counter.getSeed() != end && draws <= uint64_t(w) * uint64_t(h))
        {
            counter.nextInt();
            ++draws;
        }
        ASSERT_EQ(counter.getSeed(), end);
        if (!c.boundedOnly)
            EXPECT_EQ(draws, uint64_t(w) * uint64_t(h));
        else
            EXPECT_EQ(onePass.getRow(h - 1)[0], 17) << "outside the bounds stays";

        // The generator's period is 2^48: that many draws less goes back.
        skipRandomDraws(system, (uint64_t(1) << 48) - draws);
        ASSERT_EQ(system.getSeed(), start);
        SxImageAlphaByte banded = filled(w, h, 17);
        DetailEllipse(e).renderMask(banded, c.invert, c.boundedOnly, c.bands);
        EXPECT_EQ(system.getSeed(), end);
        EXPECT_EQ(std::memcmp(onePass.pixels, banded.pixels, onePass.byteCount()), 0)
            << "invert " << c.invert << ", bounded " << c.boundedOnly << ", " << c.bands << " bands";
    }
}

TEST(DetailEllipse, MaskBytesFollowTheDistanceFormulaEverywhere)
{
    // Far from the soft edge the mask takes its weight without measuring the
    // distance; every byte must still be the one the distance gives: soft,
    // nearly hard and coreless ellipses, tilted or not, tiny, thin, larger
    // than the image, centred off it, and hardness 1 (no soft edge at all).
    struct Case
    {
        float cx, cy, rx, ry;
        double orientation, hardness;
    };
    const int32_t w = 257, h = 181;
    // Negative hardness leaves even the centre below full weight: with -0.5, d = 0 gives t = 0.5 /
    // 1.5 = 1/3.
    for (const Case& c : {Case{120.0f, 90.0f, 80.0f, 50.0f, 0.0, 0.5}, Case{250.0f, 30.0f, 140.0f, 70.0f, 0.6, 0.3},
                          Case{128.5f, 90.5f, 60.0f, 60.0f, 0.0, 0.95}, Case{40.0f, 150.0f, 90.0f, 30.0f, -2.1, 0.0},
                          Case{100.2f, 60.7f, 0.7f, 1.3f, 0.4, 0.5}, Case{130.0f, 90.0f, 200.0f, 1.5f, 1.2, 0.2},
                          Case{128.0f, 90.0f, 900.0f, 700.0f, 0.3, 0.4}, Case{-60.0f, 300.0f, 150.0f, 180.0f, 0.9, 0.6},
                          Case{128.0f, 90.0f, 70.0f, 40.0f, 0.2, 1.0}, Case{128.0f, 90.0f, 70.0f, 40.0f, 0.2, -0.5}})
    {
        for (bool invert : {true, false})
        {
            const DetailEllipse e = makeEllipse(c.cx, c.cy, c.rx, c.ry, c.orientation, c.hardness);
            // The seed is read before the render, so the local generator below repeats the same
            // dither values. This holds only while nothing else draws from the system generator in
            // between.
            const juce::int64 start = systemRandom().getSeed();
            SxImageAlphaByte mask(w, h);
            DetailEllipse(e).renderMask(mask, invert, false);

            juce::Random random(start);
            // Hardness goes through float first: 0.3 becomes about 0.300000012. Using the double
            // directly could tip some bytes to a neighbouring level.
            const double hard = double(float(c.hardness));
            int mismatches = 0;
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                {
                    const double d = e.normalisedDistance(SxPoint(float(x), float(y)));
                    // At hardness 1 this divides by zero: d below 1 gives minus infinity, d above
                    // 1 plus infinity, and d = 1 not-a-number. The comparisons that follow are
                    // ordered so that not-a-number ends as 0, which is full weight on the rim when
                    // invert is true.
                    float t = float((d - hard) / (1.0 - hard));
                    t = t > 0.0f ? t : 0.0f;
                    t = 1.0f < t ? 1.0f : t;
                    const float s = t * t * (3.0f - 2.0f * t);
                    const float u = invert ? 1.0f - s : s;
                    // One value is drawn for every pixel in row order, even where the weight is
                    // flat; skipping any would shift the dither of all later pixels. A weight of
                    // 0.5 gives 127.5 ± 1.5, truncated to between 126 and 128.
                    const int32_t b = int32_t(u * 255.0f + (random.nextFloat() - 0.5f) * 3.0f);
                    const uint8_t expected = uint8_t(b < 0 ? 0 : (b > 255 ? 255 : b));
                    // Only the first three mismatches are reported in detail, but all are counted
                    // for the check after the loops.
                    if (mask.getRow(y)[x] != expected && ++mismatches <= 3)
                        ADD_FAILURE() << "(" << x << ", " << y << ") is " << int(mask.getRow(y)[x]) << ", not "
                                      << int(expected) << "; ellipse at " << c.cx << ", " << c.cy << " radii " << c.rx
                                      << " x " << c.ry << ", hardness " << c.hardness << ", invert " << invert;
                }
            EXPECT_EQ(mismatches, 0);
        }
    }
}
