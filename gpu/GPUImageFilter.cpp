/*
 * Renders an input texture through one shader program into the filter's own texture and passes the
 * result down the chain. Set-up creates the output texture and obtains a program, its own or a
 * cached one. A new size replaces the framebuffer, whose creation also triggers the size-dependent
 * uniforms. Each frame then runs beginRender and drawQuad, waits for the GPU and tells the
 * targets. Uniforms are kept by name and sent again at every draw, since a cached program may
 * carry another filter's values. While readingOutput is set, drawing and resizing are refused.
 */
#include "gpu/GPUImageFilter.h"

#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ProgramCache.h"
#include "gpu/ShaderTexts.h"
#include "imaging/SxImageRgbaBytes.h"

#include <cstring>

namespace
{
// The full-frame quad as a triangle strip: (-1, -1), (1, -1), (-1, 1), (1, 1).
const GLfloat quadVertices[8] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};

// Indexed by RotationMode. Each row gives the texture coordinate for the four corners in the order
// of quadVertices, and equals rotatedPoint applied to (0, 0), (1, 0), (0, 1) and (1, 1). Rotate
// left, for example, sends (0, 0) to (1, 0). Change the two together.
const GLfloat rotationCoordinates[6][8] = {
    {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f}, // none
    {1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f}, // rotate left
    {0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f}, // rotate right
    {0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f}, // flip vertically
    {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f}, // flip horizontally
    {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f}, // rotate right and flip
};

juce::String sizeText(GPUImageSize size)
{
    return juce::String(size.widthInt()) + " x " + juce::String(size.heightInt());
}
} // namespace

const GLfloat* GPUImageFilter::imageVertices()
{
    return quadVertices;
}

const GLfloat* GPUImageFilter::textureCoordinatesForRotation(int mode)
{
    // setInputRotation stores its mode unchecked, so the range is enforced here: -1 or 6 falls
    // back to the unrotated row rather than reading past the table.
    return rotationCoordinates[(mode >= 0 && mode < 6) ? mode : 0];
}

// ---- GPUImageInput ------------------------------------------------------------

void GPUImageFilter::newFrameReady()
{
    renderToTexture(imageVertices(), textureCoordinatesForRotation(rotation), inputTextureHandle);
    // Blocks until the GPU has finished, so the targets start from a completed texture. They are
    // told even when the render returned early.
    glFinish();
    informTargetsAboutNewFrame();
}

void GPUImageFilter::setInputTexture(GLuint texture, int)
{
    // The handle is only borrowed: the filter samples this texture but does not delete it. The
    // index is ignored, as there is a single input.
    inputTextureHandle = texture;
}

void GPUImageFilter::setInputSize(GPUImageSize size, int)
{
    // Sources send the size with every frame, so the equality test is what keeps the framebuffer
    // alive between frames of one size. During a read back the size must not change under the
    // pixels being held.
    if (readingOutput || size == frameSizeValue)
        return;
    frameSizeValue = size;
    recreateFramebuffer();
}

void GPUImageFilter::setInputRotation(int mode, int)
{
    rotation = mode;
}

void GPUImageFilter::endProcessing()
{
    // Every target is told here, including ignoredTarget, which informTargetsAboutNewFrame skips.
    for (auto* target : targets)
        target->endProcessing();
}

// ---- GPUImageOutput -------------------------------------------------------------

void GPUImageFilter::teardown()
{
    GPUImageOutput::teardown();
    destroyFramebuffer();
    releaseProgram();
}

const uint8_t* GPUImageFilter::readOutputPixels(int& rowPitch)
{
    // Zeroed first, so that a caller gets a pitch of 0 when there is no frame to read.
    rowPitch = 0;
    if (frameSizeValue.isZero() || failed)
        return nullptr;
    useSharedGLContext();
    bindFramebuffer();
    // Stays set after the return: the filter neither draws nor resizes until releaseOutputPixels
    // clears it, so each read needs its release.
    readingOutput = true;
    rowPitch = int(frameSizeValue.width * 4.0f);
    const int width = frameSizeValue.widthInt();
    const int height = frameSizeValue.heightInt();
    readBackBuffer.assign(size_t(width) * size_t(height) * 4, 0);
    // Pixels are 4 bytes, so the default pack alignment of 4 adds no padding and the rows come out
    // tightly packed. The first row is the one at y = 0 in GL, the lowest.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, readBackBuffer.data());
    if (!checkGLError("read back"))
    {
        fail(className() + ": frame of " + sizeText(frameSizeValue) + " cannot be read back");
        return nullptr;
    }
    return readBackBuffer.data();
}

