/*
 * Tests a local histogram equalisation that is computed as a sine series over filtered sine and
 * cosine fields. A run creates a process, applies the controls, loads the source, and then sizes,
 * fills and finishes the series before filtering and writing the result; the tests enter this
 * chain at different points and change options in between. Expected pictures are recomputed slowly
 * in floating point from the finished options, so that they use the same terms and window sizes as
 * the run. The second half switches on options directly: diffusion, grey and 16-bit output,
 * two-byte samples, reports and diagnostic fields.
 */
#include "generators/LocalContrast.h"

#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

namespace
{
// Double precision, for expected values with a tolerance; singlePi further down is for results
// that must follow the single-precision constant.
constexpr double pi = 3.14159265358979323846;

// Repeats the levels in row order over an opaque grey image. The list must not be empty, since its
// size is the divisor; a single level gives a flat image.
void fillGrey(SxImageRgbaBytes& image, const std::vector<uint8_t>& levels)
{
    for (int32_t i = 0; i < image.width * image.height; ++i)
    {
        const uint8_t v = levels[size_t(i) % levels.size()];
        image.pixels[i * 4] = 255;
        image.pixels[i * 4 + 1] = image.pixels[i * 4 + 2] = image.pixels[i * 4 + 3] = v;
    }
}

// A grey image with structure at several scales and low contrast.
void fillTexture(SxImageRgbaBytes& image, int low, int high)
{
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
        {
            // The wave stays within 0..1, because the two products add at most .25 each to the
            // middle of .5. The remainder on the next line adds -2..2 of fine grain, so levels
            // reach at most 2 beyond low and high.
            const double wave = 0.5 + 0.25 * std::sin(x * 0.21) * std::cos(y * 0.17) + 0.25 * std::sin((x + y) * 0.05);
            const int v = low + int(wave * (high - low) + ((x * 7 + y * 13) % 5) - 2);
            uint8_t* p = image.getRow(y) + x * 4;
            p[0] = 255;
            p[1] = p[2] = p[3] = uint8_t(std::clamp(v, 0, 255));
        }
}

// Prepares a process up to the raw coefficients. No pixels are loaded and the series is not
// finished, so the tests can see coefficients before small ones are dropped.
std::unique_ptr<LocalContrastProcess> seriesFor(SxImageRgbaBytes& image, float strength, float terms, float keep)
{
    auto process = createLocalContrastProcess(image, image);
    // The order matters: the controls set the number of terms, sizing makes room for that many,
    // and only then can the coefficients be written.
    applyLocalContrastControls(*process, 0.5f, strength, terms, 0.0f, keep);
    sizeLocalContrastSeries(process->options);
    computeLocalContrastCoefficients(process->options);
    return process;
}
} // namespace

TEST(LocalContrast, WindowSizeFromTheLongerSide)
{
    // The longer side decides, so swapping the sides gives the same window.
    EXPECT_EQ(localContrastWindowSize(1000, 800, 0.5f), 58);
    EXPECT_EQ(localContrastWindowSize(800, 1000, 0.5f), 58);
    EXPECT_EQ(localContrastWindowSize(1024, 10, 0.0f), 10);
    EXPECT_EQ(localContrastWindowSize(2048, 100, 1.0f), 220);

    SxImageRgbaBytes image(1000, 800);
    auto process = seriesFor(image, 1.0f, 3.0f, 0.45f);
    // Half sizes are stored: a window of 58 becomes 29 to each side of the pixel, 2 * 29 + 1 = 59
    // in all. Terms 1 and 45 are the two ends of this series.
    EXPECT_EQ(process->options.cosineWidth[1], 29); // 59 x 59
    EXPECT_EQ(process->options.sineHeight[45], 29);
}

TEST(LocalContrast, TermsAndArrayLengths)
{
    SxImageRgbaBytes image(8, 8);
    struct Case
    {
        float terms;
        int32_t count, length;
    };
    // One unit of the control is 15 terms, and .05 of it is less than one term. The length is the
    // next multiple of ten above the count, 45 to 50 but 30 to 40: terms count from 1, so 30 of
    // them need 31 entries.
    for (const Case c : {Case{3.0f, 45, 50}, Case{0.05f, 0, 10}, Case{1.0f, 15, 20}, Case{2.0f, 30, 40}})
    {
        SCOPED_TRACE(c.terms);
        auto process = seriesFor(image, 1.0f, c.terms, 0.45f);
        EXPECT_EQ(process->options.termCount, c.count);
        EXPECT_EQ(process->options.seriesLength, c.length);
        // The block grows with the length at 40 bytes an entry, 2000 bytes for a length of 50.
        EXPECT_EQ(process->options.seriesBlock.capacity, size_t(c.length) * 40);
    }
}

TEST(LocalContrast, SeriesCoefficients)
{
    SxImageRgbaBytes image(8, 8);
    // Full equalisation without pass-through: the step function's series.
    auto full = seriesFor(image, 1.0f, 3.0f, 1.0f);
    // Only odd multiples of the base frequency occur, so term k is divided by 2k - 1: 1.27324 for
    // the first, 4 / (3 pi) = 0.42441 for the second.
    for (int32_t k = 1; k <= 45; ++k)
        EXPECT_NEAR(full->options.coefficients[k], 4.0 / (pi * (2 * k - 1)), 1e-7) << k; // pi in single precision

    // The identity curve with full pass-through: the line's series cancels.
    auto identity = seriesFor(image, 0.0f, 3.0f, 0.0f);
    for (int32_t k = 1; k <= 45; ++k)
        EXPECT_NEAR(identity->options.coefficients[k], 0.0, 1e-6) << k;
    // The addback comes before finishing, because finishing looks at the magnitudes of both
    // coefficient arrays.
    computeLocalContrastAddback(identity->options);
    finishLocalContrastSeries(identity->options);
    // Although all coefficients are practically 0, the count stops at 1, not 0.
    EXPECT_EQ(identity->options.activeTerms, 1); // nothing reaches the tolerance

    // A middle curve: the series approximates sign(u) (2|u|)^alpha.
    auto half = seriesFor(image, 0.5f, 3.0f, 1.0f);
    LocalContrastOptions& o = half->options;
    // The points keep clear of 0, where the curve is infinitely steep and a cut-off series follows
    // it worst.
    for (double x : {0.05, 0.15, 0.3, 0.42})
        EXPECT_NEAR(evaluateSeries(o, x), idealCumulation(o, x), 0.03) << x;
    EXPECT_DOUBLE_EQ(idealCumulation(o, 0.0), 0.0);
    // The exponent is 1 - strength = .5 here, so the value is -(2 * .125)^.5 = -.5, with the sign
    // carried over from the input.
    EXPECT_DOUBLE_EQ(idealCumulation(o, -0.125), -0.5);

    // Hamming and Gaussian window factors, and the finishing.
    auto smooth = createLocalContrastProcess(image, image);
    // One unit of terms gives a series of 15, and a smoothing of .3 turns up as a Gaussian width
    // of 30 in the expected values below.
    applyLocalContrastControls(*smooth, 0.5f, 1.0f, 1.0f, 0.3f, 1.0f);
    sizeLocalContrastSeries(smooth->options);
    computeLocalContrastCoefficients(smooth->options);
    const LocalContrastOptions& s = smooth->options;
    for (int32_t k = 1; k <= 15; ++k)
    {
        // The 30 is twice the 15 terms. The factor falls from 0.54 + 0.46 * cos(6 degrees) = 0.997
        // at the first term to about 0.083 at the last, which fades the series out instead of
        // cutting it off.
        const double hamming = 0.54 + 0.46 * std::cos(pi / 30.0 * (2 * k - 1));
        // The width is measured in grey levels, hence the 255. High terms suffer most: the
        // exponent of term 15 is 29 * 29 = 841 times that of term 1.
        const double gauss = std::exp(-(2 * k - 1) * (2 * k - 1) * pi * pi / (8.0 * 255 * 255) * 30.0 * 30.0);
        EXPECT_NEAR(s.windowFactors[k], hamming * gauss, 1e-6) << k;
    }
}

