#pragma once

#include <cstdint>

class SxImageAlphaByte;

// The 256-entry tables of brightness and contrast. brightness and contrast
// run from -1 to 1 (0 neutral); contrast is a power curve on each half of the
// range: exponent 1 + contrast below 0, 1 / (1 - contrast) above.
struct BrightnessContrastTables
{
    uint8_t brightness[256];
    // Used for values from 128 up, and below 128.
    uint8_t upper[256];
    uint8_t lower[256];

    // The brightness table lifts towards white for positive brightness and
    // scales towards black for negative; linear adds 100 * brightness.
    void buildBrightness(float amount, bool linear);
    void buildContrast(double exponent);
    static double contrastExponent(float contrast) { return contrast < 0.0f ? 1.0 + contrast : 1.0 / (1.0 - contrast); }
    uint8_t contrastOf(uint8_t value) const { return value >= 128 ? upper[value] : lower[value]; }
};

// Brightness and contrast of an alpha image; contrast limited to ±0.99. The
// destination may be the source; a destination of another size is left alone.
void brightnessContrastAlpha(SxImageAlphaByte& destination, const SxImageAlphaByte& source, float brightness,
                             float contrast);
