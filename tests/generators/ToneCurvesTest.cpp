/*
 * Pins the results of tone, tint and gradient functions on small images whose outcome can be
 * worked out by hand. Where a function has a second form (table and curve, fast and exact, pixel
 * and image), the two are run on equal input and compared. Many of the functions overwrite their
 * input, so tests rebuild the untouched image with the same makeRandom seed or keep a copy. Inputs
 * often carry an unusual alpha, which shows whether a function keeps, replaces or blends that
 * byte.
 */
#include "generators/ToneCurves.h"

#include "algorithms/HlsPixels.h"
#include "algorithms/HsvHsl.h"
#include "imaging/PixelBlend.h"
#include "tests/imaging/ImageTestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using namespace ImageTestHelpers;

namespace
{
// A grey image holding every byte value once.
SxRef<SxImageAlphaByte> allBytes()
{
    auto image = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(16, 16));
    // The flat index works because 16 x 16 is exactly 256 pixels and the rows are taken to follow
    // each other without a gap.
    for (int v = 0; v < 256; ++v)
        image->pixels[v] = uint8_t(v);
    return image;
}
} // namespace

TEST(ToneCurves, PosterizeLevels)
{
    struct Case
    {
        int levels;
        int value, expected;
    };
    // With 3 levels a band is 256 / 3 = 85 bytes wide and the outputs are 255 / 2 = 127 apart,
    // both in whole numbers. Byte 170 is band 2 and gives 254; byte 255 would be band 3 and is
    // held at 2, so white is not reached.
    const Case cases[] = {
        {2, 0, 0},     {2, 127, 0},   {2, 128, 255}, {2, 255, 255}, // split at 128
        {3, 84, 0},    {3, 85, 127},  {3, 170, 254}, {3, 255, 254}, // 255 lands on 2 * 127
        {4, 63, 0},    {4, 64, 85},   {4, 255, 255},                //
        {256, 0, 0},   {256, 77, 77}, {256, 255, 255},              // as many levels as bytes: unchanged
        {1000, 77, 77},                                             // taken as 256
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.levels << " levels, byte " << c.value);
        auto grey = makeAlpha(1, 1, {c.value});
        posterizeAlpha(*grey, c.levels);
        EXPECT_EQ(grey->pixels[0], c.expected);
        // The byte also serves as alpha, so an alpha sent through the curve by mistake would show
        // in each case where value and expected differ.
        auto colour = makeImage(1, 1, {argb(c.value, c.value, c.value, c.value)});
        posterizeRgba(*colour, c.levels);
        EXPECT_EQ(colour->getPixel(0, 0), argb(c.value, c.expected, c.expected, c.expected)); // alpha kept
    }
}

TEST(ToneCurves, PosterizeWithTooFewLevelsLeavesTheImage)
{
    // One level leaves no distance between outputs to divide 255 by, and zero or fewer give no
    // band width, so such counts must leave the pixels as they are.
    for (int levels : {1, 0, -3})
    {
        auto grey = allBytes();
        posterizeAlpha(*grey, levels);
        EXPECT_EQ(bytesOf(*grey), bytesOf(*allBytes()));
        auto colour = makeRandom(8, 8, 3);
        posterizeRgba(*colour, levels);
        // The same size and seed give the same pixels again, which makes a second makeRandom the
        // reference for "unchanged".
        EXPECT_EQ(bytesOf(*colour), bytesOf(*makeRandom(8, 8, 3)));
    }
}

