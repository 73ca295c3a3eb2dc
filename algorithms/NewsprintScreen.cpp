/*
 * Turns colour channels into halftone dots by comparing source bytes with thresholds.
 * newsprintScreen rewrites the shared newsprintSettings, has buildSpotThresholdMatrix turn one
 * spot function into a cell of thresholds, then rotates each pixel's position per channel, wraps
 * it into that cell and sums weighted comparisons around it. Where a spot function is high, the
 * threshold is high and the channel stays dark longest. thresholdRgbaByMap uses none of this and
 * compares each pixel with an image of thresholds instead.
 */
#include "algorithms/NewsprintScreen.h"

#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageSampling.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
double roundSpot(double x, double y)
{
    return 1.0 - (x * x + y * y);
}

double lineSpot(double, double y)
{
    return std::abs(y);
}

double diamondSpot(double x, double y)
{
    // s runs from 0 at the centre to 2 at the corners. The two branches meet at s = 1 with 0.5,
    // and the corners give (8 - 4) * 0.25 = 1.
    const double s = std::abs(x) + std::abs(y);
    return (s <= 1.0 ? 2.0 * s * s : 2.0 * s * s - 4.0 * (s - 1.0) * (s - 1.0)) * 0.25;
}

double euclideanSpot(double x, double y)
{
    const double ax = std::abs(x), ay = std::abs(y);
    // Outside the diamond the value is never above 0 and inside it never below 0, so ranking keeps
    // the two areas apart although the formulas jump at the seam: (0.5, 0.5) gives 0.5 here and
    // -0.5 by the outer formula.
    if (ax + ay > 1.0)
        return (ay - 1.0) * (ay - 1.0) + (ax - 1.0) * (ax - 1.0) - 1.0;
    return 1.0 - (ay * ay + ax * ax);
}

double threeZoneDiamondSpot(double x, double y)
{
    const double ax = std::abs(x), ay = std::abs(y);
    if (ax + ay <= 0.75)
        return 1.0 - (ax * ax + ay * ay);
    // The lower weight on y makes this zone uneven: (0.8, 0.1) gives 0.124 and (0.1, 0.8) gives
    // 0.292, so dark dots stretch along y.
    if (ax + ay <= 1.23)
        return 1.0 - (0.76 * ay + ax);
    return (ax - 1.0) * (ax - 1.0) + (ay - 1.0) * (ay - 1.0) - 1.0;
}

// A true modulo, also for negative values.
int32_t wrap(int64_t v, int32_t m)
{
    const int64_t r = v % m;
    return int32_t(r < 0 ? r + m : r);
}
} // namespace

const SpotFunction spotFunctionTable[6] = {
    {"Round", roundSpot, false},
    {"Line", lineSpot, false},
    {"Diamond", diamondSpot, true},
    {"Square (Euclidean Dot)", euclideanSpot, false},
    {"Three-zone Diamond", threeZoneDiamondSpot, false},
    {nullptr, nullptr, false},
};

NewsprintSettings newsprintSettings;

std::vector<uint8_t> buildSpotThresholdMatrix(int32_t row, int32_t m)
{
    m = std::max(m, 1);
    const SpotFunction& function = spotFunctionTable[std::clamp(row, 0, spotFunctionCount - 1)];
    const size_t count = size_t(m) * size_t(m);
    std::vector<double> values(count);
    for (int32_t i = 0; i < m; ++i)
        for (int32_t j = 0; j < m; ++j)
        {
            // A one-sample cell has no span to spread over: it sits at the centre.
            const double x = m > 1 ? (double(j) / double(m - 1) - 0.5) * 2.0 : 0.0;
            const double y = m > 1 ? (double(i) / double(m - 1) - 0.5) * 2.0 : 0.0;
            values[size_t(i) * size_t(m) + size_t(j)] = std::clamp(function.spot(x, y), -1.0, 1.0);
        }
    std::vector<uint8_t> matrix(count);
    if (function.balanced)
    {
        // The value itself is the threshold: 0.5 gives 127. The top is 254, so a source byte of
        // 255 passes everywhere.
        for (size_t k = 0; k < count; ++k)
            matrix[k] = uint8_t(std::max(int32_t(values[k] * 254.0), 0));
        return matrix;
    }
    // Ranking spreads the thresholds evenly whatever the scale of the spot function, so the lit
    // share of a cell follows the source value. With 100 positions, rank 50 gets 255 * 50 / 100 =
    // 127, and a byte of 128 lights ranks 0 to 50. The stable sort settles equal values by
    // row-major place.
    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&values](size_t a, size_t b) { return values[a] < values[b]; });
    for (size_t k = 0; k < count; ++k)
        matrix[order[k]] = uint8_t(255 * k / count);
    return matrix;
}

