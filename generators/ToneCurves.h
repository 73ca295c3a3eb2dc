#pragma once

#include "imaging/PixelBox.h"

#include <cstdint>
#include <vector>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Per-pixel tone and tint transforms of colour images (bytes alpha, red,
// green, blue) and byte curves of grey images. All run on the calling thread.
// Colours are colour words (see ColourWord); pixels are the four bytes of an
// image pixel. "Mean" is the whole-number mean (R + G + B) / 3, and "moved
// towards" is blendPixelBytes.

// ---- Lookup tables --------------------------------------------------------------

// weight[w][v] = trunc(v * (w / 255)), inverseWeight[w][v] = trunc((1 - w / 255)
// * v), in single precision: the two halves of a mix by w / 255.
struct BlendTables
{
    uint8_t weight[256][256];
    uint8_t inverseWeight[256][256];
};
// Indexed by R + G + B: dark[s] = s / 765 * 2 * 255 and light[s] = (1 - (s /
// 765 - .5) * 2) * 255, the weight of the tint in the dark and light halves.
struct ToneRampTables
{
    float dark[766];
    float light[766];
};

// The tables are built once, on first use, by whichever thread comes first;
// every caller then sees them complete, so threads may share them.
const BlendTables& buildBlendTables();
const ToneRampTables& buildToneRampTables();

// ---- Blends by table ------------------------------------------------------------

// Red, green and blue of the bottom pixel mixed towards the top pixel by the
// top's alpha; the bottom's alpha stays.
void blendPixelByTopAlpha(uint8_t* bottom, const uint8_t* top);
// The same with the weight floor(opacity * top alpha / 256), opacity 0..255.
void blendPixelByTopAlphaScaled(uint8_t* bottom, const uint8_t* top, int opacity);

// ---- Duotone and tints ----------------------------------------------------------

// Maps brightness onto a black - tint - white ramp: the pixel moves by the
// amount towards a base that is black moved towards the tint by 2e for e =
// (R + G + B) / 765 up to .5, and white moved towards it by 1 - (e - .5) * 2
// above. Mid grey takes the whole tint; black and white stay. The image form
// keeps each pixel's alpha and works inside the box (clipped to the image;
// the whole image without one); the pixel form mixes alpha with itself.
void duotoneTintRgba(SxImageRgbaBytes& image, uint32_t tint, float amount, const PixelBox* box = nullptr);
void duotoneTintPixel(uint8_t* pixel, uint32_t tint, float amount);
// The ramp by table, dark for R + G + B up to 382 and light from 383, with the
// tint's alpha as the amount; the pixel becomes opaque.
void duotoneTintPixelFast(uint8_t* pixel, uint32_t tint);
// The same with the amount trunc(tint alpha * opacity), held to 0..255; alpha
// stays, and a tint of alpha 0 leaves the pixel alone.
void duotoneTintPixelFastKeepAlpha(uint8_t* pixel, uint32_t tint, float opacity);

// Each pixel moves by the amount towards white moved towards the tint by the
// pixel's darkness (1 - mean / 255), with the pixel's own alpha.
void tintByDarkness(SxImageRgbaBytes& image, uint32_t tint, float amount);
// Colour bytes become trunc(dark * (1 - x) + light * x) for x = mean / 255;
// alpha stays.
void twoColourGradientMap(SxImageRgbaBytes& image, uint32_t dark, uint32_t light);

// A table of 205 steps through the first five stops (51 steps per segment,
// then stop 4 itself) indexed by the weighted brightness .32 R + .39 G + .29 B;
// the whole pixel word, alpha too, becomes the entry. White gives stop 4,
// black stop 0. Fewer than five stops leave the image alone.
void gradientMapFiveStops(const std::vector<uint32_t>& stops, SxImageRgbaBytes& image);
// A table of four segments of 255 / (n - 1) steps each (252 entries for five
// stops, stop 4 itself left out) indexed by an unsharp-masked grey copy of the
// image, so that local contrast shows through. Fewer than five stops leave
// the image alone.
void gradientMapSmoothed(SxImageRgbaBytes& image, const std::vector<uint32_t>& stops);