TEST(ToneCurves, ThresholdBand)
{
    struct Case
    {
        int low, high, value;
        int byte, expected;
    };
    // Bytes in [low, high) become value and the others 255 - value. High has to be 256 for byte
    // 255 to be inside. With value 300 the outside result is 255 - 300 = -45, which is 211 as a
    // byte.
    const Case cases[] = {
        {0, 256, 255, 0, 255},    {0, 256, 255, 255, 255}, // the whole range: every byte the value
        {100, 200, 255, 99, 0},   {100, 200, 255, 100, 255}, {100, 200, 255, 199, 255},
        {100, 200, 255, 200, 0},                            // high is outside
        {100, 200, 0, 150, 0},    {100, 200, 0, 50, 255},   // an inverted band
        {100, 200, 300, 150, 44}, {100, 200, 300, 50, 211}, // the low byte of value and 255 - value
        {200, 100, 255, 150, 0},                            // an empty band: nothing is inside
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "[" << c.low << ", " << c.high << ") value " << c.value << " byte "
                                        << c.byte);
        auto grey = makeAlpha(1, 1, {c.byte});
        thresholdAlphaBand(*grey, c.low, c.high, c.value);
        EXPECT_EQ(grey->pixels[0], c.expected);
    }
}

TEST(ToneCurves, FadeAlpha)
{
    auto grey = makeAlpha(4, 1, {0, 100, 201, 255});
    fadeAlpha(*grey, 0.5f);
    EXPECT_EQ(bytesOf(*grey), (std::vector<uint8_t>{0, 50, 100, 127}));
    // The calls build on each other, and each multiplies by 1 - amount. Here the factor is 11, so
    // the 50 left by the first call becomes 550 and is held at 255; the next factor is -2, and
    // negative results are held at 0.
    fadeAlpha(*grey, -10.0f); // a gain beyond white stops at 255
    EXPECT_EQ(bytesOf(*grey), (std::vector<uint8_t>{0, 255, 255, 255}));
    fadeAlpha(*grey, 3.0f);
    EXPECT_EQ(bytesOf(*grey), (std::vector<uint8_t>{0, 0, 0, 0}));
}

namespace
{
uint32_t wordOf(const uint8_t* p)
{
    // The four bytes lie in the order alpha, red, green, blue, so a word loaded here can be
    // compared directly with argb().
    return ColourWord::load(p);
}

// A colour image holding every grey level once, with alpha 200.
SxRef<SxImageRgbaBytes> greyRamp()
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(256, 1));
    // Column v holds grey v, so a map's result for any grey is read at (v, 0).
    for (int v = 0; v < 256; ++v)
        image->setPixel(argb(200, v, v, v), v, 0);
    return image;
}

// Gives the gradient tests their expected colours from a single blend, without going through the
// gradient table under test.
uint32_t blendOf(uint32_t from, uint32_t to, float amount)
{
    uint8_t p[4];
    ColourWord::store(p, from);
    blendPixelBytes(p, to, amount);
    return wordOf(p);
}
} // namespace

TEST(ToneCurves, BlendByTopAlpha)
{
    uint8_t bottom[4] = {77, 10, 100, 200};
    const uint8_t opaqueTop[4] = {255, 250, 0, 50};
    blendPixelByTopAlpha(bottom, opaqueTop);
    EXPECT_EQ(wordOf(bottom), argb(77, 250, 0, 50)); // the bottom's alpha stays

    uint8_t kept[4] = {77, 10, 100, 200};
    const uint8_t clearTop[4] = {0, 250, 0, 50};
    blendPixelByTopAlpha(kept, clearTop);
    EXPECT_EQ(wordOf(kept), argb(77, 10, 100, 200));

    uint8_t half[4] = {77, 0, 200, 100};
    const uint8_t halfTop[4] = {255, 200, 0, 100};
    blendPixelByTopAlphaScaled(half, halfTop, 128); // weight 127; both halves truncate
    EXPECT_NEAR(half[1], 100, 1);
    EXPECT_NEAR(half[2], 100, 1);
    EXPECT_NEAR(half[3], 100, 1);
    uint8_t full[4] = {77, 0, 200, 100};
    blendPixelByTopAlphaScaled(full, halfTop, 256); // floor(256 * 255 / 256) = 255: the whole top
    EXPECT_EQ(wordOf(full), argb(77, 200, 0, 100));
}