TEST(LocalContrast, TinyCoefficientsVanishAndSetTheActiveTerms)
{
    SxImageRgbaBytes image(8, 8);
    auto process = seriesFor(image, 1.0f, 1.0f, 1.0f);
    LocalContrastOptions& o = process->options;
    computeLocalContrastAddback(o);
    // Values planted by hand. Magnitudes are added up from the last term downwards until they pass
    // the tolerance: 0 after term 15, 0.001 after 14, 0.002 after 13 and 0.004 after 12, so the
    // series may end at term 12 but no earlier.
    o.coefficients[15] = 2e-8;
    o.coefficients[14] = -1e-3;
    o.coefficients[13] = -1e-3;
    o.coefficients[12] = 1e-3;
    o.addbackCoefficients[12] = -2e-3; // the larger magnitude counts
    finishLocalContrastSeries(o);
    // The tiny value has been replaced by an exact zero, not merely skipped in the sum.
    EXPECT_EQ(o.coefficients[15], 0.0);
    EXPECT_EQ(o.activeTerms, 12); // 1e-3 + 1e-3 + 2e-3 passes 0.0025 at term 12
}

TEST(LocalContrast, PassThroughAloneWithoutTerms)
{
    // No term: e = (64 P (2v - 255) + 16320) / 128 with P = 0.55.
    SxImageRgbaBytes image(31, 17);
    fillGrey(image, {200});
    // .05 of a unit gives no term at all, so only the pass-through is left; its factor is 1 - .45
    // = .55.
    enhanceLocalContrast(image, image, 0.5f, 1.0f, 0.05f, 0.0f, 0.45f);
    for (int32_t i = 0; i < 31 * 17; ++i)
    {
        ASSERT_EQ(image.pixels[i * 4], 255);
        // 64 * .55 * (400 - 255) = 5104, plus 16320 is 21424, and 21424 / 128 = 167.4, cut to 167.
        ASSERT_EQ(image.pixels[i * 4 + 1], 167);
        ASSERT_EQ(image.pixels[i * 4 + 2], 167);
        ASSERT_EQ(image.pixels[i * 4 + 3], 167);
    }
}

TEST(LocalContrast, NoStrengthAndFullKeepLeaveTheBrightness)
{
    SxImageRgbaBytes source(120, 90);
    fillTexture(source, 20, 235);
    SxImageRgbaBytes out(120, 90);
    // No strength makes the curve a straight line, and the last argument of 0 sets the
    // pass-through to 1. What remains is rounding, hence the tolerance of one level.
    enhanceLocalContrast(out, source, 0.5f, 0.0f, 3.0f, 0.0f, 0.0f);
    for (int32_t i = 0; i < 120 * 90; ++i)
        ASSERT_NEAR(out.pixels[i * 4 + 1], source.pixels[i * 4 + 1], 1) << i;
}

TEST(LocalContrast, MatchesTheSeriesWorkedOutByHand)
{
    // The accumulator against y(p) computed directly from the finished
    // series: windows clamped inside the image, box means of the sine and
    // cosine fields, on an image smaller than the window in one direction.
    for (auto [w, h, amount] : {std::tuple{40, 23, 0.1f}, std::tuple{23, 40, 0.1f}, std::tuple{60, 60, 0.0f}})
    {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        SxImageRgbaBytes image(w, h);
        fillTexture(image, 40, 200);
        SxImageRgbaBytes out(w, h);
        auto process = createLocalContrastProcess(out, image);
        applyLocalContrastControls(*process, amount, 0.8f, 2.0f, 0.1f, 0.6f);
        // The sizes are set after the controls, which would otherwise replace them with the window
        // worked out from the image.
        process->options.windowWidth = 2 * 6 + 1;
        process->options.windowHeight = 2 * 12 + 1; // 13 x 25: too high for the first image
        ASSERT_TRUE(loadLocalContrastSource(*process));
        runLocalContrast(*process);
        // The reference reads the options after the run, so it uses the windows as shrunk for the
        // first image and leaves out the same terms.
        const LocalContrastOptions& o = process->options;

        // The grey plane the enhancer works on (a grey source pixel's weights
        // add up to a hair below 1, so some levels come out one lower).
        const uint8_t* grey = process->planes.grey.data.get();
        const std::vector<int> v(grey, grey + w * h);
        int worst = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
            {
                // 2 * (v - 127.5) / 255 maps the levels 0..255 to -1..1, the scale on which the
                // whole sum is kept.
                double total = o.passThrough * 2.0 * (v[size_t(y * w + x)] - 127.5) / 255.0;
                for (int32_t k = 1; k <= o.activeTerms; ++k)
                {
                    // The constant is pi as a float holds it. Two levels are at most 255 apart,
                    // which makes a quarter turn for term 1: 255 * omega = pi / 2.
                    const double omega = (2 * k - 1) * 3.1415927410125732 / 255.0 * 0.5;
                    const double phase = omega * (v[size_t(y * w + x)] - 127.5);
                    const int32_t hw = o.cosineWidth[k];
                    const int32_t hh = o.cosineHeight[k];
                    // Near an edge the window slides inwards and keeps its full size. With a half
                    // width of 6 and 40 columns, pixel 2 sees columns 0..12 and pixel 39 sees
                    // columns 27..39. This needs 2 * hw + 1 <= w, or the upper limit of the clamp
                    // would fall below 0.
                    const int32_t x0 = std::clamp(x - hw, 0, w - 2 * hw - 1);
                    const int32_t y0 = std::clamp(y - hh, 0, h - 2 * hh - 1);
                    double meanCos = 0.0, meanSin = 0.0;
                    for (int32_t yy = y0; yy <= y0 + 2 * hh; ++yy)
                        for (int32_t xx = x0; xx <= x0 + 2 * hw; ++xx)
                        {
                            meanCos += std::cos(omega * (v[size_t(yy * w + xx)] - 127.5));
                            meanSin += std::sin(omega * (v[size_t(yy * w + xx)] - 127.5));
                        }
                    const double area = double(2 * hw + 1) * double(2 * hh + 1);
                    // sin(a) cos(b) - cos(a) sin(b) is sin(a - b). Multiplying the pixel's own
                    // sine and cosine with the window's means therefore gives the mean sine of its
                    // difference to the whole window, without visiting pairs of pixels.
                    total += o.coefficients[k] * std::sin(phase) * meanCos / area -
                             o.coefficients[k] * std::cos(phase) * meanSin / area;
                }
                // A sum of -1 becomes 0 and a sum of 1 becomes 32640 / 128 = 255. Sums beyond that
                // are possible, hence the clamp.
                const int expected = std::clamp(int(std::floor((total * 16320 + 16320) / 128)), 0, 255);
                worst = std::max(worst, std::abs(expected - out.getRow(y)[x * 4 + 1]));
            }
        EXPECT_LE(worst, 1);
    }
}

TEST(LocalContrast, EqualisationSpreadsALowContrastImage)
{
    SxImageRgbaBytes source(160, 120);
    // Levels lie within about 108..152, so the output has to span well over 100 levels to pass.
    fillTexture(source, 110, 150);
    SxImageRgbaBytes out(160, 120);
    enhanceLocalContrast(out, source, 0.5f, 1.0f, 3.0f, 0.0f, 0.45f);
    int lowIn = 255, highIn = 0, lowOut = 255, highOut = 0;
    for (int32_t i = 0; i < 160 * 120; ++i)
    {
        lowIn = std::min<int>(lowIn, source.pixels[i * 4 + 1]);
        highIn = std::max<int>(highIn, source.pixels[i * 4 + 1]);
        lowOut = std::min<int>(lowOut, out.pixels[i * 4 + 1]);
        highOut = std::max<int>(highOut, out.pixels[i * 4 + 1]);
    }
    EXPECT_GT(highOut - lowOut, 3 * (highIn - lowIn));
}

