/*
 * Rescales a separately supplied image, sharpens through a blur-and-combine group, and blurs along
 * an angle. The drawing filters share one order: set-up builds the program, setupForInputSize
 * writes the uniforms that depend on the size, and renderToTexture draws. The unsharp masks draw
 * nothing themselves; they wire a Gaussian blur to a two-input stage and leave the frame flow to
 * the group. The two angled blurs keep both of their stages in step by writing every uniform
 * twice, once for each.
 */
#include "gpu/GPUImageMotionFilters.h"

#include "gpu/FilterShaderTexts.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ShaderTexts.h"

#include <cmath>

// ---- GPUImageResize -----------------------------------------------------------------------------

bool GPUImageResize::initialize()
{
    if (!initWithShaders(kGPUImageHighpVertexShaderString, kGPUImageResizeFragmentShaderString))
        return false;
    sourceUniform = program->uniformIndex("srcImageTexture");
    return true;
}

void GPUImageResize::setSourceData(const uint8_t* pixels, int width, int height, int resizeType)
{
    // Only stored here. The uniforms and the scale are derived from these values in
    // setupForInputSize, so the source has to be given before the input size is.
    sourcePixels = pixels;
    sourceWidth = width;
    sourceHeight = height;
    resizeTypeValue = resizeType;
}

void GPUImageResize::setupForInputSize(GPUImageSize size)
{
    // Guards the divisions below; without a source the uniforms and the scale keep their former
    // values.
    if (sourceWidth <= 0 || sourceHeight <= 0)
        return;
    setFloatUniformNow(float(1.0 / double(sourceWidth)), "texelWidth");
    setFloatUniformNow(float(1.0 / double(sourceHeight)), "texelHeight");
    setFloatUniformNow(float(sourceWidth), "srcWidth");
    setFloatUniformNow(float(sourceHeight), "srcHeight");
    // The scale comes from the widths alone: a 200 wide source in a 500 wide output gives 2.5,
    // whatever the heights are.
    scaleValue = size.width / float(sourceWidth);
    setFloatUniformNow(scaleValue, "scale");
    setIntUniform(resizeTypeValue, "resizeType");
}

void GPUImageResize::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint inputTexture)
{
    // isZero tests the truncated sides, so a size of 0.5 x 10 counts as empty and draws nothing,
    // without being a failure.
    if (readingOutput || frameSizeValue.isZero())
        return;
    if (sourcePixels == nullptr || sourceWidth <= 0 || sourceHeight <= 0)
    {
        fail(className() + ": asked to render without a source image");
        return;
    }
    if (!beginRender(vertices, textureCoordinates, inputTexture, 2))
        return;
    // Enlarging with type 2 keeps hard pixel edges; everything else is linear.
    lastFilter = (scaleValue > 1.0f && resizeTypeValue == 2) ? GL_NEAREST : GL_LINEAR;
    // The unit chosen here and the 3 given to the sampler uniform below must stay the same number,
    // or the shader reads another texture.
    glActiveTexture(GL_TEXTURE3);
    // The texture name is made once and kept, but the pixels are uploaded again on each render, so
    // the source memory is read every time.
    if (sourceTextureHandle == 0)
        glGenTextures(1, &sourceTextureHandle);
    glBindTexture(GL_TEXTURE_2D, sourceTextureHandle);
    // Set on each render because the filter can change with the scale. OpenGL ES 2 needs edge
    // clamping and no mipmaps for textures whose sides are not powers of two.
    setClampedTextureSampling(lastFilter);
    glUniform1i(sourceUniform, 3);
    // Rows of four-byte pixels are always a multiple of 4 long, so this alignment expects no
    // padding between them.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, sourceWidth, sourceHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, sourcePixels);
    // A source larger than the texture limit of the GL shows up only as a GL error, so it is
    // checked before drawing.
    if (!checkGLError("resize source upload"))
    {
        fail(className() + ": a source of " + juce::String(sourceWidth) + " x " + juce::String(sourceHeight) +
             " cannot be uploaded");
        return;
    }
    drawQuad();
}

void GPUImageResize::deleteOutputTexture()
{
    GPUImageFilter::deleteOutputTexture();
    // The base call knows only the output texture; the source texture belongs to this class and
    // has to be released here.
    deleteTexture(sourceTextureHandle);
}

// ---- Unsharp masks ---------------------------------------------------------------------------------

bool GPUImageUnsharpMaskFilter::buildMembers(float radius, const juce::String& stageKey, const juce::String& fragment)
{
    if (outputTextureHandle == 0)
        createOutputTexture();
    radiusValue = radius;

    auto blur = std::make_unique<GPUImageGaussianBlur>();
    // Must precede setBlurRadius, which builds the chain and reads the key while doing so.
    if (programKey.isNotEmpty())
        blur->setProgramKey(programKey + "GPUImageGaussianBlur");
    blur->setBlurRadius(radius, 2);
    blurMember = static_cast<GPUImageGaussianBlur*>(addMember(std::move(blur)));

    auto stage = std::make_unique<GPUImageTwoInputFilter>();
    stage->setUsesProgramCache(true);
    // The two masks pass different keys because their fragment texts differ; sharing one would mix
    // up their cached programs.
    stage->setProgramKey(stageKey);
    // A failed build does not return early: the stage is still added and wired, because the
    // callers write uniforms through stageMember whatever the result.
    const bool built = stage->initWithFragmentShader(fragment);
    stageMember = static_cast<GPUImageTwoInputFilter*>(addMember(std::move(stage)));

    // The blurred image is the stage's second input; the stage draws when it
    // arrives, not when the group's input does.
    blurMember->addTargetAtIndex(stageMember, 1);
    // The stage is an initial filter as well as the blur's target. It gets the group's input
    // texture directly, but its frame call only from the blur.
    updateIgnoredInput = stageMember;
    // The blur stands first because the group asks the front filter for its next free texture
    // index.
    initialFilters = {blurMember, stageMember};
    terminalFilter = stageMember;
    // setBlurRadius returns nothing, so a failure inside the blur is picked up through hasFailed.
    return built && !hasFailed();
}

