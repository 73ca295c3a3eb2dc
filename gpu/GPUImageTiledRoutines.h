#pragma once

#include "gpu/GPUImageOutput.h"

#include <cstdint>

class SxImageRgbaBytes;
class SxImageAlphaByte;

// The entry points through which the rest of the program runs GPU filters
// over an image of any size: each builds its filter per tile (padded so that
// tiles meet without seams, one pass when the image fits one tile) and writes
// the result back into the caller's image. Each returns false, logged, with
// the image unchanged when a GPU step failed. They bracket their own use of
// the shared context and take no lock.

// Which routine a tile edge is asked for.
enum class GpuTiledRoutine
{
    applyFilter,
    bilateral,
    singlePassBilateral,
    gaussian,
    boxBlur,
    motionBlur,
    unsharpMask,
    localContrast,
    saturateContrastGamma,
    anisotropic,
    labConversion
};

// The tile edge of a routine for a GPU texture limit M and P processors:
// 2000 at most (1000 for the bilateral routines), capped by M or 0.95 M;
// some routines drop to 768 or 1000 on one processor. The box blur's 4096 is
// kept within M like the others.
int gpuRoutineTileEdge(GpuTiledRoutine routine, int maxTextureSize, int processorCount);
// The same on this GPU and machine, capped by the tile-limit setting. Context in use.
int gpuCurrentTileEdge(GpuTiledRoutine routine);

// The box blur's set-up radius: radius x spread below 1, else the radius.
float boxBlurSetUpRadius(float radius, float spread);

// How gpuResizeImage cuts a resize by the factor k: source and destination
// tile edges and the destination overlap (20 source pixels, growing only).
struct ResizeTilePlan
{
    int sourceEdge = 0;
    int destinationEdge = 0;
    int overlap = 0;
};
ResizeTilePlan resizeTilePlan(float k, int tileLimit);

// Runs a chain the caller built and set up (first node fed, last node read)
// over every tile, reusing it; tiles are at most min(2000, 0.95 M) and the
// tile limit (0: none). The overlap pads the tiles; 0 or less pastes plain
// tiles. The chain stays the caller's.
bool gpuApplyFilterTiled(SxImageRgbaBytes& image, GPUImageOutput& first, GPUImageOutput& last, float overlap,
                         int tileLimit);
// A copy through the GPU, untiled; serialised by gpuRenderLock.
bool gpuPassThroughImage(SxImageRgbaBytes& image);
bool gpuBilateralBlur(SxImageRgbaBytes& image, float radius, float rangeSigma, float multiply);
bool gpuSinglePassBilateralBlur(SxImageRgbaBytes& image, float radius, float rangeSigma, float multiply, int passCount);
// The blur the shading and bevel code call; its cost does not grow with the radius.
bool gpuGaussianBlurRgba(SxImageRgbaBytes& image, float radius);
// The mask blurred through its colour twin; only the mask bytes change.
bool gpuGaussianBlurAlpha(SxImageAlphaByte& mask, float radius);
// Radius below 1: radius x spread.
bool gpuBoxBlur(SxImageRgbaBytes& image, float radius, float spread, int passCount);
bool gpuMotionBlur(SxImageRgbaBytes& image, float length, float angle);
// The image takes the new size; resize type 2 keeps hard pixels when enlarging.
bool gpuResizeImage(SxImageRgbaBytes& image, float width, float height, int resizeType);
bool gpuUnsharpMask(SxImageRgbaBytes& image, float radius, float intensity);
// Sharpened in the Lab of the colour conversions, one amount per Lab channel.
bool gpuUnsharpMaskLab(SxImageRgbaBytes& image, float radius, float red, float green, float blue);
// Contrast against an eighth-size blurred copy.
bool gpuLocalContrast(SxImageRgbaBytes& image, float radius, float intensity);
bool gpuSaturateContrastGamma(SxImageRgbaBytes& image, float saturation, float contrast, float gamma);

// A framebuffer with a new linear texture of the size attached, cleared to
// transparent black; framebuffer 0 is bound afterwards. Context in use.
void createClearedFramebufferTexture(GLuint& framebuffer, GLuint& texture, float width, float height);
// Rows of rowPitch bytes into the image, all of them or first..last inclusive.
void copyBufferIntoImage(SxImageRgbaBytes& image, const uint8_t* buffer, int rowPitch);
void copyBufferRowsIntoImage(SxImageRgbaBytes& image, const uint8_t* buffer, int rowPitch, int firstRow, int lastRow);
