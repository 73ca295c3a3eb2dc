#pragma once

#include "imaging/SxArgbColor.h"

#include <vector>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Palette extraction and posterizing through libimagequant. The program's
// images hold A,R,G,B bytes; the quantizer reads R,G,B,A rows with gamma
// 0.45455. Every palette colour reported here is the quantizer's rounded 8-bit
// colour, i.e. the colour as the photo shows it, with alpha 255.
using PaletteList = std::vector<SxArgbColor>;

// Up to colourCount colours found in the image (not changed). Images of 500
// or more pixels on a side are reduced to a 250 x 250 nearest-neighbour sample
// first. With sort, the list is ordered by ascending red + green + blue.
// Speed runs from 1 (slowest, best) to 10 (fastest).
PaletteList extractPalette(const SxImageRgbaBytes& image, int colourCount, bool sort, int speed);

// Remaps the image in place to a palette of up to colourCount colours computed
// from a (bilinear) sample of it; each pixel keeps its own alpha byte. When an
// index image of the image's size is given it receives each pixel's palette
// index. An empty list means no palette was found and the image is unchanged.
PaletteList posterizeRgba(SxImageRgbaBytes& image, int colourCount, bool dither, SxImageAlphaByte* indexImage);

// As posterizeRgba, with the palette computed from another image.
PaletteList posterizeRgbaWithSample(SxImageRgbaBytes& image, int colourCount, bool dither,
                                    const SxImageRgbaBytes& sampleSource);

// Posterizes a grey mask in place to up to colourCount grey levels.
void posterizeGrey(SxImageAlphaByte& mask, int colourCount, bool dither);

// Remaps the image in place to the given colours (alpha of the list ignored,
// each pixel keeps its own alpha). Colours reported by extractPalette map back
// to themselves.
void remapToPalette(SxImageRgbaBytes& image, const PaletteList& palette, bool dither);

// The exchange sort used by extractPalette: ascending by red + green + blue;
// order among equal sums is whatever the exchanges leave.
void sortPaletteByBrightness(PaletteList& palette);