void GPUImageFilter::releaseOutputPixels()
{
    // Swapping with an empty vector gives the memory back, which clear would not do. The pointer
    // handed out by readOutputPixels is invalid from here on.
    std::vector<uint8_t>().swap(readBackBuffer);
    readingOutput = false;
}

bool GPUImageFilter::readOutputIntoImage(SxImageRgbaBytes& image)
{
    const int width = frameSizeValue.widthInt();
    const int height = frameSizeValue.heightInt();
    // The image may be larger than the frame but not smaller; pixels beyond the frame's width and
    // height are left as they were.
    if (failed || width <= 0 || height <= 0 || image.pixels == nullptr || image.width < width || image.height < height)
        return false;
    useSharedGLContext();
    bindFramebuffer();
    readingOutput = true;
    bool ok = true;
    // With equal widths the packed rows from GL can go straight into the image, even if the image
    // is taller.
    if (image.width == width)
    {
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels);
        ok = checkGLError("read back");
    }
    else
    {
        // A wider image has longer rows than GL writes, so the frame is read into a packed buffer
        // and copied row by row. For a frame 64 wide in an image 100 wide, 256 bytes go into each
        // row and the last 36 pixels stay untouched.
        std::vector<uint8_t> rows(size_t(width) * size_t(height) * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        ok = checkGLError("read back");
        for (int y = 0; ok && y < height; ++y)
            std::memcpy(image.getRow(y), rows.data() + size_t(y) * size_t(width) * 4, size_t(width) * 4);
    }
    readingOutput = false;
    if (!ok)
        fail(className() + ": frame of " + sizeText(frameSizeValue) + " cannot be read back");
    return ok;
}

// ---- Set-up -----------------------------------------------------------------------

bool GPUImageFilter::initWithFragmentShader(const juce::String& fragmentSource)
{
    return initWithShaders(kGPUImageDefaultVertexShaderString, fragmentSource);
}

bool GPUImageFilter::initWithShaders(const juce::String& vertexSource, const juce::String& fragmentSource)
{
    // The texture is created once; a second set-up keeps it and replaces only the program.
    if (outputTextureHandle == 0 && !createOutputTexture())
        return false;
    // Read-back state, rotation and background return to their defaults, so values set before the
    // set-up do not survive it.
    readingOutput = false;
    rotation = noRotation;
    setBackgroundColour(0.0f, 0.0f, 0.0f, 0.0f);

    if (!useSharedGLContext())
    {
        fail(className() + ": no GPU context");
        return false;
    }
    program = createProgram(vertexSource, fragmentSource);
    // GL fixes attribute locations at link time, so the names are added before linking. A cached
    // program that is already linked skips this step.
    if (!program->isInitialized())
        addAttributes();
    // On failure the key is removed only while it still maps to this very program, so a
    // replacement cached under the same key survives.
    if (!linkProgramIfNeeded())
    {
        // The compile and link logs were written when they happened. A broken
        // program must not stay cached under the key for the next filter.
        if (useCache && ProgramCache::shared().programForKey(programKey) == program)
            ProgramCache::shared().removeKey(programKey);
        fail(className() + ": shader program failed to build");
        return false;
    }
    positionAttribute = program->attributeIndex("position");
    textureCoordinateAttribute = program->attributeIndex("inputTextureCoordinate");
    inputTextureUniform = program->uniformIndex("inputImageTexture");
    program->use();
    return true;
}

std::shared_ptr<GLProgram> GPUImageFilter::createProgram(const juce::String& vertexSource,
                                                         const juce::String& fragmentSource)
{
    // The key is settled at the first set-up and then kept. A filter that later builds from other
    // texts needs a new key, or the cache may return the earlier program.
    if (programKey.isEmpty())
        programKey = className();
    if (!useCache)
        return std::make_shared<GLProgram>(vertexSource, fragmentSource);

    return cachedProgram(programKey, vertexSource, fragmentSource, true);
}

std::shared_ptr<GLProgram> GPUImageFilter::cachedProgram(const juce::String& key, const juce::String& vertexSource,
                                                         const juce::String& fragmentSource, bool makeCurrent)
{
    const juce::String source = cachedSourceText(vertexSource, fragmentSource);
    auto& cache = ProgramCache::shared();
    if (auto cached = cache.programForKey(key))
    {
        // Without the check-source flag the key alone decides, and a differing text goes
        // unnoticed.
        if (!checkSource || cache.sourceForKey(key) == source)
        {
            if (makeCurrent)
                cached->use();
            return cached;
        }
        // A different text under the same key: the new program takes the key.
        // Filters still holding the old one keep it until they let go.
        cache.removeKey(key);
    }
    auto created = std::make_shared<GLProgram>(vertexSource, fragmentSource);
    // The program enters the cache before it is linked and is not made current here, whatever
    // makeCurrent says; initWithShaders links it and drops the key if that fails.
    cache.addProgram(created, key, source);
    return created;
}

