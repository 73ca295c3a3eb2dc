#pragma once

#include <cstdint>

class SxImageRgbaBytes;

// CMYK with black pull-out and the six-sector hue-saturation adjustment, which
// works on the 0..255 HSL form of HsvHsl.h.

// In place on four ints; the fourth holds the pull-out percentage on the way in
// and the black amount on the way out.
void rgbToCmyk(int& r, int& g, int& b, int& pullout);
// In place on the first three; k is read only. Returns the new second value.
int cmykToRgb(int& c, int& m, int& y, int k);

// Index 0 of each array applies to all hues, indexes 1-6 to the sectors reds,
// yellows, greens, cyans, blues and magentas of the 0..255 hue circle.
struct HueSaturationSettings
{
    double hue[7] = {};        // degrees
    double lightness[7] = {};  // percent
    double saturation[7] = {}; // percent
    double overlap = 0.0;      // percent; 100 blends 21 hue steps either side of a sector border

    int hueTransfer[6][256] = {};
    int lightnessTransfer[6][256] = {};
    int saturationTransfer[6][256] = {};
};

// Zeroes the adjustments and the overlap, not the transfer tables.
void resetHueSaturation(HueSaturationSettings& settings);
void computeHueSaturationTransfers(HueSaturationSettings& settings);

// Computes the transfers, then adjusts every pixel of the source into the
// destination (which may be the source). Alpha is copied.
void applyHueSaturation(HueSaturationSettings& settings, const SxImageRgbaBytes& source, SxImageRgbaBytes& destination);
// One A,R,G,B pixel in place with the transfers already computed.
void applyHueSaturationPixel(const HueSaturationSettings& settings, uint8_t* pixel);

// amount 1 doubles the HSL saturation, -1 makes grey, 0 changes only rounding.
void adjustSaturation(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float amount);
// The same change on one pixel; keeps its transfers in a process-wide cache, so
// it is for one thread at a time.
void adjustSaturationPixels(uint8_t* pixel, float amount);
