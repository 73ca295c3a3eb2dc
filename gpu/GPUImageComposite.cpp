#include "gpu/GPUImageComposite.h"

#include "ShaderSources.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ShaderTexts.h"

namespace
{
juce::String withSwizzle(const char* body)
{
    return juce::String(ShaderSource::swizzlePrelude) + body;
}
} // namespace

const juce::String kGPUImageCompositeFragmentShaderString = withSwizzle(ShaderSource::compositeFragment);
const juce::String kGPUImageOverlayFragmentShaderString = withSwizzle(ShaderSource::overlayFragment);
const juce::String kGPUImageOverlayMultiplyFragmentShaderString = withSwizzle(ShaderSource::overlayMultiplyFragment);
const juce::String kGPUImageLightenModeFragmentShaderString = withSwizzle(ShaderSource::lightenModeFragment);
const juce::String kGPUImageVividLightColorBurnFragmentShaderString =
    withSwizzle(ShaderSource::vividLightColorBurnFragment);
const juce::String kGPUImageHandTintCompositeFragmentShaderString =
    withSwizzle(ShaderSource::handTintCompositeFragment);

bool GPUImageComposite::initialize()
{
    return initWithShaders(kGPUImageHighpVertexShaderString, kGPUImageCompositeFragmentShaderString);
}

bool GPUImageComposite::initWithShaders(const juce::String& vertexSource, const juce::String& fragmentSource)
{
    if (!GPUImageFilter::initWithShaders(vertexSource, fragmentSource))
        return false;
    sourceTextureUniform = program->uniformIndex("srcImageTexture");
    // The shader's strength follows the field from the start.
    setStrength(1.0f);
    return true;
}

void GPUImageComposite::setupForInputSize(GPUImageSize)
{
    if (!sourceImage || sourceImage->width <= 0 || sourceImage->height <= 0)
        return;
    texelWidth = float(1.0 / double(sourceImage->width));
    texelHeight = float(1.0 / double(sourceImage->height));
    setFloatUniform(texelWidth, "texelWidth");
    setFloatUniform(texelHeight, "texelHeight");
}

void GPUImageComposite::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint inputTexture)
{
    if (readingOutput || frameSizeValue.isZero())
        return;
    if (program == nullptr || !program->isInitialized())
    {
        fail(className() + ": asked to render without a working program");
        return;
    }
    if (!sourceImage || sourceImage->pixels == nullptr || sourceImage->width <= 0 || sourceImage->height <= 0)
    {
        fail(className() + ": asked to render without a source image");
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

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, inputTexture);
    glUniform1i(inputTextureUniform, 0);

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(GLuint(positionAttribute));
    glEnableVertexAttribArray(GLuint(textureCoordinateAttribute));
    glVertexAttribPointer(GLuint(positionAttribute), 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(GLuint(textureCoordinateAttribute), 2, GL_FLOAT, GL_FALSE, 0, textureCoordinates);

    // A second render uploads into the same texture: the source may have changed.
    glActiveTexture(GL_TEXTURE3);
    if (sourceTextureHandle == 0)
        glGenTextures(1, &sourceTextureHandle);
    glBindTexture(GL_TEXTURE_2D, sourceTextureHandle);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glUniform1i(sourceTextureUniform, 3);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, sourceImage->width, sourceImage->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 sourceImage->pixels);
    if (!checkGLError("composite source upload"))
    {
        fail(className() + ": the source image of " + juce::String(sourceImage->width) + " x " +
             juce::String(sourceImage->height) + " cannot be uploaded");
        return;
    }

    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (!checkGLError("composite render"))
        fail(className() + ": drawing a frame failed");
}

void GPUImageComposite::deleteOutputTexture()
{
    GPUImageFilter::deleteOutputTexture();
    if (sourceTextureHandle != 0)
    {
        glDeleteTextures(1, &sourceTextureHandle);
        sourceTextureHandle = 0;
    }
}

void GPUImageComposite::setStrength(float newStrength)
{
    strength = newStrength;
    setFloatUniform(strength, "strength");
}

void GPUImageComposite::setSourceImage(SxImageRgbaBytes* image)
{
    sourceImage = SxRef<SxImageRgbaBytes>::share(image);
    if (image == nullptr)
        return;
    setFloatUniform(float(image->width), "srcWidth");
    setFloatUniform(float(image->height), "srcHeight");
}

bool GPUImageOverlay::initialize()
{
    return initWithShaders(kGPUImageHighpVertexShaderString, kGPUImageOverlayFragmentShaderString);
}

bool GPUImageOverlayMultiply::initialize()
{
    return initWithShaders(kGPUImageHighpVertexShaderString, kGPUImageOverlayMultiplyFragmentShaderString);
}

bool GPUImageLightenMode::initialize()
{
    return initWithShaders(kGPUImageHighpVertexShaderString, kGPUImageLightenModeFragmentShaderString);
}

bool GPUImageVividLightColorBurn::initialize()
{
    return initWithShaders(kGPUImageHighpVertexShaderString, kGPUImageVividLightColorBurnFragmentShaderString);
}

bool GPUImageHandTintComposite::setTintParameters(int mode)
{
    if (mode != 0)
        return true;
    // Its own cache key: the red program of initialize may be cached under the
    // class name.
    setProgramKey(className() + ".tint");
    return initWithShaders(kGPUImageHighpVertexShaderString, kGPUImageHandTintCompositeFragmentShaderString);
}
