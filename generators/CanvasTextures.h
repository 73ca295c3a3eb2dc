#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Texture finishes whose pattern comes from the content pack, and the
// pixel-moving operations under them. Calling thread only; the jitters
// reseed the shared random generator.

// The canvas finish: the source displaced along the grey "Canvas" texture of
// the "Oil_Effect_General" pack (scaled by amount * .15 + 2, strength amount *
// .75) into the destination, then a median of radius amount * .5 + 1. Without
// the texture the destination is not written, the missing name is logged and
// the result is false.
bool applyCanvasTexture(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float amount);

// The destination becomes the source, then each source pixel is copied to
// (x + sin a * d, y + cos a * d) with v the tiled texture (resized by the
// factor, area average) at the pixel, a = v * 2 pi and d = v * strength:
// black does not move pixels, white moves them straight down by the strength.
void displaceByTexture(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination,
                       const SxImageAlphaByte& texture, float factor, float strength);

// The destination becomes the source, then each source pixel, row by row, is
// copied to a random place within the amount-wide square around it (two draws
// of the shared random generator, reseeded by the seed, per pixel). With one
// image as both the moves happen in place.
void jitterPixelsRgba(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float amount, int32_t seed);
void jitterPixelsAlpha(const SxImageAlphaByte& source, SxImageAlphaByte& destination, float amount, int32_t seed);

// The fibre tone curve on every byte: 0..19 rise to 183, 20 peaks at 193,
// 21..49 fall towards 128, 50 and up are the neutral 128.
void fibreToneCurve(SxImageAlphaByte& image);
// The fibre finish: the tone curve, then the grey "Fibers" texture of the
// named pack, stretched over the image, lightens bytes above 128 by f / 128
// and darkens bytes below by f / 256; an amount other than 1 then scales
// every byte. Without the texture the image is left as it was, the missing
// name is logged and the result is false.
bool applyFiberTexture(SxImageAlphaByte& image, juce::String pack, float amount);
