#pragma once

#include <cstdint>

class SxImageRgbaBytes;

// Integer colour models (HSV and HSL with hue in degrees, HSL on a 0..255 hue
// circle, CMYK with black pull-out) and the six-sector hue-saturation
// adjustment. The conversions work in place: red, green and blue go in, the
// model's components come out in the same three ints.

// Unrounded HSL of 0..255 components: hue in units of sixth per sixth of the
// circle, wrapped into 0..wrap; saturation and lightness 0..255.
void hslComponents(int r, int g, int b, double sixth, double wrap, double& h, double& s, double& l);
// The two HSL middle values (0..2) from lightness and saturation 0..255.
void hslMiddles(int l, int s, double& m1, double& m2);

void rgbToHsv(int& r, int& g, int& b);
void hsvToRgb(int& h, int& s, int& v);

void rgbToHsl(int& r, int& g, int& b);
void hslToRgb(int& h, int& s, int& l);
int hslChannelValue(double m1, double m2, double hue);

void rgbToHsl255(int& r, int& g, int& b);
int hslChannelValue255(double m1, double m2, double hue);

int rgbLightness(int r, int g, int b);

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
