#pragma once

#include <juce_core/juce_core.h>

// The shader texts of the filter library beyond the general ones of
// ShaderTexts.h. Fragment texts that read or write real colour carry
// swizzlePrelude in front; the box blurs, the 3x3 convolution and the resize
// copy treat the four bytes alike and carry none. Texts marked "stored
// enciphered" are taken through decipherShaderText at each set-up.

// ---- Vertex texts
// Adds inputTextureCoordinate2 -> textureCoordinate2 for a second image.
extern const juce::String kGPUImageTwoInputVertexShaderString;
// The centre and its eight neighbours one texel ("texelWidth", "texelHeight")
// away: left/right/top/bottom and the corners, top being -texelHeight.
extern const juce::String kGPUImage3x3SamplingVertexShaderString;
// The same in high precision, for the multi-pass pipelines.
extern const juce::String kGPUImageNeighbourSamplingVertexShaderString;
// The same with every offset times "diffuse".
extern const juce::String kGPUImageDiffuseSamplingVertexShaderString;
// textureCoordinate0..3 at (-w, 0), (w, 0), (0, h), (0, -h).
extern const juce::String kGPUImageGetTensorsVertexShaderString;
// TextCoordOut0..6 at -3..3 steps of the texel offset times "blurSpread".
extern const juce::String kGPUImageBlurTensorsVertexShaderString;
// One tap each side at "blurSize" texel offsets.
extern const juce::String kGPUImageFractionalBoxBlurVertexShaderString;
// Taps each side at 1.5, 3.5 (Box4), ..., 7.5 (Box8) offsets times
// "blurSpread"; Box12 hands out the six offsets 1.5 .. 11.5 unscaled.
extern const juce::String kGPUImageBox4BlurVertexShaderString;
extern const juce::String kGPUImageBox8BlurVertexShaderString;
extern const juce::String kGPUImageBox12BlurVertexShaderString;
// Taps each side at 1.5 and 3.5 offsets times "blurSize".
extern const juce::String kGPUImageFiveTapBlurVertexShaderString;
// The Box8 taps turned by "angle"; only the width part grows with the tap.
extern const juce::String kGPUImageDirectionalBlurVertexShaderString;

// ---- Fragment texts
extern const juce::String kGPUImageColorConversionFragmentShaderString;
extern const juce::String kGPUImage3x3ConvolutionFragmentShaderString;
extern const juce::String kGPUImageBox4BlurFragmentShaderString;
extern const juce::String kGPUImageBox8BlurFragmentShaderString;
extern const juce::String kGPUImageBox12BlurFragmentShaderString;
extern const juce::String kGPUImageFractionalBoxBlurFragmentShaderString;
extern const juce::String kGPUImageFiveTapBlurFragmentShaderString;
extern const juce::String kGPUImageBilateralFragmentShaderString;
extern const juce::String kGPUImageSinglePassBilateralFragmentShaderString;
// No filter uses it; kept for experiments.
extern const juce::String kGPUImageGaussianBilateralFragmentShaderString;
extern const juce::String kGPUImageResizeFragmentShaderString;
extern const juce::String kGPUImageUnsharpMaskFragmentShaderString;
extern const juce::String kGPUImageUnsharpMaskChannelFragmentShaderString;
// The anisotropic walks carry the token "HARD_CODED_LENGTH", which their
// filters replace by the longest walk (a float constant) before compiling.
extern const juce::String kGPUImageAnisotropicFragmentShaderString;
extern const juce::String kGPUImageAnisotropicSinglePassFragmentShaderString;
// No filter uses it; kept for experiments.
extern const juce::String kGPUImageAnisotropicStepFragmentShaderString;
extern const juce::String kGPUImageAccumulateColorIdFragmentShaderString;
extern const juce::String kGPUImageAccumulatePerceivedColorFragmentShaderString;
extern const juce::String kGPUImageWatercolorInfuseFragmentShaderString;

// ---- Stored enciphered (bodies only, without prelude)
extern const juce::String kGPUImageRGBToLabFragmentShaderString;
extern const juce::String kGPUImageLabToRGBFragmentShaderString;
extern const juce::String kGPUImageSaturateContrastGammaFragmentShaderString;

// The GLSL of a stored enciphered text, deciphered with the build's key.
juce::String decipherShaderText(const juce::String& stored);

// A number as shader text with the given digits after the point, always with
// a decimal point whatever the process's locale: GLSL reads no other form.
juce::String formatShaderNumber(double value, int decimals);

// Stored enciphered; the motion blur's carries "HARD_CODED_LENGTH".
extern const juce::String kGPUImageMotionBlurFragmentShaderString;
extern const juce::String kGPUImageDirectionalBlurFragmentShaderString;

// Stored enciphered: the structure-tensor chain and the smoothing along its
// orientation image (layouts in GPUImageTensorFilters.h).
extern const juce::String kGPUImageGetTensorsFragmentShaderString;
extern const juce::String kGPUImageBlurTensorsFragmentShaderString;
extern const juce::String kGPUImageGetTensorsAngleFragmentShaderString;
extern const juce::String kGPUImageAnisotropicSmoothFragmentShaderString;

// A number with exactly two digits after the point, the magnitude rounded
// half up ("12.00", "0.13", "-2.50"); whole-number arithmetic, no locale.
juce::String formatTwoDecimalsHalfUp(double value);