TEST(LocalContrast, ColourOutput)
{
    SxImageRgbaBytes source(2, 2);
    SxImageRgbaBytes out(2, 2);
    // Loads the picture but skips the filtering: the accumulator is filled by hand with one value
    // for all pixels, so only the conversion to colour is tested.
    auto run = [&](int32_t mode, int16_t accumulator)
    {
        auto process = createLocalContrastProcess(out, source);
        process->options.colourMode = mode;
        EXPECT_TRUE(loadLocalContrastSource(*process));
        // Two bytes for each of the four pixels. Pointer and capacity are set together, because
        // the buffer is filled here without its resize function.
        process->planes.accumulator.data.reset(new uint8_t[8]);
        process->planes.accumulator.capacity = 8;
        auto* acc = reinterpret_cast<int16_t*>(process->planes.accumulator.data.get());
        std::fill(acc, acc + 4, accumulator);
        writeLocalContrastResult(process->images, process->options, process->planes);
    };
    auto pixel = [&](int32_t i) { return ColourWord::load(out.pixels + i * 4); };

    // Grey and near-black pixels become the new grey exactly; alpha is left.
    source.setPixel(ColourWord::make(10, 90, 90, 90), 0, 0);
    source.setPixel(ColourWord::make(20, 5, 1, 14), 1, 0);
    // This pixel and the next differ by one in their largest channel, 126 against 127, and so lie
    // on either side of the limit for the pull toward grey.
    source.setPixel(ColourWord::make(30, 126, 60, 30), 0, 1);
    source.setPixel(ColourWord::make(40, 127, 60, 30), 1, 1);
    // The alpha of 99 differs from all four source alphas, so the results show that the
    // destination's own is left in place.
    fill(out, ColourWord::make(99, 0, 0, 0));
    // The inverse of (acc + 16320) / 128: the accumulator holds -3520 for a new grey of 100.
    const int16_t accFor100 = 100 * 128 - 16320; // e = 100
    run(1, accFor100);
    EXPECT_EQ(pixel(0), ColourWord::make(99, 100, 100, 100));
    EXPECT_EQ(pixel(1), ColourWord::make(99, 100, 100, 100));

    // Mode 1 pulls colours whose largest channel is below 127 toward the grey
    // by ((255 - M) / 255)^3; mode 0 is the same without the pull.
    const uint32_t blended = pixel(2);
    // The run above used mode 1, but this pixel's largest channel is 127, so no pull applies to
    // it.
    const uint32_t unblended = pixel(3);
    run(0, accFor100);
    EXPECT_EQ(pixel(3), unblended);
    // The largest channel is 126, so u = (129 / 255)^3, about .13: 13 % of the grey and 87 % of
    // the plain colour. The power is taken in float because the comparisons below are exact.
    const double u = double(std::pow(129.0f / 255.0f, 3.0f));
    const uint32_t plain = pixel(2);
    EXPECT_EQ(ColourWord::red(blended), int(ColourWord::red(plain) * (1 - u) + 100 * u));
    EXPECT_EQ(ColourWord::green(blended), int(ColourWord::green(plain) * (1 - u) + 100 * u));
    EXPECT_EQ(ColourWord::blue(blended), int(ColourWord::blue(plain) * (1 - u) + 100 * u));
    // The chromaticity is kept: a brighter copy of the same orange.
    EXPECT_GT(ColourWord::red(plain), ColourWord::green(plain));
    EXPECT_GT(ColourWord::green(plain), ColourWord::blue(plain));

    // Extremes of the accumulator: black below -16320, e capped at 255.
    run(4, -16321 - 200);
    EXPECT_EQ(pixel(3), ColourWord::make(99, 0, 0, 0));
    // (32000 + 16320) / 128 is 377, far above the top level.
    run(4, 32000);
    EXPECT_EQ(pixel(3), ColourWord::make(99, 255, 255, 255));
    // A negative mode keeps the colour of non-grey pixels.
    run(-1, accFor100);
    // The colour comes from the source pixel but the alpha is the destination's 99, not the
    // source's 40.
    EXPECT_EQ(pixel(3), ColourWord::make(99, 127, 60, 30));
    EXPECT_EQ(pixel(0), ColourWord::make(99, 100, 100, 100));
}

TEST(LocalContrast, SaturatedColoursDesaturateTowardWhite)
{
    SxImageRgbaBytes source(1, 1);
    SxImageRgbaBytes out(1, 1);
    source.setPixel(ColourWord::make(255, 200, 0, 0), 0, 0);
    // As in the test before, the accumulator is planted, here with the single value that stands
    // for a new grey of 180.
    auto run = [&](int32_t mode)
    {
        auto process = createLocalContrastProcess(out, source);
        process->options.colourMode = mode;
        EXPECT_TRUE(loadLocalContrastSource(*process));
        process->planes.accumulator.data.reset(new uint8_t[2]);
        process->planes.accumulator.capacity = 2;
        *reinterpret_cast<int16_t*>(process->planes.accumulator.data.get()) = 180 * 128 - 16320;
        writeLocalContrastResult(process->images, process->options, process->planes);
        return out.getPixel(0, 0);
    };
    // Red cannot reach a luminance of 180: mode 0 gives up saturation,
    // mode 2 keeps the hue and stays as bright as red can be.
    const uint32_t desaturated = run(0);
    // The bounds describe a light pink: red near its maximum, with green and blue raised to gain
    // the missing luminance.
    EXPECT_GE(ColourWord::red(desaturated), 250);
    EXPECT_GT(ColourWord::green(desaturated), 120);
    EXPECT_GT(ColourWord::blue(desaturated), 120);
    const uint32_t clipped = run(2);
    EXPECT_GT(ColourWord::red(clipped), 240);
    EXPECT_LT(ColourWord::green(clipped), 10);
    EXPECT_LT(ColourWord::blue(clipped), 10);

    // The limit itself: red's chromaticity shows at most luminance 54;
    // asking 255 of it gives white.
    float x = 0.64f, y = 0.33f;
    // The coordinates are the red primary of sRGB. It contributes .2126 of the luminance of white,
    // and .2126 * 255 = 54 is the limit; 40 is below it, so nothing may change.
    int32_t luminance = 40;
    EXPECT_EQ(limitLuminanceToGamut(x, y, luminance, true), 0);
    EXPECT_EQ(luminance, 40);
    luminance = 255;
    // A positive result tells that saturation was given up. Both coordinates have then moved all
    // the way to the white point.
    EXPECT_GT(limitLuminanceToGamut(x, y, luminance, true), 0);
    EXPECT_FLOAT_EQ(x, 0.3128f);
    EXPECT_FLOAT_EQ(y, 0.329f);
    // With the last argument false the colour stays and the luminance gives way instead, and the
    // result remains 0.
    x = 0.64f, y = 0.33f, luminance = 120;
    EXPECT_EQ(limitLuminanceToGamut(x, y, luminance, false), 0);
    EXPECT_LT(luminance, 120);
}

