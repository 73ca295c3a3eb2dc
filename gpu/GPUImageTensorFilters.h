#pragma once

#include "gpu/GPUImageSamplingFilters.h"
#include "gpu/GPUImageTwoPassFilter.h"
#include "imaging/SxSmartPtr.h"

class SxImageRgbaBytes;
class SxImageRgbaFloat;

// The structure-tensor chain: GPUImageGetTensors -> GPUImageBlurTensors ->
// GPUImageGetTensorsAngle, and GPUImageAnisotropicSmooth, which smooths an
// image along the orientation image the chain ends with. One byte layout
// for each kind of image, through swizzleOut, so read back as A, R, G, B
// bytes with real channels r, g, b:
//
// Tensor image (out of GetTensors, in and out of BlurTensors), the tensor
// [[gx^2, gx gy], [gx gy, gy^2]] of the luminance gradient (gx, gy are halved
// central differences, in -0.5..0.5):
//   r = 4 gx^2, g = 2 gx gy + n, b = 4 gy^2, alpha 1 (n = 128 / 255).
// Orientation image (out of GetTensorsAngle, the tensor image of
// AnisotropicSmooth): the unit direction along the structure (across the
// strongest gradient) and how clearly there is one:
//   r = dx / 2 + n, g = dy / 2 + n, b = coherence (0..1), alpha 1;
// no structure reads r = g = 128 (direction 0, 0), where smoothing stops.

// Where a tile's texture coordinates lie in the tensor (or orientation)
// texture of a filter below: the tensor is read at origin + coordinate x
// span. The default fits a tensor texture that covers the same ground as the
// input; a tile of a tensor image at another resolution rarely starts on the
// same ground as the image tile, and reading it as if it did shifts the walks.
struct TensorWindow
{
    float originX = 0.0f;
    float originY = 0.0f;
    float spanX = 1.0f;
    float spanY = 1.0f;
};

class GPUImageGetTensors : public GPUImageTextureSamplingFilter
{
public:
    juce::String className() const override { return "GPUImageGetTensors"; }
    bool initialize() override;
};

class GPUImageGetTensorsAngle : public GPUImageTextureSamplingFilter
{
public:
    GPUImageGetTensorsAngle() { useCache = true; }
    juce::String className() const override { return "GPUImageGetTensorsAngle"; }
    bool initialize() override;
};

// A separable seven-tap blur of the tensor image, taps "blurSpread" texels
// apart, repeated passCount times over its own result.
class GPUImageBlurTensors : public GPUImageTwoPassTextureSamplingFilter
{
public:
    juce::String className() const override { return "GPUImageBlurTensors"; }
    bool initialize() override;
    void renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture) override;
    // Sent to both programs at once.
    virtual void setBlurSpread(float spread);
    virtual void setPassCount(int count) { passCountValue = count; }
    float blurSpread() const { return spreadValue; }
    int passCount() const { return passCountValue; }

protected:
    float spreadValue = 1.0f;
    int passCountValue = 1;
};

// Smooths its input along an orientation image (the layout above), which
// must live until the filter has rendered; at most max(trunc(length), 1)
// steps each way, each step the document scale in texels.
class GPUImageAnisotropicSmooth : public GPUImageTextureSamplingFilter
{
public:
    juce::String className() const override { return "GPUImageAnisotropicSmooth"; }
    virtual bool setupSmooth(const SxImageRgbaBytes* orientation, float length, float documentScale);
    // After the set-up, which resets it.
    virtual void setTensorWindow(const TensorWindow& window);
    void renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture) override;
    void deleteOutputTexture() override;
    // The fragment text with its tokens replaced: the length as a whole
    // number, the document scale with two decimals.
    static juce::String shaderText(float length, float documentScale);

protected:
    int tensorUniform = -1;
    GLuint tensorTextureHandle = 0;
    const SxImageRgbaBytes* orientationImage = nullptr;
};

// The direction image of the anisotropic walks for one angle (degrees): the
// tensor (a, b, c) of each pixel (floats 1..3) applied to the angle's unit
// vector, scaled to length 1.1, as bytes 64 x + 128 in byte 0 and 64 y + 128
// in byte 1 (clamped); a zero tensor gives 128 and 128.
SxRef<SxImageRgbaBytes> makeAnisotropicDirectionImage(const SxImageRgbaFloat& tensors, float angleDegrees);

// Smooths along a direction field derived on the CPU from a float tensor
// field (floats 1..3 of each pixel: a, b, c of [[a, b], [b, c]]): one pass per
// direction over a full turn (angle step degrees apart, trunc(360 / step)
// passes), each adding the mean colour of a walk along that pass's
// direction field, divided by the pass count, to the running sum, which
// starts as the filter's input (a blank tile). The colours come from the
// source data, its alpha the mask that lengthens the walk. An angle step of
// 0, below 0 or above 360 is refused (logged): the filter then fails.
// The tensor field and the source bytes must live until the render.
class GPUImageAnisotropic : public GPUImageMultiPassTextureSamplingFilter
{
public:
    juce::String className() const override { return "GPUImageAnisotropic"; }
    virtual bool setupAnisotropic(const SxImageRgbaFloat* tensors, float amplitude, float stepLength, float angleStep,
                                  float precision);
    virtual void setSourceData(const uint8_t* bytes, int width, int height);
    // After the set-up, which resets it.
    virtual void setTensorWindow(const TensorWindow& window);
    void deleteOutputTexture() override;
    // The longest walk as written into the text (at least 1).
    static juce::String lengthText(float amplitude, float precision);
    float passAngle(int pass) const { return float(pass) * angleStepValue; }

protected:
    void applyPassUniforms(int pass) override;

    const SxImageRgbaFloat* tensorField = nullptr;
    const uint8_t* sourceBytes = nullptr;
    int sourceWidth = 0;
    int sourceHeight = 0;
    GLuint sourceTextureHandle = 0;
    GLuint directionTextureHandle = 0;
    float amplitudeValue = 0.0f;
    float stepLengthValue = 0.0f;
    float angleStepValue = 0.0f;
    float precisionValue = 0.0f;
};

// The anisotropic walk in one pass along the direction field at angle 0,
// every direction turned by the start angle (radians) in the shader; the
// input gives colour and, in its alpha, the mask. Replaces the colour with
// the walk's mean, opaque. The tensor field must live until the render.
class GPUImageAnisotropicSinglePass : public GPUImageTextureSamplingFilter
{
public:
    juce::String className() const override { return "GPUImageAnisotropicSinglePass"; }
    virtual bool setupAnisotropic(const SxImageRgbaFloat* tensors, float amplitude, float stepLength, float precision,
                                  float startAngle);
    // After the set-up, which resets it.
    virtual void setTensorWindow(const TensorWindow& window);
    void renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture) override;
    void deleteOutputTexture() override;

protected:
    const SxImageRgbaFloat* tensorField = nullptr;
    GLuint directionTextureHandle = 0;
    float amplitudeValue = 0.0f;
    float stepLengthValue = 0.0f;
    float precisionValue = 0.0f;
    float startAngleValue = 0.0f;
};
