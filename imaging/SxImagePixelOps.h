#pragma once

#include "imaging/PixelBox.h"

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Pixel operations of the colour image. An optional box (inclusive edges)
// limits the area; the empty box means the whole image. Boxes the table of
// each operation does not clip must lie inside every image involved. Sources,
// masks and other images have at least the image's size over the area.

void clear(SxImageRgbaBytes& image);
void fill(SxImageRgbaBytes& image, uint32_t colour);
void fillRect(SxImageRgbaBytes& image, const PixelBox& box, uint32_t colour); // clipped
void clearRect(SxImageRgbaBytes& image, const PixelBox& box);
void invertColours(SxImageRgbaBytes& image);
void compositeOver(SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const PixelBox& box = emptyPixelBox);
void compositeOverWithOpacity(SxImageRgbaBytes& image, const SxImageRgbaBytes& source, float opacity,
                              const PixelBox& box = emptyPixelBox);
void compositeThroughMask(SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxImageAlphaByte& mask,
                          const PixelBox& box = emptyPixelBox);
// The box is clipped to the source image.
void compositeThroughMaskWithOpacity(SxImageRgbaBytes& image, const SxImageRgbaBytes& source,
                                     const SxImageAlphaByte& mask, float opacity, const PixelBox& box = emptyPixelBox);
void compositeThroughInverseMask(SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxImageAlphaByte& mask,
                                 const PixelBox& box = emptyPixelBox);
void fillColourThroughMask(SxImageRgbaBytes& image, uint32_t colour, const SxImageAlphaByte& mask,
                           const PixelBox& box = emptyPixelBox);
// The mask's pixel (x, y) lands on (x + offsetX, y + offsetY); the box is in
// mask coordinates (the whole mask when empty) and destinations outside the
// image are skipped.
void fillColourThroughMaskAt(SxImageRgbaBytes& image, uint32_t colour, const SxImageAlphaByte& mask, int32_t offsetX,
                             int32_t offsetY, const PixelBox& box = emptyPixelBox);
void fillColourThroughInverseMask(SxImageRgbaBytes& image, uint32_t colour, const SxImageAlphaByte& mask);
// Puts the image over the colour (e.g. opaque white before writing a JPEG).
void flattenOntoColour(SxImageRgbaBytes& image, uint32_t colour);
void multiplyAlphaBy(SxImageRgbaBytes& image, const SxImageRgbaBytes& source,
                     const PixelBox& box = emptyPixelBox); // clipped
void multiplyAlphaByMask(SxImageRgbaBytes& image, const SxImageAlphaByte& mask);
void blendTowards(SxImageRgbaBytes& image, const SxImageRgbaBytes& other, float amount);
void blendTowardsThroughMask(SxImageRgbaBytes& image, const SxImageRgbaBytes& other, const SxImageAlphaByte& mask,
                             float amount);
void blendTowardsColour(SxImageRgbaBytes& image, uint32_t colour, float amount);
void fadeAlpha(SxImageRgbaBytes& image, float amount, const PixelBox& box = emptyPixelBox);
void fadeAlphaTowardsOpaque(SxImageRgbaBytes& image, float amount);
void premultiplyInPlace(SxImageRgbaBytes& image);
void unpremultiplyInPlace(SxImageRgbaBytes& image);
// For premultiplied pixels stored alpha, blue, green, red: gives straight
// alpha, red, green, blue.
void unpremultiplyReversedInPlace(SxImageRgbaBytes& image);
// Alpha, red, green, blue to red, green, blue, alpha in memory (the order
// GPU textures expect) and back.
void swapToRgbaOrder(SxImageRgbaBytes& image);
void swapToArgbOrder(SxImageRgbaBytes& image);
