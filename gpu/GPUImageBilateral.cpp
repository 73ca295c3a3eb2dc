#include "gpu/GPUImageBilateral.h"

#include "gpu/FilterShaderTexts.h"
#include "gpu/ShaderTexts.h"

namespace
{
float mapRangeSigma(float s)
{
    return s * 0.09f + 0.005f;
}
} // namespace

// ---- GPUImageBilateralFilter ---------------------------------------------------------------

bool GPUImageBilateralFilter::initialize()
{
    if (!initWithTwoShaderPairs(kGPUImageLowpVertexShaderString, kGPUImageBilateralFragmentShaderString,
                                kGPUImageLowpVertexShaderString, kGPUImageBilateralFragmentShaderString))
        return false;
    setRadius(5.0f);
    setBlurMultiply(1.0f);
    return true;
}

void GPUImageBilateralFilter::setInBothStages(float value, const juce::String& name)
{
    setFloatUniformNow(value, name);
    setSecondFloatUniformNow(value, name);
}

void GPUImageBilateralFilter::setRadius(float value)
{
    radiusValue = int(value);
    setInBothStages(float(radiusValue), "radius");
}

void GPUImageBilateralFilter::setRangeSigma(float value)
{
    rangeSigmaValue = value;
    setInBothStages(mapRangeSigma(value), "range_sigma");
}

void GPUImageBilateralFilter::setBlurMultiply(float value)
{
    blurMultiplyValue = value;
    setInBothStages(value, "blurMultiply");
}

// ---- GPUImageSinglePassBilateralFilter --------------------------------------------------------

bool GPUImageSinglePassBilateralFilter::initialize()
{
    if (!initWithPasses(kGPUImageLowpVertexShaderString, kGPUImageSinglePassBilateralFragmentShaderString, 1))
        return false;
    setRadius(5.0f);
    setBlurMultiply(1.0f);
    return true;
}

void GPUImageSinglePassBilateralFilter::setRadius(float value)
{
    radiusValue = int(value);
    setFloatUniformNow(float(radiusValue), "radius");
}

void GPUImageSinglePassBilateralFilter::setRangeSigma(float value)
{
    rangeSigmaValue = value;
    setFloatUniformNow(mapRangeSigma(value), "range_sigma");
}

void GPUImageSinglePassBilateralFilter::setBlurMultiply(float value)
{
    blurMultiplyValue = value;
    setFloatUniformNow(value, "blurMultiply");
}

float GPUImageSinglePassBilateralFilter::mappedRangeSigma() const
{
    return mapRangeSigma(rangeSigmaValue);
}

// ---- Variants ------------------------------------------------------------------------------------

void GPUImageCartoonBilateralFilter::applyPassUniforms(int pass)
{
    GPUImageSinglePassBilateralFilter::applyPassUniforms(pass);
    const float step = pass % 2 == 1 ? blurMultiplyValue * 1.25f : blurMultiplyValue;
    glUniform1f(program->uniformIndex("blurMultiply"), step);
}

void GPUImageVectoonBilateralFilter::applyPassUniforms(int pass)
{
    GPUImageCartoonBilateralFilter::applyPassUniforms(pass);
    if (pass == 0 || pass < passCountValue / 2)
    {
        // The first passes use the full tolerance, also after an earlier render.
        glUniform1f(program->uniformIndex("range_sigma"), mappedRangeSigma());
        return;
    }
    glUniform1f(program->uniformIndex("blurMultiply"), blurMultiplyValue * 0.5f);
    glUniform1f(program->uniformIndex("range_sigma"), mappedRangeSigma() * 0.5f);
}
