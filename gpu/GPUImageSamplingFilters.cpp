/*
 * Draws with filters that look at neighbouring texels, run one program several times or mix two
 * images. The sampling classes turn the input size into the step of one texel and keep it both as
 * a member and as a uniform. The multi-pass class builds on that step and bounces between two
 * textures; the parity of its pass count tells which of them targets and read-backs get. The
 * two-input class tells its sources apart by index. Uniform places are looked up at
 * initialisation, so that has to succeed before a draw.
 */
#include "gpu/GPUImageSamplingFilters.h"

#include "gpu/FilterShaderTexts.h"
#include "gpu/GPUImageOpenGLESContext.h"

#include <algorithm>

// ---- GPUImageTextureSamplingFilter ---------------------------------------------------

bool GPUImageTextureSamplingFilter::initWithShaders(const juce::String& vertexSource,
                                                    const juce::String& fragmentSource)
{
    if (!GPUImageFilter::initWithShaders(vertexSource, fragmentSource))
        return false;
    texelWidthUniform = program->uniformIndex("texelWidth");
    texelHeightUniform = program->uniformIndex("texelHeight");
    strengthUniform = program->uniformIndex("strength");
    return true;
}

// One texel as a fraction of the texture: an input of 500 x 250 gives 0.002 across and 0.004 down,
// so adding the value to a coordinate moves it by one pixel. The members are kept because the
// multi-pass render sends them again.
void GPUImageTextureSamplingFilter::setupForInputSize(GPUImageSize size)
{
    texelWidthValue = float(1.0 / double(size.width));
    texelHeightValue = float(1.0 / double(size.height));
    setFloatUniformNow(texelWidthValue, "texelWidth");
    setFloatUniformNow(texelHeightValue, "texelHeight");
}

void GPUImageTextureSamplingFilter::setStrength(float value)
{
    setFloatUniformNow(value, "strength");
}

// ---- GPUImage3x3TextureSamplingFilter ------------------------------------------------

bool GPUImage3x3TextureSamplingFilter::initWithFragmentShader(const juce::String& fragmentSource)
{
    if (!initWithShaders(kGPUImage3x3SamplingVertexShaderString, fragmentSource))
        return false;
    texelWidthUniform = program->uniformIndex("texelWidth");
    texelHeightUniform = program->uniformIndex("texelHeight");
    return true;
}

void GPUImage3x3TextureSamplingFilter::setupForInputSize(GPUImageSize size)
{
    // One flag guards both directions: a width set by hand also stops the height from following
    // the input, which then keeps its last value, so a caller who overrides one should give both.
    if (texelSizeOverridden)
        return;
    texelWidthValue = float(1.0 / double(size.width));
    texelHeightValue = float(1.0 / double(size.height));
    setFloatUniformNow(texelWidthValue, "texelWidth");
    setFloatUniformNow(texelHeightValue, "texelHeight");
}

void GPUImage3x3TextureSamplingFilter::setTexelWidth(float value)
{
    texelWidthValue = value;
    texelSizeOverridden = true;
    setFloatUniformNow(value, "texelWidth");
}

void GPUImage3x3TextureSamplingFilter::setTexelHeight(float value)
{
    texelHeightValue = value;
    texelSizeOverridden = true;
    setFloatUniformNow(value, "texelHeight");
}

// ---- GPUImage3x3ConvolutionFilter --------------------------------------------------------

bool GPUImage3x3ConvolutionFilter::initialize()
{
    if (!initWithFragmentShader(kGPUImage3x3ConvolutionFragmentShaderString))
        return false;
    kernelUniform = program->uniformIndex("convolutionMatrix");
    // The identity of convolution (the centre alone), not the identity
    // matrix, which would add the two corner texels of the diagonal.
    kernel = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    return true;
}

void GPUImage3x3ConvolutionFilter::uploadUniforms()
{
    GPUImage3x3TextureSamplingFilter::uploadUniforms();
    if (program != nullptr && program->isInitialized())
        glUniformMatrix3fv(kernelUniform, 1, GL_FALSE, kernel.data());
}

