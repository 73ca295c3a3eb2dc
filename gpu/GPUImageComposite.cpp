/*
 * Draws a frame by running the chain's input and a second, CPU-side image through one fragment
 * program. The classes differ in the fragment text their set-up passes to the shared
 * initWithShaders, which builds the program, finds the second sampler and puts the strength to 1.
 * Parameters are stored as uniforms and reach the program at the next draw. A draw binds the input
 * through beginRender, uploads the source pixels again and then draws the quad; a step that fails
 * ends it.
 */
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

// Built during static initialisation, so a static initialiser in another source file must not
// count on these strings being ready.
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
    // A location belongs to one linked program, so this lookup follows the base set-up and is
    // repeated whenever the set-up runs again.
    sourceTextureUniform = program->uniformIndex("srcImageTexture");
    // The shader's strength follows the field from the start.
    setStrength(1.0f);
    return true;
}

// The frame size passed in is ignored: the texels are those of the source image, so one of 400 x
// 200 stores 0.0025 and 0.005.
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
    // Tested before the source image, so that a filter without a size yet returns quietly instead
    // of being marked failed.
    if (readingOutput || frameSizeValue.isZero())
        return;
    if (!sourceImage || sourceImage->pixels == nullptr || sourceImage->width <= 0 || sourceImage->height <= 0)
    {
        fail(className() + ": asked to render without a source image");
        return;
    }
    // beginRender has to come first: it makes the program current, and uploadExtraTexture sets its
    // sampler on the current program.
    if (beginRender(vertices, textureCoordinates, inputTexture, 0) &&
        uploadExtraTexture(sourceTextureHandle, 3, sourceTextureUniform, sourceImage->width, sourceImage->height,
                           sourceImage->pixels))
        drawQuad();
}

void GPUImageComposite::deleteOutputTexture()
{
    GPUImageFilter::deleteOutputTexture();
    if (sourceTextureHandle != 0)
    {
        glDeleteTextures(1, &sourceTextureHandle);
        // A zero handle makes the next uploadExtraTexture generate a new texture.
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
    // Running the set-up again keeps the output texture but puts strength, rotation and background
    // colour back to their defaults, so set those afterwards.
    return initWithShaders(kGPUImageHighpVertexShaderString, kGPUImageHandTintCompositeFragmentShaderString);
}
