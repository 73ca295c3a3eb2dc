#pragma once

#include "gpu/GPUImageSamplingFilters.h"
#include "gpu/GPUImageTwoPassFilter.h"

// Edge-preserving smoothing: each pixel becomes a mean of its neighbours
// weighted by distance (a Gaussian of sigma 18 steps) and by colour difference
// per channel (a Gaussian of the range sigma, mapped from the caller's value
// s to s x 0.09 + 0.005). The output is opaque.

// Separable: a vertical, then a horizontal one-dimensional pass of
// 2 x radius + 1 taps, "blurMultiply" texels apart. Radius 5 and step 1 after
// initialisation; the range sigma must be set before rendering.
class GPUImageBilateralFilter : public GPUImageTwoPassTextureSamplingFilter
{
public:
    juce::String className() const override { return "GPUImageBilateralFilter"; }
    bool initialize() override;

    // The radius is truncated to whole steps.
    void setRadius(float value);
    void setRangeSigma(float value);
    void setBlurMultiply(float value);

    int radius() const { return radiusValue; }
    float rangeSigma() const { return rangeSigmaValue; }
    float blurMultiply() const { return blurMultiplyValue; }

protected:
    void setInBothStages(float value, const juce::String& name);

    int radiusValue = 0;
    float rangeSigmaValue = 0.0f;
    float blurMultiplyValue = 1.0f;
};

// A two-dimensional window of 26 x 26 taps (the radius is stored and sent but
// does not change the window), repeated passCount times over its own result,
// ping-ponging between its output texture and a second texture of its own
// (both sampled linearly).
class GPUImageSinglePassBilateralFilter : public GPUImageMultiPassTextureSamplingFilter
{
public:
    GPUImageSinglePassBilateralFilter() { textureFilter = GL_LINEAR; }
    juce::String className() const override { return "GPUImageSinglePassBilateralFilter"; }
    bool initialize() override;

    void setRadius(float value);
    void setRangeSigma(float value);
    void setBlurMultiply(float value);

    int radius() const { return radiusValue; }
    float rangeSigma() const { return rangeSigmaValue; }
    float blurMultiply() const { return blurMultiplyValue; }
    // The range sigma as the shader takes it.
    float mappedRangeSigma() const;

protected:
    int radiusValue = 0;
    float rangeSigmaValue = 0.0f;
    float blurMultiplyValue = 1.0f;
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