TEST(ToneCurves, DuotoneKeepsBlackAndWhiteAndTintsMidGrey)
{
    const uint32_t tint = argb(255, 200, 120, 40);
    // The tint peaks at half of the largest channel sum, 765 / 2 = 382.5. No whole sum hits that,
    // so the middle pixel uses 127 + 128 + 128 = 383 and the checks allow one level of difference.
    auto image = makeImage(3, 1, {argb(90, 0, 0, 0), argb(91, 255, 255, 255), argb(92, 127, 128, 128)});
    duotoneTintRgba(*image, tint, 1.0f);
    EXPECT_EQ(image->getPixel(0, 0), argb(90, 0, 0, 0));
    EXPECT_EQ(image->getPixel(1, 0), argb(91, 255, 255, 255));
    const uint32_t mid = image->getPixel(2, 0);
    EXPECT_EQ(ColourWord::alpha(mid), 92);
    EXPECT_NEAR(ColourWord::red(mid), 200, 1);
    EXPECT_NEAR(ColourWord::green(mid), 120, 1);
    EXPECT_NEAR(ColourWord::blue(mid), 40, 1);

    // A box limits the tint; amount 0 changes nothing.
    auto boxed = makeFilled(4, 4, argb(255, 100, 100, 100));
    // The box takes in (1, 1) and (2, 2) and ends before column 3, so (3, 2) tests its right edge
    // and (0, 0) its top left corner.
    const PixelBox box(1, 1, 2, 2);
    duotoneTintRgba(*boxed, tint, 1.0f, &box);
    EXPECT_EQ(boxed->getPixel(0, 0), argb(255, 100, 100, 100));
    EXPECT_EQ(boxed->getPixel(3, 2), argb(255, 100, 100, 100));
    EXPECT_NE(boxed->getPixel(1, 1), argb(255, 100, 100, 100));
    EXPECT_EQ(boxed->getPixel(2, 2), boxed->getPixel(1, 1));
    auto unchanged = makeRandom(8, 8, 1);
    duotoneTintRgba(*unchanged, tint, 0.0f);
    EXPECT_EQ(bytesOf(*unchanged), bytesOf(*makeRandom(8, 8, 1)));
}

TEST(ToneCurves, FastDuotoneSwitchesRampsBetween382And383)
{
    // Each ramp gives the tint a weight of 254 right next to the middle; the
    // wrong ramp would give 255 there and the whole tint.
    const uint32_t red = argb(255, 255, 0, 0);
    // The sums are 382 and 383. The first is 382 above black and the second 382 below white, and
    // 382 * 255 / 382.5 = 254.67 is cut to 254 on both sides. Counting 383 from the wrong end
    // would reach 255.
    for (const uint32_t pixel : {argb(255, 127, 127, 128), argb(255, 127, 128, 128)})
    {
        uint8_t p[4];
        ColourWord::store(p, pixel);
        duotoneTintPixelFast(p, red);
        EXPECT_EQ(wordOf(p), argb(255, 254, 0, 0));
    }
}

TEST(ToneCurves, FastDuotoneFollowsTheExactRamp)
{
    const uint32_t tint = argb(255, 230, 140, 20);
    for (int s = 0; s <= 765; s += 5)
    {
        // Splits the sum over three channels without losing the remainder: s = 5 gives 1, 2, 2.
        // The channels stay nearly equal, so none passes 255 even at s = 765.
        const int r = s / 3, g = (s - r) / 2, b = s - r - g;
        uint8_t fast[4], exact[4];
        ColourWord::store(fast, argb(40, r, g, b));
        ColourWord::store(exact, argb(40, r, g, b));
        duotoneTintPixelFast(fast, tint);
        duotoneTintPixel(exact, tint, 1.0f);
        // The fast form makes the pixel opaque whatever alpha came in, here 40, which is why the
        // comparison below starts at channel 1.
        EXPECT_EQ(fast[0], 255);
        for (int c = 1; c < 4; ++c)
            EXPECT_NEAR(fast[c], exact[c], 3) << "sum " << s << " channel " << c;
    }
}

