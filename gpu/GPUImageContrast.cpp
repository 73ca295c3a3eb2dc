/*
 * Holds two contrast filters. The first feeds its program the input and a second image, whose
 * bytes it copies when they are set and uploads again at every draw; the sizes and the intensity
 * travel as stored uniforms. The second needs only the input, so it keeps the base class's drawing
 * and adds a single uniform.
 */
#include "gpu/GPUImageContrast.h"

#include "ShaderSources.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ShaderTexts.h"

#include <cstring>

const juce::String kGPUImageContrastFragmentShaderString =
    juce::String(ShaderSource::swizzlePrelude) + ShaderSource::contrastFragment;
const juce::String kGPUImageContrastFilterFragmentShaderString =
    juce::String(ShaderSource::swizzlePrelude) + ShaderSource::contrastFilterFragment;

bool GPUImageContrast::initialize()
{
    if (!initWithShaders(kGPUImageHighpVertexShaderString, kGPUImageContrastFragmentShaderString))
        return false;
    // Looked up after the set-up, because the location exists only once the program is linked.
    sourceTextureUniform = program->uniformIndex("srcImageTexture");
    return true;
}

void GPUImageContrast::setupForInputSize(GPUImageSize)
{
    if (sourceWidth <= 0 || sourceHeight <= 0)
        return;
    setFloatUniform(float(1.0 / double(sourceWidth)), "texelWidth");
    setFloatUniform(float(1.0 / double(sourceHeight)), "texelHeight");
    setFloatUniform(float(sourceWidth), "srcWidth");
    setFloatUniform(float(sourceHeight), "srcHeight");
    // Stored from the field here, so the program gets the default of 0 even if setIntensity was
    // never called.
    setFloatUniform(intensity, "intensity");
}

void GPUImageContrast::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint inputTexture)
{
    if (readingOutput || frameSizeValue.isZero())
        return;
    if (sourceBytes.empty())
    {
        fail(className() + ": asked to render without a second image");
        return;
    }
    // The input sits on unit 2 and the second image on unit 3, so neither binding replaces the
    // other.
    if (beginRender(vertices, textureCoordinates, inputTexture, 2) &&
        uploadExtraTexture(sourceTextureHandle, 3, sourceTextureUniform, sourceWidth, sourceHeight, sourceBytes.data()))
        drawQuad();
}

void GPUImageContrast::deleteOutputTexture()
{
    GPUImageFilter::deleteOutputTexture();
    if (sourceTextureHandle != 0)
    {
        glDeleteTextures(1, &sourceTextureHandle);
        sourceTextureHandle = 0;
    }
}

void GPUImageContrast::setSourceData(const uint8_t* bytes, int width, int height)
{
    if (bytes == nullptr || width <= 0 || height <= 0)
    {
        // Bytes and sizes are emptied together: renderToTexture tests the bytes and
        // setupForInputSize the sizes, and the two must agree.
        sourceBytes.clear();
        sourceWidth = sourceHeight = 0;
        return;
    }
    // The caller must supply width x height x 4 readable bytes, 24 for a 3 x 2 image. The size_t
    // casts keep the product from overflowing int.
    sourceBytes.assign(bytes, bytes + size_t(width) * size_t(height) * 4);
    sourceWidth = width;
    sourceHeight = height;
    setFloatUniform(float(width), "srcWidth");
    setFloatUniform(float(height), "srcHeight");
}

void GPUImageContrast::setIntensity(float value)
{
    intensity = value;
    setFloatUniform(value, "intensity");
}

bool GPUImageContrastFilter::initialize()
{
    if (!initWithFragmentShader(kGPUImageContrastFilterFragmentShaderString))
        return false;
    // Each initialize returns the contrast to 2, so a value set earlier is lost.
    setContrast(2.0f);
    return true;
}

void GPUImageContrastFilter::setContrast(float value)
{
    contrast = value;
    setFloatUniform(value, "contrast");
}
