/*
 * Checks the geometry of an oriented rectangle: its corners, the mapping between image and unit
 * coordinates, hit tests, drawing through the mapping, dragging, and saving and loading, with line
 * segments and a free quadrilateral tested alongside. A rectangle is stated by centre, angle and
 * size, and its four corners are a cache that updateCorners() fills from them. The helper placed()
 * therefore builds a rectangle and derives the corners in one step, before they are read. Expected
 * values are worked out by hand from small round numbers, so a change of corner order, rounding or
 * argument order shows up as a wrong figure.
 */
#include "imaging/SxTransform.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxPropertySet.h"
#include "imaging/SxSegment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double kHalfPi = 1.57079632679489661923;

// The constructor leaves the corners at zero, so a rectangle built without this step would be
// tested with four corners at the origin.
SxTransform placed(SxPoint centre, double orientation, SxPoint size)
{
    SxTransform t(centre, orientation, size);
    t.updateCorners();
    return t;
}

void expectPointNear(SxPoint p, float x, float y, float tolerance = 1e-4f)
{
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
}

// Alpha goes in the lowest byte, so word(255, 200, 0, 0) is 0x0000C8FF and masking a pixel with
// 0xFF gives its alpha. Each byte is widened before the shift because a promoted int would
// overflow for values of 128 and up shifted by 24.
uint32_t word(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
{
    return uint32_t(a) | uint32_t(r) << 8 | uint32_t(g) << 16 | uint32_t(b) << 24;
}

SxPropertySet nested(const SxPropertySet& parent, const juce::String& key)
{
    return parent.readNestedSet(key);
}

// Records the callback so a test can tell that it ran exactly once and that the caller's flag came
// through unchanged.
struct CountingItem : SxTransformItem
{
    int calls = 0;
    bool lastFlag = false;
    void transformCarried(const SxTransform&, const SxTransform&, bool flag) override
    {
        ++calls;
        lastFlag = flag;
    }
};
} // namespace

TEST(SxTransform, CornersFollowCentreSizeAndOrientation)
{
    SxTransform fresh;
    EXPECT_EQ(fresh.center, SxPoint(0.0f, 0.0f));
    EXPECT_EQ(fresh.scale, SxPoint(100.0f, 100.0f));
    EXPECT_EQ(fresh.corners[3], SxPoint(0.0f, 0.0f)); // not derived yet
    fresh.updateCorners();
    // This fixes the corner order other tests rely on: bit 1 of the index picks the x side and bit
    // 0 the y side, so 1 is (left, bottom) and 2 is (right, top). Going round the outline is
    // therefore 0, 1, 3, 2.
    const SxPoint square[4] = {{-50, -50}, {-50, 50}, {50, -50}, {50, 50}};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(fresh.corners[i], square[i]) << i;

    // A quarter turn: the local x axis points up the image, the local y axis right.
    const SxTransform turned = placed({0, 0}, kHalfPi, {100, 50});
    // Corner 0 is (-50, -25) in the rectangle's own frame; the turn takes local x to up and local
    // y to right, so it lands at x -25, y 50.
    expectPointNear(turned.corners[0], -25.0f, 50.0f);
    expectPointNear(turned.corners[1], 25.0f, 50.0f);
    expectPointNear(turned.corners[2], -25.0f, -50.0f);
    expectPointNear(turned.corners[3], 25.0f, -50.0f);

    // Unit corners and back, for a turned rectangle off the origin.
    const SxTransform t = placed({300, 200}, 0.3, {80, 30});
    const SxPoint unit[4] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (size_t i = 0; i < 4; ++i)
    {
        SxPoint p = t.corners[i];
        t.imageToUnit(p);
        expectPointNear(p, unit[i].x, unit[i].y);
        SxPoint q = unit[i];
        t.unitToImage(q);
        expectPointNear(q, t.corners[i].x, t.corners[i].y);
    }
    SxPoint centre{0.5f, 0.5f};
    t.unitToImage(centre);
    expectPointNear(centre, 300.0f, 200.0f);

    const PixelBox bounds = placed({10.5f, 20.5f}, 0.0, {4, 6}).getCornerBounds();
    // The right and bottom edges are one less than the truncated corner: 12.5 becomes 12 and is
    // stored as 11, 23.5 becomes 23 and is stored as 22.
    EXPECT_EQ(bounds, PixelBox(8, 17, 11, 22)); // corners 8.5..12.5 and 17.5..23.5, truncated
}

