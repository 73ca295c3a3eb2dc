#pragma once

#include "gpu/GPUImageFilter.h"

#include <memory>

// Runs a second program over the first one's output: the first stage draws
// into the output texture, the second into a second output texture, which is
// what targets receive and read-backs read. The second stage has uniform
// lists of its own, sent at each draw.
//
// When the second program does not build, the failure is logged, the filter
// reports it (initialisation returns false, hasFailed) and draws nothing; its
// first program is kept as it was, and a broken second program is not left in
// the program cache.
class GPUImageTwoPassFilter : public GPUImageFilter
{
public:
    juce::String className() const override { return "GPUImageTwoPassFilter"; }

    virtual bool initWithTwoShaderPairs(const juce::String& firstVertex, const juce::String& firstFragment,
                                        const juce::String& secondVertex, const juce::String& secondFragment);
    // As createProgram, cached under "secondProgram" followed by the program key.
    virtual std::shared_ptr<GLProgram> createSecondProgram(const juce::String& vertexSource,
                                                           const juce::String& fragmentSource);
    virtual bool linkSecondProgramIfNeeded();
    virtual void releaseSecondProgram();
    virtual void setSecondIntUniform(int value, const juce::String& name);
    virtual void setSecondFloatUniform(float value, const juce::String& name);
    virtual void setSecondVec2Uniform(GPUVec2 value, const juce::String& name);
    virtual void uploadSecondUniforms();
    // Stores like setSecondFloatUniform and sends it to the second program at once.
    void setSecondFloatUniformNow(float value, const juce::String& name);
    bool storedSecondFloatUniform(const juce::String& name, float& value) const;

    // Two fragment texts, both with the default vertex text.
    bool initWithShaders(const juce::String& firstFragment, const juce::String& secondFragment) override;
    void teardown() override;
    bool createOutputTexture() override;
    void passOutputTextureToTarget(GPUImageInput* target, int index) override;
    void deleteOutputTexture() override;
    void createFramebuffer(GPUImageSize size) override;
    void destroyFramebuffer() override;
    // The second framebuffer, which holds the result.
    void bindFramebuffer() override;
    void renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture) override;

    GLProgram* getSecondProgram() const { return secondProgram.get(); }
    GLuint secondOutputTexture() const { return secondOutputTextureHandle; }
    GLuint secondFramebuffer() const { return secondFramebufferHandle; }

protected:
    // Both stages passCount times (at least once), each pass taking the
    // previous pass's result; the box, motion and directional blurs draw so.
    void renderPasses(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture, int passCount);

    GLuint secondOutputTextureHandle = 0;
    std::shared_ptr<GLProgram> secondProgram;
    int secondPositionAttribute = -1;
    int secondCoordinateAttribute = -1;
    int secondInputUniform = -1;
    int secondInput2Uniform = -1;
    GLuint secondFramebufferHandle = 0;

    GPUUniformLists secondUniforms;
};

// Gives both stages texel offsets for separable sampling: the first stage
// steps vertically ("texelWidthOffset" 0, "texelHeightOffset" 1 / height),
// the second horizontally (1 / width, 0). A rotation by 90 degrees turns the
// first stage's step to the width.
class GPUImageTwoPassTextureSamplingFilter : public GPUImageTwoPassFilter
{
public:
    juce::String className() const override { return "GPUImageTwoPassTextureSamplingFilter"; }

    bool initWithTwoShaderPairs(const juce::String& firstVertex, const juce::String& firstFragment,
                                const juce::String& secondVertex, const juce::String& secondFragment) override;
    void setupForInputSize(GPUImageSize size) override;

    // A five-tap separable blur (taps at 1.5 and 3.5 texels times the blur
    // size, each weighted 0.2) in both stages; blur size 1.
    bool setupFiveTapBlur();
    void setFiveTapBlurSize(float value);
    float fiveTapBlurSize() const { return fiveTapBlurSizeValue; }

protected:
    int firstTexelWidthOffsetUniform = -1;
    int firstTexelHeightOffsetUniform = -1;
    int secondTexelWidthOffsetUniform = -1;
    int secondTexelHeightOffsetUniform = -1;
    float fiveTapBlurSizeValue = 0.0f;
};
