#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Square-window median filters of 8-bit images. The main one costs the same
// per pixel whatever the radius: column histograms with a coarse level of 16
// bins and a fine level of 16 x 16 bins, the fine bins of a coarse bin brought
// up to date only when that bin holds the median. Outside the image the
// nearest edge row or column is repeated.

// Bytes of memory the column histograms of one stripe may take.
constexpr int32_t medianMemoryBudget = 524288;

// Filters width x height pixels of `channels` interleaved bytes each (1..4),
// in vertical stripes that overlap by 2r columns so that each stripe's column
// histograms fit the budget. The radius is clamped to what the filter can
// take: r <= 127 (16-bit counters), 2r + 1 <= width, and 2r below the
// histogram records of the budget.
void constantTimeMedian(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                        int32_t sourceRowStep, int32_t destinationRowStep, int32_t radius, int32_t channels,
                        int32_t memoryBudget);

// One stripe of `columns` columns; padLeft and padRight say whether the stripe
// touches the image's left or right edge (those columns are then written
// with the edge repeated, others only where the window lies inside the stripe).
void constantTimeMedianStripe(const uint8_t* source, uint8_t* destination, int32_t columns, int32_t height,
                              int32_t sourceRowStep, int32_t destinationRowStep, int32_t radius, int32_t channels,
                              bool padLeft, bool padRight);

// Source and destination may be one image (a copy is then filtered into it);
// otherwise they must have the same size, and nothing happens when they do not.
// The colour variant filters all four bytes, alpha included.
void medianFilterAlpha(const SxImageAlphaByte& source, SxImageAlphaByte& destination, int32_t radius);
void medianFilterRgba(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, int32_t radius);

// In place, the upper half on a worker thread and the lower half on the
// caller; the result equals the whole-image filter. Images lower than twice
// the radius are filtered on the calling thread alone.
void medianFilterAlphaThreaded(SxImageAlphaByte& image, int32_t radius);
void medianFilterRgbaThreaded(SxImageRgbaBytes& image, int32_t radius);

// Band workers of the wrappers above: run filters the band in place with the
// radius truncated to an integer. The band belongs to the caller.
class MedianFilterAlphaThread : public juce::Thread
{
public:
    MedianFilterAlphaThread(SxImageAlphaByte& band, float radius);
    ~MedianFilterAlphaThread() override;
    void run() override;

private:
    SxImageAlphaByte& band;
    float radius;
};

class MedianFilterColorThread : public juce::Thread
{
public:
    MedianFilterColorThread(SxImageRgbaBytes& band, float radius);
    ~MedianFilterColorThread() override;
    void run() override;

private:
    SxImageRgbaBytes& band;
    float radius;
};

// A median of red, green and blue with per-row sliding histograms; alpha of
// the destination is kept. The radius is rounded to the nearest integer. A
// radius of 0 or below, or three radii wider or higher than the image, copies the
// source. Source and destination may be one image; otherwise they must have
// the same size, and nothing happens when they do not.
void medianFilterRgbChannels(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius);
