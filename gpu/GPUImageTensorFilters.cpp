#include "gpu/GPUImageTensorFilters.h"

#include "gpu/FilterShaderTexts.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ShaderTexts.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageRgbaFloat.h"

#include <algorithm>
#include <cmath>

bool GPUImageGetTensors::initialize()
{
    return initWithShaders(kGPUImageGetTensorsVertexShaderString,
                           swizzlePrelude + decipherShaderText(kGPUImageGetTensorsFragmentShaderString));
}

bool GPUImageGetTensorsAngle::initialize()
{
    return initWithShaders(kGPUImageDefaultVertexShaderString,
                           swizzlePrelude + decipherShaderText(kGPUImageGetTensorsAngleFragmentShaderString));
}

bool GPUImageBlurTensors::initialize()
{
    const juce::String first = swizzlePrelude + decipherShaderText(kGPUImageBlurTensorsFragmentShaderString);
    const juce::String second = swizzlePrelude + decipherShaderText(kGPUImageBlurTensorsFragmentShaderString);
    if (!initWithTwoShaderPairs(kGPUImageBlurTensorsVertexShaderString, first, kGPUImageBlurTensorsVertexShaderString,
                                second))
        return false;
    setBlurSpread(1.0f);
    return true;
}

void GPUImageBlurTensors::setBlurSpread(float spread)
{
    spreadValue = spread;
    setFloatUniformNow(spread, "blurSpread");
    setSecondFloatUniformNow(spread, "blurSpread");
}

void GPUImageBlurTensors::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                          GLuint sourceTexture)
{
    renderPasses(vertices, textureCoordinates, sourceTexture, passCountValue);
}

juce::String GPUImageAnisotropicSmooth::shaderText(float length, float documentScale)
{
    const int steps = std::max(int(length), 1);
    const juce::String body = decipherShaderText(kGPUImageAnisotropicSmoothFragmentShaderString)
                                  .replace("HARD_CODED_LENGTH", juce::String(steps));
    return (swizzlePrelude + colorSpacePrelude + body).replace("DOC_SCALE", formatTwoDecimalsHalfUp(documentScale));
}

bool GPUImageAnisotropicSmooth::setupSmooth(const SxImageRgbaBytes* orientation, float length, float documentScale)
{
    orientationImage = orientation;
    if (!initWithShaders(kGPUImageDefaultVertexShaderString, shaderText(length, documentScale)))
        return false;
    tensorUniform = program->uniformIndex("tensorImageTexture");
    return true;
}

void GPUImageAnisotropicSmooth::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                                GLuint sourceTexture)
{
    if (readingOutput || frameSizeValue.isZero())
        return;
    if (orientationImage == nullptr || orientationImage->pixels == nullptr)
    {
        fail(className() + ": asked to render without an orientation image");
        return;
    }
    if (beginRender(vertices, textureCoordinates, sourceTexture, 2) &&
        uploadExtraTexture(tensorTextureHandle, 4, tensorUniform, orientationImage->width, orientationImage->height,
                           orientationImage->pixels))
        drawQuad();
    // The orientation texture lives for one render.
    deleteTexture(tensorTextureHandle);
}

void GPUImageAnisotropicSmooth::deleteOutputTexture()
{
    GPUImageTextureSamplingFilter::deleteOutputTexture();
    deleteTexture(tensorTextureHandle);
}

SxRef<SxImageRgbaBytes> makeAnisotropicDirectionImage(const SxImageRgbaFloat& tensors, float angleDegrees)
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(tensors.width, tensors.height));
    const double radians = double(angleDegrees) * 3.141592653589793 / 180.0;
    const float c = float(std::cos(radians));
    const float s = float(std::sin(radians));
    auto toByte = [](double v) { return uint8_t(std::clamp(std::trunc(v), 0.0, 255.0)); };
    for (int y = 0; y < tensors.height; ++y)
    {
        const float* in = tensors.getRow(y);
        uint8_t* out = image->getRow(y);
        for (int x = 0; x < tensors.width; ++x, in += 4, out += 4)
        {
            const float a = in[1], b = in[2], c2 = in[3];
            const float h = c * a + s * b;
            const float l = s * c2 + c * b;
            const double k = 1.1 / std::sqrt(double(h * h) + 0.00001 + double(l * l));
            out[0] = toByte(k * h * 64.0 + 128.0);
            out[1] = toByte(k * l * 64.0 + 128.0);
            out[2] = 0;
            out[3] = 0;
        }
    }
    return image;
}
