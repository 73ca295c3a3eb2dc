#pragma once

#include "gpu/GPUImageFilter.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// rgb = base + (base - second) x intensity: sharpens the input against a
// second image (two-image text, highp vertex text).
extern const juce::String kGPUImageContrastFragmentShaderString;
// rgb = (rgb - 0.5) x contrast + 0.5.
extern const juce::String kGPUImageContrastFilterFragmentShaderString;

// Sharpens the input against a second image given as raw bytes (4 a pixel,
// rows packed, in image byte order), stretched over the frame. The bytes are
// copied when they are set.
class GPUImageContrast : public GPUImageFilter
{
public:
    juce::String className() const override { return "GPUImageContrast"; }

    bool initialize() override;
    void setupForInputSize(GPUImageSize size) override;
    // Input on unit 2, the second image uploaded on unit 3.
    void renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture) override;
    void deleteOutputTexture() override;

    virtual void setSourceData(const uint8_t* bytes, int width, int height);
    virtual void setIntensity(float value);

    float getIntensity() const { return intensity; }

protected:
    int sourceTextureUniform = -1;
    GLuint sourceTextureHandle = 0;
    float intensity = 0.0f;
    std::vector<uint8_t> sourceBytes;
    int sourceWidth = 0;
    int sourceHeight = 0;
};

// Contrast about middle grey; 2.0 after initialisation.
class GPUImageContrastFilter : public GPUImageFilter
{
public:
    juce::String className() const override { return "GPUImageContrastFilter"; }

    bool initialize() override;
    virtual void setContrast(float value);

    float getContrast() const { return contrast; }

protected:
    float contrast = 2.0f;
};