TEST(LocalContrast, ReportOnlyWhenVerbose)
{
    SxImageRgbaBytes image(40, 30);
    fillTexture(image, 60, 180);
    // Only one capture of stderr can be active at a time, so it must be fetched before the next
    // one starts.
    testing::internal::CaptureStderr();
    enhanceLocalContrast(image, image, 0.5f, 1.0f, 3.0f, 0.0f, 0.45f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    auto process = createLocalContrastProcess(image, image);
    applyLocalContrastControls(*process, 0.5f, 1.0f, 3.0f, 0.0f, 0.45f);
    // Set after the controls and before the run, which prints the report.
    process->options.verbose = 1;
    ASSERT_TRUE(loadLocalContrastSource(*process));
    testing::internal::CaptureStderr();
    runLocalContrast(*process);
    const std::string report = testing::internal::GetCapturedStderr();
    // The text mirrors the controls: the HE factor is 1 - strength = 0 and the pass-through 1 -
    // .45 = .55. The search ends before the number of active terms, which depends on the
    // coefficients.
    EXPECT_NE(report.find("HE factor: 0.000000.\nColour input; colour output.\nStandard precision process.\n"
                          "Gaussian smoother width: 0.000000.\nHamming windowing of HE series.\n"
                          "Prescale: 1.000000\tInput offset: 127.500000.\nPass-thru, factor 0.550000.\n"
                          "Coefficient tolerance 0.002500; active terms "),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("Window filtering.\nTerm:  cos-w cos-h sin-w sin-h; series; addback.\n"), std::string::npos);
}

TEST(LocalContrast, WindowsTooWideForTheImageAreShrunk)
{
    // 59 x 1000: the window is 58 (half 29), which the checks accept (58 <
    // 59), but its row sums would need 60 columns. It is shrunk, said so,
    // and the run stays inside the planes (AddressSanitizer builds check).
    SxImageRgbaBytes image(59, 1000);
    fillTexture(image, 30, 220);
    SxImageRgbaBytes out(59, 1000);
    auto process = createLocalContrastProcess(out, image);
    applyLocalContrastControls(*process, 0.5f, 1.0f, 3.0f, 0.0f, 0.45f);
    process->options.verbose = 1;
    ASSERT_TRUE(loadLocalContrastSource(*process));
    testing::internal::CaptureStderr();
    runLocalContrast(*process);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("Windows shrunk to at most 57 x 59 pixels to fit the 59 x 1000 image."), std::string::npos)
        << report;
    // A half width of 28 makes 57 columns, and with the one extra column of the row sums 58, which
    // fit into 59. The height has 1000 rows to spare and keeps its 29.
    EXPECT_EQ(process->options.cosineWidth[1], 28);
    EXPECT_EQ(process->options.cosineHeight[1], 29);

    // A window larger than both sides, and the checks' first message.
    SxImageRgbaBytes small(9, 7);
    fillTexture(small, 30, 220);
    auto tiny = createLocalContrastProcess(small, small);
    applyLocalContrastControls(*tiny, 0.5f, 1.0f, 1.0f, 0.0f, 0.45f);
    // Both sides exceed the 9 x 7 image. The message reports the half size, 40 / 2 = 20.
    tiny->options.windowWidth = tiny->options.windowHeight = 40;
    tiny->options.verbose = 1;
    ASSERT_TRUE(loadLocalContrastSource(*tiny));
    testing::internal::CaptureStderr();
    runLocalContrast(*tiny);
    const std::string tinyReport = testing::internal::GetCapturedStderr();
    EXPECT_NE(tinyReport.find("Sine window width (  1:   20) too large for image.\n"), std::string::npos);
    // Of the 9 columns a half width of 4 would need 10, so it drops to 3. The height also gets 3,
    // whose 7 rows just fill the image.
    EXPECT_NE(tinyReport.find("at most 7 x 7 pixels"), std::string::npos);
}

TEST(LocalContrast, MismatchedImagesAreLeftAlone)
{
    SxImageRgbaBytes source(20, 20), destination(20, 21);
    fillGrey(source, {10, 200});
    // The destination has one row more than the source. Its fill colour must survive, which shows
    // that nothing is written before the sizes are compared.
    fill(destination, ColourWord::make(1, 2, 3, 4));
    enhanceLocalContrast(destination, source, 0.5f, 1.0f, 3.0f, 0.0f, 0.45f);
    EXPECT_EQ(destination.getPixel(7, 7), ColourWord::make(1, 2, 3, 4));
}

TEST(LocalContrast, BuffersKeepTheirMemoryWhileEnoughOfItIsUsed)
{
    LocalContrastBuffer buffer;
    // The result tells whether the memory was replaced. The last argument is the share of the
    // capacity that must be in use for the old block to be kept.
    EXPECT_TRUE(resizeLocalContrastBuffer(buffer, 100, 4, 0.9));
    EXPECT_EQ(buffer.capacity, 400u);
    // Kept only to compare addresses; the block behind it is gone after the next replacement.
    const uint8_t* first = buffer.data.get();
    EXPECT_FALSE(resizeLocalContrastBuffer(buffer, 95, 4, 0.9)); // 380 of 400: kept
    EXPECT_EQ(buffer.data.get(), first);
    EXPECT_EQ(buffer.capacity, 400u);
    // 200 of 400 bytes is a share of .5, below the .9 asked for, so a smaller block takes its
    // place.
    EXPECT_TRUE(resizeLocalContrastBuffer(buffer, 50, 4, 0.9)); // too small a share
    EXPECT_EQ(buffer.capacity, 200u);
    // 1200 bytes do not fit into 200, so the share plays no part here.
    EXPECT_TRUE(resizeLocalContrastBuffer(buffer, 300, 4, 0.4)); // too large
    EXPECT_EQ(buffer.capacity, 1200u);
    EXPECT_TRUE(resizeLocalContrastBuffer(buffer, 0, 4, 0.4)); // nothing needed: freed
    EXPECT_EQ(buffer.capacity, 0u);
    EXPECT_EQ(buffer.data, nullptr);
}

// ---- Options no product of ours turns on: diffusion, grey output, two-byte samples, diagnostics ----

namespace
{
// The float nearest to pi, written out as a double.
constexpr double singlePi = 3.1415927410125732;

// Angle per grey level for term k. The detour through float repeats a rounding to single
// precision, which matters where table entries are compared exactly.
double termOmega(int32_t k)
{
    return double(float((2.0 * k - 1.0) * singlePi / 255.0 * 0.5));
}

// A field value as tabulated for diffusion and raw fields (32640 is 1.0).
int32_t field32640(double sample, double omega, bool cosine)
{
    const double angle = omega * (sample - 127.5);
    // Adding .5 and cutting toward zero rounds positive values to the nearest but lifts negative
    // ones: 100.3 gives 100, while -100.3 gives -99. The expected fields need this same asymmetry
    // to match to the last unit.
    return int32_t(std::trunc((cosine ? std::cos(angle) : std::sin(angle)) * 32640.0 + 0.5));
}

// Plain diffusion steps into a second buffer, border pixels kept: what the
// in-place sweeps must give.
std::vector<int32_t> diffuseByHand(std::vector<int32_t> plane, int32_t w, int32_t h, int32_t sweeps,
                                   const std::vector<uint8_t>& biasH, const std::vector<uint8_t>& biasV)
{
    for (int32_t s = 0; s < sweeps; ++s)
    {
        // Reading from `plane` and writing to `next` makes each step use only values of the step
        // before. The copy also carries the border pixels over unchanged.
        std::vector<int32_t> next = plane;
        // Written as y + 1 < h so that one or two rows give no inner pixel and the plane comes
        // back as it was.
        for (int32_t y = 1; y + 1 < h; ++y)
            for (int32_t x = 1; x + 1 < w; ++x)
            {
                const size_t i = size_t(y * w + x);
                const int32_t bh = biasH.empty() ? -1 : biasH[i];
                const int32_t bv = biasV.empty() ? -1 : biasV[i];
                // The two horizontal weights add up to 512 for any bias: 511 and 1 for a bias of
                // 0, 1 and 511 for a bias of 255, and 256 each without one. The vertical pair
                // works alike, so flat areas stay flat.
                const int32_t left = bh < 0 ? 256 : 511 - 2 * bh, right = bh < 0 ? 256 : 2 * bh + 1;
                const int32_t below = bv < 0 ? 256 : 2 * bv + 1, above = bv < 0 ? 256 : 511 - 2 * bv;
                // The weights total 1024 + 512 + 512 = 2048, which the shift by 11 divides out.
                // The shift rounds down, for negative sums too.
                next[i] = (1024 * plane[i] + left * plane[i - 1] + right * plane[i + 1] + below * plane[i + size_t(w)] +
                           above * plane[i - size_t(w)]) >>
                          11;
            }
        plane = next;
    }
    return plane;
}

// Runs the enhancer with `configure` applied after loading (where the
// options a colour image needs have been set).
template <typename Configure>
std::unique_ptr<LocalContrastProcess> runWith(SxImageRgbaBytes& out, const SxImageRgbaBytes& source, float amount,
                                              float strength, float terms, float smoothing, float keep,
                                              Configure configure)
{
    auto process = createLocalContrastProcess(out, source);
    applyLocalContrastControls(*process, amount, strength, terms, smoothing, keep);
    EXPECT_TRUE(loadLocalContrastSource(*process));
    configure(*process);
    // The run sizes and fills the series itself, so window sizes, filter kind and tolerance
    // changed by `configure` still take effect.
    runLocalContrast(*process);
    return process;
}

// Copies the brightness plane out of the process, so the expected values start from the samples
// the run worked on and not from a second conversion of the colours.
std::vector<uint8_t> greyPlaneOf(const LocalContrastProcess& process)
{
    const uint8_t* grey = process.planes.grey.data.get();
    return {grey, grey + size_t(process.planes.width) * size_t(process.planes.height)};
}
} // namespace

