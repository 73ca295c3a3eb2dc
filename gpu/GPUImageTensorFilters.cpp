/*
 * Builds the shader programs for a chain of structure-tensor filters and for three smoothers that
 * walk along a direction field, and feeds them their extra textures. The chain's filters only
 * assemble programs and set uniforms. The smoothers borrow images through raw pointers at set-up,
 * upload them as textures while rendering, and delete those textures afterwards or with the
 * output. The two anisotropic ones first turn float tensors into a byte direction image on the
 * CPU. A set-up has to succeed before a tensor window is sent, since the uniforms belong to the
 * program it builds.
 */
#include "gpu/GPUImageTensorFilters.h"

#include "gpu/FilterShaderTexts.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ShaderTexts.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageRgbaFloat.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace
{
void sendTensorWindow(GPUImageFilter& filter, const TensorWindow& window)
{
    filter.setVec2Uniform(GPUVec2(window.originX, window.originY), "tensorOrigin");
    filter.setVec2Uniform(GPUVec2(window.spanX, window.spanY), "tensorSpan");
}
} // namespace

bool GPUImageGetTensors::initialize()
{
    // The prelude stands ahead of the body because GLSL needs a declaration before its first use.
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
    // Has to follow the build, because the spread is sent to both programs at once and there would
    // be none to receive it earlier.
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
    // Truncates, then keeps at least one step: 7.9 gives 7, while 0.6 gives 0 and so becomes 1.
    const int steps = std::max(int(length), 1);
    const juce::String body = decipherShaderText(kGPUImageAnisotropicSmoothFragmentShaderString)
                                  .replace("HARD_CODED_LENGTH", juce::String(steps));
    // The scale is replaced after joining, so the token is filled in within the preludes too; the
    // length token is replaced in the body alone.
    return (swizzlePrelude + colorSpacePrelude + body).replace("DOC_SCALE", formatTwoDecimalsHalfUp(documentScale));
}

bool GPUImageAnisotropicSmooth::setupSmooth(const SxImageRgbaBytes* orientation, float length, float documentScale)
{
    orientationImage = orientation;
    if (!initWithShaders(kGPUImageDefaultVertexShaderString, shaderText(length, documentScale)))
        return false;
    // Looked up again at each set-up, as an index holds only for the program just built.
    tensorUniform = program->uniformIndex("tensorImageTexture");
    setTensorWindow(TensorWindow());
    return true;
}

void GPUImageAnisotropicSmooth::setTensorWindow(const TensorWindow& window)
{
    sendTensorWindow(*this, window);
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
    // The && chain uploads only after a successful start and draws only after a successful upload,
    // while the deletion below it runs in every case.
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
    // Limiting before the cast matters, since converting a double outside the byte's range is
    // undefined. Truncation comes first, so 198.4 becomes 198.
    auto toByte = [](double v) { return uint8_t(std::clamp(std::trunc(v), 0.0, 255.0)); };
    for (int y = 0; y < tensors.height; ++y)
    {
        const float* in = tensors.getRow(y);
        uint8_t* out = image->getRow(y);
        for (int x = 0; x < tensors.width; ++x, in += 4, out += 4)
        {
            const float a = in[1], b = in[2], c2 = in[3];
            // The symmetric tensor [[a, b], [b, c2]] times (cos, sin): h is the x part and l the y
            // part. At 0 degrees this is (a, b), at 90 degrees (b, c2).
            const float h = c * a + s * b;
            const float l = s * c2 + c * b;
            // The small constant prevents a division by zero and fades weak directions instead of
            // stretching them to full length. With h = 1, l = 0 the first byte is trunc(1.1 x 64 +
            // 128) = 198; with h = 0.001 the scaled length is only about 0.33, giving 149.
            const double k = 1.1 / std::sqrt(double(h * h) + 0.00001 + double(l * l));
            out[0] = toByte(k * h * 64.0 + 128.0);
            out[1] = toByte(k * l * 64.0 + 128.0);
            out[2] = 0;
            out[3] = 0;
        }
    }
    return image;
}

// ---- GPUImageAnisotropic -------------------------------------------------------------------

namespace
{
// Up to six significant digits, always a floating-point constant, no locale.
juce::String walkBoundText(double length)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), length, std::chars_format::general, 6);
    // to_chars writes no terminating zero, so the text's length has to come from the returned end
    // pointer.
    juce::String text(buffer, size_t(result.ptr - buffer));
    // A whole number such as 6 comes out without a point and would be an integer constant in GLSL,
    // so it becomes 6.0; 2.5 and 1e+06 already read as floating point.
    if (!text.containsAnyOf(".e"))
        text << ".0";
    return text;
}
} // namespace

juce::String GPUImageAnisotropic::lengthText(float amplitude, float precision)
{
    // Amplitude 2 and precision 3 give sqrt(4) x 3 = 6, written 6.0; amplitude 0 gives 0, raised
    // to 1.0.
    return walkBoundText(std::max(std::sqrt(2.0 * double(amplitude)) * double(precision), 1.0));
}

