#pragma once

class SxImageAlphaByte;

// Brightness and contrast of an alpha image through 256-entry tables.
// brightness and contrast run from -1 to 1 (0 neutral); contrast is a power
// curve on each half of the range, limited to ±0.99. The destination may be
// the source; a destination of another size is left alone.
void brightnessContrastAlpha(SxImageAlphaByte& destination, const SxImageAlphaByte& source, float brightness,
                             float contrast);
