#pragma once

#include "gpu/GPUImageFilter.h"

#include <array>

// Filters that sample neighbouring texels and need the size of one texel in
// texture coordinates: "texelWidth" = 1 / width and "texelHeight" =
// 1 / height of the input, set when the framebuffer is made. "strength" is
// looked up too, for texts that have one.
class GPUImageTextureSamplingFilter : public GPUImageFilter
{
public:
    juce::String className() const override { return "GPUImageTextureSamplingFilter"; }

    bool initWithShaders(const juce::String& vertexSource, const juce::String& fragmentSource) override;
    void setupForInputSize(GPUImageSize size) override;
    virtual void setStrength(float value);

    float texelWidth() const { return texelWidthValue; }
    float texelHeight() const { return texelHeightValue; }

protected:
    int texelWidthUniform = -1;
    int texelHeightUniform = -1;
    int strengthUniform = -1;
    float texelWidthValue = 0.0f;
    float texelHeightValue = 0.0f;
};

// Samples the centre and its eight neighbours (kGPUImage3x3SamplingVertexShaderString).
// The texel size follows the input until it is set by hand; from then on
// input sizes no longer change it.
class GPUImage3x3TextureSamplingFilter : public GPUImageFilter
{
public:
    juce::String className() const override { return "GPUImage3x3TextureSamplingFilter"; }

    // Paired with the 3x3 sampling vertex text.
    bool initWithFragmentShader(const juce::String& fragmentSource) override;
    void setupForInputSize(GPUImageSize size) override;
    void setTexelWidth(float value);
    void setTexelHeight(float value);

    float texelWidth() const { return texelWidthValue; }
    float texelHeight() const { return texelHeightValue; }
    bool hasTexelSizeOverride() const { return texelSizeOverridden; }

protected:
    int texelWidthUniform = -1;
    int texelHeightUniform = -1;
    float texelWidthValue = 0.0f;
    float texelHeightValue = 0.0f;
    bool texelSizeOverridden = false;
};

// A 3x3 kernel over all four bytes alike, rows top to bottom, left to right.
// After initialisation the kernel is the centre alone: a copy.
class GPUImage3x3ConvolutionFilter : public GPUImage3x3TextureSamplingFilter
{
public:
    GPUImage3x3ConvolutionFilter() { kernel.fill(-1.0f); }
    juce::String className() const override { return "GPUImage3x3ConvolutionFilter"; }

    bool initialize() override;
    // Also sends the kernel, so that the one stored is the one drawn with.
    void uploadUniforms() override;
    void setConvolutionKernel(const std::array<float, 9>& rowMajor);
    const std::array<float, 9>& convolutionKernel() const { return kernel; }

protected:
    int kernelUniform = -1;
    std::array<float, 9> kernel;
};

// Runs its program several times, each pass reading the previous one's
// result: pass 0 draws the input into the output texture, odd passes draw
// into a second texture, even passes back into the output texture. Each pass
// knows its number through "filterPass". Both textures sample nearest.
//
// After a render the result lies in resultTexture() (the output texture for
// an odd pass count, the second texture for an even one); targets receive
// that texture and read-backs read its framebuffer.
class GPUImageMultiPassTextureSamplingFilter : public GPUImageTextureSamplingFilter
{
public:
    juce::String className() const override { return "GPUImageMultiPassTextureSamplingFilter"; }

    virtual bool initWithPasses(const juce::String& vertexSource, const juce::String& fragmentSource, int passCount);
    // Binds the second framebuffer (both made first when missing) with the
    // frame's viewport.
    virtual void bindPassFramebuffer();

    bool createOutputTexture() override;
    void passOutputTextureToTarget(GPUImageInput* target, int index) override;
    void deleteOutputTexture() override;
    void createFramebuffer(GPUImageSize size) override;
    void destroyFramebuffer() override;
    // The framebuffer of the result.
    void bindFramebuffer() override;
    void renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture) override;

    void setPassCount(int count) { passCountValue = count; }
    int passCount() const { return passCountValue; }
    int currentPass() const { return currentPassValue; }
    GLuint secondTexture() const { return secondTextureHandle; }
    GLuint secondFramebuffer() const { return secondFramebufferHandle; }
    GLuint resultTexture() const;
    GLuint resultFramebuffer() const;

protected:
    // Sets the per-pass uniforms just before a pass draws, the program
    // current: "filterPass" here; variants add theirs.
    virtual void applyPassUniforms(int pass);

    int passUniform = -1;
    GLuint secondTextureHandle = 0;
    GLuint secondFramebufferHandle = 0;
    int currentPassValue = 0;
    int passCountValue = 1;
    // Sampling of both textures.
    int textureFilter = GL_NEAREST;
};

// Takes two images: the first source added feeds index 0 ("inputImageTexture"),
// the next one index 1 ("inputImageTexture2", texture unit 3, with its own
// texture coordinate and rotation). Paired with kGPUImageTwoInputVertexShaderString.
class GPUImageTwoInputFilter : public GPUImageFilter
{
public:
    juce::String className() const override { return "GPUImageTwoInputFilter"; }

    void setInputTexture(GLuint texture, int index) override;
    int nextAvailableTextureIndex() override { return firstInputTaken ? 1 : 0; }
    void setInputSize(GPUImageSize size, int index) override;
    void setInputRotation(int mode, int index) override;

    bool initWithFragmentShader(const juce::String& fragmentSource) override;
    bool initWithShaders(const juce::String& vertexSource, const juce::String& fragmentSource) override;
    void addAttributes() override;
    void renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture) override;

    GLuint secondInputTexture() const { return secondTextureHandle; }
    int secondRotationMode() const { return secondRotation; }

protected:
    int secondCoordinateAttribute = -1;
    int secondTextureUniform = -1;
    int secondRotation = noRotation;
    GLuint secondTextureHandle = 0;
    bool firstInputTaken = false;
};