bool GPUImageUnsharpMaskFilter::setupUnsharpMask(float radius, float intensity)
{
    intensityValue = intensity;
    const bool built = buildMembers(radius, "UnsharpMaskFilter", kGPUImageUnsharpMaskFragmentShaderString);
    // Comes after buildMembers, since the stage does not exist before it.
    stageMember->setFloatUniform(intensity, "intensity");
    return built;
}

bool GPUImageUnsharpMaskChannelFilter::setupUnsharpMask(float radius, float red, float green, float blue)
{
    const bool built =
        buildMembers(radius, "UnsharpMaskChannelFilter", kGPUImageUnsharpMaskChannelFragmentShaderString);
    stageMember->setFloatUniform(red, "intensityRed");
    stageMember->setFloatUniform(green, "intensityGreen");
    stageMember->setFloatUniform(blue, "intensityBlue");
    return built;
}

// ---- GPUImageMotionBlur ------------------------------------------------------------------------------

GPUImageMotionBlur::GPUImageMotionBlur()
{
    // Cached, but only for the same length: the length is in the text.
    useCache = true;
    checkSource = true;
}

juce::String GPUImageMotionBlur::lengthText(float length)
{
    return formatTwoDecimalsHalfUp(double(length));
}

bool GPUImageMotionBlur::setupMotionBlur(float length)
{
    // The placeholder can be found only in the deciphered text, so the replacement comes second. A
    // length of 5 is written as "5.00", which GLSL ES reads as a float; it does not convert a
    // plain 5 by itself.
    const juce::String body =
        decipherShaderText(kGPUImageMotionBlurFragmentShaderString).replace("HARD_CODED_LENGTH", lengthText(length));
    // The preludes go in front because GLSL needs a function declared before its use.
    const juce::String text = swizzlePrelude + colorSpacePrelude + body;
    if (!initWithTwoShaderPairs(kGPUImageDefaultVertexShaderString, text, kGPUImageDefaultVertexShaderString, text))
        return false;
    setAngle(0.0f);
    setPassCount(1);
    return true;
}

void GPUImageMotionBlur::setAngle(float angle)
{
    // The field keeps the angle as given and only the uniforms are negated: for 30, angle()
    // returns 30 while both stages get -30.
    angleValue = angle;
    setFloatUniform(-angle, "angle");
    setSecondFloatUniform(-angle, "angle");
}

void GPUImageMotionBlur::setupForInputSize(GPUImageSize size)
{
    // Both stages step alike; the text lays the taps along the angle.
    const float w = float(1.0 / double(size.width));
    const float h = float(1.0 / double(size.height));
    // For a 1000 x 500 input both stages get steps of 0.001 and 0.002, one texel each way.
    setFloatUniformNow(w, "texelWidthOffset");
    setFloatUniformNow(h, "texelHeightOffset");
    setSecondFloatUniformNow(w, "texelWidthOffset");
    setSecondFloatUniformNow(h, "texelHeightOffset");
}

void GPUImageMotionBlur::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                         GLuint sourceTexture)
{
    renderPasses(vertices, textureCoordinates, sourceTexture, passCountValue);
}

// ---- GPUImageDirectionalBlur -----------------------------------------------------------------------

bool GPUImageDirectionalBlur::initialize()
{
    const juce::String first = swizzlePrelude + decipherShaderText(kGPUImageDirectionalBlurFragmentShaderString);
    const juce::String second = swizzlePrelude + decipherShaderText(kGPUImageDirectionalBlurFragmentShaderString);
    if (!initWithTwoShaderPairs(kGPUImageDirectionalBlurVertexShaderString, first,
                                kGPUImageDirectionalBlurVertexShaderString, second))
        return false;
    setAngle(0.0f);
    // Uniforms start at 0 in a freshly linked program, so the default spread of 1 has to be
    // written to both stages.
    setBlurSpread(1.0f);
    setPassCount(1);
    return true;
}

void GPUImageDirectionalBlur::setAngle(float angle)
{
    angleValue = angle;
    setFloatUniform(-angle, "angle");
    setSecondFloatUniform(-angle, "angle");
}

void GPUImageDirectionalBlur::setBlurSpread(float spread)
{
    spreadValue = spread;
    setFloatUniform(spread, "blurSpread");
    setSecondFloatUniform(spread, "blurSpread");
}

void GPUImageDirectionalBlur::setupForInputSize(GPUImageSize size)
{
    const float w = float(1.0 / double(size.width));
    // The step is purely horizontal and the input height plays no part: a 500 wide image gives
    // (0.002, 0) in both stages, and the direction is left to the angle.
    setFloatUniformNow(w, "texelWidthOffset");
    setFloatUniformNow(0.0f, "texelHeightOffset");
    setSecondFloatUniformNow(w, "texelWidthOffset");
    setSecondFloatUniformNow(0.0f, "texelHeightOffset");
}

void GPUImageDirectionalBlur::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                              GLuint sourceTexture)
{
    // The pass count is read at each render, so setPassCount takes effect on the next one without
    // a new set-up.
    renderPasses(vertices, textureCoordinates, sourceTexture, passCountValue);
}