TEST(LocalContrastDiffusion, InPlaceSweepsEqualPlainSteps)
{
    // Odd and even sweep counts (an odd count ends one row down and moves
    // back), biases that lean hard one way, rows and columns too few to have
    // inner pixels.
    struct Case
    {
        int32_t w, h, sweeps;
        bool cosine, biased;
    };
    // The images of 6 x 2, 1 x 5 and 12 x 1 have no inner pixels, and 0 sweeps must return the
    // field as tabulated.
    for (const Case c : {Case{9, 7, 1, true, false}, Case{9, 7, 4, false, false}, Case{11, 8, 5, true, true},
                         Case{10, 9, 6, false, true}, Case{6, 2, 3, true, false}, Case{1, 5, 3, true, false},
                         Case{12, 1, 2, false, true}, Case{8, 6, 0, true, false}})
    {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << ", " << c.sweeps << " sweeps"
                                        << (c.biased ? ", biased" : ""));
        SxImageRgbaBytes image(c.w, c.h);
        fillTexture(image, 10, 245);
        auto process = createLocalContrastProcess(image, image);
        ASSERT_TRUE(loadLocalContrastSource(*process));
        LocalContrastPlanes& planes = process->planes;
        const size_t count = size_t(c.w) * size_t(c.h);
        std::vector<uint8_t> biasH, biasV;
        if (c.biased)
        {
            for (size_t i = 0; i < count; ++i)
            {
                biasH.push_back(uint8_t(i * 37 % 256)); // 0 pulls all from the left, 255 from the right
                // The remainder is taken before the subtraction, so the value stays within 0..255.
                biasV.push_back(uint8_t(255 - i * 11 % 256));
            }
            resizeLocalContrastBuffer(planes.biasHorizontal, count, 1, 1.0);
            resizeLocalContrastBuffer(planes.biasVertical, count, 1, 1.0);
            std::copy(biasH.begin(), biasH.end(), planes.biasHorizontal.data.get());
            std::copy(biasV.begin(), biasV.end(), planes.biasVertical.data.get());
        }
        planes.workElementSize = 2;
        // One spare row below the image gives the in-place sweeps space to shift the plane down
        // and up again. The filter is called directly here, so the test has to provide this buffer
        // and the element size.
        resizeLocalContrastBuffer(planes.work, size_t(c.w) * size_t(c.h + 1), 2, 0.45);

        // The pass is described by hand as well; the frequency and the scale must be those used
        // for `start`, or the exact comparison would fail.
        LocalContrastPass pass;
        pass.term = 3;
        pass.cosinePass = c.cosine ? 1 : 0;
        pass.omega = termOmega(3);
        pass.tableScale = 32640.0f;
        filterByDiffusion(process->options, pass, planes, c.sweeps);

        const std::vector<uint8_t> grey = greyPlaneOf(*process);
        std::vector<int32_t> start;
        for (uint8_t v : grey)
            start.push_back(field32640(v, pass.omega, c.cosine));
        const std::vector<int32_t> expected = diffuseByHand(start, c.w, c.h, c.sweeps, biasH, biasV);
        // Whatever the number of sweeps, the result has to begin at the first row of the buffer.
        const auto* plane = reinterpret_cast<const int16_t*>(planes.work.data.get());
        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ(plane[i], expected[i]) << "pixel " << i % size_t(c.w) << ", " << i / size_t(c.w);
    }
}

TEST(LocalContrastDiffusion, RunMatchesTheSeriesWorkedOutByHand)
{
    // The whole run with diffusion in place of the windows: y(p) from the
    // finished series and the hand-diffused fields. The sizes count sweeps,
    // so a size far beyond the image is neither refused nor shrunk.
    for (auto [w, h, sweeps] : {std::tuple{40, 30, 5}, std::tuple{17, 23, 8}, std::tuple{12, 9, 70}})
    {
        SCOPED_TRACE(testing::Message() << w << " x " << h << ", " << sweeps << " sweeps");
        SxImageRgbaBytes image(w, h);
        fillTexture(image, 40, 200);
        SxImageRgbaBytes out(w, h);
        testing::internal::CaptureStderr();
        auto process = runWith(out, image, 0.5f, 0.8f, 2.0f, 0.1f, 0.6f,
                               [&](LocalContrastProcess& p)
                               {
                                   // From here on the two sizes mean numbers of sweeps, not widths
                                   // in pixels.
                                   p.options.filterKind = 1;
                                   p.options.windowWidth = p.options.windowHeight = sweeps;
                                   p.options.verbose = 1;
                               });
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_EQ(report.find("too large"), std::string::npos) << report;
        EXPECT_NE(report.find("Biased diffusion filtering.\nTerm:  cos-d sin-d; series; addback.\n"),
                  std::string::npos);
        const LocalContrastOptions& o = process->options;
        // Windows would store half the size here; diffusion keeps the whole number.
        EXPECT_EQ(o.cosineWidth[1], sweeps);
        // Two bytes a sample, with the spare row that the sweeps need.
        EXPECT_EQ(process->planes.work.capacity, size_t(w) * size_t(h + 1) * 2);

        const std::vector<uint8_t> v = greyPlaneOf(*process);
        std::vector<double> y(v.size());
        for (size_t i = 0; i < v.size(); ++i)
            y[i] = o.passThrough * 2.0 * (v[i] - 127.5) / 255.0;
        for (int32_t k = 1; k <= o.activeTerms; ++k)
        {
            const double omega = termOmega(k);
            std::vector<int32_t> cosField, sinField;
            for (uint8_t level : v)
            {
                cosField.push_back(field32640(level, omega, true));
                sinField.push_back(field32640(level, omega, false));
            }
            // Cosine and sine field have sweep counts of their own. The empty lists stand for no
            // bias, so all four neighbours weigh the same.
            cosField = diffuseByHand(cosField, w, h, o.cosineWidth[k], {}, {});
            sinField = diffuseByHand(sinField, w, h, o.sineWidth[k], {}, {});
            for (size_t i = 0; i < v.size(); ++i)
            {
                const double phase = omega * (v[i] - 127.5);
                // The same difference of products as for the windows, divided by 32640 because the
                // hand-made fields hold that number for 1.0.
                y[i] += (o.coefficients[k] * std::sin(phase) * cosField[i] -
                         o.coefficients[k] * std::cos(phase) * sinField[i]) /
                        32640.0;
            }
        }
        int worst = 0;
        for (size_t i = 0; i < v.size(); ++i)
        {
            const int expected = std::clamp(int(std::floor((y[i] * 16320 + 16320) / 128)), 0, 255);
            worst = std::max(worst, std::abs(expected - out.pixels[i * 4 + 1]));
        }
        EXPECT_LE(worst, 1);
    }
}

