#pragma once

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Compositions of whole images: soft focus, soft light of an image or of a
// colour through a mask, a glow of the bright areas, a four-image blend
// steered by a mask, and placing an image or a colour through a mask at a
// position. Colour images are bytes alpha, red, green, blue; colours are
// colour words. Calling thread only.

// Soft light of a top channel value over a base value, in whole numbers and
// applied three times over, which gives the stronger response the finishes
// want: softLight(softLight(softLight(base, top), top), top).
int tripleSoftLight(int base, int top);

// Every pixel of the base image's size: red, green and blue the triple soft
// light of the top over the base (transparent black where either image ends),
// alpha the top's. Written into the destination where it has the pixel.
void softLightImages(SxImageRgbaBytes& destination, const SxImageRgbaBytes& base, const SxImageRgbaBytes& top);

// The triple soft light of mid grey with the colour put over it, the colour's
// alpha scaled by the mask byte (mask * alpha >> 8; 0 where the mask ends);
// alpha the image's. Where the mask is 0 only the soft light of mid grey
// remains, which leaves the image nearly as it was.
void softLightColourThroughMask(SxImageRgbaBytes& destination, const SxImageRgbaBytes& image,
                                const SxImageAlphaByte& mask, uint32_t colour);

// The per-pixel soft-focus composite of a blurred image and its sharp
// original: the sharp pixel is moved halfway (by the blurred alpha) towards
// the overlay of the blurred over the sharp, the blurred image takes that
// (keeping its alpha), is moved back towards the sharp original by the mix and
// is then given the duotone tint. The blurred image receives the result; the
// sharp one is used as scratch.
void softFocusComposite(SxImageRgbaBytes& blurred, SxImageRgbaBytes& sharp, float mix, uint32_t tint,
                        float tintAmount);
// The soft-focus finish: brightness lift * .25 and contrast lift * .45, then
// the composite of a box blur of the given radius over the result with the
// mix 1 - mix.
void softFocusTint(SxImageRgbaBytes& image, uint32_t tint, float tintAmount, float blurRadius, float mix, float lift);

// A glow of the glow colour where the image is bright (mean / 255 from
// 1 - 2 width up to 1 - width, full above), spread by three box blurs of
// radius * .5 + 1 and put over the image with the opacity. The glow goes onto
// the image; the destination is not written.
void addBrightAreaGlow(SxImageRgbaBytes& destination, SxImageRgbaBytes& image, uint32_t glowColour, float width,
                       float radius, float opacity);

// A gradient of four images by the mask value x = mask / 255: below .25 the
// first with the image at .25 over it at opacity 4x, up to .5 the image at .25
// with the one at .5 over it at (x - .25) * 4, from .5 the image at .5 with
// the one at 1 over it at (x - .5) * 2. The result goes into the first image;
// all five have its size.
void blendFourImagesByMask(SxImageRgbaBytes& image, const SxImageRgbaBytes& atOne, const SxImageRgbaBytes& atHalf,
                           const SxImageRgbaBytes& atQuarter, const SxImageAlphaByte& mask);

// The image, resized to width x height (area average) when it has another
// size, put over the destination with its top-left corner at the position;
// only the part that overlaps the destination is written.
void placeImageAt(SxImageRgbaBytes& destination, const SxImageRgbaBytes& image, int width, int height, float x,
                  float y);
// The colour put over the destination through the mask, resized the same way:
// its alpha scaled by each mask byte.
void stampColourThroughMaskAt(SxImageRgbaBytes& destination, const SxImageAlphaByte& mask, uint32_t colour, int width,
                              int height, float x, float y);
