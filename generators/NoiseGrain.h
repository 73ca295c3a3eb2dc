#pragma once

#include "imaging/PixelBox.h"
#include "imaging/SxPoint.h"

#include <cstdint>
#include <vector>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Procedural textures on the value noise of CoherentNoise: film grain made
// row by row (half of it on a worker thread), its application to colour and
// grey images, a general noise texture, noise-eroded mask edges, a jittered
// grid of points and per-pixel texture offsets.

// ---- Grain ------------------------------------------------------------------

// Fills every byte of the band with grain: value noise of seven octaves with
// persistence .75 at feature length amount / 15 * scale; the band stands at
// the origin within the whole grain field, so bands of one image continue
// one field. The same arguments always give the same bytes. An amount or
// scale of zero or less gives a band of zeros.
void generateGrain(SxImageAlphaByte& band, float amount, float scale, int32_t seed, float originX, float originY);
// The grain of the whole image: the upper h / 2 rows on a GenerateGrainThread
// while the calling thread does the rest; equal to one generateGrain over the
// whole image.
void generateGrainThreaded(SxImageAlphaByte& image, float amount, float scale, int32_t seed);
// The same row generator with other noise settings (scale 20, period 10, the
// given octaves and persistence).
void renderValueNoiseRows(SxImageAlphaByte& image, float amount, float scale, int octaves, float persistence,
                          int32_t seed);
// Every byte trunc(noise2D(x, y) * 255) of a CoherentNoise with the seed, scale
// scale * scaleFactor, the period and trunc(octaves) octaves.
void renderNoiseTexture(SxImageAlphaByte& image, int32_t seed, float scale, float period, float octaves,
                        float scaleFactor);

// Adds (grain - 127) * strength to red, green and blue inside the box (clipped
// to the image; the whole image without one); alpha stays. Without a grain
// image one is made (generateGrainThreaded, then blurAlphaInterpolated with
// radius scale * 1.5); a given grain is read where it covers the image and
// counts as neutral 127 beyond.
void applyGrainRgba(SxImageRgbaBytes& image, const SxImageAlphaByte* grain, float amount, float scale, int32_t seed,
                    float strength, const PixelBox* box = nullptr);
// The grained value m = v + grain - 127 mixed with v: strength 1 gives m,
// strength 0 leaves v.
void applyGrainAlpha(SxImageAlphaByte& image, const SxImageAlphaByte* grain, float amount, float scale, int32_t seed,
                     float strength);

// ---- Texture offsets ----------------------------------------------------------

// Red, green and blue offset by texture - 127, then moved back towards the
// original pixel by 1 - amount (amount 0 restores it).
void addTextureToPixel(uint8_t* pixel, uint8_t texture, float amount);
// The same with one texture byte per colour channel.
void addChannelTexturesToPixel(uint8_t* pixel, uint8_t redTexture, uint8_t greenTexture, uint8_t blueTexture,
                               float amount);

// ---- Masks and points -----------------------------------------------------------

// Clears destination pixels just inside the edges of the source shape (bytes
// of 255) to noise-driven depths, scanning rows both ways and columns both
// ways; depths come from CoherentNoise at (x / scale, y / scale) times depth.
// Source and destination may be one image. Depth 0 changes nothing.
void roughenMaskEdges(const SxImageAlphaByte& source, SxImageAlphaByte& destination, int scale, int32_t seed,
                      double depth);

// A grid of spacing s over width x height plus a margin, each point moved by
// up to s / 2 either way with the shared random generator reseeded by the
// seed: trunc(height / s + 2) rows of trunc(width / s + 2) points, row by row.
std::vector<SxPoint> jitteredGridPoints(int width, int height, int spacing, int32_t seed);
