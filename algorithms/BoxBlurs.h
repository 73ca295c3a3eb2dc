#pragma once

#include "imaging/PixelBox.h"
#include "imaging/SxSmartPtr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Mean-type blurs: box means with running sums, an alpha-weighted colour box,
// a stack blur, a raised-cosine blur of float grey images and blurs of
// fractional radius mixed from two whole radii. The box and stack blurs cost
// the same per pixel whatever the radius. Windows are clipped to the image
// and averaged over the pixels inside it, so edges are never extended.
//
// All take the source first; the destination may be the source. Images of
// different sizes are blurred over the area both cover.

// A plain grey image of floats, row stride = width.
struct GreyFloatImage
{
    GreyFloatImage() = default;
    GreyFloatImage(int32_t w, int32_t h) : pixels(size_t(w) * size_t(h), 0.0f), width(w), height(h) {}
    float* getRow(int32_t y) { return pixels.data() + size_t(y) * size_t(width); }
    const float* getRow(int32_t y) const { return pixels.data() + size_t(y) * size_t(width); }

    std::vector<float> pixels;
    int32_t width = 0;
    int32_t height = 0;
};

// A plain grey image of unsigned 16-bit values, row stride = width.
struct Grey16Image
{
    Grey16Image() = default;
    Grey16Image(int32_t w, int32_t h) : pixels(size_t(w) * size_t(h), 0), width(w), height(h) {}
    uint16_t* getRow(int32_t y) { return pixels.data() + size_t(y) * size_t(width); }
    const uint16_t* getRow(int32_t y) const { return pixels.data() + size_t(y) * size_t(width); }

    std::vector<uint16_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
};

// The source's pixels at the same positions of the destination, over the
// area both cover.
void copyGrey16Image(Grey16Image& destination, const Grey16Image& source);

// A new image with a copy of the pixels; null when it cannot be had.
SxRef<SxImageAlphaByte> cloneAlphaImage(const SxImageAlphaByte& image);

// Box means of radius trunc(radius + 0.5); a radius below 1 copies. Each
// output is the truncated mean of its window.
void boxBlurRgba(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius);
// Colour weighted by alpha (a window without any opacity gives transparent
// black); alpha is the plain mean.
void boxBlurRgbaAlphaWeighted(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius);
// With a box (inclusive edges, clipped to both images) only the box is
// written; its edges still average the pixels outside it.
void boxBlurAlpha(const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius,
                  const PixelBox* box = nullptr);
void boxBlurGrey16(const Grey16Image& source, Grey16Image& destination, float radius, const PixelBox* box = nullptr);
// Never copies: the radius is at least 1. Writes the box clipped to the
// destination, or the whole common area.
void boxBlurGreyFloat(const GreyFloatImage& source, GreyFloatImage& destination, float radius,
                      const PixelBox* box = nullptr);
// Weights (cos(k / (r + 1) * 3.141592) + 1) / 2 along each axis, normalised
// over the pixels inside the image. Costs O(r) per pixel.
void cosineBlurGreyFloat(const GreyFloatImage& source, GreyFloatImage& destination, float radius,
                         const PixelBox* box = nullptr);

// Triangular weights r + 1 - |i| along each axis with the border repeated;
// r = trunc(radius), below 1 copies.
void stackBlurRgba(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius);

// Below 3 the two neighbouring whole radii mixed by the fraction; from 3 two
// box passes of half the radius.
void blurRgbaFractional(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius);
void blurAlphaFractional(const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius);
// The fractional blurs at the two neighbouring whole radii mixed by the
// fraction, so the result changes smoothly with the radius.
void blurRgbaInterpolated(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float radius);
void blurAlphaInterpolated(const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius);

// destination = (source * k + destination * (256 - k) + 127) >> 8 with
// k = trunc(amount * 256), over the area both cover.
void blendAlphaImages(SxImageAlphaByte& destination, const SxImageAlphaByte& source, float amount);
