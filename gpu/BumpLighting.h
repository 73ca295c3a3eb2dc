#pragma once

#include "gpu/GPUImageInput.h"
#include "gpu/GPUImageTiling.h"
#include "imaging/PixelBox.h"

#include <juce_core/juce_core.h>

#include <vector>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// The two fragment texts of the pass, stored enciphered; the pass deciphers
// the one it needs at each set-up and puts swizzlePrelude in front. The plain
// text lights a tile by a height map of the image's size (cut to the same
// tile); the scaled text tiles a height map of another size across the image,
// one height texel per bumpMapTextureScale image pixels, so that a small
// canvas texture repeats seamlessly over a large painting.
extern const juce::String kGPUImageBumpLightingFragmentShaderString;
extern const juce::String kGPUImageBumpLightingScaledFragmentShaderString;

// The geometry and uniforms of one run, worked out before any GPU work.
struct BumpLightingPlan
{
    struct Tile
    {
        PixelBox padded; // the part of the image drawn (the tile and its overlap)
        TileMargins margins;
        GPUVec2 bumpMapOffset;   // the padded tile's top-left when the whole height map is bound
        GPUImageSize heightSize; // the bound height texture: the cut tile or the whole map
    };

    bool scaledText = false; // the height map's size differs from the image's
    bool oneTile = false;    // the image is drawn whole, with no copy
    float depth = 0.0f;      // the effective depth d
    float normalizedHeight = 0.0f;
    float lightNormal[3] = {0.0f, 0.0f, 1.0f};
    std::vector<Tile> tiles; // columns outer, rows inner
};

// Lit tiles overlap by this many pixels so that the slopes at a tile's edge
// see their neighbours.
constexpr int bumpLightingOverlap = 20;

// Tile edge: min(2000, the maximum texture size), lowered so that a padded
// tile fits one texture. The light comes from an SxLight built from the
// degrees; d = depth x (max(w, h) / 1024 + 1) x 0.5 x 0.4, and
// normalizedHeight = 10 / d with d taken as at least 0.001.
BumpLightingPlan planBumpLighting(int imageWidth, int imageHeight, int heightWidth, int heightHeight,
                                  int maxTextureSize, float azimuthDegrees, float elevationDegrees, float depth);

// Shades every pixel of the colour image from the slopes of the height map
// under one directional light (azimuth and elevation in degrees, in SxLight's
// convention), in place. scale is the image pixels per height texel of a
// height map of another size; lightAdjust and shadowAdjust weigh the lit and
// the shaded side. Alpha is kept. False, logged, when the GPU work failed; the
// image is then unchanged. An empty image or height map changes nothing.
bool renderBumpLighting(SxImageRgbaBytes& colour, const SxImageAlphaByte& heightMap, float scale, float azimuthDegrees,
                        float elevationDegrees, float depth, float lightAdjust, float shadowAdjust);

// The canvas and bristle lighting of the painting effects: a light low over
// the upper left (azimuth -45, elevation 55).
bool applyGpuLighting(SxImageRgbaBytes& colour, const SxImageAlphaByte& heightMap, float scale, float depth,
                      float lightAdjust, float shadowAdjust);
