#pragma once

#include "imaging/PixelBox.h"
#include "imaging/SxArgbColor.h"
#include "imaging/SxPoint.h"

class SxImageAlphaByte;
class SxImageRgbaBytes;

// A soft, offset shadow of a shape laid onto a colour image: the shape (a
// mask, or the image's own alpha) is softened by two box blurs of half the
// blur, moved by the offset and composited in the shadow colour, whose alpha
// is scaled by the softened coverage.

// Over the image, from the mask's box (or the whole mask).
void dropShadowFromMask(SxImageRgbaBytes& image, const SxImageAlphaByte& mask, SxArgbColor colour, float blur,
                        float offsetX, float offsetY, const PixelBox* box);
// The image laid over the shadow of its own alpha.
void dropShadowBehind(SxImageRgbaBytes& image, SxArgbColor colour, float blur, float offsetX, float offsetY);
// Over the image, the mask read at (x + point - offset); the caller's mask
// is not changed.
void dropShadowAtPoint(SxImageRgbaBytes& image, const SxImageAlphaByte& mask, SxArgbColor colour, float blur,
                       float offsetX, float offsetY, SxPoint point);