TEST(ToneCurves, FastDuotoneKeepingAlpha)
{
    uint8_t p[4] = {33, 90, 60, 30};
    // Tint alpha and opacity both scale the weight, so either one at 0 must stop the tint. The
    // second call can reuse p because the first has just been shown to leave it alone.
    duotoneTintPixelFastKeepAlpha(p, argb(0, 255, 0, 0), 1.0f); // no alpha in the tint: nothing
    EXPECT_EQ(wordOf(p), argb(33, 90, 60, 30));
    duotoneTintPixelFastKeepAlpha(p, argb(255, 255, 0, 0), 0.0f); // opacity 0: nothing
    EXPECT_EQ(wordOf(p), argb(33, 90, 60, 30));

    uint8_t kept[4] = {33, 90, 60, 30}, opaque[4] = {33, 90, 60, 30};
    duotoneTintPixelFastKeepAlpha(kept, argb(255, 255, 0, 0), 1.0f);
    duotoneTintPixelFast(opaque, argb(255, 255, 0, 0));
    EXPECT_EQ(kept[0], 33);
    EXPECT_EQ(opaque[0], 255);
    EXPECT_EQ(std::vector<uint8_t>(kept + 1, kept + 4), std::vector<uint8_t>(opaque + 1, opaque + 4));

    // An opacity above 1 stops at the whole tint instead of reading past
    // the tables.
    uint8_t over[4] = {33, 90, 60, 30};
    duotoneTintPixelFastKeepAlpha(over, argb(255, 255, 0, 0), 3.0f);
    EXPECT_EQ(std::vector<uint8_t>(over + 1, over + 4), std::vector<uint8_t>(opaque + 1, opaque + 4));
}

TEST(ToneCurves, TintByDarknessAndTwoColourGradient)
{
    const uint32_t tint = argb(255, 40, 80, 160);
    auto image = makeImage(2, 1, {argb(255, 0, 0, 0), argb(255, 255, 255, 255)});
    tintByDarkness(*image, tint, 1.0f);
    EXPECT_EQ(image->getPixel(0, 0), tint);                     // darkest: the whole tint
    EXPECT_EQ(image->getPixel(1, 0), argb(255, 255, 255, 255)); // white: white

    auto ramp = greyRamp();
    // Both end colours have alpha 0 while the ramp has 200, so the result shows that only the
    // colour channels are mapped. At grey 128 red is 10 + 240 * 128 / 255 = 130.5, within the
    // tolerance of 1.
    twoColourGradientMap(*ramp, argb(0, 10, 200, 0), argb(0, 250, 0, 100));
    EXPECT_EQ(ramp->getPixel(0, 0), argb(200, 10, 200, 0));
    EXPECT_EQ(ramp->getPixel(255, 0), argb(200, 250, 0, 100));
    const uint32_t middle = ramp->getPixel(128, 0);
    EXPECT_NEAR(ColourWord::red(middle), 130, 1);
    EXPECT_NEAR(ColourWord::green(middle), 100, 1);
}

