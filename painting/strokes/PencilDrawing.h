#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class SxImageAlphaByte;
class SxImageRgbaBytes;
class SxStroke;

// Pencil drawings of a photo painted with SxPencilBrush, and the tone and
// line images a pencil look is prepared from.

// Short straight strokes on a grid turned by the photo's tone, then hatching
// along its dark lines (count is also the hatch density). The strokes are all
// made from the unpainted photo, also when the destination is the photo.
void drawPencilSketch(const SxImageRgbaBytes& photo, SxImageRgbaBytes& destination, int count, int seed, float size,
                      float variation, float diameter, float angleOffset, float textureStrength,
                      const SxImageAlphaByte* texture, float textureScale);
// The hatching of drawPencilSketch alone.
void drawPencilHatching(const SxImageRgbaBytes& photo, SxImageRgbaBytes& destination, int density, int seed,
                        float diameter, float textureStrength, const SxImageAlphaByte* texture, float textureScale);
// Line hatching of the photo worked out at the size that fits 1500 × 1500
// (plus one pixel each way), scaled back to the photo and all in colour.
// Strokes are appended to the list.
void makePencilLineStrokes(const SxImageRgbaBytes& photo, std::vector<SxStroke>& strokes, int density, int seed,
                           float diameter, uint32_t colour, float lineStrength);
// The strokes of makePencilLineStrokes painted onto the destination.
void drawPencilLines(const SxImageRgbaBytes& photo, SxImageRgbaBytes& destination, int density, int seed,
                     float diameter, float textureStrength, const SxImageAlphaByte* texture, float textureScale,
                     uint32_t colour, float lineStrength);

// The sketch tone: the grey divided by its blur, inverted and contrasted, so
// edges and shadows come out bright; blurred when blur > 0, multiplied by the
// mask when there is one. The destination keeps its size; a grey or mask of
// another size is refused (logged) and the destination left alone.
void sketchFromGrey(const SxImageAlphaByte& grey, SxImageAlphaByte& destination, const SxImageAlphaByte* mask,
                    float radius, float blur, float toneControl);
// The tone of a photo as opaque grey.
void sketchRgba(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, const SxImageAlphaByte* mask,
                float radius, float blur, float toneControl);
void sketchRgbaToAlpha(const SxImageRgbaBytes& source, SxImageAlphaByte& destination, const SxImageAlphaByte* mask,
                       float radius, float blur, float toneControl);

// Smooths the photo in place through an oil filter shaped by weightMask,
// worked at the size fitting 1500 × 1500 (limitSize) or the photo's width,
// with transparent parts turned mid grey, and returns the line mask of the
// smoothed photo at the photo's size, its pixels spread by
// (1 − smoothness) × spread.
std::unique_ptr<SxImageAlphaByte> preparePencilDrawing(SxImageRgbaBytes& photo, const SxImageAlphaByte& weightMask,
                                                       float detail, float lineStrength, float smoothness,
                                                       float spread, bool limitSize);