void GPUImage3x3ConvolutionFilter::setConvolutionKernel(const std::array<float, 9>& rowMajor)
{
    // Has to come after initialize, which puts the centre-only kernel back and so would drop one
    // stored earlier.
    kernel = rowMajor;
    if (program == nullptr || !program->isInitialized())
        return;
    useSharedGLContext();
    program->use();
    // GL reads the nine floats column by column, so the kernel's top row becomes column 0 of the
    // shader's matrix, and the shader has to index it that way.
    glUniformMatrix3fv(kernelUniform, 1, GL_FALSE, kernel.data());
}

// ---- GPUImageMultiPassTextureSamplingFilter --------------------------------------------

bool GPUImageMultiPassTextureSamplingFilter::initWithPasses(const juce::String& vertexSource,
                                                            const juce::String& fragmentSource, int passCount)
{
    if (!initWithShaders(vertexSource, fragmentSource))
        return false;
    passCountValue = passCount;
    currentPassValue = 0;
    passUniform = program->uniformIndex("filterPass");
    return true;
}

void GPUImageMultiPassTextureSamplingFilter::bindPassFramebuffer()
{
    // The two framebuffers are made and dropped together: if either is missing, both are made
    // again at the same size and the texel step is worked out anew for it.
    if (framebufferHandle == 0 || secondFramebufferHandle == 0)
    {
        destroyFramebuffer();
        const GPUImageSize size = framebufferSize();
        createFramebuffer(size);
        setupForInputSize(size);
    }
    useSharedGLContext();
    glBindFramebuffer(GL_FRAMEBUFFER, secondFramebufferHandle);
    glViewport(0, 0, frameSizeValue.widthInt(), frameSizeValue.heightInt());
}

bool GPUImageMultiPassTextureSamplingFilter::createOutputTexture()
{
    bool ok = useSharedGLContext();
    if (ok)
    {
        glActiveTexture(GL_TEXTURE1);
        outputTextureHandle = makeClampedTexture(textureFilter);
        secondTextureHandle = makeClampedTexture(textureFilter);
        ok = outputTextureHandle != 0 && secondTextureHandle != 0;
    }
    releaseSharedGLContext();
    if (!ok)
        fail(className() + ": no output textures");
    return ok;
}

void GPUImageMultiPassTextureSamplingFilter::passOutputTextureToTarget(GPUImageInput* target, int index)
{
    target->setInputTexture(resultTexture(), index);
}

void GPUImageMultiPassTextureSamplingFilter::deleteOutputTexture()
{
    GPUImageTextureSamplingFilter::deleteOutputTexture();
    deleteTexture(secondTextureHandle);
}

void GPUImageMultiPassTextureSamplingFilter::createFramebuffer(GPUImageSize size)
{
    if (attachNewFramebuffer(framebufferHandle, outputTextureHandle, size))
        attachNewFramebuffer(secondFramebufferHandle, secondTextureHandle, size);
}

void GPUImageMultiPassTextureSamplingFilter::destroyFramebuffer()
{
    GPUImageTextureSamplingFilter::destroyFramebuffer();
    deleteFramebuffer(secondFramebufferHandle);
}

// Follows from the alternation in renderToTexture: with 3 passes, passes 0 and 2 draw into the
// output texture, so the result is there; with 2, pass 1 leaves it in the second texture. The
// count is read at the time of the call, so changing its parity between a render and its read-back
// picks the other texture.
GLuint GPUImageMultiPassTextureSamplingFilter::resultTexture() const
{
    return passCountValue % 2 == 0 ? secondTextureHandle : outputTextureHandle;
}

GLuint GPUImageMultiPassTextureSamplingFilter::resultFramebuffer() const
{
    return passCountValue % 2 == 0 ? secondFramebufferHandle : framebufferHandle;
}

void GPUImageMultiPassTextureSamplingFilter::bindFramebuffer()
{
    // Reading back must find the last pass's result even when another filter
    // has drawn since.
    if (framebufferHandle == 0 || secondFramebufferHandle == 0)
        bindPassFramebuffer();
    useSharedGLContext();
    glBindFramebuffer(GL_FRAMEBUFFER, resultFramebuffer());
    glViewport(0, 0, frameSizeValue.widthInt(), frameSizeValue.heightInt());
}

void GPUImageMultiPassTextureSamplingFilter::applyPassUniforms(int pass)
{
    glUniform1i(passUniform, pass);
}