juce::String GPUImageFilter::cachedSourceText(const juce::String&, const juce::String& fragmentSource) const
{
    return fragmentSource;
}

bool GPUImageFilter::linkProgramIfNeeded()
{
    if (program == nullptr)
        return false;
    // A linked program is not linked again: relinking would reset its uniforms and could move
    // locations that other filters sharing it have stored.
    return program->isInitialized() || program->link();
}

void GPUImageFilter::releaseProgram()
{
    if (program == nullptr)
        return;
    // A program of its own goes now; so does a cached one that the cache has
    // since replaced, while the context is current. One the cache still holds
    // stays, and the filter keeps pointing at it.
    if (!useCache || !ProgramCache::shared().holds(program.get()))
        program.reset();
}

void GPUImageFilter::addAttributes()
{
    program->addAttribute("position");
    program->addAttribute("inputTextureCoordinate");
}

// The base has no size-dependent uniforms. bindFramebufferWithViewport calls this right after
// creating a framebuffer, and whatever an override stores goes out with the next upload.
void GPUImageFilter::setupForInputSize(GPUImageSize)
{
}

GPUImageSize GPUImageFilter::rotatedSize(GPUImageSize size) const
{
    // Only the modes that turn the image by a quarter swap the sides: 640 x 480 becomes 480 x 640.
    if (rotation == rotateLeft || rotation == rotateRight || rotation == rotateRightFlipVertical)
        return {size.height, size.width};
    return size;
}

// Works in the unit square: rotateLeft takes (0.25, 0.5) to (0.5, 0.25), and flipVertical takes it
// to (0.25, 0.5). An unknown mode returns the point unchanged.
GPUVec2 GPUImageFilter::rotatedPoint(GPUVec2 point, int mode) const
{
    switch (mode)
    {
    case rotateLeft:
        return {1.0f - point.y, point.x};
    case rotateRight:
        return {point.y, 1.0f - point.x};
    case flipVertical:
        return {point.x, 1.0f - point.y};
    case flipHorizontal:
        return {1.0f - point.x, point.y};
    case rotateRightFlipVertical:
        return {point.y, point.x};
    default:
        return point;
    }
}

// ---- Framebuffer ---------------------------------------------------------------------

void GPUImageFilter::recreateFramebuffer()
{
    // Destroying comes first because bindFramebufferWithViewport creates a framebuffer only when
    // the handle is 0. With a zero size the filter is left without one.
    destroyFramebuffer();
    bindFramebufferWithViewport();
}

void GPUImageFilter::createFramebuffer(GPUImageSize size)
{
    attachNewFramebuffer(framebufferHandle, outputTextureHandle, size);
}

bool GPUImageFilter::attachNewFramebuffer(GLuint& framebufferToMake, GLuint texture, GPUImageSize size)
{
    useSharedGLContext();
    // Unit 1 is used for this work, which leaves the bindings on units 0, 2 and 3 used for drawing
    // undisturbed.
    glActiveTexture(GL_TEXTURE1);
    glGenFramebuffers(1, &framebufferToMake);
    glBindFramebuffer(GL_FRAMEBUFFER, framebufferToMake);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The null pointer allocates storage without filling it, so the contents are undefined until a
    // draw clears them. Any earlier storage of the texture is replaced.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size.widthInt(), size.heightInt(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool errorFree = checkGLError("create framebuffer");
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Unbinding from the unit does not detach the texture from the framebuffer.
    glBindTexture(GL_TEXTURE_2D, 0);
    if (errorFree && status == GL_FRAMEBUFFER_COMPLETE)
        return true;
    fail(className() + ": framebuffer of " + sizeText(size) + " is incomplete (status 0x" +
         juce::String::toHexString(int(status)) + (texture == 0 ? ", no texture)" : ")"));
    return false;
}

// Works on whichever texture unit is active and leaves that unit with no 2D texture bound.
GLuint GPUImageFilter::makeClampedTexture(int filter)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    setClampedTextureSampling(filter);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (texture == 0 || !checkGLError("create texture"))
    {
        fail(className() + ": no texture");
        return 0;
    }
    return texture;
}

