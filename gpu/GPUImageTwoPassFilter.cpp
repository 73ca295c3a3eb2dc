/*
 * Draws two linked shader stages for each frame: the base filter renders the source into the first
 * output texture, then a second program reads that texture and renders into a second one, which is
 * what targets receive. Set-up, teardown, textures and framebuffers follow the same order, base
 * class first and then the second stage's counterpart. Uniforms of the second stage are kept in
 * their own lists and sent again at each draw. The texture-sampling class builds on this by giving
 * the two stages texel steps in different directions, which makes separable blurs possible.
 */
#include "gpu/GPUImageTwoPassFilter.h"

#include "gpu/FilterShaderTexts.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ProgramCache.h"
#include "gpu/ShaderTexts.h"

// ---- GPUImageTwoPassFilter --------------------------------------------------------------

bool GPUImageTwoPassFilter::initWithTwoShaderPairs(const juce::String& firstVertex, const juce::String& firstFragment,
                                                   const juce::String& secondVertex, const juce::String& secondFragment)
{
    // The qualified call matters: initWithShaders is overridden here to call
    // initWithTwoShaderPairs, so an unqualified call would recurse without end.
    if (!GPUImageFilter::initWithShaders(firstVertex, firstFragment))
        return false;

    secondProgram = createSecondProgram(secondVertex, secondFragment);
    // A program taken from the cache may be linked already and then needs no attribute names. A
    // new one gets them before linking, because attribute bindings take effect only at the link.
    if (!secondProgram->isInitialized())
    {
        secondProgram->addAttribute("position");
        secondProgram->addAttribute("inputTextureCoordinate");
    }
    if (!linkSecondProgramIfNeeded())
    {
        // The compile and link logs were written when they happened. The first
        // program stays as it is; the broken second one leaves the cache so
        // that the next filter of the class tries again.
        const juce::String key = "secondProgram" + programKey;
        // Removes the entry only when it is this very program, so a different program stored under
        // the same key stays cached.
        if (useCache && ProgramCache::shared().programForKey(key) == secondProgram)
            ProgramCache::shared().removeKey(key);
        secondProgram.reset();
        fail(className() + ": second shader program failed to build");
        return false;
    }
    // Locations exist only once the program has linked, so the lookups come after the failure
    // branch.
    secondPositionAttribute = secondProgram->attributeIndex("position");
    secondCoordinateAttribute = secondProgram->attributeIndex("inputTextureCoordinate");
    secondInputUniform = secondProgram->uniformIndex("inputImageTexture");
    secondInput2Uniform = secondProgram->uniformIndex("inputImageTexture2");
    secondProgram->use();
    return true;
}

std::shared_ptr<GLProgram> GPUImageTwoPassFilter::createSecondProgram(const juce::String& vertexSource,
                                                                      const juce::String& fragmentSource)
{
    // The key may already have been set; the class name is only the fallback. Filters that share a
    // key share one second program, so their shader texts must agree.
    if (programKey.isEmpty())
        programKey = className();
    if (!useCache)
        return std::make_shared<GLProgram>(vertexSource, fragmentSource);

    // Taken from the cache without being made current: the first program
    // stays current for the set-up that follows.
    return cachedProgram("secondProgram" + programKey, vertexSource, fragmentSource, false);
}

bool GPUImageTwoPassFilter::linkSecondProgramIfNeeded()
{
    if (secondProgram == nullptr)
        return false;
    return secondProgram->isInitialized() || secondProgram->link();
}

// Drops the reference unless the cache holds the program; a cached one stays referenced by the
// filter.
void GPUImageTwoPassFilter::releaseSecondProgram()
{
    if (secondProgram == nullptr)
        return;
    if (!useCache || !ProgramCache::shared().holds(secondProgram.get()))
        secondProgram.reset();
}

// The three plain setters only store the value; it reaches the program when uploadSecondUniforms
// runs at the next draw.
void GPUImageTwoPassFilter::setSecondIntUniform(int value, const juce::String& name)
{
    secondUniforms.setInt(value, name);
}

void GPUImageTwoPassFilter::setSecondFloatUniform(float value, const juce::String& name)
{
    secondUniforms.setFloat(value, name);
}