void GPUImageMultiPassTextureSamplingFilter::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                                             GLuint sourceTexture)
{
    if (!beginRender(vertices, textureCoordinates, sourceTexture, 2))
        return;
    currentPassValue = 0;
    applyPassUniforms(0);
    drawQuad();

    for (currentPassValue = 1; currentPassValue < passCountValue && !failed; ++currentPassValue)
    {
        GLuint source = 0;
        // A texture must not be read while it is drawn into, so source and target swap every pass:
        // pass 1 reads the output texture and writes the second, pass 2 goes the other way round.
        if (currentPassValue % 2 == 1)
        {
            bindPassFramebuffer();
            source = outputTextureHandle;
        }
        else
        {
            useSharedGLContext();
            bindFramebufferWithViewport();
            source = secondTextureHandle;
        }
        program->use();
        // From pass 2 on the target still holds the picture of two passes earlier; clearing keeps
        // it from showing wherever the draw leaves a pixel unwritten.
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, source);
        glUniform1i(inputTextureUniform, 2);
        glUniform1f(texelWidthUniform, texelWidthValue);
        glUniform1f(texelHeightUniform, texelHeightValue);
        applyPassUniforms(currentPassValue);
        drawQuad();
        glFinish();
    }
    // Pass 0 is drawn whatever the count, so the value left behind is at least 1.
    currentPassValue = std::max(passCountValue, 1);
}

// ---- GPUImageTwoInputFilter -----------------------------------------------------------------

void GPUImageTwoInputFilter::setInputTexture(GLuint texture, int index)
{
    if (index == 0)
    {
        inputTextureHandle = texture;
        // Set by the arrival of the texture, not by asking for an index: nextAvailableTextureIndex
        // keeps answering 0 until the first source has handed its texture over.
        firstInputTaken = true;
    }
    else
    {
        secondTextureHandle = texture;
    }
}

void GPUImageTwoInputFilter::setInputSize(GPUImageSize size, int index)
{
    // Only the first image's size counts; the second is sampled through its own texture
    // coordinates over the same quad, so it may have another size.
    if (index != 0)
        return;
    GPUImageFilter::setInputSize(size, index);
    // A zero size means that the first source is gone: nextAvailableTextureIndex offers index 0
    // again, so the next source can become the first image instead of landing in the second slot.
    if (size.width == 0.0f && size.height == 0.0f)
        firstInputTaken = false;
}

void GPUImageTwoInputFilter::setInputRotation(int mode, int index)
{
    if (index == 0)
        rotation = mode;
    else
        secondRotation = mode;
}

bool GPUImageTwoInputFilter::initWithFragmentShader(const juce::String& fragmentSource)
{
    return initWithShaders(kGPUImageTwoInputVertexShaderString, fragmentSource);
}

bool GPUImageTwoInputFilter::initWithShaders(const juce::String& vertexSource, const juce::String& fragmentSource)
{
    if (!GPUImageFilter::initWithShaders(vertexSource, fragmentSource))
        return false;
    secondRotation = noRotation;
    secondCoordinateAttribute = program->attributeIndex("inputTextureCoordinate2");
    secondTextureUniform = program->uniformIndex("inputImageTexture2");
    firstInputTaken = false;
    return true;
}

void GPUImageTwoInputFilter::addAttributes()
{
    GPUImageFilter::addAttributes();
    program->addAttribute("inputTextureCoordinate2");
}

void GPUImageTwoInputFilter::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                             GLuint sourceTexture)
{
    if (!beginRender(vertices, textureCoordinates, sourceTexture, 2))
        return;
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, secondTextureHandle);
    glUniform1i(secondTextureUniform, 3);
    // A mode outside the five plain ones takes the table of the sixth.
    const int table =
        (secondRotation >= noRotation && secondRotation <= flipHorizontal) ? secondRotation : rotateRightFlipVertical;
    glEnableVertexAttribArray(GLuint(secondCoordinateAttribute));
    glVertexAttribPointer(GLuint(secondCoordinateAttribute), 2, GL_FLOAT, GL_FALSE, 0,
                          textureCoordinatesForRotation(table));
    drawQuad();
    // An enabled array stays on in the context, so a later filter's draw could go on reading
    // through this pointer if it were not switched off.
    glDisableVertexAttribArray(GLuint(secondCoordinateAttribute));
}
