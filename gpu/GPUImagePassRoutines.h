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