void GPUImageFilter::destroyFramebuffer()
{
    deleteFramebuffer(framebufferHandle);
}

void GPUImageFilter::bindFramebufferWithViewport()
{
    if (frameSizeValue.isZero())
        return;
    useSharedGLContext();
    if (framebufferHandle == 0)
    {
        // Storage takes framebufferSize, while the viewport below takes frameSizeValue. They are
        // equal here; an override that makes them differ draws into only part of the texture or
        // beyond it.
        const GPUImageSize size = framebufferSize();
        createFramebuffer(size);
        setupForInputSize(size);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebufferHandle);
    // The viewport is context state shared with other filters, so it is set at every bind and not
    // only at creation.
    glViewport(0, 0, frameSizeValue.widthInt(), frameSizeValue.heightInt());
}

void GPUImageFilter::bindFramebuffer()
{
    bindFramebufferWithViewport();
}

// The handles are simply overwritten, so a framebuffer or texture the filter already has must be
// deleted beforehand. With a framebuffer in place, the next bind creates none and
// setupForInputSize is not called.
void GPUImageFilter::adoptFramebuffer(GLuint framebufferToAdopt, GLuint texture, GPUImageSize size)
{
    framebufferHandle = framebufferToAdopt;
    outputTextureHandle = texture;
    // Fractions are cut off, so 100.7 becomes 100.
    frameSizeValue = {float(int(size.width)), float(int(size.height))};
}

// ---- Rendering --------------------------------------------------------------------------

bool GPUImageFilter::beginRender(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture,
                                 int textureUnit)
{
    // An unsized or currently read filter is a normal state, so this returns false without marking
    // a failure.
    if (readingOutput || frameSizeValue.isZero())
        return false;
    if (program == nullptr || !program->isInitialized())
    {
        fail(className() + ": asked to render without a working program");
        return false;
    }
    useSharedGLContext();
    bindFramebufferWithViewport();
    // Tested after the bind, because the bind may have created the framebuffer and failed at it.
    if (failed)
        return false;
    program->use();
    uploadUniforms();

    glClearColor(backgroundColour[0], backgroundColour[1], backgroundColour[2], backgroundColour[3]);
    glClear(GL_COLOR_BUFFER_BIT);

    glActiveTexture(GLenum(GL_TEXTURE0 + textureUnit));
    glBindTexture(GL_TEXTURE_2D, sourceTexture);
    // A sampler takes the plain unit number, 2 for example, not the GL_TEXTURE2 constant.
    glUniform1i(inputTextureUniform, textureUnit);

    // The tables are client memory: no vertex buffer may be bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(GLuint(positionAttribute));
    glEnableVertexAttribArray(GLuint(textureCoordinateAttribute));
    // Two floats a corner with stride 0 means tightly packed pairs. GL reads client memory at the
    // draw call, so both tables must stay alive until drawQuad.
    glVertexAttribPointer(GLuint(positionAttribute), 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(GLuint(textureCoordinateAttribute), 2, GL_FLOAT, GL_FALSE, 0, textureCoordinates);
    return true;
}

// Call it after beginRender, since glUniform1i acts on the current program. The bytes must cover
// width x height x 4.
bool GPUImageFilter::uploadExtraTexture(GLuint& handle, int textureUnit, int samplerUniform, int width, int height,
                                        const void* bytes)
{
    // A second render uploads into the same texture: the data may have changed.
    glActiveTexture(GLenum(GL_TEXTURE0 + textureUnit));
    if (handle == 0)
        glGenTextures(1, &handle);
    glBindTexture(GL_TEXTURE_2D, handle);
    setClampedTextureSampling(GL_LINEAR);
    glUniform1i(samplerUniform, textureUnit);
    // Rows of 4-byte pixels are multiples of 4 whatever the width, 12 bytes for 3 pixels, so
    // packed rows upload correctly.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    if (checkGLError("texture upload"))
        return true;
    fail(className() + ": a texture of " + juce::String(width) + " x " + juce::String(height) + " cannot be uploaded");
    return false;
}

void GPUImageFilter::drawQuad()
{
    // Four vertices in a strip give the two triangles that cover the frame.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (!checkGLError("render"))
        fail(className() + ": drawing a frame of " + sizeText(frameSizeValue) + " failed");
}

void GPUImageFilter::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture)
{
    if (beginRender(vertices, textureCoordinates, sourceTexture, 2))
        drawQuad();
}