TEST(ToneCurves, FiveStopGradientMapHas205Steps)
{
    // Stops far enough apart that every step of the table differs.
    const std::vector<uint32_t> stops = {argb(255, 0, 0, 0), argb(250, 60, 0, 0), argb(245, 120, 0, 0),
                                         argb(240, 180, 0, 0), argb(235, 240, 0, 0)};
    // Counts how many different colours the 256 greys map to, which reveals the number of table
    // steps. The ramp is returned as well so that the ends can be checked.
    const auto distinctOnRamp = [](const std::vector<uint32_t>& list) {
        auto ramp = greyRamp();
        gradientMapFiveStops(list, *ramp);
        std::set<uint32_t> distinct;
        for (int v = 0; v < 256; ++v)
            distinct.insert(ramp->getPixel(v, 0));
        return std::make_pair(distinct, ramp);
    };
    const auto [distinct, ramp] = distinctOnRamp(stops);
    EXPECT_EQ(ramp->getPixel(0, 0), stops[0]);
    EXPECT_EQ(ramp->getPixel(255, 0), stops[4]); // white: stop 4 itself, alpha too
    // Five stops give segments of 255 / 5 = 51 steps. Red rises by 60 over each, more than one
    // level per step, so no two steps share a colour and the set counts them exactly.
    EXPECT_EQ(distinct.size(), 205u);            // 4 * 51 + 1

    // A longer list shortens the segments (255 / 6 = 42 steps) but still
    // only runs through the first five stops.
    std::vector<uint32_t> six = stops;
    six.push_back(argb(9, 9, 9, 9));
    const auto [sixDistinct, sixRamp] = distinctOnRamp(six);
    EXPECT_EQ(sixDistinct.size(), 169u); // 4 * 42 + 1
    // The sixth stop is the only one with alpha 9, so finding it among the results would mean the
    // map had run past stop 4.
    EXPECT_EQ(sixDistinct.count(six[5]), 0u);
    EXPECT_EQ(sixRamp->getPixel(255, 0), stops[4]);

    auto fewer = makeImage(1, 1, {argb(1, 255, 255, 255)});
    gradientMapFiveStops({stops[0], stops[1], stops[2], stops[3]}, *fewer); // too few: nothing
    EXPECT_EQ(fewer->getPixel(0, 0), argb(1, 255, 255, 255));
}

TEST(ToneCurves, SmoothedGradientMapNeverReachesTheLastStop)
{
    const std::vector<uint32_t> stops = {argb(255, 0, 0, 0), argb(255, 64, 0, 0), argb(255, 128, 0, 0),
                                         argb(255, 192, 0, 0), argb(255, 255, 255, 255)};
    // 63 steps per segment, 252 entries: white maps to step 62 of the last
    // segment, not to stop 4.
    auto white = makeFilled(16, 16, argb(255, 255, 255, 255));
    gradientMapSmoothed(*white, stops);
    // The table's last entry is 251 = 3 * 63 + 62, and white cannot go beyond it.
    EXPECT_EQ(white->getPixel(5, 5), blendOf(stops[3], stops[4], 62.0f / 63.0f));
    // Flat images are used for the exact values because sharpening has no effect where all
    // neighbours are equal.
    auto black = makeFilled(16, 16, argb(255, 0, 0, 0));
    gradientMapSmoothed(*black, stops);
    EXPECT_EQ(black->getPixel(5, 5), stops[0]);
    auto grey = makeFilled(16, 16, argb(255, 64, 64, 64)); // 64 / (252 / 255) = 64.7: step 1 of segment 1
    gradientMapSmoothed(*grey, stops);
    EXPECT_EQ(grey->getPixel(5, 5), blendOf(stops[1], stops[2], 1.0f / 63.0f));

    // The grey copy is sharpened: next to an edge the light side maps
    // higher than far from it.
    auto edge = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(64, 8));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x)
            edge->setPixel(x < 32 ? argb(255, 60, 60, 60) : argb(255, 150, 150, 150), x, y);
    gradientMapSmoothed(*edge, stops);
    // Red rises from stop to stop, so a higher red means a higher place in the table. Columns 32
    // and 31 touch the edge; 60 and 3 lie far enough away to show the plain mapping.
    EXPECT_GT(ColourWord::red(edge->getPixel(32, 4)), ColourWord::red(edge->getPixel(60, 4)));
    EXPECT_LT(ColourWord::red(edge->getPixel(31, 4)), ColourWord::red(edge->getPixel(3, 4)));
}

