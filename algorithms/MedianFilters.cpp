/*
 * Median filters for alpha and four-byte images. constantTimeMedian cuts the image into
 * overlapping vertical stripes; within a stripe, column histograms slide down the rows and a
 * window histogram slides along each row. The threaded wrappers split the image into two bands
 * with shared context rows, filter one on a juce thread and the other on the caller, and copy back
 * only rows whose windows the cut did not shorten. medianFilterRgbChannels goes another way, with
 * a full 256-bin histogram per row and colour channel. In-place calls read from a copy, since
 * source rows are still needed after output has been written.
 */
#include "algorithms/MedianFilters.h"

#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// One histogram record: 16 coarse and 16 x 16 fine counters of 16 bits.
constexpr int32_t histogramRecordBytes = 544;

// Counts of one channel's window. While a row is filtered, coarse follows the window at each
// pixel, but fine[k] lags behind and is brought up to the present column only when coarse bin k
// holds the median.
struct KernelHistogram
{
    std::array<uint16_t, 16> coarse;
    std::array<std::array<uint16_t, 16>, 16> fine;
};

inline void addCounts(const uint16_t* from, uint16_t* to)
{
    for (int k = 0; k < 16; ++k)
        to[k] = uint16_t(to[k] + from[k]);
}

inline void subtractCounts(const uint16_t* from, uint16_t* to)
{
    for (int k = 0; k < 16; ++k)
        to[k] = uint16_t(to[k] - from[k]);
}

inline void addCountsTimes(int32_t times, const uint16_t* from, uint16_t* to)
{
    for (int k = 0; k < 16; ++k)
        to[k] = uint16_t(to[k] + times * from[k]);
}

// The largest radius the filter supports for an image of this width and the
// given budget.
int32_t clampRadius(int32_t radius, int32_t width, int32_t memoryBudget)
{
    const int32_t records = memoryBudget / histogramRecordBytes;
    int32_t r = std::max(radius, 0);
    // A window of radius 127 holds 255 x 255 = 65025 samples, which a 16-bit counter can take;
    // radius 128 would need 66049.
    r = std::min(r, 127);
    r = std::min(r, (width - 1) / 2);
    r = std::min(r, (records - 1) / 2);
    return std::max(r, 0);
}

template <typename Image> bool sameSize(const Image& a, const Image& b)
{
    return a.width == b.width && a.height == b.height;
}
} // namespace

