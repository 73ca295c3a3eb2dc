/*
 * Replaces each pixel's colour by a mean that the most frequent luminance levels around it
 * dominate. applyOilify and applyWeightedMask each pass filterByHistogram a test of which window
 * pixels count; it reads a copy of the image, bins the window and has weightedHistogramAverage
 * write the result. applyWeightedMaskThreaded cuts the image into two overlapping bands, gives one
 * to WeightedMaskThread, filters the other itself, and joins them once both are done.
 */
#include "algorithms/OilPaint.h"

#include "imaging/SmallHelpers.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageSampling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// (share)^exponent; whole exponents by repeated squaring.
double weightOf(double share, float exponent)
{
    const float whole = std::floor(exponent);
    // A fraction below 0.001 is dropped, so 8.0005 counts as 8, while 7.9995 still goes to pow.
    if (exponent - whole < 0.001f && whole >= 0.0f && whole <= 255.0f)
    {
        double result = 1.0, power = share;
        // An exponent of 8 has only bit 3 set: power is squared three times and then taken once.
        for (uint32_t bits = uint32_t(whole); bits != 0; bits >>= 1, power *= power)
            if (bits & 1u)
                result *= power;
        return result;
    }
    return std::pow(share, double(exponent));
}

std::vector<uint8_t> luminancePlane(const SxImageRgbaBytes& image)
{
    std::vector<uint8_t> plane(size_t(image.width) * size_t(image.height));
    for (size_t i = 0; i < plane.size(); ++i)
    {
        const uint8_t* p = image.pixels + i * 4;
        plane[i] = uint8_t(0.2126 * p[1] + 0.7152 * p[2] + 0.0722 * p[3]);
    }
    return plane;
}

// Fills the histogram of every pixel's window (rows and columns clipped to
// the image) from the pixels for which counts(x', y', windowLeft, windowTop)
// holds, and replaces the pixel's colour by the weighted average.
template <typename Counts> void filterByHistogram(SxImageRgbaBytes& image, int32_t r, Counts counts)
{
    // Pixels are overwritten as the scan goes on, so the windows must read this untouched copy;
    // otherwise later pixels would average filtered ones.
    const SxImageRgbaBytes copy(image);
    const std::vector<uint8_t> luminance = luminancePlane(copy);
    uint32_t binCounts[256];
    uint32_t sums[256][3];
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
        {
            std::memset(binCounts, 0, sizeof(binCounts));
            std::memset(sums, 0, sizeof(sums));
            const int32_t top = std::max(y - r, 0), left = std::max(x - r, 0);
            for (int32_t yy = top; yy <= std::min(y + r, image.height - 1); ++yy)
                for (int32_t xx = left; xx <= std::min(x + r, image.width - 1); ++xx)
                    if (counts(xx, yy, x, y, left, top))
                    {
                        const size_t i = size_t(yy) * size_t(image.width) + size_t(xx);
                        const uint8_t bin = luminance[i];
                        ++binCounts[bin];
                        for (int c = 0; c < 3; ++c)
                            sums[bin][c] += copy.pixels[i * 4 + 1 + size_t(c)];
                    }
            weightedHistogramAverage(binCounts, sums, 8.0f, image.getRow(y) + size_t(x) * 4);
        }
}

void copyRows(const SxImageRgbaBytes& from, int32_t fromRow, SxImageRgbaBytes& to, int32_t toRow, int32_t rows)
{
    std::memcpy(to.getRow(toRow), from.getRow(fromRow), size_t(rows) * size_t(from.width) * 4);
}
} // namespace

