#pragma once

#include "gpu/GPUImageFilterGroup.h"
#include "gpu/GPUImageSamplingFilters.h"
#include "gpu/GPUImageTwoPassFilter.h"

#include <cstdint>

// Draws a second, separately given image over its whole output and so
// rescales it: the input only gives the output size. The source is sampled
// linearly, or at the nearest texel when it is enlarged (scale > 1) with
// resize type 2. The source pixels (A, R, G, B) are not copied and must stay
// valid until the render.
class GPUImageResize : public GPUImageFilter
{
public:
    juce::String className() const override { return "GPUImageResize"; }
    bool initialize() override;
    virtual void setSourceData(const uint8_t* pixels, int width, int height, int resizeType);
    void setupForInputSize(GPUImageSize size) override;
    void renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture) override;
    void deleteOutputTexture() override;

    float scale() const { return scaleValue; }
    // The sampling the last render used (GL_NEAREST or GL_LINEAR); 0 before.
    int lastSourceFilter() const { return lastFilter; }

protected:
    int sourceUniform = -1;
    GLuint sourceTextureHandle = 0;
    const uint8_t* sourcePixels = nullptr;
    int sourceWidth = 0;
    int sourceHeight = 0;
    float scaleValue = 1.0f;
    int resizeTypeValue = 0;
    int lastFilter = 0;
};

// Sharpens by adding the difference between the image and its Gaussian blur
// back to it: a group of a GPUImageGaussianBlur (radius, 2 passes) feeding a
// two-input stage as its second image; the group's input is the stage's first.
class GPUImageUnsharpMaskFilter : public GPUImageFilterGroup
{
public:
    virtual bool setupUnsharpMask(float radius, float intensity);
    GPUImageGaussianBlur* blur() const { return blurMember; }
    GPUImageTwoInputFilter* stage() const { return stageMember; }
    float radius() const { return radiusValue; }
    float intensity() const { return intensityValue; }

protected:
    // Builds the two members around the stage's fragment text.
    bool buildMembers(float radius, const juce::String& stageKey, const juce::String& fragment);

    GPUImageGaussianBlur* blurMember = nullptr;
    GPUImageTwoInputFilter* stageMember = nullptr;
    float radiusValue = 0.0f;
    float intensityValue = 0.0f;
};

// The same with one amount per channel.
class GPUImageUnsharpMaskChannelFilter : public GPUImageUnsharpMaskFilter
{
public:
    virtual bool setupUnsharpMask(float radius, float red, float green, float blue);
};

// A two-pass blur along an angle over a length fixed at set-up (written into
// the shader text with two decimals, half up); both stages step alike and
// the angle lays the taps. Repeated passes as the box blurs.
class GPUImageMotionBlur : public GPUImageTwoPassTextureSamplingFilter
{
public:
    GPUImageMotionBlur();
    juce::String className() const override { return "GPUImageMotionBlur"; }
    virtual bool setupMotionBlur(float length);
    // The shaders take the negated angle.
    virtual void setAngle(float angle);
    virtual void setPassCount(int count) { passCountValue = count; }
    void setupForInputSize(GPUImageSize size) override;
    void renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture) override;

    float angle() const { return angleValue; }
    int passCount() const { return passCountValue; }
    // The length as written into the text: "12.00", "0.13", "-2.50".
    static juce::String lengthText(float length);

protected:
    float angleValue = 0.0f;
    int passCountValue = 1;
};

// A two-pass nine-tap blur with its taps laid along an angle (the
// directional vertex text), spread by "blurSpread".
class GPUImageDirectionalBlur : public GPUImageTwoPassTextureSamplingFilter
{
public:
    juce::String className() const override { return "GPUImageDirectionalBlur"; }
    bool initialize() override;
    virtual void setAngle(float angle);
    virtual void setBlurSpread(float spread);
    virtual void setPassCount(int count) { passCountValue = count; }
    void setupForInputSize(GPUImageSize size) override;
    void renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture) override;

    float angle() const { return angleValue; }
    float blurSpread() const { return spreadValue; }

protected:
    float angleValue = 0.0f;
    float spreadValue = 1.0f;
    int passCountValue = 1;
};