TEST(ToneCurves, RandomTintCurves)
{
    std::vector<uint8_t> r, g, b, r2, g2, b2;
    // The seed comes first, then one strength for each of red, green and blue.
    buildRandomTintCurves(42, 0.0f, 0.0f, 0.0f, r, g, b);
    for (int v = 0; v < 256; ++v)
        ASSERT_TRUE(r[v] == v && g[v] == v && b[v] == v) << v; // strength 0: identity

    buildRandomTintCurves(42, 1.0f, 0.7f, 0.4f, r, g, b);
    buildRandomTintCurves(42, 1.0f, 0.7f, 0.4f, r2, g2, b2);
    EXPECT_EQ(r, r2);
    EXPECT_EQ(g, g2);
    EXPECT_EQ(b, b2);
    EXPECT_EQ(r[0], 0); // the ends stay
    EXPECT_EQ(r[255], 255);
    // Another seed must give another curve. It is built into r2, so r, g and b still hold the
    // curves of seed 42 that the pixel checks below look up.
    buildRandomTintCurves(43, 1.0f, 0.7f, 0.4f, r2, g2, b2);
    EXPECT_NE(r, r2);

    // The pixel and image forms follow the same curves; alpha stays.
    auto source = makeRandom(16, 8, 4);
    auto destination = makeFilled(16, 8, 0);
    applyRandomTintCurves(*destination, *source, 42, 1.0f, 0.7f, 0.4f);
    for (int i = 0; i < 16 * 8; ++i)
    {
        uint8_t p[4];
        std::memcpy(p, source->pixels + i * 4, 4);
        // The pixel form overwrites p, so the source bytes are kept here as indexes into the
        // curves.
        const uint8_t original[4] = {p[0], p[1], p[2], p[3]};
        applyRandomTintCurvesPixel(p, 42, 1.0f, 0.7f, 0.4f);
        ASSERT_EQ(std::memcmp(p, destination->pixels + i * 4, 4), 0) << i;
        ASSERT_EQ(p[0], original[0]);
        ASSERT_EQ(p[1], r[original[1]]);
        ASSERT_EQ(p[3], b[original[3]]);
    }
}

TEST(ToneCurves, BrightnessContrastCurve)
{
    auto image = makeRandom(16, 16, 9);
    // Brightness and contrast of 0 form the identity, even with an amount other than 0.
    brightnessContrastCurve(*image, 0.3f, 0.0f, 0.0f);
    EXPECT_EQ(bytesOf(*image), bytesOf(*makeRandom(16, 16, 9)));

    // Contrast at or beyond 1 is taken as .99; the amount changes nothing.
    auto strong = makeRandom(16, 16, 9), limited = makeRandom(16, 16, 9), otherAmount = makeRandom(16, 16, 9);
    brightnessContrastCurve(*strong, 1.0f, 0.1f, 2.0f);
    brightnessContrastCurve(*limited, 1.0f, 0.1f, 0.99f);
    brightnessContrastCurve(*otherAmount, 0.0f, 0.1f, 0.99f);
    EXPECT_EQ(bytesOf(*strong), bytesOf(*limited));
    EXPECT_EQ(bytesOf(*otherAmount), bytesOf(*limited));

    // Brightness up, contrast up: darks and lights part, alpha stays.
    auto pair = makeImage(2, 1, {argb(5, 60, 60, 60), argb(6, 190, 190, 190)});
    // Brightness is 0 here, so contrast .5 alone moves the two greys away from the middle.
    brightnessContrastCurve(*pair, 1.0f, 0.0f, 0.5f);
    EXPECT_LT(ColourWord::red(pair->getPixel(0, 0)), 60);
    EXPECT_GT(ColourWord::red(pair->getPixel(1, 0)), 190);
    EXPECT_EQ(ColourWord::alpha(pair->getPixel(1, 0)), 6);
}