TEST(LocalContrastGreyOutput, AccumulatorToEightAndSixteenBits)
{
    // Every pixel a different accumulator value; bytes 1..3 written, alpha
    // kept, and the colour of the source does not matter.
    struct Case
    {
        int16_t acc;
        uint8_t grey;
        uint16_t wide;
    };
    // The 8-bit grey is (acc + 16320) / 128 cut down, the 16-bit one 2 * (acc + 16320), both
    // clamped. For -16193 that is 127 / 128 = 0 and 254; one step further, 128 gives 1 and 256. At
    // 16448 the wide value would be 65536, one too many, and is held at 65535.
    const std::vector<Case> cases = {
        {-32768, 0, 0},      {-16321, 0, 0},      {-16320, 0, 0},      {-16193, 0, 254},
        {-16192, 1, 256},    {0, 127, 32640},     {1, 127, 32642},     {16319, 254, 65278},
        {16320, 255, 65280}, {16447, 255, 65534}, {16448, 255, 65535}, {32767, 255, 65535},
    };
    SxImageRgbaBytes source(int32_t(cases.size()), 1);
    SxImageRgbaBytes out(int32_t(cases.size()), 1);
    for (size_t i = 0; i < cases.size(); ++i)
        source.setPixel(ColourWord::make(255, uint8_t(200 - i * 10), uint8_t(i * 20), 90), int32_t(i), 0);
    // Both kinds of grey output must write the same bytes.
    for (int32_t kind : {1, 2})
        for (bool wide : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "output kind " << kind << (wide ? ", 16 bits" : ", 8 bits"));
            fill(out, ColourWord::make(77, 1, 2, 3));
            auto process = createLocalContrastProcess(out, source);
            ASSERT_TRUE(loadLocalContrastSource(*process));
            process->options.outputKind = kind;
            process->options.twoByteGreyOutput = wide ? 1 : 0;
            resizeLocalContrastBuffer(process->planes.accumulator, cases.size(), 2, 0.9);
            auto* acc = reinterpret_cast<int16_t*>(process->planes.accumulator.data.get());
            for (size_t i = 0; i < cases.size(); ++i)
                acc[i] = cases[i].acc;
            writeLocalContrastResult(process->images, process->options, process->planes);
            for (size_t i = 0; i < cases.size(); ++i)
            {
                const Case& c = cases[i];
                // Wide values put the high byte into red and green and the low byte into blue:
                // 32642 = 127 * 256 + 130 becomes (127, 127, 130).
                const uint32_t expected =
                    wide ? ColourWord::make(77, uint8_t(c.wide >> 8), uint8_t(c.wide >> 8), uint8_t(c.wide & 0xff))
                         : ColourWord::make(77, c.grey, c.grey, c.grey);
                EXPECT_EQ(out.getPixel(int32_t(i), 0), expected) << "accumulator " << c.acc;
            }
        }
}

TEST(LocalContrastGreyOutput, ARunWritesTheBrightnessOfEveryPixel)
{
    // A coloured picture: grey output is the new brightness the colour
    // output is rebuilt around (equal where the source is grey), and the
    // 16-bit output's high byte is that brightness with a low byte below it.
    SxImageRgbaBytes source(64, 48);
    fillTexture(source, 30, 220);
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 32; x < 64; ++x) // the right half tinted
        {
            uint8_t* p = source.getRow(y) + x * 4;
            // Red goes up by 30 and blue is halved, so the right half has real colour while the
            // left stays grey.
            p[1] = uint8_t(std::min(255, p[1] + 30));
            p[3] = uint8_t(p[3] / 2);
        }
    SxImageRgbaBytes colour(64, 48), grey(64, 48), wide(64, 48);
    enhanceLocalContrast(colour, source, 0.3f, 1.0f, 2.0f, 0.0f, 0.45f);
    runWith(grey, source, 0.3f, 1.0f, 2.0f, 0.0f, 0.45f, [](LocalContrastProcess& p) { p.options.outputKind = 1; });
    runWith(wide, source, 0.3f, 1.0f, 2.0f, 0.0f, 0.45f,
            [](LocalContrastProcess& p)
            {
                p.options.outputKind = 1;
                p.options.twoByteGreyOutput = 1;
            });
    std::vector<int> lowBytes(256, 0);
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x)
        {
            const uint8_t* g = grey.getRow(y) + x * 4;
            const uint8_t* c = colour.getRow(y) + x * 4;
            const uint8_t* w = wide.getRow(y) + x * 4;
            ASSERT_EQ(g[1], g[2]);
            ASSERT_EQ(g[1], g[3]);
            // Only in the grey half is a colour channel equal to the brightness, so only there can
            // the two outputs be compared directly.
            if (x < 32)
            {
                ASSERT_EQ(c[1], g[1]) << x << ", " << y;
            }
            ASSERT_EQ(w[1], g[1]) << x << ", " << y;
            ASSERT_EQ(w[2], g[1]);
            ++lowBytes[w[3]];
        }
    // More than 100 different low bytes show real detail below the grey level; a constant would
    // fill a single entry.
    EXPECT_GT(std::count_if(lowBytes.begin(), lowBytes.end(), [](int n) { return n > 0; }), 100);
}

TEST(LocalContrastTwoByte, LowBytesCarryThrough)
{
    // Pass-through alone with two-byte samples and 16-bit output gives the
    // sample back: 256 hi + lo, within the accumulator's half step.
    SxImageRgbaBytes image(16, 16);
    fillTexture(image, 20, 230);
    SxImageRgbaBytes out(16, 16);
    std::vector<uint8_t> low(256);
    // 97 is odd, so over the 256 pixels each low byte from 0 to 255 occurs exactly once.
    for (size_t i = 0; i < low.size(); ++i)
        low[i] = uint8_t(i * 97 % 256);
    // A strength of 0, too few terms for a series and a keep of 0 leave the pass-through with a
    // factor of 1.
    auto process = runWith(out, image, 0.5f, 0.0f, 0.05f, 0.0f, 0.0f,
                           [&](LocalContrastProcess& p)
                           {
                               p.options.twoBytePrecision = 1;
                               p.options.twoByteGreyOutput = 1;
                               p.options.outputKind = 1;
                               // The image has only 8 bits a channel, so the low bytes are put
                               // straight into their own plane, after loading and before the run.
                               resizeLocalContrastBuffer(p.planes.lowByte, low.size(), 1, 1.0);
                               std::copy(low.begin(), low.end(), p.planes.lowByte.data.get());
                           });
    EXPECT_EQ(process->options.termCount, 0);
    const std::vector<uint8_t> grey = greyPlaneOf(*process);
    for (size_t i = 0; i < 256; ++i)
    {
        const int wide = out.pixels[i * 4 + 2] << 8 | out.pixels[i * 4 + 3];
        // One accumulator step is worth 2 units at 16 bits, so rounding to the nearest step is off
        // by at most 1.
        ASSERT_NEAR(wide, grey[i] * 256 + low[i], 1) << i;
    }
}