bool GPUImageAnisotropic::setupAnisotropic(const SxImageRgbaFloat* tensors, float amplitude, float stepLength,
                                           float angleStep, float precision)
{
    tensorField = tensors;
    amplitudeValue = amplitude;
    stepLengthValue = stepLength;
    angleStepValue = angleStep;
    precisionValue = precision;
    // A step outside (0, 360] gives no pass, which the text would divide by.
    if (!(angleStep > 0.0f && angleStep <= 360.0f))
    {
        fail(className() + ": an angle step of " + juce::String(angleStep) + " degrees is refused");
        return false;
    }
    // The upper limit of 360 guarantees at least one pass. A step of 45 gives 8 passes; 100 gives
    // 3, at 0, 100 and 200 degrees, leaving the rest of the turn uncovered.
    const int passes = int(360.0f / angleStep);
    const juce::String text =
        kGPUImageAnisotropicFragmentShaderString.replace("HARD_CODED_LENGTH", lengthText(amplitude, precision));
    if (!initWithPasses(kGPUImageHighpVertexShaderString, text, passes))
        return false;
    setTensorWindow(TensorWindow());
    return true;
}

void GPUImageAnisotropic::setTensorWindow(const TensorWindow& window)
{
    sendTensorWindow(*this, window);
}

void GPUImageAnisotropic::setSourceData(const uint8_t* bytes, int width, int height)
{
    // Keeps the pointer without copying. The set-up leaves these fields alone, so this may be
    // called before or after it, but must come before rendering.
    sourceBytes = bytes;
    sourceWidth = width;
    sourceHeight = height;
}

// Prepares one pass: rebuilds the direction field for that pass's angle and binds it with the
// source colours. Pass 0 has to come first, because later passes reuse the source texture it
// uploads.
void GPUImageAnisotropic::applyPassUniforms(int pass)
{
    GPUImageMultiPassTextureSamplingFilter::applyPassUniforms(pass);
    if (tensorField == nullptr || sourceBytes == nullptr)
    {
        fail(className() + ": asked to render without tensors or source colours");
        return;
    }
    // The direction field of this pass's angle, for this pass only.
    auto directions = makeAnisotropicDirectionImage(*tensorField, passAngle(pass));
    uploadExtraTexture(directionTextureHandle, 4, program->uniformIndex("tensorImageTexture"), directions->width,
                       directions->height, directions->pixels);
    // The source colours are the same for every pass, so one upload serves the whole render; the
    // direction texture changes with the angle and is sent each time.
    if (pass == 0)
        uploadExtraTexture(sourceTextureHandle, 3, program->uniformIndex("srcImageTexture"), sourceWidth, sourceHeight,
                           sourceBytes);
    // Bound and assigned again on every pass, since only pass 0 goes through the upload.
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, sourceTextureHandle);
    glUniform1i(program->uniformIndex("srcImageTexture"), 3);
    glUniform1i(program->uniformIndex("totalPasses"), passCountValue);
    // Unlike the bound in the shader text, this value isn't raised to 1: amplitude 0.02 with
    // precision 2 gives 0.4 here but 1.0 in the text.
    glUniform1f(program->uniformIndex("gauss_prec"),
                float(std::sqrt(2.0 * double(amplitudeValue)) * double(precisionValue)));
    // The active unit is lasting GL state; leaving it at 3 would send a following texture bind
    // over the source colours' unit.
    glActiveTexture(GL_TEXTURE2);
}

void GPUImageAnisotropic::deleteOutputTexture()
{
    // Both extra textures outlive the single passes, so they are released here together with the
    // output.
    GPUImageMultiPassTextureSamplingFilter::deleteOutputTexture();
    deleteTexture(directionTextureHandle);
    deleteTexture(sourceTextureHandle);
}

// ---- GPUImageAnisotropicSinglePass -----------------------------------------------------------

bool GPUImageAnisotropicSinglePass::setupAnisotropic(const SxImageRgbaFloat* tensors, float amplitude, float stepLength,
                                                     float precision, float startAngle)
{
    tensorField = tensors;
    amplitudeValue = amplitude;
    stepLengthValue = stepLength;
    precisionValue = precision;
    startAngleValue = startAngle;
    // No lower bound here: a walk bound below 1 still takes its one step.
    const double length = std::sqrt(2.0 * double(amplitude)) * double(precision);
    if (!initWithShaders(kGPUImageHighpVertexShaderString, kGPUImageAnisotropicSinglePassFragmentShaderString.replace(
                                                               "HARD_CODED_LENGTH", walkBoundText(length))))
        return false;
    // The same length as in the shader text, which holds it rounded to six significant digits.
    setFloatUniform(float(length), "gauss_prec");
    setFloatUniform(startAngle, "startAngle");
    setTensorWindow(TensorWindow());
    return true;
}

void GPUImageAnisotropicSinglePass::setTensorWindow(const TensorWindow& window)
{
    sendTensorWindow(*this, window);
}

void GPUImageAnisotropicSinglePass::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                                    GLuint sourceTexture)
{
    if (readingOutput || frameSizeValue.isZero())
        return;
    if (tensorField == nullptr)
    {
        fail(className() + ": asked to render without tensors");
        return;
    }
    // Rebuilt from the borrowed tensors at each render, so the null check above has to come first.
    // Angle 0 suffices because the start angle is applied through its own uniform.
    auto directions = makeAnisotropicDirectionImage(*tensorField, 0.0f);
    if (beginRender(vertices, textureCoordinates, sourceTexture, 2) &&
        uploadExtraTexture(directionTextureHandle, 3, program->uniformIndex("tensorImageTexture"), directions->width,
                           directions->height, directions->pixels))
        drawQuad();
    deleteTexture(directionTextureHandle);
}

void GPUImageAnisotropicSinglePass::deleteOutputTexture()
{
    GPUImageTextureSamplingFilter::deleteOutputTexture();
    deleteTexture(directionTextureHandle);
}
