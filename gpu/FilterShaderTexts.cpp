/*
 * Holds the shader sources of the filters as strings built at start-up, and writes numbers as
 * text. Vertex texts and some fragment texts are plain copies, others get the swizzle prelude
 * joined on by withSwizzle, and the enciphered ones stay unreadable until a caller passes them
 * through decipherShaderText. The number formatters do not depend on the process's locale, so
 * generated shader text is the same on every machine.
 */
#include "gpu/FilterShaderTexts.h"

#include "ShaderSources.h"
#include "imaging/Base64Cipher.h"

#include <charconv>
#include <cmath>

namespace
{
// The prelude goes first because GLSL needs a name declared before its use. One operand must
// already be a juce::String, as two C strings cannot be added.
juce::String withSwizzle(const char* body)
{
    return juce::String(ShaderSource::swizzlePrelude) + body;
}
} // namespace

// These strings are built by dynamic initialisation, whose order between source files is not
// fixed, so a global object in another source file must not read them in its constructor.
const juce::String kGPUImageTwoInputVertexShaderString(ShaderSource::twoInputVertex);
const juce::String kGPUImage3x3SamplingVertexShaderString(ShaderSource::sampling3x3Vertex);
// The 3x3 sampling text in high precision.
const juce::String kGPUImageNeighbourSamplingVertexShaderString =
    juce::String("precision highp float; precision highp int;") + ShaderSource::sampling3x3Vertex;
const juce::String kGPUImageDiffuseSamplingVertexShaderString(ShaderSource::diffuseSamplingVertex);
const juce::String kGPUImageGetTensorsVertexShaderString(ShaderSource::getTensorsVertex);
const juce::String kGPUImageBlurTensorsVertexShaderString(ShaderSource::blurTensorsVertex);
const juce::String kGPUImageFractionalBoxBlurVertexShaderString(ShaderSource::fractionalBoxBlurVertex);
const juce::String kGPUImageBox4BlurVertexShaderString(ShaderSource::box4BlurVertex);
const juce::String kGPUImageBox8BlurVertexShaderString(ShaderSource::box8BlurVertex);
const juce::String kGPUImageBox12BlurVertexShaderString(ShaderSource::box12BlurVertex);
const juce::String kGPUImageFiveTapBlurVertexShaderString(ShaderSource::fiveTapBlurVertex);
const juce::String kGPUImageDirectionalBlurVertexShaderString(ShaderSource::directionalBlurVertex);

const juce::String kGPUImageColorConversionFragmentShaderString = withSwizzle(ShaderSource::colorConversionFragment);
const juce::String kGPUImage3x3ConvolutionFragmentShaderString(ShaderSource::convolution3x3Fragment);
const juce::String kGPUImageBox4BlurFragmentShaderString(ShaderSource::box4BlurFragment);
const juce::String kGPUImageBox8BlurFragmentShaderString(ShaderSource::box8BlurFragment);
const juce::String kGPUImageBox12BlurFragmentShaderString(ShaderSource::box12BlurFragment);
const juce::String kGPUImageFractionalBoxBlurFragmentShaderString(ShaderSource::fractionalBoxBlurFragment);
const juce::String kGPUImageFiveTapBlurFragmentShaderString = withSwizzle(ShaderSource::fiveTapBlurFragment);
const juce::String kGPUImageBilateralFragmentShaderString = withSwizzle(ShaderSource::bilateralFragment);
const juce::String kGPUImageSinglePassBilateralFragmentShaderString =
    withSwizzle(ShaderSource::singlePassBilateralFragment);
const juce::String kGPUImageGaussianBilateralFragmentShaderString =
    withSwizzle(ShaderSource::gaussianBilateralFragment);
// The resize text carries the prelude as well, so whoever compiles it must not add a second one.
const juce::String kGPUImageResizeFragmentShaderString = withSwizzle(ShaderSource::resizeFragment);
const juce::String kGPUImageUnsharpMaskFragmentShaderString = withSwizzle(ShaderSource::unsharpMaskFragment);
const juce::String kGPUImageUnsharpMaskChannelFragmentShaderString =
    withSwizzle(ShaderSource::unsharpMaskChannelFragment);