void constantTimeMedianStripe(const uint8_t* source, uint8_t* destination, int32_t n, int32_t m, int32_t sourceRowStep,
                              int32_t destinationRowStep, int32_t r, int32_t cn, bool padLeft, bool padRight)
{
    if (n <= 0 || m <= 0 || cn <= 0)
        return;
    // Half the window's samples, rounded down: the median is in the first bin where the running
    // count exceeds t. For r = 1, t is 4 of 9 samples, so the fifth smallest is chosen.
    const int32_t t = 2 * r * r + 2 * r;

    // Column histograms: each counts the 2r + 1 rows around the present row in one column of one
    // channel. The fine ones are ordered by bin before column, so sliding one bin along a row
    // walks through neighbouring memory.
    std::vector<uint16_t> coarse(size_t(16) * size_t(n) * size_t(cn), 0);
    std::vector<uint16_t> fine(size_t(256) * size_t(n) * size_t(cn), 0);
    std::vector<KernelHistogram> kernels{size_t(cn)};
    std::vector<std::array<uint16_t, 16>> lastUpdate{size_t(cn)};

    auto coarseOf = [&](int32_t c, int32_t column) { return &coarse[size_t(16) * size_t(n * c + column)]; };
    auto fineOf = [&](int32_t c, int32_t bin, int32_t column)
    { return &fine[size_t(16) * (size_t(n) * size_t(16 * c + bin) + size_t(column))]; };

    auto changeRow = [&](int32_t row, int delta)
    {
        const uint8_t* p = source + size_t(row) * size_t(sourceRowStep);
        for (int32_t j = 0; j < n; ++j)
            for (int32_t c = 0; c < cn; ++c)
            {
                const uint8_t v = p[j * cn + c];
                // The high four bits choose the coarse bin and the low four the fine one: 183
                // counts in coarse bin 11, fine bin 7.
                uint16_t& co = coarseOf(c, j)[v >> 4];
                uint16_t& fi = fineOf(c, v >> 4, j)[v & 15];
                co = uint16_t(co + delta);
                fi = uint16_t(fi + delta);
            }
    };

    // The first row stands in for the rows above the image.
    for (int32_t k = 0; k < r + 1; ++k)
        changeRow(0, 1);
    // With the r + 1 copies of row 0 this makes the window centred one row above the image, so the
    // main loop can begin with its usual step. For r = 1 it holds row 0 three times; the first
    // step takes one away and adds row 1.
    for (int32_t k = 0; k < r; ++k)
        changeRow(std::min(k, m - 1), 1);

    for (int32_t i = 0; i < m; ++i)
    {
        changeRow(std::max(i - r - 1, 0), -1);
        changeRow(std::min(i + r, m - 1), 1);

        uint8_t* out = destination + size_t(i) * size_t(destinationRowStep);
        for (int32_t c = 0; c < cn; ++c)
        {
            KernelHistogram& kernel = kernels[size_t(c)];
            std::memset(&kernel, 0, sizeof(kernel));
            lastUpdate[size_t(c)].fill(0);

            // The coarse window is left one column short, because the pixel loop begins by adding
            // its rightmost column.
            if (padLeft)
                for (int32_t k = 0; k < r; ++k)
                    addCounts(coarseOf(c, 0), kernel.coarse.data());
            for (int32_t j = 0; j < (padLeft ? r : 2 * r); ++j)
                addCounts(coarseOf(c, j), kernel.coarse.data());
            // Sets the fine window as if it ended just before column 0, with the left edge
            // repeated 2r + 1 times. This agrees with lastUpdate = 0, the first column not yet
            // included.
            for (int32_t k = 0; k < 16; ++k)
                addCountsTimes(2 * r + 1, fineOf(c, k, 0), kernel.fine[size_t(k)].data());
        }

        for (int32_t j = padLeft ? 0 : r; j < (padRight ? n : n - r); ++j)
        {
            for (int32_t c = 0; c < cn; ++c)
            {
                KernelHistogram& kernel = kernels[size_t(c)];
                std::array<uint16_t, 16>& luc = lastUpdate[size_t(c)];
                addCounts(coarseOf(c, std::min(j + r, n - 1)), kernel.coarse.data());

                int32_t sum = 0;
                int32_t k = 0;
                for (; k < 16; ++k)
                {
                    sum += kernel.coarse[size_t(k)];
                    if (sum > t)
                    {
                        // Taken back so that sum is the number of samples below coarse bin k, from
                        // which the fine search goes on.
                        sum -= kernel.coarse[size_t(k)];
                        break;
                    }
                }
                k = std::min(k, 15);

                uint16_t* fineKernel = kernel.fine[size_t(k)].data();
                // luc[k] is one past the last column that fine[k] covers. If that is j - r or
                // less, the old and present windows share no column and the bin is rebuilt;
                // otherwise it slides column by column.
                if (int32_t(luc[size_t(k)]) <= j - r)
                {
                    std::memset(fineKernel, 0, 16 * sizeof(uint16_t));
                    int32_t column = j - r;
                    for (; column < std::min(j + r + 1, n); ++column)
                        addCounts(fineOf(c, k, column), fineKernel);
                    // Columns past the right edge repeat the last one: with n = 10, r = 2 and j =
                    // 9, columns 7 to 9 are added, then column 9 twice more.
                    if (column < j + r + 1)
                        addCountsTimes(j + r + 1 - n, fineOf(c, k, n - 1), fineKernel);
                    luc[size_t(k)] = uint16_t(j + r + 1);
                }
                else
                {
                    for (int32_t column = luc[size_t(k)]; column < j + r + 1; ++column)
                    {
                        subtractCounts(fineOf(c, k, std::max(column - 2 * r - 1, 0)), fineKernel);
                        addCounts(fineOf(c, k, std::min(column, n - 1)), fineKernel);
                    }
                    luc[size_t(k)] = uint16_t(j + r + 1);
                }

                subtractCounts(coarseOf(c, std::max(j - r, 0)), kernel.coarse.data());

                int32_t b = 0;
                for (; b < 16; ++b)
                {
                    sum += fineKernel[b];
                    if (sum > t)
                        break;
                }
                // For r = 1 with three samples below 80, one at 80 and five at 81, the count goes
                // 3, 4, then past 4 at 81: k = 5, b = 1, result 81.
                out[j * cn + c] = uint8_t(16 * k + std::min(b, 15));
            }
        }
    }
}