void GPUImageTwoPassFilter::setSecondVec2Uniform(GPUVec2 value, const juce::String& name)
{
    secondUniforms.setVec2(value, name);
}

void GPUImageTwoPassFilter::uploadSecondUniforms()
{
    if (secondProgram == nullptr)
        return;
    // Uniform calls act on the current program, so the context and then the program are selected
    // before the lists are sent.
    useSharedGLContext();
    secondProgram->use();
    secondUniforms.upload(*secondProgram);
}

void GPUImageTwoPassFilter::setSecondFloatUniformNow(float value, const juce::String& name)
{
    // Stored as well as sent: each draw uploads the lists again, and an older stored value would
    // otherwise overwrite the one sent here.
    setSecondFloatUniform(value, name);
    sendFloatNow(secondProgram.get(), value, name);
}

bool GPUImageTwoPassFilter::storedSecondFloatUniform(const juce::String& name, float& value) const
{
    return secondUniforms.storedFloat(name, value);
}

bool GPUImageTwoPassFilter::initWithShaders(const juce::String& firstFragment, const juce::String& secondFragment)
{
    // This call is virtual, so a derived class that looks up extra uniforms in its
    // initWithTwoShaderPairs does so on this route too.
    return initWithTwoShaderPairs(kGPUImageDefaultVertexShaderString, firstFragment, kGPUImageDefaultVertexShaderString,
                                  secondFragment);
}

void GPUImageTwoPassFilter::teardown()
{
    GPUImageFilter::teardown();
    releaseSecondProgram();
}

bool GPUImageTwoPassFilter::createOutputTexture()
{
    if (!GPUImageFilter::createOutputTexture())
        return false;
    bool ok = useSharedGLContext();
    if (ok)
    {
        glActiveTexture(GL_TEXTURE0);
        secondOutputTextureHandle = makeClampedTexture(GL_LINEAR);
        ok = secondOutputTextureHandle != 0;
    }
    // Reached on success and on failure alike, which keeps the use and release of the context
    // paired.
    releaseSharedGLContext();
    if (!ok)
        fail(className() + ": no second output texture");
    return ok;
}

void GPUImageTwoPassFilter::passOutputTextureToTarget(GPUImageInput* target, int index)
{
    target->setInputTexture(secondOutputTextureHandle, index);
}

void GPUImageTwoPassFilter::deleteOutputTexture()
{
    GPUImageFilter::deleteOutputTexture();
    deleteTexture(secondOutputTextureHandle);
}

void GPUImageTwoPassFilter::createFramebuffer(GPUImageSize size)
{
    // The second framebuffer is made only when the first one succeeded. Both get the same size,
    // which lets the second stage reuse the first stage's viewport.
    if (attachNewFramebuffer(framebufferHandle, outputTextureHandle, size))
        attachNewFramebuffer(secondFramebufferHandle, secondOutputTextureHandle, size);
}

void GPUImageTwoPassFilter::destroyFramebuffer()
{
    GPUImageFilter::destroyFramebuffer();
    deleteFramebuffer(secondFramebufferHandle);
}

void GPUImageTwoPassFilter::bindFramebuffer()
{
    // The handle is read again after this call, so a second framebuffer made during it is the one
    // bound below.
    if (secondFramebufferHandle == 0)
        bindFramebufferWithViewport();
    useSharedGLContext();
    glBindFramebuffer(GL_FRAMEBUFFER, secondFramebufferHandle);
}

void GPUImageTwoPassFilter::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                            GLuint sourceTexture)
{
    if (readingOutput)
        return;
    GPUImageFilter::renderToTexture(vertices, textureCoordinates, sourceTexture);
    // The first stage has run by now; without a valid frame or a second program there is nothing
    // further to draw.
    if (failed || frameSizeValue.isZero() || secondProgram == nullptr)
        return;

    // The second stage keeps the viewport of the first: both have the frame size.
    glBindFramebuffer(GL_FRAMEBUFFER, secondFramebufferHandle);
    secondProgram->use();
    // Sent at each draw because uniform values live in the program object, and a cached program
    // may hold values left by another filter.
    uploadSecondUniforms();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The first stage's result goes to texture unit 3, and the sampler uniform is given the same
    // number.
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, outputTextureHandle);
    glUniform1i(secondInputUniform, 3);
    glEnableVertexAttribArray(GLuint(secondPositionAttribute));
    glEnableVertexAttribArray(GLuint(secondCoordinateAttribute));
    glVertexAttribPointer(GLuint(secondPositionAttribute), 2, GL_FLOAT, GL_FALSE, 0, vertices);
    // Rotation was already applied by the first stage; using the caller's coordinates here would
    // apply it twice.
    glVertexAttribPointer(GLuint(secondCoordinateAttribute), 2, GL_FLOAT, GL_FALSE, 0,
                          textureCoordinatesForRotation(noRotation));
    drawQuad();
}

