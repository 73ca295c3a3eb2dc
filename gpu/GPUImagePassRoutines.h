#pragma once

class SxImageRgbaBytes;

// Whole-image conversions between colour and the Lab of the colour filters,
// in place, tile by tile (4000 pixels, 2000 on one processor, never more
// than the GPU takes; no overlap, each pixel converts alone). False, logged,
// when a GPU step failed, with the image unchanged.
bool gpuRgbToLabTiled(SxImageRgbaBytes& image);
bool gpuLabToRgbTiled(SxImageRgbaBytes& image);

class SxImageAlphaByte;

// Repeated passes of one filter over the whole image, in place, through
// gpuApplyFilterTiled; tiles are padded by the passes' whole reach (at least
// what the member's scale-based overlap gives). False, logged, on a GPU failure.
//
// Diffusion: each pass gives every pixel the colour of itself or one of its
// eight neighbours "diffuse" pixels away, picked at random from the seed and
// the pass (the pick depends on the pixel's place in its tile).
bool gpuDiffuseRgba(SxImageRgbaBytes& image, float diffuse, int passCount, float seed);
// Each pass gives every pixel the colour of its 3 x 3 neighbourhood nearest
// the neighbourhood's mean.
bool gpuNeighbourhoodRgba(SxImageRgbaBytes& image, int passCount);
// Each pass averages every pixel with its four neighbours (itself twice).
bool gpuMultiPassRgba(SxImageRgbaBytes& image, int passCount);

// The same on a one-byte image, run on its grey colour twin.
bool gpuDiffuseAlpha(SxImageAlphaByte& image, float diffuse, int passCount, float seed);
bool gpuNeighbourhoodAlpha(SxImageAlphaByte& image, int passCount);
bool gpuMultiPassAlpha(SxImageAlphaByte& image, int passCount);

// Jitter passes guided by an edge map (the image's size; where it is smaller
// its uncovered part reads as 0): each pass moves colour by up to the jitter
// radius, picked at random from the seed and the pass, and only between
// places whose edge-map values differ by at most the edge difference.
// Style 0 moves in any direction, style 1 in streaks along one axis (across,
// then down), every other style mixes half and half. False, logged, on a GPU
// failure.
bool gpuEdgeJitterStyledRgba(SxImageRgbaBytes& image, const SxImageAlphaByte& edgeMap, float jitterRadius,
                             float edgeDifference, float seed, int passCount, int style);
// Moves colour only within areas of one edge-map value.
bool gpuEdgeJitterRgba(SxImageRgbaBytes& image, const SxImageAlphaByte& edgeMap, float jitterRadius, float seed,
                       int passCount);
bool gpuEdgeJitterStyledAlpha(SxImageAlphaByte& image, const SxImageAlphaByte& edgeMap, float jitterRadius,
                              float edgeDifference, float seed, int passCount, int style);
bool gpuEdgeJitterAlpha(SxImageAlphaByte& image, const SxImageAlphaByte& edgeMap, float jitterRadius, float seed,
                        int passCount);

// Roughens a mask's edges: the mask is blurred by the radius, then the level
// at which it turns on moves with the edge source (a noise image of the mask's
// size) times the edge scale, the seed turning the same source into another
// pattern; the alternative displaces the blurred mask along the source
// instead. Scale 0 gives the blurred mask sharpened.
bool gpuRoughenEdgesAlpha(SxImageAlphaByte& image, const SxImageAlphaByte& edgeSource, float edgeScale, float seed,
                          float blurRadius, bool alternative);
// Blurred and roughened by the first source, then blurred by the second radius
// and roughened again by the second source.
bool gpuRoughenEdgesTwoStageAlpha(SxImageAlphaByte& image, const SxImageAlphaByte& firstSource,
                                  const SxImageAlphaByte& secondSource, float edgeScale, float seed,
                                  float firstBlurRadius, float secondBlurRadius);
