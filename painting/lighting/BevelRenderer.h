#pragma once

#include "algorithms/SxBevelCallback.h"
#include "imaging/CoherentNoise.h"
#include "imaging/SxArgbColor.h"

class SxImageAlphaByte;
class SxImageRgbaBytes;
class SxShading;
struct FloatGrayImage;

// A mask's shape given a border: a band in a solid colour around the inner
// part, which shows the source, with a straight or a torn (ripped-paper)
// edge. The edge profiles below turn the feathered edge of a grown or shrunk
// mask into a hard one.

// 1 for any positive value, else 0.
class SxBevelStraight : public SxBevelCallback
{
public:
    float profileValue(float value, float x, float y, float scale) override;
};

// Hard along a noisy threshold: 1 where the value exceeds the noise there.
class SxBevelRipInside : public SxBevelCallback
{
public:
    float profileValue(float value, float x, float y, float scale) override;
    CoherentNoise noise;
    float roughness = 0.0f;

protected:
    float noiseAt(float x, float y, float scale) const;
};

// The same threshold; differs from the inside profile only where the value
// equals the noise.
class SxBevelRipOutside : public SxBevelRipInside
{
public:
    float profileValue(float value, float x, float y, float scale) override;
};

// Styles: 0 a torn border with a lit relief (with a shading set-up), 1 a
// straight bevel, 2 a torn border, 3 no border; any other draws nothing and
// clears the mask. The mask ends as the whole shape (border and inside); the
// out mask, when given, as the border band alone; the height map holds the
// relief of style 0 and zeros otherwise. The source must cover the mask;
// destination, height map and out mask must have its size.
void renderBevel(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, SxImageAlphaByte& mask,
                 FloatGrayImage& heightMap, SxImageAlphaByte* outMask, float size, float roughness, SxArgbColor colour,
                 int seed, int style, float heightFactor, float scale, bool textureFactorFlag, SxShading* shading);

// Every value = byte / 255; images of different sizes over the area of the
// alpha image, each addressed with its own width.
void copyAlphaToFloatImage(FloatGrayImage& floatImage, const SxImageAlphaByte& alphaImage);
