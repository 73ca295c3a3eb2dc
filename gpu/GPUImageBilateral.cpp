/*
 * Sets up the bilateral filters and varies their step and colour tolerance from pass to pass. The
 * parameter setters of the shared base hand each value to sendToPrograms, which the two-stage
 * filter overrides to reach both of its programs. The variants refine applyPassUniforms, each
 * calling its base first and then overwriting single uniforms.
 */
#include "gpu/GPUImageBilateral.h"

#include "gpu/FilterShaderTexts.h"
#include "gpu/ShaderTexts.h"

// ---- GPUImageBilateralFilter ---------------------------------------------------------------

bool GPUImageBilateralFilter::initialize()
{
    if (!initWithTwoShaderPairs(kGPUImageLowpVertexShaderString, kGPUImageBilateralFragmentShaderString,
                                kGPUImageLowpVertexShaderString, kGPUImageBilateralFragmentShaderString))
        return false;
    // The setters send uniforms at once, so they may run only after the programs have been built.
    setRadius(5.0f);
    setBlurMultiply(1.0f);
    return true;
}

void GPUImageBilateralFilter::sendToPrograms(float value, const juce::String& name)
{
    setFloatUniformNow(value, name);
    setSecondFloatUniformNow(value, name);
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

// ---- Variants ------------------------------------------------------------------------------------

void GPUImageCartoonBilateralFilter::applyPassUniforms(int pass)
{
    GPUImageSinglePassBilateralFilter::applyPassUniforms(pass);
    const float step = pass % 2 == 1 ? blurMultiplyValue * 1.25f : blurMultiplyValue;
    // glUniform1f writes to the program in use, so this one must be current here.
    glUniform1f(program->uniformIndex("blurMultiply"), step);
}

void GPUImageVectoonBilateralFilter::applyPassUniforms(int pass)
{
    GPUImageCartoonBilateralFilter::applyPassUniforms(pass);
    // The test for pass 0 matters with a count of 1, where 1 / 2 is 0 and the only pass would
    // otherwise be halved.
    if (pass == 0 || pass < passCountValue / 2)
    {
        // The first passes use the full tolerance, also after an earlier render.
        glUniform1f(program->uniformIndex("range_sigma"), mappedRangeSigma());
        return;
    }
    // This replaces the cartoon step, so the late passes do not alternate: with multiply 2 and 4
    // passes the steps are 2, 2.5, 1, 1.
    glUniform1f(program->uniformIndex("blurMultiply"), blurMultiplyValue * 0.5f);
    glUniform1f(program->uniformIndex("range_sigma"), mappedRangeSigma() * 0.5f);
}