const juce::String kGPUImageAnisotropicFragmentShaderString = withSwizzle(ShaderSource::anisotropicFragment);
const juce::String kGPUImageAnisotropicSinglePassFragmentShaderString =
    withSwizzle(ShaderSource::anisotropicSinglePassFragment);
const juce::String kGPUImageAnisotropicStepFragmentShaderString = withSwizzle(ShaderSource::anisotropicStepFragment);
const juce::String kGPUImageAccumulateColorIdFragmentShaderString =
    withSwizzle(ShaderSource::accumulateColorIdFragment);
const juce::String kGPUImageAccumulatePerceivedColorFragmentShaderString =
    withSwizzle(ShaderSource::accumulatePerceivedColorFragment);
const juce::String kGPUImageWatercolorInfuseFragmentShaderString = withSwizzle(ShaderSource::watercolorInfuseFragment);

// Cipher text: nothing may be joined to it or replaced in it before it has gone through
// decipherShaderText.
const juce::String kGPUImageRGBToLabFragmentShaderString(ShaderSource::rgbToLabFragment);
const juce::String kGPUImageLabToRGBFragmentShaderString(ShaderSource::labToRgbFragment);
const juce::String kGPUImageSaturateContrastGammaFragmentShaderString(ShaderSource::saturateContrastGammaFragment);

juce::String decipherShaderText(const juce::String& stored)
{
    // Nothing is kept here between calls; each one asks for the key and deciphers the whole text
    // again.
    return decipherText(shaderCipherKey(), stored);
}

juce::String formatShaderNumber(double value, int decimals)
{
    // std::to_chars ignores the locale, unlike printf and juce::String.
    if (!std::isfinite(value))
        value = 0.0;
    // In fixed notation the largest double has 309 digits before the point; with sign and point
    // that leaves 89 of the 400 characters for decimals.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, decimals);
    // Reached when the digits do not fit; the buffer's content is then unspecified and must not be
    // used.
    if (result.ec != std::errc())
        return "0.0";
    // std::to_chars writes no terminating zero, so the length comes from the end pointer: 1.5 with
    // 6 decimals gives the 8 characters "1.500000".
    return juce::String(buffer, size_t(result.ptr - buffer));
}

const juce::String kGPUImageMotionBlurFragmentShaderString(ShaderSource::motionBlurFragment);
const juce::String kGPUImageDirectionalBlurFragmentShaderString(ShaderSource::directionalBlurFragment);

const juce::String kGPUImageGetTensorsFragmentShaderString(ShaderSource::getTensorsFragment);
const juce::String kGPUImageBlurTensorsFragmentShaderString(ShaderSource::blurTensorsFragment);
const juce::String kGPUImageGetTensorsAngleFragmentShaderString(ShaderSource::getTensorsAngleFragment);
const juce::String kGPUImageAnisotropicSmoothFragmentShaderString(ShaderSource::anisotropicSmoothFragment);

juce::String formatTwoDecimalsHalfUp(double value)
{
    // Rounding the magnitude moves halves away from zero for both signs: 0.125 gives 13, -2.5
    // gives 250. The value must be finite and its hundredfold must fit long long, as the cast is
    // undefined otherwise.
    const auto hundredths = static_cast<long long>(std::floor(std::fabs(value) * 100.0 + 0.5));
    // The padding keeps a zero in the tenths: 1205 hundredths leave 5, written as "05".
    const juce::String fraction = juce::String(hundredths % 100).paddedLeft('0', 2);
    // The sign is added separately because -0.5 has the whole part 0, which would lose it. -0.004
    // rounds to 0 hundredths and comes out as "0.00" without a sign.
    return juce::String(value < 0.0 && hundredths > 0 ? "-" : "") + juce::String(hundredths / 100) + "." + fraction;
}
