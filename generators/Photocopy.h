#pragma once

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// The photocopy look: dark edges and lines stay, flat areas turn white. A
// narrow and a wide recursive Gaussian of the lightness are compared; where
// the narrow one is clearly darker the pixel is drawn dark, elsewhere it is
// pushed towards white. The blurs cost the same whatever their radius.
//
// maskRadius sets the wide blur, sharpness (0..1) the narrow one (0.9 and
// above give its smallest radius), whiteFraction the share of the light side
// that becomes pure white. Source and destination must have the same size;
// nothing happens when they do not. They may be one image.

// Destination red, green and blue = the grey result; alpha = the source's.
void photocopyRgba(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float maskRadius, float sharpness,
                   float whiteFraction);
void photocopyRgbaToAlpha(const SxImageRgbaBytes& source, SxImageAlphaByte& destination, float maskRadius,
                          float sharpness, float whiteFraction);
void photocopyAlpha(const SxImageAlphaByte& source, SxImageAlphaByte& destination, float maskRadius, float sharpness,
                    float whiteFraction);

// The fourth-order recursive Gaussian's constants for a standard deviation:
// causal and anti-causal numerators, the shared denominators, and the edge
// corrections that make the filters start as if the edge sample went on
// for ever. Each array holds five values.
void computeIirGaussianConstants(double sigma, double* nP, double* nM, double* dP, double* dM, double* bdP,
                                 double* bdM);

// destination[k * step] = causal[k] + antiCausal[k], clamped to 0..255 and
// truncated, for k below count.
void sumIirPassesToBytes(const double* causal, const double* antiCausal, uint8_t* destination, int32_t step,
                         int32_t count);
