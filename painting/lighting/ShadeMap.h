#pragma once

#include "gpu/SxLight.h"
#include "imaging/PixelBox.h"
#include "imaging/SxPoint.h"

#include <juce_core/juce_core.h>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Shading of a colour image by a grey height texture under one light given in
// degrees. The shade map brightens and darkens relative to a flat surface
// (with a brightness offset, a specular term and an optional mask, 255
// protecting a pixel); the emboss multiplies the colours by a classic integer
// emboss shade of the texture tiled at a scale. Alpha never changes.

void shadeMap(SxImageRgbaBytes& image, const SxImageAlphaByte& heightTexture, const SxImageAlphaByte* mask, float scale,
              float azimuth, float elevation, float depth, float brightness, float specular, const PixelBox* box);
// The rows and columns of the box (or the whole image) on the calling thread.
void shadeMapRows(SxImageRgbaBytes& image, const SxImageAlphaByte& heightTexture, const SxImageAlphaByte* mask,
                  float scale, float azimuth, float elevation, float depth, float brightness, float specular,
                  const PixelBox* box);
// One pixel (alpha, red, green, blue) for an unnormalised normal; k scales
// the change (1 - mask / 255).
void shadeMapPixel(uint8_t* pixel, const SxVector3& normal, float k, const SxLight& light, float brightness,
                   float specular);

void embossWithTexture(SxImageRgbaBytes& image, const SxImageAlphaByte& bumpTexture, float scale, float azimuth,
                       float elevation, float depth, float ambient);

// The upper half of a shade map on its own thread; it owns nothing.
class ShadeMapImageThread : public juce::Thread
{
public:
    ShadeMapImageThread(SxImageRgbaBytes& image, const SxImageAlphaByte& heightTexture, const SxImageAlphaByte* mask,
                        float scale, float azimuth, float elevation, float depth, float brightness, float specular,
                        const PixelBox& box);
    ~ShadeMapImageThread() override;
    void run() override;

private:
    SxImageRgbaBytes& image;
    const SxImageAlphaByte& heightTexture;
    const SxImageAlphaByte* mask;
    float scale, azimuth, elevation, depth, brightness, specular;
    PixelBox box;
};
