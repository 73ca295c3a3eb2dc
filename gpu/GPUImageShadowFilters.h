#pragma once

#include "gpu/GPUImageSamplingFilters.h"

#include <memory>

class SxImageRgbaBytes;
class SxLightList;
struct FloatGrayImage;

// Cast shadows of a depth map (one float a pixel, such as the height of
// painted relief) for one light. Each filter normalises its depth tile into
// byte 1 (red) of a byte image, 0..255 over the tile's range, takes the
// shadow displacement of the full range from the light list, and renders the
// shadow strength at each pixel into red (0 none, 255 full); its input only
// gives the output size.
class GPUImageShadowFilter : public GPUImageTextureSamplingFilter
{
public:
    GPUImageShadowFilter();
    // The light index must be within the list (the routines check it).
    virtual bool setupShadow(const FloatGrayImage& depth, const SxLightList& lights, int lightIndex, float amount);
    void renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture) override;
    void deleteOutputTexture() override;

    const SxImageRgbaBytes* depthImage() const { return depthBytes.get(); }
    float displacementX() const { return displaceX; }
    float displacementY() const { return displaceY; }

    // The tile's depths as bytes in single precision: (value - minimum) /
    // (range / 255), limited to 0..255 and truncated; a flat tile gives 0.
    // The range is written out.
    static std::unique_ptr<SxImageRgbaBytes> normaliseDepth(const FloatGrayImage& depth, float& range);

protected:
    virtual juce::String storedFragmentText() const = 0;
    // The amount of the displacement for a tile's depth range.
    virtual float displacementAmount(const FloatGrayImage& depth, float range, float amount) const = 0;

    int depthUniform = -1;
    GLuint depthTexture = 0;
    std::unique_ptr<SxImageRgbaBytes> depthBytes;
    float displaceX = 0.0f;
    float displaceY = 0.0f;
};

class GPUImageRenderShadowPaper : public GPUImageShadowFilter
{
public:
    juce::String className() const override { return "GPUImageRenderShadowPaper"; }

protected:
    juce::String storedFragmentText() const override;
    float displacementAmount(const FloatGrayImage& depth, float range, float amount) const override;
};

// The displacement grows with the tile's size (max(width, height) / 1024).
class GPUImageDropShadow : public GPUImageShadowFilter
{
public:
    juce::String className() const override { return "GPUImageDropShadow"; }

protected:
    juce::String storedFragmentText() const override;
    float displacementAmount(const FloatGrayImage& depth, float range, float amount) const override;
};

// Shades the image with the paper shadow of the depth map (any size) for one
// light, blurred by a quarter of the light's shadow radius, in the light's
// shadow colour at its shadow strength. An empty list or an index outside it
// leaves the image unchanged (logged); false then and when a GPU step failed.
bool gpuRenderShadowPaper(SxImageRgbaBytes& image, const FloatGrayImage& depth, const SxLightList& lights,
                          int lightIndex, float amount);

// Lifts the depth where the image is opaque by each light's shadow height
// and puts the image over the drop shadows of all its lights (earlier lights'
// shadows over later ones; two or more through an accumulator). The scale
// sets the tile overlap and the blur radius in pixels. An empty list leaves
// the image unchanged (logged).
bool gpuDropShadow(SxImageRgbaBytes& image, const FloatGrayImage& depth, const SxLightList& lights, float amount,
                   float scale);

// The alpha byte of a shadow colour for a strength: the low byte of trunc(strength x 255).
uint8_t shadowStrengthByte(float strength);