void constantTimeMedian(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                        int32_t sourceRowStep, int32_t destinationRowStep, int32_t radius, int32_t channels,
                        int32_t memoryBudget)
{
    if (source == nullptr || destination == nullptr || width <= 0 || height <= 0 || channels <= 0)
        return;
    const int32_t r = clampRadius(radius, width, memoryBudget);
    const int32_t records = memoryBudget / histogramRecordBytes;
    if (records <= 2 * r)
        return;

    // A stripe brings at most records - 2r new columns. Width 2000 and r = 10 under the default
    // budget (963 records) give 3 stripes of 680 columns, starting at 0, 660 and 1320 and writing
    // columns 0 to 669, 670 to 1329 and 1330 to 1999.
    const int32_t stripes = (width - 2 * r + (records - 2 * r) - 1) / (records - 2 * r);
    const int32_t stripeSize = (width + stripes * 2 * r - 2 * r + stripes - 1) / stripes;

    for (int32_t i = 0; i < width; i += stripeSize - 2 * r)
    {
        int32_t columns = stripeSize;
        // A remainder narrower than one window could not fill a stripe of its own, so this stripe
        // takes it in.
        if (i + stripeSize - 2 * r >= width || width - (i + stripeSize - 2 * r) < 2 * r + 1)
            columns = width - i;
        const bool reachesEnd = i + columns >= width;
        constantTimeMedianStripe(source + size_t(i) * size_t(channels), destination + size_t(i) * size_t(channels),
                                 columns, height, sourceRowStep, destinationRowStep, r, channels, i == 0, reachesEnd);
        if (reachesEnd)
            break;
    }
}

void medianFilterAlpha(const SxImageAlphaByte& source, SxImageAlphaByte& destination, int32_t radius)
{
    // The stripe filter subtracts rows from its histograms after their output has been written; in
    // place it would take away values it never added.
    if (&source == &destination)
    {
        const SxImageAlphaByte copy(source);
        medianFilterAlpha(copy, destination, radius);
        return;
    }
    if (!sameSize(source, destination) || source.pixels == nullptr || destination.pixels == nullptr)
        return;
    constantTimeMedian(source.pixels, destination.pixels, destination.width, destination.height, destination.width,
                       destination.width, radius, 1, medianMemoryBudget);
}

void medianFilterRgba(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, int32_t radius)
{
    if (&source == &destination)
    {
        const SxImageRgbaBytes copy(source);
        medianFilterRgba(copy, destination, radius);
        return;
    }
    if (!sameSize(source, destination) || source.pixels == nullptr || destination.pixels == nullptr)
        return;
    constantTimeMedian(source.pixels, destination.pixels, destination.width, destination.height, destination.width * 4,
                       destination.width * 4, radius, 4, medianMemoryBudget);
}

namespace
{
// Rows first..first + count - 1 of one image into a new band or back.
template <typename Image> void copyRows(const Image& from, int32_t fromRow, Image& to, int32_t toRow, int32_t count)
{
    const size_t rowBytes = from.byteCount() / size_t(std::max(from.height, 1));
    std::memcpy(to.pixels + size_t(toRow) * rowBytes, from.pixels + size_t(fromRow) * rowBytes,
                size_t(count) * rowBytes);
}

// The two-band split shared by both wrappers: the upper band (rows
// 0..r + c - 1) on the worker, the lower (rows c - r..h - 1) here; each band
// carries r rows of context beyond the rows it gives back.
template <typename Image, typename Worker, typename Filter>
void filterInTwoBands(Image& image, int32_t radius, int timeoutMs, Filter filter)
{
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0)
        return;
    const int32_t r = std::max(radius, 0);
    const int32_t h = image.height;
    const int32_t c = h / 2;
    // The split needs r <= c, so that the lower band can start at row c - r and the upper band's r
    // + c rows exist. An image of one row has c = 0 and is not split.
    if (r > c || c == 0)
    {
        filter(image, image, r);
        return;
    }

    // With h = 9 and r = 2, c is 4: the upper band holds rows 0 to 5 and gives back 0 to 3, the
    // lower holds 2 to 8 and gives back 4 to 8. Edge repetition at the cut affects only context
    // rows, which are dropped.
    Image upper(image.width, r + c);
    Image lower(image.width, h - c + r);
    if (upper.pixels == nullptr || lower.pixels == nullptr)
        return;
    copyRows(image, 0, upper, 0, r + c);
    copyRows(image, c - r, lower, 0, h - c + r);

    {
        // The worker keeps a reference to upper, so it lives in an inner scope and is destroyed
        // before the bands.
        auto worker = std::make_unique<Worker>(upper, float(r));
        worker->startThread();
        filter(lower, lower, r);
        // The worker does not stop half-way; a band must never be released
        // while it still writes into it, so a time-out only ends the waiting
        // once the worker has really finished.
        if (!worker->waitForThreadToExit(timeoutMs))
            worker->waitForThreadToExit(-1);
    }

    copyRows(upper, 0, image, 0, c);
    copyRows(lower, r, image, c, h - c);
}
} // namespace