TEST(LocalContrastTwoByte, RunMatchesTheSeriesOfTheFineSamples)
{
    // Window filtering of samples hi + lo / 256 against y(p) worked out by
    // hand from those samples, read at 16 bits. The same run that ignores
    // the low bytes is measurably further off: the fine tables are used.
    const int32_t w = 36, h = 28;
    SxImageRgbaBytes image(w, h);
    fillTexture(image, 60, 190);
    std::vector<uint8_t> low(size_t(w * h));
    for (size_t i = 0; i < low.size(); ++i)
        low[i] = uint8_t((i * 53 + i / 7 * 91) % 256);
    // Runs the enhancer with or without the low bytes but measures against the fine samples both
    // times. Returned are the largest and the mean error in 16-bit units.
    auto errors = [&](bool useLow)
    {
        SxImageRgbaBytes out(w, h);
        auto process = runWith(out, image, 0.0f, 0.7f, 2.0f, 0.0f, 0.5f,
                               [&](LocalContrastProcess& p)
                               {
                                   p.options.windowWidth = 9;
                                   p.options.windowHeight = 7;
                                   p.options.twoBytePrecision = 1;
                                   p.options.tolerance = 0.0025f; // the same terms either way
                                   p.options.outputKind = 1;
                                   p.options.twoByteGreyOutput = 1;
                                   if (useLow)
                                   {
                                       resizeLocalContrastBuffer(p.planes.lowByte, low.size(), 1, 1.0);
                                       std::copy(low.begin(), low.end(), p.planes.lowByte.data.get());
                                   }
                               });
        const LocalContrastOptions& o = process->options;
        const std::vector<uint8_t> grey = greyPlaneOf(*process);
        // The low byte counts as a fraction of a level: 100 with a low byte of 64 is the sample
        // 100.25.
        std::vector<double> sample(grey.size());
        for (size_t i = 0; i < grey.size(); ++i)
            sample[i] = grey[i] + low[i] / 256.0;
        double worst = 0.0, total = 0.0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
            {
                const double s = sample[size_t(y * w + x)];
                double value = o.passThrough * 2.0 * (s - 127.5) / 255.0;
                for (int32_t k = 1; k <= o.activeTerms; ++k)
                {
                    const double omega = termOmega(k);
                    const int32_t hw = o.cosineWidth[k], hh = o.cosineHeight[k];
                    // The same sliding windows as in the 8-bit comparison, now averaging the fine
                    // samples.
                    const int32_t x0 = std::clamp(x - hw, 0, w - 2 * hw - 1);
                    const int32_t y0 = std::clamp(y - hh, 0, h - 2 * hh - 1);
                    double meanCos = 0.0, meanSin = 0.0;
                    for (int32_t yy = y0; yy <= y0 + 2 * hh; ++yy)
                        for (int32_t xx = x0; xx <= x0 + 2 * hw; ++xx)
                        {
                            meanCos += std::cos(omega * (sample[size_t(yy * w + xx)] - 127.5));
                            meanSin += std::sin(omega * (sample[size_t(yy * w + xx)] - 127.5));
                        }
                    const double area = double(2 * hw + 1) * double(2 * hh + 1);
                    const double phase = omega * (s - 127.5);
                    value += o.coefficients[k] * (std::sin(phase) * meanCos - std::cos(phase) * meanSin) / area;
                }
                // Maps -1..1 to 0..65280, the 16-bit scale on which level 255 is 255 * 256.
                const double expected = std::clamp(value * 32640.0 + 32640.0, 0.0, 65535.0);
                const uint8_t* p = out.getRow(y) + x * 4;
                const double error = std::fabs(expected - (p[2] << 8 | p[3]));
                worst = std::max(worst, error);
                total += error;
            }
        return std::pair{worst, total / double(w * h)};
    };
    const auto [worst, mean] = errors(true);
    const auto [worstCoarse, meanCoarse] = errors(false);
    // 32 units are an eighth of a grey level, which 8-bit output could not resolve.
    EXPECT_LT(worst, 32.0);
    EXPECT_LT(mean, 6.0);
    // Guards against a run that accepts the low bytes but ignores them: its mean error would equal
    // the coarse one.
    EXPECT_GT(meanCoarse, 4.0 * mean);
    // For information only; the result of the test does not depend on it.
    std::printf("two-byte run against the fine series: worst %.1f, mean %.2f; ignoring low bytes: worst %.1f, mean "
                "%.2f (16-bit units)\n",
                worst, mean, worstCoarse, meanCoarse);
}

TEST(LocalContrastReport, LinesFollowTheOptions)
{
    struct Case
    {
        const char* name;
        bool load; // a colour image loaded: colour input and output
        // A plain function pointer is enough, since none of the lambdas captures anything.
        void (*configure)(LocalContrastOptions&);
        const char* head; // the report up to the tolerance line
        const char* tail; // and after it
    };
    const Case cases[] = {
        {"a new process: grey in and out", false, [](LocalContrastOptions&) {},
         "HE factor: 0.000000.\nGray input; gray output.\nStandard precision process.\n"
         "Gaussian smoother width: 0.000000.\nHamming windowing of HE series.\n"
         "Prescale: 1.000000\tInput offset: 127.500000.\nPass-thru, factor 1.000000.\n",
         "Window filtering.\nTerm:  cos-w cos-h sin-w sin-h; series; addback.\n"},
        {"two-byte grey, diffusion, zero-input addback", false,
         [](LocalContrastOptions& o)
         {
             // With these options the lines for the HE factor, the Gaussian smoother, the Hamming
             // window and the pass-through are missing from the expected text, not printed as
             // zero.
             o.twoBytePrecision = 1;
             o.twoByteGreyOutput = 1;
             o.filterKind = 1;
             o.coefficientSource = 0;
             o.hammingWindow = 0;
             o.gaussianSmoother = 0;
             o.passThrough = 0.0f;
             o.addbackMode = 1;
             o.addbackFactor = 0.5f;
             o.windowAddback = 0;
         },
         "Two-byte gray input; two-byte gray output.\nTwo-byte precision process.\n"
         "Prescale: 1.000000\tInput offset: 127.500000.\n"
         "Addback: zero-input, factor 0.500000, coefficients NOT windowed/blurred.\n",
         "Biased diffusion filtering.\nTerm:  cos-d sin-d; series; addback.\n"},
        {"colour input, a raw sine field, lists and a reference", true,
         [](LocalContrastOptions& o)
         {
             // A colour image is loaded, and yet the expected first line says gray output.
             o.diagnosticField = 3;
             o.referenceImage = 1;
             o.dimensionSource = 1;
             o.coefficientSource = 1;
             o.gaussianWidth = 12.5f;
             o.addbackMode = 2;
             o.addbackFactor = 0.25f;
         },
         "Colour input; gray output.\nStandard precision process.\nGaussian smoother width: 12.500000.\n"
         "Hamming windowing of HE series.\nUsing separate histogram reference image.\n"
         "Filter dimensions from listfile.\nHE series coefficients from listfile.\n"
         "Prescale: 1.000000\tInput offset: 127.500000.\nPass-thru, factor 1.000000.\n"
         "Addback: local-mean, factor 0.250000, coefficients windowed/blurred.\n",
         "DIAGNOSTIC OUTPUT: Raw sine field.\nWindow filtering.\nTerm:  cos-w cos-h sin-w sin-h; series; addback.\n"},
        {"grey in and out with two-byte samples", true,
         [](LocalContrastOptions& o)
         {
             o.twoBytePrecision = 1;
             o.diagnosticField = 2;
             o.outputKind = 2; // a field's grey, whatever the input
         },
         "HE factor: 0.000000.\nTwo-byte gray input; gray output.\nTwo-byte precision process.\n"
         "Gaussian smoother width: 0.000000.\nHamming windowing of HE series.\n"
         "Prescale: 1.000000\tInput offset: 127.500000.\nPass-thru, factor 1.000000.\n",
         "DIAGNOSTIC OUTPUT: Filtered cosine field.\nWindow filtering.\n"
         "Term:  cos-w cos-h sin-w sin-h; series; addback.\n"},
    };
    SxImageRgbaBytes image(8, 8);
    fillTexture(image, 20, 230);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto process = createLocalContrastProcess(image, image);
        if (c.load)
        {
            ASSERT_TRUE(loadLocalContrastSource(*process));
        }
        LocalContrastOptions& o = process->options;
        c.configure(o);
        sizeLocalContrastSeries(o);
        computeLocalContrastCoefficients(o);
        computeLocalContrastAddback(o);
        // The number of active terms is settled only in this last step, so the report has to be
        // asked for afterwards.
        finishLocalContrastSeries(o);
        char tolerance[80];
        // This line is built from the options, because the number of active terms differs from
        // case to case. The format must match the report's to the character.
        std::snprintf(tolerance, sizeof tolerance, "Coefficient tolerance %f; active terms %d.\n", double(o.tolerance),
                      o.activeTerms);
        EXPECT_EQ(localContrastReport(o), std::string(c.head) + tolerance + c.tail);
    }

    // The other diagnostic fields, and the colour run's own first lines.
    auto process = createLocalContrastProcess(image, image);
    ASSERT_TRUE(loadLocalContrastSource(*process));
    LocalContrastOptions& o = process->options;
    // A position of 0 means that the report begins with this text.
    EXPECT_EQ(localContrastReport(o).find("HE factor: 0.000000.\nColour input; colour output.\n"), 0u);
    o.twoBytePrecision = 1;
    EXPECT_NE(localContrastReport(o).find("Colour input; colour output.\nTwo-byte precision process.\n"),
              std::string::npos);
    // Together with the cases above this covers all four fields: 1 raw cosine, 2 filtered cosine,
    // 3 raw sine, 4 filtered sine.
    for (auto [field, line] : {std::pair{1, "Raw cosine field"}, std::pair{4, "Filtered sine field"}})
    {
        o.diagnosticField = field;
        EXPECT_NE(localContrastReport(o).find(std::string("DIAGNOSTIC OUTPUT: ") + line + ".\n"), std::string::npos);
    }
}

