#pragma once

#include "imaging/PixelBox.h"
#include "imaging/Resampling.h"

#include <array>
#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;

namespace juce
{
template <typename ValueType> class Point;
} // namespace juce

// Sampling and resampling of the colour and the alpha image.

// ---- Colour image -------------------------------------------------------------------
// The colour at a fractional position clamped into the image (ResampleMode
// 0 nearest, 1 bilinear, 2 cubic, others the smoother cubic blend).
uint32_t sampleAt(const SxImageRgbaBytes& image, float x, float y, ResampleMode mode);
// Maps sourceBox of source onto destBox of the image (clipped to the image);
// pixels outside destBox are untouched. Equal sizes are a blit.
void resampleFrom(SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const PixelBox& sourceBox,
                  const PixelBox& destBox, ResampleMode mode);
// Copies sourceBox so that its top-left corner lands at destination, clipped
// to both images.
void blitFrom(SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const PixelBox& sourceBox,
              juce::Point<float> destination);
// Unclipped row copies: the box must lie inside the source and the copy
// inside the image.
void copyRectFrom(SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const PixelBox& sourceBox,
                  juce::Point<float> destination);
void copyRectFromAlpha(SxImageRgbaBytes& image, const SxImageAlphaByte& source, const PixelBox& sourceBox,
                       juce::Point<float> destination);
// Replaces the pixels by the whole image resampled to the new size; mode 50
// gives the new size with all pixels 0.
void resizeInPlace(SxImageRgbaBytes& image, int32_t newWidth, int32_t newHeight, ResampleMode mode);
// Keeps the part of the image inside the box (inclusive edges, clipped to the
// image; an empty box keeps everything), resampled with the mode at its own
// size. A box with its edges the wrong way round changes nothing and gives
// false.
bool cropInPlace(SxImageRgbaBytes& image, const PixelBox& box, ResampleMode mode);
// Becomes the box's size, showing the image scaled to cover the box, centred.
void scaleToCoverInPlace(SxImageRgbaBytes& image, const PixelBox& box, ResampleMode mode);
// Shrinks (never enlarges) to the largest size of the image's aspect that
// fits the box.
void shrinkToFitBox(SxImageRgbaBytes& image, const PixelBox& box);
void shrinkToBoxSize(SxImageRgbaBytes& image, const PixelBox& box);
// Fills the whole image with the tile repeated at the given scale, bilinear.
void fillTiledFrom(SxImageRgbaBytes& image, const SxImageRgbaBytes& tile, float scale);
// Draws a frame of nine pieces (top-left, top, top-right, left, centre,
// right, bottom-left, bottom, bottom-right; the centre may be null) scaled
// by scale into box.
void drawNineSliceFrame(SxImageRgbaBytes& image, const std::array<const SxImageRgbaBytes*, 9>& pieces, float scale,
                        const PixelBox& box);

// ---- Alpha image --------------------------------------------------------------------
// The byte at a fractional position: mode 0 and 3 the pixel, 1 bilinear in
// 1/256 steps (rows clamped; x must lie in 0..width − 1), others cubic.
uint8_t sampleAt(const SxImageAlphaByte& image, float x, float y, ResampleMode mode);
// Maps sourceBox of source onto destBox of the image (clipped to the image);
// both boxes are taken as whole numbers. Equal sizes are a blit.
void resampleFrom(SxImageAlphaByte& image, const SxImageAlphaByte& source, const PixelBox& sourceBox,
                  const PixelBox& destBox, ResampleMode mode);
// Copies sourceBox so that its top-left corner lands at destination, clipped
// to both images.
void blitFrom(SxImageAlphaByte& image, const SxImageAlphaByte& source, const PixelBox& sourceBox,
              juce::Point<float> destination);
// Replaces the bytes by the whole image resampled to the new size; mode 50
// gives the new size with all bytes 0.
void resizeInPlace(SxImageAlphaByte& image, int32_t newWidth, int32_t newHeight, ResampleMode mode);
// Fills the whole image with the tile repeated at the given scale, starting
// at offset, wrapping around.
void fillTiledFrom(SxImageAlphaByte& image, const SxImageAlphaByte& tile, float scale, juce::Point<float> offset);
