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
    setFloatUniform(intensity, "intensity");
}

void GPUImageContrast::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint inputTexture)
{
    if (readingOutput || frameSizeValue.isZero())
        return;
    if (program == nullptr || !program->isInitialized() || sourceBytes.empty())
    {
        fail(className() + ": asked to render without a working program or a second image");
        return;
    }
    useSharedGLContext();
    bindFramebufferWithViewport();
    if (failed)
        return;
    program->use();
    uploadUniforms();

    glClearColor(backgroundColour[0], backgroundColour[1], backgroundColour[2], backgroundColour[3]);
    glClear(GL_COLOR_BUFFER_BIT);

    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, inputTexture);
    glUniform1i(inputTextureUniform, 2);

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(GLuint(positionAttribute));
    glEnableVertexAttribArray(GLuint(textureCoordinateAttribute));
    glVertexAttribPointer(GLuint(positionAttribute), 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(GLuint(textureCoordinateAttribute), 2, GL_FLOAT, GL_FALSE, 0, textureCoordinates);

    glActiveTexture(GL_TEXTURE3);
    if (sourceTextureHandle == 0)
        glGenTextures(1, &sourceTextureHandle);
    glBindTexture(GL_TEXTURE_2D, sourceTextureHandle);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glUniform1i(sourceTextureUniform, 3);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, sourceWidth, sourceHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 sourceBytes.data());
    if (!checkGLError("contrast source upload"))
    {
        fail(className() + ": the second image cannot be uploaded");
        return;
    }
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (!checkGLError("contrast render"))
        fail(className() + ": drawing a frame failed");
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
        sourceBytes.clear();
        sourceWidth = sourceHeight = 0;
        return;
    }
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
    setContrast(2.0f);
    return true;
}

void GPUImageContrastFilter::setContrast(float value)
{
    contrast = value;
    setFloatUniform(value, "contrast");
}
