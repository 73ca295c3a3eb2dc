#pragma once

#include "gpu/GPUImageSamplingFilters.h"
#include "gpu/GPUImageTwoPassFilter.h"

// Edge-preserving smoothing: each pixel becomes a mean of its neighbours
// weighted by distance (a Gaussian of sigma 18 steps) and by colour difference
// per channel (a Gaussian of the range sigma, mapped from the caller's value
// s to s x 0.09 + 0.005). The output is opaque.

// The parameters every bilateral filter takes, sent to each of its programs
// at once (and kept for every later draw).
template <typename Base> class GPUImageBilateralParameters : public Base
{
public:
    // Truncated to whole steps.
    void setRadius(float value)
    {
        radiusValue = int(value);
        sendToPrograms(float(radiusValue), "radius");
    }
    // Mapped to s x 0.09 + 0.005 for the shader.
    void setRangeSigma(float value)
    {
        rangeSigmaValue = value;
        sendToPrograms(mappedRangeSigma(), "range_sigma");
    }
    void setBlurMultiply(float value)
    {
        blurMultiplyValue = value;
        sendToPrograms(value, "blurMultiply");
    }

    int radius() const { return radiusValue; }
    float rangeSigma() const { return rangeSigmaValue; }
    float blurMultiply() const { return blurMultiplyValue; }
    float mappedRangeSigma() const { return rangeSigmaValue * 0.09f + 0.005f; }

protected:
    virtual void sendToPrograms(float value, const juce::String& name) { this->setFloatUniformNow(value, name); }

    int radiusValue = 0;
    float rangeSigmaValue = 0.0f;
    float blurMultiplyValue = 1.0f;
};

// Separable: a vertical, then a horizontal one-dimensional pass of
// 2 x radius + 1 taps, "blurMultiply" texels apart. Radius 5 and step 1 after
// initialisation; the range sigma must be set before rendering.
class GPUImageBilateralFilter : public GPUImageBilateralParameters<GPUImageTwoPassTextureSamplingFilter>
{
public:
    juce::String className() const override { return "GPUImageBilateralFilter"; }
    bool initialize() override;

protected:
    // Both stages.
    void sendToPrograms(float value, const juce::String& name) override;
};

// A two-dimensional window of 26 x 26 taps (the radius is stored and sent but
// does not change the window), repeated passCount times over its own result,
// ping-ponging between its output texture and a second texture of its own
// (both sampled linearly).
class GPUImageSinglePassBilateralFilter : public GPUImageBilateralParameters<GPUImageMultiPassTextureSamplingFilter>
{
public:
    GPUImageSinglePassBilateralFilter() { textureFilter = GL_LINEAR; }
    juce::String className() const override { return "GPUImageSinglePassBilateralFilter"; }
    bool initialize() override;
};
// Alternates the step between 1.25 x and 1 x the blur multiply from pass to
// pass (odd passes the longer), for a flattened, poster-like look.
class GPUImageCartoonBilateralFilter : public GPUImageSinglePassBilateralFilter
{
public:
    juce::String className() const override { return "GPUImageCartoonBilateralFilter"; }

protected:
    void applyPassUniforms(int pass) override;
};

// As the cartoon variant; from the middle pass on (pass >= count / 2) the
// step and the colour tolerance are both halved.
class GPUImageVectoonBilateralFilter : public GPUImageCartoonBilateralFilter
{
public:
    juce::String className() const override { return "GPUImageVectoonBilateralFilter"; }

protected:
    void applyPassUniforms(int pass) override;
};