void weightedHistogramAverage(const uint32_t counts[256], const uint32_t sums[256][3], float exponent, uint8_t* pixel)
{
    uint32_t largest = 1;
    for (int i = 0; i < 256; ++i)
        largest = std::max(largest, counts[i]);
    double total = 0.000001;
    double accumulated[3] = {};
    for (int i = 0; i < 256; ++i)
    {
        if (counts[i] == 0)
            continue;
        // The fullest bin weighs 1 and the others fall off steeply: at exponent 8, a bin with half
        // as many pixels weighs 1 / 256.
        const double w = weightOf(double(counts[i]) / double(largest), exponent);
        total += w;
        for (int c = 0; c < 3; ++c)
            accumulated[c] += double(sums[i][c]) * w / double(counts[i]);
    }
    // Rounded rather than truncated: the small term that keeps an empty
    // histogram from dividing by zero would otherwise take one off every byte.
    for (int c = 0; c < 3; ++c)
        pixel[1 + c] = uint8_t(std::clamp(int32_t(accumulated[c] / total + 0.5), 0, 255));
}

void applyOilify(SxImageRgbaBytes& image, float size)
{
    if (image.byteCount() == 0)
        return;
    // A size of 7 gives radius 3; sizes 0 and 1 give radius 0, where a pixel averages only itself.
    const int32_t r = int32_t(size) / 2;
    filterByHistogram(image, r,
                      [r](int32_t xx, int32_t yy, int32_t x, int32_t y, int32_t, int32_t)
                      { return (xx - x) * (xx - x) + (yy - y) * (yy - y) <= r * r; });
}

void applyWeightedMask(SxImageRgbaBytes& image, const SxImageAlphaByte& mask, float size)
{
    if (image.byteCount() == 0 || mask.byteCount() == 0)
        return;
    const int32_t a = std::max(int32_t(size), 0);
    SxImageAlphaByte scaled(a + 1, a + 1);
    resampleFrom(scaled, mask, PixelBox(0, 0, float(mask.width - 1), float(mask.height - 1)),
                 PixelBox(0, 0, float(a), float(a)), ResampleMode::bilinear);
    // The mask is laid from the clipped window's corner, not centred on the pixel. yy - top and xx
    // - left reach at most 2 * (a / 2), which never passes a, the last index of scaled.
    filterByHistogram(image, a / 2,
                      [&scaled](int32_t xx, int32_t yy, int32_t, int32_t, int32_t left, int32_t top)
                      { return scaled.getRow(yy - top)[xx - left] >= 128; });
}

WeightedMaskThread::WeightedMaskThread(SxImageRgbaBytes& b, const SxImageAlphaByte& m, float s)
    : juce::Thread("WeightedMaskThread"), band(b), mask(m), size(s)
{
}

WeightedMaskThread::~WeightedMaskThread()
{
    // Waits without limit, and run never asks whether to stop, so the band and the mask must live
    // until the filter has ended.
    stopThread(-1);
}

void WeightedMaskThread::run()
{
    applyWeightedMask(band, mask, size);
}

void applyWeightedMaskThreaded(SxImageRgbaBytes& image, const SxImageAlphaByte& mask, float size)
{
    const int32_t h = image.height;
    const int32_t c = h / 2;
    const int32_t s = std::max(int32_t(size), 0);
    // Each band carries s rows of context across the cut; an image too low
    // for that is filtered as one band.
    if (getCachedCpuCount() <= 1 || c - s < 0 || c + s > h || image.byteCount() == 0)
        return applyWeightedMask(image, mask, size);

    // For a height of 100 and size 9 the cut is at 50, upper holds rows 0 to 58 and lower rows 41
    // to 99. A window reaches at most s / 2 rows from its pixel, so the rows kept from each band
    // see the same pixels as in the whole image.
    SxImageRgbaBytes upper(image.width, c + s);
    SxImageRgbaBytes lower(image.width, h - c + s);
    copyRows(image, 0, upper, 0, c + s);
    copyRows(image, c - s, lower, 0, h - c + s);
    const SxImageAlphaByte maskCopy(mask);
    // Declared after upper and maskCopy, so it is destroyed before the objects it refers to.
    WeightedMaskThread worker(upper, maskCopy, size);
    worker.startThread();
    applyWeightedMask(lower, mask, size);
    worker.waitForThreadToExit(-1);

    copyRows(upper, 0, image, 0, c);
    // Row 0 of lower is image row c - s, so its first kept row is s.
    copyRows(lower, s, image, c, h - c);
}
