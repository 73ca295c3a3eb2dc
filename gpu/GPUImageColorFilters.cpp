/*
 * Sets up four colour filters by handing their fragment texts to the base classes' initialisers.
 * The saturation, contrast and gamma filter also looks up its uniforms and sends neutral values,
 * so its setters are useful only after a successful initialize().
 */
#include "gpu/GPUImageColorFilters.h"

#include "gpu/FilterShaderTexts.h"
#include "gpu/ShaderTexts.h"

bool GPUImageColorConversion::initialize()
{
    return initWithFragmentShader(kGPUImageColorConversionFragmentShaderString);
}

bool GPUImageRGBToLabColorConversion::initialize()
{
    // Deciphered afresh at every set-up; the stored text stays enciphered.
    return initWithFragmentShader(swizzlePrelude + decipherShaderText(kGPUImageRGBToLabFragmentShaderString));
}

bool GPUImageLabToRGBColorConversion::initialize()
{
    return initWithFragmentShader(swizzlePrelude + decipherShaderText(kGPUImageLabToRGBFragmentShaderString));
}

bool GPUImageSaturateContrastGamma::initialize()
{
    // The preludes must come before the deciphered text, since GLSL needs a function or macro
    // declared ahead of its use.
    const juce::String fragment =
        swizzlePrelude + colorSpacePrelude + decipherShaderText(kGPUImageSaturateContrastGammaFragmentShaderString);
    if (!initWithShaders(kGPUImageDefaultVertexShaderString, fragment))
        return false;
    saturateUniform = program->uniformIndex("saturateAmount");
    contrastUniform = program->uniformIndex("contrastAmount");
    gammaUniform = program->uniformIndex("gammaAmount");
    // Neutral until set: unset uniforms would be 0, a grey, flat, black image.
    setSaturation(1.0f);
    setContrast(0.0f);
    setGamma(0.0f);
    return true;
}

void GPUImageSaturateContrastGamma::setSaturation(float value)
{
    setFloatUniform(value, "saturateAmount");
}

void GPUImageSaturateContrastGamma::setContrast(float offset)
{
    // The shader receives a factor: offset 0 becomes 1, offset -1 becomes 0.
    setFloatUniform(offset + 1.0f, "contrastAmount");
}

void GPUImageSaturateContrastGamma::setGamma(float offset)
{
    setFloatUniform(offset + 1.0f, "gammaAmount");
}
