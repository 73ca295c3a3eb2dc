/*
 * Builds the general shader strings from the generated character arrays in ShaderSource.
 */
#include "gpu/ShaderTexts.h"

#include "ShaderSources.h"

const juce::String swizzlePrelude(ShaderSource::swizzlePrelude);
const juce::String contrastPrelude(ShaderSource::contrastPrelude);
const juce::String blendPrelude(ShaderSource::blendPrelude);
const juce::String colorSpacePrelude(ShaderSource::colorSpacePrelude);

const juce::String kGPUImageDefaultVertexShaderString(ShaderSource::defaultVertex);
const juce::String kGPUImageHighpVertexShaderString(ShaderSource::highpVertex);
const juce::String kGPUImageLowpVertexShaderString(ShaderSource::lowpVertex);

// The first piece is wrapped in a String because two character arrays cannot be joined with +.
const juce::String kGPUImageSwizzlePassthroughFragmentShaderString =
    juce::String(ShaderSource::swizzlePrelude) + ShaderSource::swizzlePassthroughFragment;