// ---- Random tint curves -----------------------------------------------------

// Per colour channel c (red 0, green 1, blue 2) an offset
// o = (hashedRandomFloat(c, seed) * .7 - .35) * strength_c * 128 bends the
// channel's curve most around 127..128 and not at all at 0 and 255. The
// offsets depend only on seed and channel (the shared random generator is
// reseeded on the way). buildRandomTintCurves fills three lists of 256 bytes.
void buildRandomTintCurves(int seed, float redStrength, float greenStrength, float blueStrength,
                           std::vector<uint8_t>& red, std::vector<uint8_t>& green, std::vector<uint8_t>& blue);
void applyRandomTintCurvesPixel(uint8_t* pixel, int seed, float redStrength, float greenStrength, float blueStrength);
// From the source into the destination (over the source's size, clipped to
// the destination), alpha unchanged.
void applyRandomTintCurves(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, int seed, float redStrength,
                           float greenStrength, float blueStrength);

// ---- Brightness, contrast and hue ---------------------------------------------

// Brightness (-1..1), then contrast (-1..1; beyond ±1 taken as ±.99) on each
// colour byte. amount has no effect on the result.
void brightnessContrastCurve(SxImageRgbaBytes& image, float amount, float brightness, float contrast);
// The destination's pixels from the source's (transparent black outside it):
// brightness and contrast through tables, then a hue shift (shiftHuePixel)
// when hueShift is not 0, then, when the tint's alpha times tintAmount leaves
// some alpha, duotoneTintPixelFast with that alpha (making the pixel opaque).
void adjustColoursWithTables(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float brightness,
                             float contrast, uint32_t tint, float tintAmount, float hueShift);
// The HLS hue byte (0..255) turned by trunc(shift * 100), wrapping round.
void shiftHuePixel(uint8_t* pixel, float shift);
// shiftHuePixel on every pixel of the image; each result is also written into
// the second image at the same place (over the area both cover).
void shiftHueImage(SxImageRgbaBytes& image, SxImageRgbaBytes& second, float shift);

// Multiplies the colour bytes by the tint (tint * byte >> 8), weighted by the
// mask times the tint's alpha: where the mask is 0 nothing changes.
void multiplyTintThroughMask(SxImageRgbaBytes& image, const SxImageAlphaByte& mask, uint32_t tint);

// ---- Byte curves ------------------------------------------------------------

// Reduces the colour bytes (posterizeRgba; alpha kept) or every byte
// (posterizeAlpha) to `levels` levels: with b = 256 / levels and
// d = 255 / (levels - 1), v becomes d * min(v / b, levels - 1), all in whole
// numbers. Two levels split at 128 into 0 and 255; three give 0, 127 and 254.
// Fewer than two levels leave the image alone, more than 256 are taken as 256.
void posterizeRgba(SxImageRgbaBytes& image, int levels);
void posterizeAlpha(SxImageAlphaByte& image, int levels);

// Every byte becomes trunc(byte * (1 - amount)), clamped to 0..255.
void fadeAlpha(SxImageAlphaByte& image, float amount);

// Bytes in [low, high) become value, all others 255 - value (both taken as
// their low byte).
void thresholdAlphaBand(SxImageAlphaByte& image, int low, int high, int value);

// With x = 1 - v / (high - low) held to 0..1 (v not offset by low), each byte
// becomes the ease-out (1 - (1 - x)^2) * 255 with a dither of up to 1.5 either
// way from the system random generator. A band of no width gives x = 0.
void easeOutAlphaDithered(SxImageAlphaByte& image, float low, float high);

// ---- Brightness weights -----------------------------------------------------

// mean / 255.
float meanBrightness(uint32_t colour);
// A smooth bump: 0 at and outside low and high, 1 half-way between.
float brightnessBandWeight(uint32_t colour, float low, float high);
// A smooth step: 0 at and below limit - width, 1 at and above limit.
float brightnessRampWeight(uint32_t colour, float limit, float width);
