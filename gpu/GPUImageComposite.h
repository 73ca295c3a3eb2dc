#pragma once

#include "gpu/GPUImageFilter.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxSmartPtr.h"

#include <juce_core/juce_core.h>

// The fragment texts of the two-image filters: swizzlePrelude, then a body
// that samples the input (base) and "srcImageTexture" (the second image) at
// the same texture coordinate. Used with kGPUImageHighpVertexShaderString.
extern const juce::String kGPUImageCompositeFragmentShaderString;
extern const juce::String kGPUImageOverlayFragmentShaderString;
extern const juce::String kGPUImageOverlayMultiplyFragmentShaderString;
extern const juce::String kGPUImageLightenModeFragmentShaderString;
extern const juce::String kGPUImageVividLightColorBurnFragmentShaderString;
extern const juce::String kGPUImageHandTintCompositeFragmentShaderString;

// Blends the chain's input with a second image, the source image, at a
// strength from 0 to 1. The source image is stretched over the frame: it need
// not have the input's size. The base class itself has no blend and draws
// opaque red; the subclasses below each bring their blend.
//
// Set the source image before the filter is first sized: the size hook reads
// it. The filter holds a reference to it until it is replaced or the filter
// goes.
class GPUImageComposite : public GPUImageFilter
{
public:
    GPUImageComposite() = default;
    ~GPUImageComposite() override = default;

    juce::String className() const override { return "GPUImageComposite"; }

    bool initialize() override;
    // The base set-up, then the two-image uniforms; the strength becomes 1.
    bool initWithShaders(const juce::String& vertexSource, const juce::String& fragmentSource) override;
    // The texel size of the source image.
    void setupForInputSize(GPUImageSize size) override;
    // Input on unit 0, the source image uploaded on unit 3.
    void renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture) override;
    // Also deletes the source image's texture.
    void deleteOutputTexture() override;

    virtual void setStrength(float strength);
    virtual void setSourceImage(SxImageRgbaBytes* image);

    float getStrength() const { return strength; }
    const SxImageRgbaBytes* getSourceImage() const { return sourceImage.get(); }
    GLuint sourceTexture() const { return sourceTextureHandle; }

protected:
    int sourceTextureUniform = -1;
    float texelWidth = 0.0f;
    float texelHeight = 0.0f;
    GLuint sourceTextureHandle = 0;
    float strength = 1.0f;
    SxRef<SxImageRgbaBytes> sourceImage;
};

// Overlay: v = 2 b o below b = 0.5, else 1 - 2 (1 - o)(1 - b), per colour
// channel; the input's alpha stays.
class GPUImageOverlay : public GPUImageComposite
{
public:
    juce::String className() const override { return "GPUImageOverlay"; }
    bool initialize() override;
};

// The overlay result multiplied by the source (all four channels).
class GPUImageOverlayMultiply : public GPUImageComposite
{
public:
    juce::String className() const override { return "GPUImageOverlayMultiply"; }
    bool initialize() override;
};

// The lighter of the input and the source scaled by the strength, laid over
// by the source's alpha.
class GPUImageLightenMode : public GPUImageComposite
{
public:
    juce::String className() const override { return "GPUImageLightenMode"; }
    bool initialize() override;
};

// Vivid light, then a colour burn by the source.
class GPUImageVividLightColorBurn : public GPUImageComposite
{
public:
    juce::String className() const override { return "GPUImageVividLightColorBurn"; }
    bool initialize() override;
};

// Hand tint: the source's colour laid on the input's lightness. Set up by
// setTintParameters (mode 0); initialize alone gives the base's red.
class GPUImageHandTintComposite : public GPUImageComposite
{
public:
    juce::String className() const override { return "GPUImageHandTintComposite"; }
    // Mode 0 sets the filter up with the hand-tint text; other modes do
    // nothing. False when the program cannot be built.
    virtual bool setTintParameters(int mode);
};
