#pragma once

#include "imaging/PixelBox.h"

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Blends of A with B whose outcome a mask M limits (rules as in
// BlendModes.h: loops over A's extent or the box, transparent black outside
// an image, a destination that does not cover the loop refused).

// Soft Light with a gain that grows in A's shadows; t mixes the first stage
// (0) with the second (1). The alpha is B's.
void softLightWeighted(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float t);

// The vivid family: burn and dodge of A by B (grey B in the grey forms) mixed
// into D by alpha B, then laid over A through the mask (mask 0 gives A).
void vividLightMasked(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                      const SxImageAlphaByte& m);
void vividLightGreyMasked(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                          const SxImageAlphaByte& m, float t);
// The vivid mix's hue and saturation with a lightness mixed from the burn
// and dodge by B's grey.
void vividLightnessGreyMasked(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                              const SxImageAlphaByte& m);
void burnGreyMasked(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                    const SxImageAlphaByte& m);
void dodgeGreyMasked(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                     const SxImageAlphaByte& m);

// Hard Light of A against B's luminance, over D, then back towards A where
// the mask is low.
void hardLightLuminanceMasked(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                              const SxImageAlphaByte& m, const PixelBox* box = nullptr);
// A × B (squared in the first form) mixed into D by m × alpha B × t / 65535.
void multiplySquaredMasked(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                           const SxImageAlphaByte& m, float t, const PixelBox* box = nullptr);
void multiplyMasked(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                    const SxImageAlphaByte& m, float t, const PixelBox* box = nullptr);