void GPUImageTwoPassFilter::renderPasses(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                         GLuint sourceTexture, int passCount)
{
    // Qualified calls bypass virtual dispatch, so a subclass whose renderToTexture calls
    // renderPasses does not recurse. The first pass runs whatever passCount is; with 3, the loop
    // adds passes 2 and 3.
    GPUImageTwoPassFilter::renderToTexture(vertices, textureCoordinates, sourceTexture);
    for (int pass = 2; pass <= passCount && !failed; ++pass)
    {
        // Reading the second texture here is possible because the first stage writes to the other
        // one, so no stage samples the texture it draws into. Later passes use unrotated
        // coordinates, since the first pass has already turned the image.
        GPUImageTwoPassFilter::renderToTexture(vertices, textureCoordinatesForRotation(noRotation),
                                               secondOutputTextureHandle);
        glFinish();
    }
}

// ---- GPUImageTwoPassTextureSamplingFilter --------------------------------------------------

bool GPUImageTwoPassTextureSamplingFilter::initWithTwoShaderPairs(const juce::String& firstVertex,
                                                                  const juce::String& firstFragment,
                                                                  const juce::String& secondVertex,
                                                                  const juce::String& secondFragment)
{
    if (!GPUImageTwoPassFilter::initWithTwoShaderPairs(firstVertex, firstFragment, secondVertex, secondFragment))
        return false;
    firstTexelWidthOffsetUniform = program->uniformIndex("texelWidthOffset");
    firstTexelHeightOffsetUniform = program->uniformIndex("texelHeightOffset");
    secondTexelWidthOffsetUniform = secondProgram->uniformIndex("texelWidthOffset");
    secondTexelHeightOffsetUniform = secondProgram->uniformIndex("texelHeightOffset");
    return true;
}

// For a size of 400 x 200 the first stage steps 1 / 200 = 0.005 and the second 1 / 400 = 0.0025.
// When turned, the first stage's 0.005 moves to the width offset, because it samples the source
// before rotation. The second stage samples an already turned texture and needs no such case.
void GPUImageTwoPassTextureSamplingFilter::setupForInputSize(GPUImageSize size)
{
    const bool turned = rotation == rotateLeft || rotation == rotateRight || rotation == rotateRightFlipVertical;
    const float vertical = float(1.0 / double(size.height));
    setFloatUniformNow(turned ? vertical : 0.0f, "texelWidthOffset");
    setFloatUniformNow(turned ? 0.0f : vertical, "texelHeightOffset");
    setSecondFloatUniformNow(float(1.0 / double(size.width)), "texelWidthOffset");
    setSecondFloatUniformNow(0.0f, "texelHeightOffset");
}

bool GPUImageTwoPassTextureSamplingFilter::setupFiveTapBlur()
{
    if (!initWithTwoShaderPairs(kGPUImageFiveTapBlurVertexShaderString, kGPUImageFiveTapBlurFragmentShaderString,
                                kGPUImageFiveTapBlurVertexShaderString, kGPUImageFiveTapBlurFragmentShaderString))
        return false;
    // Comes after the build because the size is sent to both programs at once.
    setFiveTapBlurSize(1.0f);
    return true;
}

void GPUImageTwoPassTextureSamplingFilter::setFiveTapBlurSize(float value)
{
    // Both stages get the same size, so the blur spreads equally far in texels both ways.
    fiveTapBlurSizeValue = value;
    setFloatUniformNow(value, "blurSize");
    setSecondFloatUniformNow(value, "blurSize");
}