void medianFilterAlphaThreaded(SxImageAlphaByte& image, int32_t radius)
{
    filterInTwoBands<SxImageAlphaByte, MedianFilterAlphaThread>(
        image, radius, -1,
        [](const SxImageAlphaByte& s, SxImageAlphaByte& d, int32_t r) { medianFilterAlpha(s, d, r); });
}

void medianFilterRgbaThreaded(SxImageRgbaBytes& image, int32_t radius)
{
    filterInTwoBands<SxImageRgbaBytes, MedianFilterColorThread>(
        image, radius, 500000,
        [](const SxImageRgbaBytes& s, SxImageRgbaBytes& d, int32_t r) { medianFilterRgba(s, d, r); });
}

MedianFilterAlphaThread::MedianFilterAlphaThread(SxImageAlphaByte& bandImage, float filterRadius)
    : juce::Thread("MedianFilterAlphaThread"), band(bandImage), radius(filterRadius)
{
}

MedianFilterAlphaThread::~MedianFilterAlphaThread()
{
    // run does not check for a stop request, so this waits, without a time limit, until the filter
    // has finished.
    stopThread(-1);
}

void MedianFilterAlphaThread::run()
{
    medianFilterAlpha(band, band, int32_t(radius));
}

MedianFilterColorThread::MedianFilterColorThread(SxImageRgbaBytes& bandImage, float filterRadius)
    : juce::Thread("MedianFilterColorThread"), band(bandImage), radius(filterRadius)
{
}

MedianFilterColorThread::~MedianFilterColorThread()
{
    stopThread(-1);
}

void MedianFilterColorThread::run()
{
    medianFilterRgba(band, band, int32_t(radius));
}

void medianFilterRgbChannels(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius)
{
    if (&source != &destination && !sameSize(source, destination))
        return;
    if (source.pixels == nullptr || destination.pixels == nullptr)
        return;
    const int32_t w = destination.width;
    const int32_t h = destination.height;
    // Written as a negated test so that a NaN radius also takes this branch.
    if (!(radius > 0.0f) || radius * 3.0f > float(w) || radius * 3.0f > float(h))
    {
        if (&source != &destination)
            destination.copyPixelsFrom(source);
        return;
    }

    std::unique_ptr<SxImageRgbaBytes> copy;
    const SxImageRgbaBytes* from = &source;
    if (&source == &destination)
    {
        copy = std::make_unique<SxImageRgbaBytes>(source);
        from = copy.get();
    }

    const int32_t c = int32_t(std::round(radius));
    const int32_t e = 2 * c + 1;
    // Rank of the median: radius 1 gives e = 3 and f = ceil(4.5) = 5, the fifth smallest of 9
    // samples. A radius below 0.5 rounds to c = 0, and the window is the pixel itself.
    const int32_t f = int32_t(std::ceil(double(e) * double(e) * 0.5));

    // One histogram per row: 256 bins each for red, green and blue.
    std::vector<int32_t> histograms(size_t(h) * 768, 0);
    auto changeColumn = [&](int32_t x, int32_t y, int32_t delta)
    {
        int32_t* hist = &histograms[size_t(y) * 768];
        for (int32_t yy = y - c; yy <= y + c; ++yy)
        {
            const uint8_t* p = from->getRow(std::clamp(yy, 0, h - 1)) + size_t(std::clamp(x, 0, w - 1)) * 4;
            hist[p[1]] += delta;
            hist[256 + p[2]] += delta;
            hist[512 + p[3]] += delta;
        }
    };

    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = -c; x <= c; ++x)
            changeColumn(x, y, 1);

    for (int32_t x = 0; x < w; ++x)
    {
        if (x > 0)
            for (int32_t y = 0; y < h; ++y)
            {
                // One column enters and one leaves. The leaving column is clamped as it was when
                // added, so edge copies cancel out and the histogram keeps e x e samples per
                // channel.
                changeColumn(std::min(x + c, w - 1), y, 1);
                changeColumn(std::max(x - c - 1, 0), y, -1);
            }
        for (int32_t y = 0; y < h; ++y)
        {
            const int32_t* hist = &histograms[size_t(y) * 768];
            uint8_t* out = destination.getRow(y) + size_t(x) * 4;
            for (int32_t channel = 0; channel < 3; ++channel)
            {
                int32_t sum = 0;
                int32_t value = 0;
                for (int32_t bin = 0; bin < 256; ++bin)
                {
                    sum += hist[channel * 256 + bin];
                    if (sum >= f)
                    {
                        value = bin;
                        break;
                    }
                }
                out[1 + channel] = uint8_t(value);
            }
        }
    }
}