void GPUImageFilter::informTargetsAboutNewFrame()
{
    for (size_t i = 0; i < targets.size(); ++i)
    {
        if (targets[i] == ignoredTarget)
            continue;
        // The size goes first, because the target's newFrameReady draws at once and needs its
        // framebuffer. Each call runs the whole chain below that target before the next one is
        // served. The texture is not passed here, so setInputTexture must have been called
        // earlier.
        targets[i]->setInputSize(outputFrameSize(), targetIndices[i]);
        targets[i]->newFrameReady();
    }
}

void GPUImageFilter::setBackgroundColour(float r, float g, float b, float a)
{
    backgroundColour[0] = r;
    backgroundColour[1] = g;
    backgroundColour[2] = b;
    backgroundColour[3] = a;
}

// ---- Uniforms ------------------------------------------------------------------------------

void GPUImageFilter::setIntUniform(int value, const juce::String& name)
{
    uniforms.setInt(value, name);
}

void GPUImageFilter::setFloatUniform(float value, const juce::String& name)
{
    uniforms.setFloat(value, name);
}

void GPUImageFilter::setVec2Uniform(GPUVec2 value, const juce::String& name)
{
    uniforms.setVec2(value, name);
}

void GPUImageFilter::uploadUniforms()
{
    if (program == nullptr)
        return;
    useSharedGLContext();
    program->use();
    uniforms.upload(*program);
}

void GPUImageFilter::setFloatUniformNow(float value, const juce::String& name)
{
    setFloatUniform(value, name);
    sendFloatNow(program.get(), value, name);
}

// The value is not stored, so a later upload can overwrite it. The target is left as the current
// program; beginRender selects its own again.
void GPUImageFilter::sendFloatNow(GLProgram* target, float value, const juce::String& name)
{
    if (target == nullptr || !target->isInitialized())
        return;
    useSharedGLContext();
    target->use();
    glUniform1f(target->uniformIndex(name), value);
}

// The handle is taken by reference and zeroed, so a second call does nothing.
void GPUImageFilter::deleteTexture(GLuint& texture)
{
    if (texture == 0)
        return;
    glDeleteTextures(1, &texture);
    texture = 0;
}

void GPUImageFilter::deleteFramebuffer(GLuint& framebufferToDelete)
{
    if (framebufferToDelete == 0)
        return;
    useSharedGLContext();
    // The default framebuffer is left bound, whichever was bound before, so a caller that goes on
    // drawing must bind again.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebufferToDelete);
    framebufferToDelete = 0;
}

bool GPUImageFilter::storedFloatUniform(const juce::String& name, float& value) const
{
    return uniforms.storedFloat(name, value);
}

// ---- GPUUniformLists -------------------------------------------------------------------------

namespace
{
// Values and names are parallel lists, so both are changed at the same index. With a and b stored,
// setting a again removes it and appends it, leaving b, a; a name is therefore held once in its
// list.
template <typename T>
void storeUniform(std::vector<T>& values, juce::StringArray& names, T value, const juce::String& name)
{
    const int index = names.indexOf(name);
    if (index >= 0)
    {
        values.erase(values.begin() + index);
        names.remove(index);
    }
    values.push_back(value);
    names.add(name);
}
} // namespace

void GPUUniformLists::setInt(int value, const juce::String& name)
{
    storeUniform(ints, intNames, value, name);
}

void GPUUniformLists::setFloat(float value, const juce::String& name)
{
    storeUniform(floats, floatNames, value, name);
}

void GPUUniformLists::setVec2(GPUVec2 value, const juce::String& name)
{
    storeUniform(vec2s, vec2Names, value, name);
}

bool GPUUniformLists::storedFloat(const juce::String& name, float& value) const
{
    const int index = floatNames.indexOf(name);
    // An unknown name leaves the caller's value untouched.
    if (index < 0)
        return false;
    value = floats[size_t(index)];
    return true;
}

// The glUniform calls write to the current program, while the locations come from the one passed
// in, so the two must be the same. GL ignores a location of -1.
void GPUUniformLists::upload(const GLProgram& program) const
{
    for (size_t i = 0; i < ints.size(); ++i)
        glUniform1i(program.uniformIndex(intNames[int(i)]), ints[i]);
    for (size_t i = 0; i < floats.size(); ++i)
        glUniform1f(program.uniformIndex(floatNames[int(i)]), floats[i]);
    for (size_t i = 0; i < vec2s.size(); ++i)
    {
        const GLfloat pair[2] = {vec2s[i].x, vec2s[i].y};
        glUniform2fv(program.uniformIndex(vec2Names[int(i)]), 1, pair);
    }
}