TEST(LocalContrastReport, TermLinesOfBothFilters)
{
    SxImageRgbaBytes image(8, 8);
    auto process = createLocalContrastProcess(image, image);
    LocalContrastOptions& o = process->options;
    o.coefficientSource = 0; // 4 / pi over the odd numbers
    o.passThrough = 0.0f;
    o.hammingWindow = 0;
    sizeLocalContrastSeries(o);
    computeLocalContrastCoefficients(o);
    computeLocalContrastAddback(o);
    finishLocalContrastSeries(o);
    // 4 / pi = 1.27324, and divided by the 19 of term 10 it is 0.0670126. The sizes shown are
    // halves: 12 stands for a window of 25.
    EXPECT_EQ(localContrastTermLine(o, 1), "    1:    12    12    12    12       1.27324            0");
    EXPECT_EQ(localContrastTermLine(o, 10), "   10:    12    12    12    12     0.0670126            0");
    // Terms run from 1 to 10 here; a number outside that range gives an empty line.
    EXPECT_EQ(localContrastTermLine(o, 0), "");
    EXPECT_EQ(localContrastTermLine(o, 11), "");
    o.filterKind = 1;
    // The sizes stored per term depend on the filter kind, so the coefficients have to be computed
    // again after the switch.
    computeLocalContrastCoefficients(o); // diffusion counts whole sizes as sweeps
    computeLocalContrastAddback(o);
    finishLocalContrastSeries(o);
    // Diffusion has one sweep count per field, so the line has two sizes instead of four.
    EXPECT_EQ(localContrastTermLine(o, 1), "    1:    25    25       1.27324            0");
}

TEST(LocalContrastDiagnostics, FieldsOfTheLastTermAsGrey)
{
    // Two flat halves: a raw field is the level's own value everywhere; a
    // filtered one agrees with it beyond the filter's reach of the seam and
    // lies between the two at the seam (diffusion keeps its border rows).
    // Written as grey with 16320 standing for 1.0.
    const int32_t w = 24, h = 12;
    SxImageRgbaBytes image(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            image.setPixel(ColourWord::make(200, x < w / 2 ? 40 : 210, x < w / 2 ? 40 : 210, x < w / 2 ? 40 : 210), x,
                           y);
    struct Case
    {
        int32_t field, filterKind;
    };
    for (const Case c : {Case{1, 0}, Case{2, 0}, Case{3, 0}, Case{4, 0}, Case{1, 1}, Case{2, 1}, Case{4, 1}})
    {
        SCOPED_TRACE(testing::Message() << "field " << c.field << ", filter kind " << c.filterKind);
        SxImageRgbaBytes out(w, h);
        fill(out, ColourWord::make(9, 0, 0, 0));
        auto process = runWith(out, image, 0.5f, 1.0f, 1.0f, 0.0f, 0.45f,
                               [&](LocalContrastProcess& p)
                               {
                                   p.options.diagnosticField = c.field;
                                   p.options.filterKind = c.filterKind;
                                   // A window of 5 reaches 2 pixels to each side, 5 sweeps reach 5
                                   // pixels.
                                   p.options.windowWidth = p.options.windowHeight = 5;
                               });
        // A diagnostic run starts at the last term, which is 15 for one unit of terms.
        EXPECT_EQ(process->options.firstTerm, 15);
        const bool cosine = c.field <= 2;
        const bool raw = c.field == 1 || c.field == 3;
        const double omega = termOmega(15);
        // Halving brings the field to 16320 for 1.0; the offset and the shift by 7 then turn -1..1
        // into 0..255, as for any accumulator value.
        const int darkLevel = ((field32640(40, omega, cosine) >> 1) + 16320) >> 7;
        const int brightLevel = ((field32640(210, omega, cosine) >> 1) + 16320) >> 7;
        // The seam checks below need two levels that lie well apart. The cosine gives roughly 0
        // and 55, the sine roughly 117 and 232.
        ASSERT_GT(std::abs(darkLevel - brightLevel), 20);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
            {
                const uint8_t* p = out.getRow(y) + x * 4;
                ASSERT_EQ(p[0], 9);
                ASSERT_EQ(p[1], p[2]);
                ASSERT_EQ(p[1], p[3]);
                const int expected = x < w / 2 ? darkLevel : brightLevel;
                // Diffusion never changes the first and last row, so there the seam stays sharp
                // and has to be left out.
                const bool diffusedRow = c.filterKind == 0 || (y > 0 && y < h - 1);
                // With 24 columns the seam lies between 11 and 12, so a filtered field is
                // untouched left of column 7 and from column 17 on.
                if (raw || x < w / 2 - 5 || x >= w / 2 + 5) // 5 sweeps, or a window of 5
                {
                    ASSERT_NEAR(p[1], expected, 1) << x << ", " << y;
                }
                else if (diffusedRow && (x == w / 2 - 1 || x == w / 2))
                {
                    // The two columns at the seam must be mixed by more than rounding, hence the
                    // margin of 2. The columns between them and the untouched areas are not
                    // checked.
                    ASSERT_GT(p[1], std::min(darkLevel, brightLevel) + 2) << x << ", " << y;
                    ASSERT_LT(p[1], std::max(darkLevel, brightLevel) - 2) << x << ", " << y;
                }
            }
    }
}
