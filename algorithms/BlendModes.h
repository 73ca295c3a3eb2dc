#pragma once

#include "imaging/PixelBox.h"

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// The classic blend modes: a first source A combined with a second source B
// (or a colour word K, or a mask M) into a destination D, each with its own
// byte arithmetic, branch rule, amount and way of landing in D (replace, mix,
// or composite over). Pixels are bytes alpha, red, green, blue; images read as
// transparent black outside their extent. The loop runs over A's extent (or
// the box, inclusive edges) unless an operation says otherwise; a destination
// that does not cover the loop is refused (logged) and left alone.

// ---- Colour images --------------------------------------------------------------
void colorBlendOntoBase(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b);
void colorBlend(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b);
void hueBlend(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b);
void screenBlend(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b);
void screenBlendColour(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, uint32_t colour);
void overlayBlendOpacity(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float t);
void softLightBlend(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                    const PixelBox* box = nullptr);
// Loops over D's extent.
void lightenBlend(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float t);
void darkenBlend(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b);
// Loops over D's extent.
void darkenBlendOpacity(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float t);
void normalBlend(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b);
void colourDodgeBlend(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b);
void colourBurnBlend(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float t);
// The box is clipped to A's extent and the clipped box written back.
void colourBurnByMask(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageAlphaByte& m, float t,
                      PixelBox* box = nullptr);
void linearBurnBlend(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b);
void multiplyBlend(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                   const PixelBox* box = nullptr);
void multiplyColourMasked(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageAlphaByte& m, uint32_t colour);
void multiplyByMask(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageAlphaByte& m, float t);
// Pixels where the gate (when given) is 0 are left alone.
void multiplyByMaskGated(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageAlphaByte& m,
                         const SxImageAlphaByte* gate, float t);
// Loops over D's extent; D multiplied by A where the mask is not 0.
void multiplyInPlaceMasked(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageAlphaByte& m, float t);
void vividBlend(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b);
void vividScreenBlendGrey(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float t);
// Loop over B's extent.
void softDodgeBlend(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b);
void reflectBlend(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b);
// A decides the branch; a B of another size is read scaled to A.
void overlayBlendRgba(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                      const PixelBox* box = nullptr);
void overlayBlendRgbaOpacity(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float t,
                             const PixelBox* box = nullptr);
void overlayBlendRgbaMasked(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b,
                            const SxImageAlphaByte& m, const PixelBox* box = nullptr);
void overlayColourMasked(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageAlphaByte& m, uint32_t colour,
                         const PixelBox* box = nullptr);
// Loops over D's extent; the alpha is how far B's grey lies from level.
void hardLightBlendLevel(SxImageRgbaBytes& d, const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float t, int level);

// ---- Alpha images -------------------------------------------------------------------
void screenBlendAlpha(SxImageAlphaByte& d, const SxImageAlphaByte& a, const SxImageAlphaByte& b);
void overlayBlendAlpha(SxImageAlphaByte& d, const SxImageAlphaByte& a, const SxImageAlphaByte& b);
// Loops over D's extent.
void lightenBlendAlpha(SxImageAlphaByte& d, const SxImageAlphaByte& a, const SxImageAlphaByte& b, float t);
void multiplyBlendAlpha(SxImageAlphaByte& d, const SxImageAlphaByte& a, const SxImageAlphaByte& b);
void hardLightBlendAlpha(SxImageAlphaByte& d, const SxImageAlphaByte& a, const SxImageAlphaByte& b,
                         const PixelBox* box = nullptr);

// ---- Single pixels (4-byte buffers; colours are colour words) -------------------------
void dodgePixelByColour(uint8_t* out, const uint8_t* p, uint32_t colour);
void dodgePixelByAlpha(uint8_t* out, const uint8_t* p, uint32_t colour);
// The dodge (burn) of P by Q mixed into the buffer by Q's alpha.
void dodgeFadedByAlpha(uint8_t* buffer, const uint8_t* p, const uint8_t* q);
void burnFadedByAlpha(uint8_t* buffer, const uint8_t* p, const uint8_t* q);
void overlayPixelByColour(uint8_t* p, uint32_t colour1, uint32_t colour2);
void overlayPixelByGrey(uint8_t* p, uint32_t colour, int grey);