TEST(ToneCurves, TableAdjustmentMatchesTheCurveAndTints)
{
    const auto source = makeRandom(20, 10, 12);
    struct Case
    {
        float brightness, contrast;
    };
    // The last case has a contrast above 1, so the table form must apply the same limit as the
    // curve to match it byte for byte.
    for (const Case c : {Case{0.0f, 0.0f}, Case{0.3f, 0.0f}, Case{-0.4f, 0.0f}, Case{0.2f, 0.6f}, Case{-0.1f, -0.5f},
                         Case{0.0f, 3.0f}})
    {
        SCOPED_TRACE(testing::Message() << c.brightness << ", " << c.contrast);
        auto byTable = makeFilled(20, 10, 0);
        // The tint is opaque but its amount is 0, so it must have no effect and the result must
        // equal the plain curve.
        adjustColoursWithTables(*byTable, *source, c.brightness, c.contrast, argb(255, 200, 0, 0), 0.0f, 0.0f);
        SxImageRgbaBytes byCurve(*source);
        brightnessContrastCurve(byCurve, 1.0f, c.brightness, c.contrast);
        EXPECT_EQ(bytesOf(*byTable), bytesOf(byCurve));
    }
    // A tint with alpha left after the amount: the fast duotone, opaque.
    auto tinted = makeFilled(20, 10, 0);
    adjustColoursWithTables(*tinted, *source, 0.0f, 0.0f, argb(200, 200, 0, 0), 0.5f, 0.0f);
    uint8_t expected[4];
    std::memcpy(expected, source->pixels, 4);
    // The amount scales the tint's alpha before the duotone: 200 * .5 = 100.
    duotoneTintPixelFast(expected, argb(100, 200, 0, 0));
    EXPECT_EQ(tinted->getPixel(0, 0), wordOf(expected));
    EXPECT_EQ(ColourWord::alpha(tinted->getPixel(0, 0)), 255);
    // A hue shift: shiftHuePixel on each pixel.
    auto shifted = makeFilled(20, 10, 0);
    // A tint of 0 has no alpha, which leaves the hue shift as the only change.
    adjustColoursWithTables(*shifted, *source, 0.0f, 0.0f, 0, 0.0f, 0.5f);
    std::memcpy(expected, source->pixels + 4 * 13, 4);
    shiftHuePixel(expected, 0.5f);
    EXPECT_EQ(shifted->getPixel(13, 0), wordOf(expected));
}

TEST(ToneCurves, HueShiftWrapsRound)
{
    struct Case
    {
        int hue;
        float shift;
        int expected;
    };
    // Hue is a byte that wraps at 256, and a shift of 1 moves it by 100: 200 + 100 = 300 becomes
    // 44, and 10 - 100 = -90 becomes 166.
    for (const Case c : {Case{200, 1.0f, 44}, Case{10, -1.0f, 166}, Case{30, 0.5f, 80}})
    {
        SCOPED_TRACE(testing::Message() << "hue " << c.hue << " shift " << c.shift);
        uint8_t pixel[4] = {77, uint8_t(c.hue), 128, 255};
        hlsToRgbPixel(pixel);
        uint8_t hls[4];
        std::memcpy(hls, pixel, 4);
        rgbToHlsPixel(hls);
        // The expected colour is built by swapping the hue in these bytes, so the hue must first
        // survive the trip through RGB unchanged. Middle lightness and full saturation help it do
        // so.
        ASSERT_EQ(hls[1], c.hue);
        hls[1] = uint8_t(c.expected);
        hlsToRgbPixel(hls);
        shiftHuePixel(pixel, c.shift);
        EXPECT_EQ(wordOf(pixel), wordOf(hls));
    }
    auto image = makeRandom(8, 8, 2);
    auto second = makeFilled(8, 8, 0);
    shiftHueImage(*image, *second, 0.3f);
    // The call leaves the shifted pixels in both images, and the next check makes sure they are
    // not simply the input.
    EXPECT_EQ(bytesOf(*image), bytesOf(*second));
    EXPECT_NE(bytesOf(*image), bytesOf(*makeRandom(8, 8, 2)));
}