void newsprintScreen(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float cellSize,
                     int32_t oversampling, int32_t mode, int32_t spotFunctionRow)
{
    oversampling = std::max(oversampling, 1);
    // Starting from the defaults restores the per-channel angles that an earlier call in mode 0 or
    // 3 overwrote.
    newsprintSettings = NewsprintSettings();
    newsprintSettings.cellSize = cellSize;
    newsprintSettings.oversampling = oversampling;
    const int32_t spot = std::clamp(spotFunctionRow, 0, spotFunctionCount - 1);
    newsprintSettings.red.spotFunction = newsprintSettings.green.spotFunction = newsprintSettings.blue.spotFunction =
        spot;
    if (mode == 0 || mode == 3)
        newsprintSettings.red.angle = newsprintSettings.green.angle = newsprintSettings.blue.angle =
            mode == 0 ? 15.0 : 45.0;

    const int32_t m = std::max(int32_t(std::round(std::max(std::abs(cellSize), 1.0f) * float(oversampling))), 1);
    // The filter reaches o samples each way, with weights falling from o + 1 to 1. For
    // oversampling 3, o is 1, the weights 1, 2, 1 add up to 4, and n is 4 * 4 = 16.
    const int32_t o = oversampling / 2;
    const uint32_t n = uint32_t(o + 1) * uint32_t(o + 1) * uint32_t(o + 1) * uint32_t(o + 1);
    // Every channel has the same spot function here, so one matrix serves all.
    const std::vector<uint8_t> matrix = buildSpotThresholdMatrix(spot, m);
    const NewsprintSettings::Screen* screens[3] = {&newsprintSettings.red, &newsprintSettings.green,
                                                   &newsprintSettings.blue};
    double cosines[3], sines[3];
    for (int c = 0; c < 3; ++c)
    {
        const double radians = screens[c]->angle * juce::MathConstants<double>::pi / 180.0;
        cosines[c] = std::cos(radians);
        sines[c] = std::sin(radians);
    }

    const int32_t width = std::min(source.width, destination.width);
    const int32_t height = std::min(source.height, destination.height);
    for (int32_t y = 0; y < height; ++y)
    {
        const uint8_t* in = source.getRow(y);
        uint8_t* out = destination.getRow(y);
        for (int32_t x = 0; x < width; ++x)
        {
            const double bigX = double(x) * oversampling, bigY = double(y) * oversampling;
            uint8_t pixel[4] = {in[x * 4], 0, 0, 0};
            for (int c = 0; c < 3; ++c)
            {
                const uint8_t value = in[x * 4 + 1 + c];
                // Rotates into the screen's axes, rounds to the nearest sample and wraps into the
                // cell. At 45 degrees, x = 10, y = 0, oversampling 1 and m = 10 give 7 and -7, so
                // u = 7 and v = 3.
                const int32_t u = wrap(int64_t(std::floor(cosines[c] * bigX + sines[c] * bigY + 0.5)), m);
                const int32_t v = wrap(int64_t(std::floor(cosines[c] * bigY - sines[c] * bigX + 0.5)), m);
                uint32_t sum = 0;
                for (int32_t sy = -o; sy <= o; ++sy)
                {
                    const uint8_t* matrixRow = matrix.data() + size_t(wrap(v + sy, m)) * size_t(m);
                    for (int32_t sx = -o; sx <= o; ++sx)
                        if (value > matrixRow[wrap(u + sx, m)])
                            sum += 255u * uint32_t(o + 1 - std::abs(sx)) * uint32_t(o + 1 - std::abs(sy));
                }
                pixel[1 + c] = uint8_t(sum / n);
            }
            std::copy(pixel, pixel + 4, out + x * 4);
        }
    }
}

const SxImageRgbaBytes& thresholdRgbaByMap(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination,
                                           const SxImageAlphaByte& threshold)
{
    const int32_t width = std::min(source.width, destination.width);
    const int32_t height = std::min(source.height, destination.height);
    if (threshold.byteCount() == 0)
        return source;
    for (int32_t y = 0; y < height; ++y)
    {
        const uint8_t* in = source.getRow(y);
        uint8_t* out = destination.getRow(y);
        for (int32_t x = 0; x < width; ++x)
        {
            // A smaller threshold image repeats its edge rather than being read past.
            const uint8_t t = sampleAt(threshold, float(std::min(x, threshold.width - 1)),
                                       float(std::min(y, threshold.height - 1)), ResampleMode::areaAverage);
            out[x * 4] = in[x * 4];
            // Equal bytes give 0: under a threshold of 100, a 100 turns to 0 and a 101 to 255.
            for (int c = 1; c < 4; ++c)
                out[x * 4 + c] = t < in[x * 4 + c] ? 255 : 0;
        }
    }
    return source;
}
