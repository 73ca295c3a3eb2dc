#pragma once

#include "gpu/GPUImageTwoPassFilter.h"

// The box blurs of the blur group: separable two-pass filters (vertical, then
// horizontal) with a centre weighted 0.5 and pairs of taps halfway between
// two texels, so that linear filtering averages two texels a tap. All four
// bytes are filtered alike. Each is drawn passCount times over its own result.

// Texts generated from a radius (clamped to 12) and a spread: centre 0.5,
// pairs of weight 1 at 1.5, 3.5, ... spread texels, the outermost pair weighted
// by the radius's fraction, all divided by the total weight. The numbers are
// written with six digits after the point whatever the locale. Its program is
// cached only when its program key is set; the cached one is reused only for
// the same texts.
class GPUImageBoxBlur : public GPUImageTwoPassTextureSamplingFilter
{
public:
    GPUImageBoxBlur();
    juce::String className() const override { return "GPUImageBoxBlur"; }

    // Stores the three values and builds both stages from the generated texts.
    virtual bool setupBoxBlur(float radius, float spread, int passCount);
    virtual juce::String vertexShaderText() const;
    virtual juce::String fragmentShaderText() const;
    // These only store; the texts are built in setupBoxBlur.
    virtual void setRadius(float value) { radiusValue = value; }
    virtual void setSpread(float value) { spreadValue = value; }
    virtual void setPassCount(int count) { passCountValue = count; }

    void renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture) override;
    juce::String cachedSourceText(const juce::String& vertexSource, const juce::String& fragmentSource) const override;

    float radius() const { return radiusValue; }
    float spread() const { return spreadValue; }
    int passCount() const { return passCountValue; }

protected:
    float radiusValue = 0.0f;
    float spreadValue = 1.0f;
    int passCountValue = 1;
};

// The fixed-text box blurs: both stages run one pair of texts, and one float
// uniform of both stages carries the reach ("blurSpread", or "blurSize" for
// the fractional blur), 1.0 after initialisation.
class GPUImageFixedBoxBlurFilter : public GPUImageTwoPassTextureSamplingFilter
{
public:
    bool initialize() override;
    void renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture) override;
    virtual void setPassCount(int count) { passCountValue = count; }
    int passCount() const { return passCountValue; }

protected:
    virtual const juce::String& vertexText() const = 0;
    virtual const juce::String& fragmentText() const = 0;
    virtual const char* reachUniformName() const = 0;
    void setReach(float value);

    int firstReachUniform = -1;
    int secondReachUniform = -1;
    int passCountValue = 1;
    float reachValue = 0.0f;
};

// Centre and two taps each side at 1.5 and 3.5 texels times the spread; / 4.5.
class GPUImageBox4BlurFilter : public GPUImageFixedBoxBlurFilter
{
public:
    juce::String className() const override { return "GPUImageBox4BlurFilter"; }
    virtual void setBlurSpread(float value) { setReach(value); }
    float blurSpread() const { return reachValue; }

protected:
    const juce::String& vertexText() const override;
    const juce::String& fragmentText() const override;
    const char* reachUniformName() const override { return "blurSpread"; }
};

// Four taps each side, at 1.5 .. 7.5 texels times the spread; / 8.5.
class GPUImageBox8BlurFilter : public GPUImageBox4BlurFilter
{
public:
    juce::String className() const override { return "GPUImageBox8BlurFilter"; }

protected:
    const juce::String& vertexText() const override;
    const juce::String& fragmentText() const override;
};

// Six taps each side at 1.5 .. 11.5 texels; the spread has no effect; / 12.5.
class GPUImageBox12BlurFilter : public GPUImageBox4BlurFilter
{
public:
    juce::String className() const override { return "GPUImageBox12BlurFilter"; }

protected:
    const juce::String& vertexText() const override;
    const juce::String& fragmentText() const override;
};

// Centre 0.20 and one tap each side at the blur size, 0.40 each.
class GPUImageFractionalBoxBlurFilter : public GPUImageFixedBoxBlurFilter
{
public:
    juce::String className() const override { return "GPUImageFractionalBoxBlurFilter"; }
    virtual void setBlurSize(float value) { setReach(value); }
    float blurSize() const { return reachValue; }

protected:
    const juce::String& vertexText() const override;
    const juce::String& fragmentText() const override;
    const char* reachUniformName() const override { return "blurSize"; }
};
