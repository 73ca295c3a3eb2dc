#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Oil-paint filters: every pixel takes the colour that dominates the
// luminance histogram of its neighbourhood, the bins weighted by the eighth
// power of their share. Alpha is never changed. The weighted mean is rounded,
// so a uniform image stays as it was.

// Writes bytes 1-3 (red, green, blue) of pixel: the mean colour of each bin,
// weighted by (count / largest count)^exponent. sums holds red, green and
// blue sums per bin.
void weightedHistogramAverage(const uint32_t counts[256], const uint32_t sums[256][3], float exponent, uint8_t* pixel);

// A circular neighbourhood of radius trunc(size) / 2; in place.
void applyOilify(SxImageRgbaBytes& image, float size);

// The neighbourhood is the mask scaled to (trunc(size) + 1) squared pixels:
// window pixels under a mask byte of 128 or more count. In place; the mask is
// only read.
void applyWeightedMask(SxImageRgbaBytes& image, const SxImageAlphaByte& mask, float size);

// The same result with the upper half on a worker thread; images too low for
// two bands with their context run as one band.
void applyWeightedMaskThreaded(SxImageRgbaBytes& image, const SxImageAlphaByte& mask, float size);

// The worker of the threaded form: filters its band in place. It owns none
// of the images.
class WeightedMaskThread : public juce::Thread
{
public:
    WeightedMaskThread(SxImageRgbaBytes& band, const SxImageAlphaByte& mask, float size);
    ~WeightedMaskThread() override;
    void run() override;

private:
    SxImageRgbaBytes& band;
    const SxImageAlphaByte& mask;
    float size;
};
