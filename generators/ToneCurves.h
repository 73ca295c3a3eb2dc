#pragma once

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Per-pixel tone and tint transforms of colour images (bytes alpha, red,
// green, blue) and byte curves of grey images. All run in place on the
// calling thread.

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
