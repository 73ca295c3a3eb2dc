#pragma once

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Lightness-overlay recipes: a photo's lightness pushed by Overlay against
// blurred maps of its own lightness (local contrast and glow), with highlight
// protection, saturation gain and band-limited passes. D and S have one size
// (another size is refused, logged); blur radii scale with max(width,
// height) / 1024.

// ---- Per-pixel steps (out may not be P) -----------------------------------------
// Overlay of the lightness by q twice, protected where r is bright (r of 153
// or more leaves P as it is), saturation scaled.
void overlayLightnessPixel(uint8_t* out, const uint8_t* p, int q, int r, float opacity, float saturation);
// The inverted overlay of the lightness, weighted by P's brightness and by how
// far r lies above the middle.
void overlayInvertedLightnessPixel(uint8_t* out, const uint8_t* p, int q, int r, float opacity, float saturation);
// Overlay of P's colour by the grey q, protected like overlayLightnessPixel.
void overlayGreyPixel(uint8_t* out, const uint8_t* p, int q, int r, float opacity);
// Brightness −0.05 and contrast 0.55, in full where q is 0 or 255 and not at
// all at the middle.
void brightnessContrastByMaskPixel(uint8_t* out, const uint8_t* p, int q, float opacity);

// ---- Masks ----------------------------------------------------------------------------
// 255 where S's mean (r + g + b) / 3 lies in low..high, ramps of the given
// width on both sides, 0 beyond.
void luminanceBandMask(const SxImageRgbaBytes& s, SxImageAlphaByte& m, int low, int high, int width);
// The same with the band open at its top end (low <= mean < high) and only the
// upper ramp.
void luminanceBandMaskSoftTop(const SxImageRgbaBytes& s, SxImageAlphaByte& m, int low, int high, int width);

// ---- Recipes ----------------------------------------------------------------------------
void applyLightnessOverlays(SxImageRgbaBytes& d, const SxImageRgbaBytes& s, float a, float b, float saturation);
void applyInvertedLightnessOverlay(SxImageRgbaBytes& d, const SxImageRgbaBytes& s, float saturation);
void applyGreyOverlay(SxImageRgbaBytes& d, const SxImageRgbaBytes& s, float opacity);
// The overlays on a copy of S lightened by gamma 0.4 (exponent 0.9).
void applyLightnessOverlaysGamma(SxImageRgbaBytes& d, const SxImageRgbaBytes& s, float a, float b, float saturation);
// The gamma form, then a vivid light in the mid-tones and a squared multiply
// in the shadows.
void applyLightnessOverlaysBanded(SxImageRgbaBytes& d, const SxImageRgbaBytes& s, float a, float b, float saturation);
// S desaturated by 1 − colour, the gamma overlays, and a sharpened copy laid
// over everything but the darkest tones.
void applyDesaturatedLightnessOverlays(SxImageRgbaBytes& d, const SxImageRgbaBytes& s, float a, float b,
                                       float sharpenAmount, float colour);
// Soft Light of S against its own inverted, blurred grey: lifts the shadows.
void shadowSoftLight(SxImageRgbaBytes& d, const SxImageRgbaBytes& s);
