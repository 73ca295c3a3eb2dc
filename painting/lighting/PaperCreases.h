#pragma once

#include "imaging/PixelBox.h"
#include "imaging/SxSegment.h"
#include "painting/lighting/SxCreaseData.h"

#include <juce_core/juce_core.h>

#include <vector>

class SxImageAlphaByte;
class SxImageRgbaBytes;
struct FloatGrayImage;

// Crease lines turned into paper relief: ridges, steps and grooves added to a
// float height map (and, mirrored or weakened, to a second map), with noise
// bumps, unevenness and an optional paper texture that breaks the crease's
// edge; fold-overs also cut the image along the line and mark the flap.
// Line i belongs to crease i; lists of different lengths use their common
// length.

// Crease types 0, 1, 2 and 9 in row bands on worker threads.
void renderCreases(FloatGrayImage& heightMap, FloatGrayImage* secondMap, const std::vector<SxSegment>& lines,
                   const std::vector<SxCreaseData>& creases, const SxImageAlphaByte* texture);
// The rows and columns of one box (inclusive) on the calling thread.
void renderCreaseBand(FloatGrayImage& heightMap, FloatGrayImage* secondMap, const std::vector<SxSegment>& lines,
                      const std::vector<SxCreaseData>& creases, const SxImageAlphaByte* texture, const PixelBox& box);
// One ridge of depth crease.depth, reaching max(W, H) x width from the line;
// the crease must have been prepared for the line.
void renderCreaseRidge(SxSegment& line, FloatGrayImage& heightMap, const SxCreaseData& crease,
                       const SxImageAlphaByte* texture);
// Fold-overs (type 3): the sheet beyond the line is folded back over it. The
// flap image is marked red (with the folded pixel's alpha) where the flap
// lies, the height map rises along the fold, and the image is cleared beyond
// the line. Every line samples a copy of the image taken before the first.
void renderCreaseFolds(SxImageRgbaBytes& image, SxImageRgbaBytes& flapImage, FloatGrayImage& heightMap,
                       const std::vector<SxSegment>& lines, const std::vector<SxCreaseData>& creases,
                       const SxImageAlphaByte* texture, float reachScale);
// The fold's height profile over 0..1: 0 at both ends, about 0.70 at 0.5.
float creaseFoldFalloff(float x);

// One band of renderCreases with its own copies of the lists.
class PaperCreaseThread : public juce::Thread
{
public:
    PaperCreaseThread(FloatGrayImage& heightMap, FloatGrayImage* secondMap, std::vector<SxSegment> lines,
                      std::vector<SxCreaseData> creases, const SxImageAlphaByte* texture, const PixelBox& box);
    ~PaperCreaseThread() override;
    void run() override;

private:
    FloatGrayImage& heightMap;
    FloatGrayImage* secondMap;
    std::vector<SxSegment> lines;
    std::vector<SxCreaseData> creases;
    const SxImageAlphaByte* texture;
    PixelBox box;
};