TEST(ToneCurves, MultiplyTintThroughMask)
{
    auto image = makeImage(2, 1, {argb(255, 200, 100, 50), argb(255, 200, 100, 50)});
    auto mask = makeAlpha(2, 1, {0, 255});
    multiplyTintThroughMask(*image, *mask, argb(255, 128, 255, 0));
    EXPECT_EQ(image->getPixel(0, 0), argb(255, 200, 100, 50)); // mask 0: unchanged
    const uint32_t full = image->getPixel(1, 0);               // 254 / 255 of the multiply
    // Red is 200 * 128 / 255 = 100.4. Green is multiplied by 255 and would stay at 100, but may
    // lose a level in the blend.
    EXPECT_NEAR(ColourWord::red(full), 100, 1);
    EXPECT_NEAR(ColourWord::green(full), 99, 1);
    EXPECT_EQ(ColourWord::blue(full), 0);
}

TEST(ToneCurves, EaseOutWithDither)
{
    auto grey = makeAlpha(4, 1, {0, 50, 100, 200});
    easeOutAlphaDithered(*grey, 20.0f, 120.0f); // x = 1 - v / 100, not offset by low
    // The curve is 255 * (1 - (1 - x)^2) with x held at 0 or above: byte 50 has x = .5 and gives
    // 191, while byte 200 would have x = -1 and gives 0.
    const int expected[4] = {255, 191, 0, 0};
    for (int i = 0; i < 4; ++i)
    {
        // Dither may move a value by a level or two, so a range is tested, cut to 0 and 255
        // because a byte cannot leave them.
        EXPECT_GE(grey->pixels[i], std::max(expected[i] - 2, 0)) << i;
        EXPECT_LE(grey->pixels[i], std::min(expected[i] + 1, 255)) << i;
    }
}

TEST(ToneCurves, BrightnessWeights)
{
    const auto grey = [](int v) { return argb(255, v, v, v); };
    // (255 + 0 + 1) / 3 is 85.33, and the fraction is dropped before the division by 255. Alpha 0
    // plays no part.
    EXPECT_FLOAT_EQ(meanBrightness(argb(0, 255, 0, 1)), 85.0f / 255.0f); // the whole-number mean
    // The band of .2 .. .6 peaks half-way and is 0 at and beyond its ends.
    EXPECT_FLOAT_EQ(brightnessBandWeight(grey(102), 0.2f, 0.6f), 1.0f);
    // Grey 51 is exactly .2, the lower end. The peak at .4 is grey 102, and 77 and 128 lie about
    // half-way down on either side.
    EXPECT_EQ(brightnessBandWeight(grey(51), 0.2f, 0.6f), 0.0f);
    EXPECT_EQ(brightnessBandWeight(grey(200), 0.2f, 0.6f), 0.0f);
    EXPECT_NEAR(brightnessBandWeight(grey(77), 0.2f, 0.6f), 0.5f, 0.02f);
    EXPECT_NEAR(brightnessBandWeight(grey(128), 0.2f, 0.6f), 0.5f, 0.02f);
    // The ramp up to .8 over .2.
    EXPECT_EQ(brightnessRampWeight(grey(204), 0.8f, 0.2f), 1.0f);
    EXPECT_EQ(brightnessRampWeight(grey(150), 0.8f, 0.2f), 0.0f);
    // The ramp starts at .8 - .2 = .6, which is grey 153, so 150 still gives 0 and 178, about .7,
    // lies half-way to the full weight at 204.
    EXPECT_NEAR(brightnessRampWeight(grey(178), 0.8f, 0.2f), 0.5f, 0.03f);
}