TEST(SxTransform, CoverageIsHardInsideWithASoftPixelOutside)
{
    const SxTransform t = placed({50, 50}, 0.0, {20, 10}); // x 40..60, y 45..55
    struct Case
    {
        float x, y;
        bool soft;
        float coverage;
    };
    // The left and top sides belong to the rectangle and, in the hard test, the right and bottom
    // do not: (40, 45) gives 1 while x 60 or y 55 gives 0. The soft test fades by distance
    // outside, so 39.5 is half a pixel out and gives 0.5, 60.25 gives 0.75, and 38 is too far out
    // to count.
    const Case cases[] = {
        {50, 50, false, 1.0f}, {50, 50, true, 1.0f},      {60, 50, false, 0.0f},   {60, 50, true, 0.0f},
        {50, 55, false, 0.0f}, {40, 45, false, 1.0f},     {39.5f, 50, true, 0.5f}, {39.5f, 50, false, 0.0f},
        {38, 50, true, 0.0f},  {60.25f, 50, true, 0.75f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(t.coverageAt(c.x, c.y, c.soft), c.coverage, 1e-5f) << c.x << ", " << c.y << " soft " << c.soft;
    // The point test accepts the soft margin: 39.5 counts as contained although its hard coverage
    // is 0.
    EXPECT_TRUE(t.containsPoint({39.5f, 50}));
    EXPECT_FALSE(t.containsPoint({38.0f, 50}));
}

TEST(SxSegment, IntegerCrossingTest)
{
    struct Case
    {
        SxSegment a, b;
        bool crosses;
        SxPoint at;
    };
    // The crossing point comes back in whole coordinates. Parallel and collinear segments report
    // no crossing even where they overlap, while merely touching at an end does count.
    const Case cases[] = {
        {{{0, 0}, {10, 10}}, {{0, 10}, {10, 0}}, true, {5, 5}},
        {{{0, 0}, {10, 0}}, {{0, 1}, {10, 1}}, false, {}},       // parallel
        {{{0, 0}, {10, 0}}, {{5, 0}, {15, 0}}, false, {}},       // collinear, overlapping
        {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, true, {10, 0}}, // an end on the other
        {{{0, 0}, {10, 0}}, {{5, 1}, {5, 10}}, false, {}},       // stops short
        {{{0, 0}, {3, 1}}, {{0, 1}, {3, 0}}, true, {2, 1}},      // 1.5, 0.5 rounds away from zero
        {{{0.9f, 0.9f}, {10.9f, 10.9f}}, {{0, 10}, {10, 0}}, true, {5, 5}},
    };
    for (const Case& c : cases)
    {
        SxPoint at{-1, -1};
        EXPECT_EQ(c.a.intersects(c.b, at), c.crosses) << c.a.mPt1.x << "," << c.a.mPt1.y;
        // The point is compared only for a crossing; the {} in the other rows is a filler, not an
        // expected result.
        if (c.crosses)
        {
            EXPECT_EQ(at, c.at);
        }
    }
    // Far coordinates do not overflow.
    SxPoint at;
    // 3e9 is beyond a 32-bit int, whose limit is about 2.147e9, and the products needed for a
    // crossing are far larger. Only the verdict is checked here, not the point.
    EXPECT_TRUE(SxSegment({-3e9f, -3e9f}, {3e9f, 3e9f}).intersects(SxSegment({-3e9f, 3e9f}, {3e9f, -3e9f}), at));
}

TEST(SxSegment, SidesOfATransformAndThePropertySetForm)
{
    const SxTransform t = placed({0, 0}, 0.0, {20, 10});
    // Sides 0 to 3 end at corners 1, 3, 2 and 0, walking round the outline and not in index order.
    // An index past 3 gives a segment of two zero points.
    const SxSegment left(t, 0), bottom(t, 1), right(t, 2), top(t, 3), none(t, 4);
    EXPECT_EQ(left.mPt1, SxPoint(-10, -5));
    EXPECT_EQ(left.mPt2, SxPoint(-10, 5));
    EXPECT_EQ(bottom.mPt2, SxPoint(10, 5));
    EXPECT_EQ(right.mPt2, SxPoint(10, -5));
    EXPECT_EQ(top.mPt2, SxPoint(-10, -5));
    EXPECT_EQ(none.mPt1, SxPoint());
    EXPECT_EQ(none.mPt2, SxPoint());

    SxPropertySet parent;
    SxSegment s({1.5f, 2}, {3, -4.25f});
    s.length = 7.0; // the crease cache is not stored
    s.saveToPropertySet(parent, "line");
    const SxPropertySet stored = nested(parent, "line");
    EXPECT_EQ(stored.getValue("mPt1.x"), "1.5");
    EXPECT_EQ(stored.getValue("mPt2.y"), "-4.25");
    SxSegment back;
    back.loadFromPropertySet(parent, "line");
    EXPECT_EQ(back.mPt1, s.mPt1);
    EXPECT_EQ(back.mPt2, s.mPt2);
    EXPECT_EQ(back.length, 0.0);
    // A missing key leaves the segment's points as they were, whereas SxTransform resets itself to
    // zeros in the same situation.
    back.loadFromPropertySet(parent, "missing");
    EXPECT_EQ(back.mPt2, s.mPt2);

    SxPoint p{15, 5};
    // The point is rewritten in place as distances along and across the segment, both divided by
    // its length: 5 of 10 along and 5 of 10 to the side give (0.5, 0.5).
    projectOntoSegmentFrame(p, {10, 0}, {20, 0});
    EXPECT_FLOAT_EQ(p.x, 0.5f);
    EXPECT_FLOAT_EQ(p.y, 0.5f);

    const PixelBox box(0, 0, 10, 10);
    SxPoint at;
    // The segment leaves through the right side: halfway from x 5 to x 15 is x 10, where y has
    // gone from 5 to 6. A segment wholly inside meets no side, so the next check expects false.
    EXPECT_TRUE(box.intersectsSegment(SxSegment({5, 5}, {15, 7}), at));
    EXPECT_EQ(at, SxPoint(10, 6));
    EXPECT_FALSE(box.intersectsSegment(SxSegment({2, 2}, {8, 8}), at));
}

TEST(SxTransform, BoxesAndOtherTransforms)
{
    const SxTransform t = placed({50, 50}, 0.0, {20, 20}); // 40..60
    struct Case
    {
        PixelBox box;
        bool touches;
    };
    // This is a test of outlines, not of shared area: a box counts when it holds a corner or
    // crosses a side. A box lying wholly inside the rectangle does neither and gives false, unlike
    // overlaps() below, which accepts containment.
    const Case cases[] = {
        {PixelBox(55, 55, 70, 70), true},  // holds corner 3
        {PixelBox(45, 30, 55, 70), true},  // crosses the top and bottom sides
        {PixelBox(45, 45, 55, 55), false}, // wholly inside the rectangle
        {PixelBox(70, 70, 80, 80), false}, {emptyPixelBox, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.intersectsBox(c.box), c.touches) << c.box.left << "," << c.box.top;

    const SxTransform shifted = placed({60, 60}, 0.0, {20, 20});
    EXPECT_TRUE(t.overlaps(shifted));
    // The rectangles span 40..60 and 50..70, so they share 50..60. These edges keep their
    // fractions and are not reduced by one as in getCornerBounds().
    const PixelBox shared = t.intersectionBounds(shifted);
    EXPECT_FLOAT_EQ(shared.left, 50.0f);
    EXPECT_FLOAT_EQ(shared.top, 50.0f);
    EXPECT_FLOAT_EQ(shared.right, 60.0f);
    EXPECT_FLOAT_EQ(shared.bottom, 60.0f);

    // Half the diagonal is 10 × √2, about 14.14, which puts the left tip at 55.86. The sides run
    // at 45 degrees, so at x 60 the shared part reaches 4.14 above and below y 50.
    const SxTransform diamond = placed({70, 50}, kHalfPi / 2.0, {20, 20}); // reaches x 55.86
    EXPECT_TRUE(t.overlaps(diamond));
    const PixelBox tip = t.intersectionBounds(diamond);
    EXPECT_NEAR(tip.left, 70.0f - 10.0f * std::sqrt(2.0f), 1e-3f);
    EXPECT_NEAR(tip.right, 60.0f, 1e-3f);
    EXPECT_NEAR(tip.top, 50.0f - (60.0f - tip.left), 1e-3f);
    const SxTransform apart = placed({80, 50}, kHalfPi / 2.0, {20, 20}); // from x 65.86
    EXPECT_FALSE(t.overlaps(apart));
    EXPECT_EQ(t.intersectionBounds(apart), emptyPixelBox);

    // No sides cross here, so overlap has to be found by containment, and from either of the two
    // rectangles.
    const SxTransform inner = placed({50, 50}, 0.2, {4, 4});
    EXPECT_TRUE(t.overlaps(inner));
    EXPECT_TRUE(inner.overlaps(t));
}

TEST(SxTransform, DraggingHandlesKeepsTheOppositeSide)
{
    struct Case
    {
        int handle;
        SxPoint pointer;
        bool keepAspect, keepCentre;
        SxPoint size, centre;
    };
    // A 100 × 100 square at the origin, corners at ±50.
    const Case cases[] = {
        {3, {70, 60}, false, false, {120, 110}, {10, 5}},     {3, {70, 60}, true, false, {120, 120}, {10, 10}},
        {0, {-70, -60}, false, false, {120, 110}, {-10, -5}}, {3, {70, 60}, false, true, {120, 110}, {0, 0}},
        {3, {-80, -80}, false, false, {10, 10}, {-45, -45}}, // past the opposite corner: the minimum
        {7, {70, 20}, false, false, {120, 100}, {10, 0}},     {7, {70, 20}, true, false, {140, 100}, {0, 0}},
        {4, {0, -70}, false, false, {100, 120}, {0, -10}},    {6, {-60, 0}, false, false, {110, 100}, {-5, 0}},
    };
    for (const Case& c : cases)
    {
        SxTransform t = placed({0, 0}, 0.0, {100, 100});
        t.dragHandle(c.handle, c.pointer, c.keepAspect, c.keepCentre, {10, 10});
        expectPointNear(t.scale, c.size.x, c.size.y);
        expectPointNear(t.center, c.centre.x, c.centre.y);
    }

    // Turned a quarter: dragging corner 3 keeps corner 0 where it was.
    SxTransform turned = placed({0, 0}, kHalfPi, {100, 50});
    const SxPoint anchor = turned.corners[0];
    SxPoint pointer = turned.corners[3] + SxPoint(10, -20);
    // The pointer is (35, -70) and the anchor (-25, 50), 60 apart across and 120 apart upwards.
    // Local x points up, so the size becomes 120 × 60, not 60 × 120.
    turned.dragHandle(3, pointer, false, false, {1, 1});
    // The corners are derived again from the dragged centre and size before they are compared with
    // the anchor and the pointer.
    turned.updateCorners();
    expectPointNear(turned.corners[0], anchor.x, anchor.y, 1e-3f);
    expectPointNear(turned.corners[3], pointer.x, pointer.y, 1e-3f);
    expectPointNear(turned.scale, 120.0f, 60.0f, 1e-3f);
    expectPointNear(turned.getHandlePosition(6), (turned.corners[0].x + turned.corners[1].x) / 2,
                    (turned.corners[0].y + turned.corners[1].y) / 2);
    expectPointNear(placed({0, 0}, 0.0, {100, 100}).getHandlePosition(4), 0.0f, -50.0f);
}

TEST(SxTransform, DrawsImagesAndMasksThroughTheMapping)
{
    SxTransform t({10, 10}, 0.0, {10, 10}); // pixels 5..14 lie inside

    SxImageRgbaBytes source(2, 2);
    const uint32_t colours[4] = {word(255, 200, 0, 0), word(255, 0, 200, 0), word(255, 0, 0, 200),
                                 word(255, 90, 90, 90)};
    source.setPixel(colours[0], 0, 0);
    source.setPixel(colours[1], 1, 0);
    source.setPixel(colours[2], 0, 1);
    source.setPixel(colours[3], 1, 1);
    SxImageRgbaBytes destination(20, 20);
    t.drawImage(destination, source, nullptr, false, false, 1.0f);
    EXPECT_EQ(destination.getPixel(5, 5), colours[0]);
    EXPECT_EQ(destination.getPixel(14, 5), colours[1]);
    EXPECT_EQ(destination.getPixel(5, 14), colours[2]);
    EXPECT_EQ(destination.getPixel(14, 14), colours[3]);
    EXPECT_EQ(destination.getPixel(15, 10), 0u);
    EXPECT_EQ(destination.getPixel(4, 10), 0u);

    SxImageRgbaBytes faint(20, 20);
    const PixelBox leftHalf(0, 0, 9, 19);
    t.drawImage(faint, source, &leftHalf, false, true, 0.5f);
    // Half of 255 is 127.5, and the fraction is dropped. The low byte is the alpha.
    EXPECT_EQ(faint.getPixel(5, 5) & 0xFFu, 127u);
    EXPECT_EQ(faint.getPixel(12, 5), 0u); // outside the clip box

    // From a second transform: only where both rectangles lie.
    SxImageRgbaBytes fromOther(20, 20);
    // This one covers x 10..20 against 5..15 for the first, so pixel 9 is left empty. The source
    // is placed by the second rectangle: (14, 14) is 0.4 across and 0.9 down in it, hence the
    // lower left source pixel.
    const SxTransform other = placed({15, 10}, 0.0, {10, 10});
    t.drawImageFromTransform(fromOther, source, other, nullptr, false);
    EXPECT_EQ(fromOther.getPixel(9, 10), 0u);
    EXPECT_EQ(fromOther.getPixel(10, 6), colours[0]);
    EXPECT_EQ(fromOther.getPixel(14, 14), colours[2]);

    SxImageAlphaByte mask(20, 20);
    t.drawCoverageMask(mask, nullptr, false);
    int full = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            full += mask.getRow(y)[x] == 255 ? 1 : 0;
    // With the soft edge off, the 10 × 10 pixels inside are full and no others are.
    EXPECT_EQ(full, 100);

    SxImageAlphaByte alpha(20, 20);
    std::memset(alpha.pixels, 128, alpha.byteCount());
    SxImageAlphaByte white(4, 4);
    std::memset(white.pixels, 255, white.byteCount());
    // One source pixel covers 2.5 target pixels each way, so this zero lands on target pixel (5,
    // 5). Screening over 128 gives 255 where the source is 255 and leaves 128 where it is 0.
    white.getRow(0)[0] = 0;
    t.drawAlphaImage(alpha, white, nullptr, false, false, 1.0f);
    EXPECT_EQ(alpha.getRow(10)[10], 255);
    EXPECT_EQ(alpha.getRow(5)[5], 128); // the source's 0 screens nothing
    EXPECT_EQ(alpha.getRow(4)[4], 128);

    // A band of 0.8 pixels (10 × 20 × 0.004): full on the side, fading over the next pixel.
    SxImageAlphaByte border(20, 20);
    // A value the drawing would not produce by itself tells pixels that were overwritten with 0
    // from pixels never touched.
    std::memset(border.pixels, 7, border.byteCount());
    t.drawBorderMask(border, 1.0f, nullptr);
    EXPECT_EQ(border.getRow(10)[5], 255);
    // Pixel 6 is one pixel in from the side and the band is 0.8 wide, so it is 0.2 beyond the
    // band: 0.8 × 255 = 204. Pixel 7 is 1.2 beyond and gets nothing.
    EXPECT_EQ(border.getRow(10)[6], 204);
    EXPECT_EQ(border.getRow(10)[7], 0);
    EXPECT_EQ(border.getRow(10)[3], 0); // inside the box, outside the rectangle: overwritten
    EXPECT_EQ(border.getRow(0)[0], 7);  // outside the box
    // The band is now 0.04 pixels wide. It is dropped altogether, and the 255 left on the side by
    // the first drawing is cleared.
    t.drawBorderMask(border, 0.05f, nullptr);
    EXPECT_EQ(border.getRow(10)[5], 0);
}

TEST(SxTransform, CarriesItemsAndSavesRelativeToTheImage)
{
    const SxTransform before = placed({100, 100}, 0.0, {100, 50});
    const SxTransform after = placed({300, 200}, 0.5, {200, 100});
    CountingItem item;
    item.position = {125, 100}; // three quarters across, half way down
    item.size = {10, 10};
    item.angle = 0.25;
    // The new rectangle is passed before the old one. The item keeps its unit position, (0.75,
    // 0.5), its size doubles with the rectangle (200 / 100 and 100 / 50), and the turn of 0.5 is
    // added to its angle of 0.25.
    SxTransform::carryItem(item, after, before, true);
    SxPoint expected{0.75f, 0.5f};
    after.unitToImage(expected);
    expectPointNear(item.position, expected.x, expected.y, 1e-3f);
    expectPointNear(item.size, 20.0f, 20.0f);
    EXPECT_DOUBLE_EQ(item.angle, 0.75);
    EXPECT_EQ(item.calls, 1);
    EXPECT_TRUE(item.lastFlag);

    SxPropertySet parent;
    SxTransform t({1000, 500}, 0.25, {200, 100});
    t.isSelected = true;
    // Mode 1 stores each axis in thousandths of the image: centre x is 1000 / 2000 × 1000 = 500
    // and width 200 / 2000 × 1000 = 100. The width and height both come out as 100, so the image
    // size is needed to get the shape back. The angle is stored as it is.
    t.saveToPropertySet(parent, "transform", {2000, 1000}, 1);
    const SxPropertySet stored = nested(parent, "transform");
    EXPECT_EQ(stored.getValue("origImageSize.x"), "2000");
    EXPECT_EQ(stored.getValue("transform.center.x"), "500");
    EXPECT_EQ(stored.getValue("transform.center.y"), "500");
    EXPECT_EQ(stored.getValue("transform.scale.x"), "100");
    EXPECT_EQ(stored.getValue("transform.scale.y"), "100");
    EXPECT_EQ(stored.getValue("transform.orientation"), "0.25");
    EXPECT_EQ(stored.getValue("isSelected"), "1");

    SxTransform back;
    back.loadFromPropertySet(parent, "transform", {2000, 1000}, 1);
    expectPointNear(back.center, 1000, 500);
    expectPointNear(back.scale, 200, 100);
    EXPECT_NEAR(back.orientation, 0.25, 1e-7);
    EXPECT_TRUE(back.isSelected);
    // A corner lies about 112 from the centre, half the diagonal of 200 × 100, so this wide
    // tolerance shows only that it is near; the next line shows that it was filled in at all.
    expectPointNear(back.corners[0], t.center.x, t.center.y, 200.0f); // corners are derived
    EXPECT_NE(back.corners[0], SxPoint());

    // Saved in image pixels, loaded for a picture of another shape: fitted
    // with the smaller ratio and centred.
    SxPropertySet pixels;
    t.saveToPropertySet(pixels, "t", {2000, 1000}, 0);
    SxTransform fitted;
    // The ratios are 1000 / 2000 and 1000 / 1000, and the smaller, 0.5, applies to both axes. The
    // centre becomes (500, 250), then moves down by 250, half the 500 left over in height.
    fitted.loadFromPropertySet(pixels, "t", {1000, 1000}, 0);
    expectPointNear(fitted.scale, 100, 50);
    expectPointNear(fitted.center, 500, 500);

    SxTransform missing({5, 5}, 1.0, {9, 9});
    missing.loadFromPropertySet(parent, "none", {100, 100}, 0);
    // A missing key clears the old centre, size and angle instead of keeping them.
    EXPECT_EQ(missing.center, SxPoint());
    EXPECT_EQ(missing.scale, SxPoint());
    EXPECT_EQ(missing.orientation, 0.0);

    // Fit mode 4 centres the position but only scales the size.
    SxTransform r({500, 500}, 0.0, {200, 100});
    // The new picture size comes first and the old one second. The ratio is 0.5, so x is 500 × 0.5
    // plus a margin of 250, and y is 500 × 0.5 with no margin.
    r.rescale({1000, 500}, {1000, 1000}, FitModes::containCentred);
    expectPointNear(r.center, 500, 250);
    expectPointNear(r.scale, 100, 50);
}

TEST(SxQuadTransform, MapsAFreeQuadrilateralWithAUnitSize)
{
    // A parallelogram: the mapping is exact for it.
    SxQuadTransform q({0, 0}, {2, 10}, {10, 0}, {12, 10});
    // Unit coordinates run to this size instead of to 1, so corner 3 maps to (2, 4) and the middle
    // is (1, 2).
    q.unitSize = {2, 4};
    expectPointNear(q.getCentre(), 6, 5);
    SxPoint p = q.getCorner(3);
    q.imageToUnit(p);
    expectPointNear(p, 2, 4);
    SxPoint middle{1, 2};
    q.unitToImage(middle);
    expectPointNear(middle, 6, 5);
    EXPECT_TRUE(q.boundsContain({5, 5}));
    // The corners reach x 12, but at y 5 the right side passes through x 11, and a point there is
    // not accepted.
    EXPECT_FALSE(q.boundsContain({11, 5}));

    q.setCorner(3, {20, 10}); // not used until the coefficients are refreshed
    SxPoint stale = q.getCorner(2);
    q.imageToUnit(stale);
    // Corner 2 is at full width and no height, which the unit size turns into (2, 0).
    expectPointNear(stale, 2, 0);
}
