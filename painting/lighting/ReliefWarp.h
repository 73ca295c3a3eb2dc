#pragma once

#include "imaging/PixelBox.h"
#include "imaging/SxPoint.h"

#include <juce_core/juce_core.h>

class SxImageRgbaBytes;
class SxMaterial;
struct FloatGrayImage;

// Makes a flat image look raised by its relief: each pixel is fetched from a
// point pulled towards a centre in proportion to the height there, as if high
// parts stood nearer a viewer above the centre. Only the material's warp
// amount and working scale are read.

// About the image centre, on the calling thread.
void perspectiveWarp(SxImageRgbaBytes& image, const FloatGrayImage& heightMap, const SxMaterial& material);
// About the given centre, in row bands on worker threads.
void perspectiveWarpBanded(SxImageRgbaBytes& image, const FloatGrayImage& heightMap, const SxMaterial& material,
                           SxPoint centre);
// One box (edges truncated, inclusive) of the banded warp, sampling source.
void perspectiveWarpRows(const SxImageRgbaBytes& source, SxImageRgbaBytes& image, const FloatGrayImage& heightMap,
                         const SxMaterial& material, SxPoint centre, const PixelBox& box);
// Moves (x, y) as perspectiveDisplace does, about centre, kept inside the map.
void perspectiveDisplaceTowards(float& x, float& y, SxPoint centre, const FloatGrayImage& heightMap, float amount);

// One band of the banded warp; it owns nothing.
class PerspectiveThread : public juce::Thread
{
public:
    PerspectiveThread(const SxImageRgbaBytes& source, SxImageRgbaBytes& image, const FloatGrayImage& heightMap,
                      const SxMaterial& material, SxPoint centre, const PixelBox& box);
    ~PerspectiveThread() override;
    void run() override;

private:
    const SxImageRgbaBytes& source;
    SxImageRgbaBytes& image;
    const FloatGrayImage& heightMap;
    const SxMaterial& material;
    SxPoint centre;
    PixelBox box;
};
