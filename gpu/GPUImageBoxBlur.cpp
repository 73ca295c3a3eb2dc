/*
 * Draws separable box blurs in two ways. GPUImageBoxBlur writes its shader texts from radius and
 * spread, so a change to either shows only after setupBoxBlur has run again. The fixed filters
 * take their texts from virtual functions and change their reach through a uniform, without new
 * programs. Both kinds run the same pair of texts in both stages and read the pass count at each
 * render.
 */
#include "gpu/GPUImageBoxBlur.h"

#include "gpu/FilterShaderTexts.h"

#include <algorithm>
#include <cmath>

// ---- GPUImageBoxBlur --------------------------------------------------------------------

GPUImageBoxBlur::GPUImageBoxBlur()
{
    // The texts change with the radius and the spread.
    useCache = false;
    checkSource = true;
}

bool GPUImageBoxBlur::setupBoxBlur(float radius, float spread, int passCount)
{
    // The values must be stored before the texts are made, as both text functions read the
    // members.
    radiusValue = radius;
    spreadValue = spread;
    passCountValue = passCount;
    const juce::String vertex = vertexShaderText();
    const juce::String fragment = fragmentShaderText();
    return initWithTwoShaderPairs(vertex, fragment, vertex, fragment);
}

juce::String GPUImageBoxBlur::vertexShaderText() const
{
    // The spread is written into the text as a constant, scaling the offset once per vertex; the
    // fragment text then only multiplies by the tap distance.
    const juce::String spread = formatShaderNumber(spreadValue, 6);
    return "attribute vec4 position; attribute vec2 inputTextureCoordinate; uniform highp float texelWidthOffset;"
           "uniform highp float texelHeightOffset; varying highp vec2 centerTextureCoordinate; varying highp vec2 "
           "texelOffset; void main(){ gl_Position = position; highp vec2 offset = vec2(texelWidthOffset*" +
           spread + ", texelHeightOffset*" + spread +
           "); texelOffset = offset; centerTextureCoordinate = inputTextureCoordinate;}";
}

juce::String GPUImageBoxBlur::fragmentShaderText() const
{
    // Pairs of taps at 1.5, 3.5, ... cover m = radius / 2 pairs; a fractional
    // m weights the outermost pair by its fraction.
    const float m = std::min(radiusValue, 12.0f) * 0.5f;
    // Radius 5 gives m = 2.5, so k = 3 pairs and an outer weight of 1 - (3 - 2.5) = 0.5. For an
    // even radius such as 4, m = k = 2 and the outer weight is 1. Radius 0 gives no pairs, and the
    // centre comes back unchanged as 0.5 / 0.5.
    const int k = int(std::ceil(m));
    const float outer = 1.0f - (float(k) - m);
    // Starts with the centre's weight and has to follow the weights written below, or the blur
    // would change the brightness. Radius 5 adds 2 + 2 + 1 and ends at 5.5.
    float total = 0.5f;
    juce::String text = "uniform sampler2D inputImageTexture; varying highp vec2 centerTextureCoordinate;varying highp "
                        "vec2 texelOffset; void main(){ highp vec4 fragmentColor = "
                        "texture2D(inputImageTexture, centerTextureCoordinate) * 0.5;";
    for (int i = 0; i < k; ++i)
    {
        // The distances run 1.5, 3.5, 5.5 and so on; at the clamped radius 12 the sixth and last
        // pair lies at 11.5.
        const juce::String offset = formatShaderNumber(2.0 * i + 1.5, 6);
        const bool outermost = i == k - 1;
        const juce::String weight = outermost ? " * " + formatShaderNumber(outer, 6) : juce::String();
        for (const char* sign : {"+", "-"})
            text << " fragmentColor += texture2D(inputImageTexture, centerTextureCoordinate " << sign
                 << " texelOffset * " << offset << ")" << weight << ";\r\n";
        total += outermost ? 2.0f * outer : 2.0f;
    }
    text << " gl_FragColor = fragmentColor/" << formatShaderNumber(total, 6) << ";}";
    return text;
}

void GPUImageBoxBlur::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture)
{
    // The count is read here, so setPassCount works on the next render without a new set-up.
    renderPasses(vertices, textureCoordinates, sourceTexture, passCountValue);
}

juce::String GPUImageBoxBlur::cachedSourceText(const juce::String& vertexSource,
                                               const juce::String& fragmentSource) const
{
    // The spread lives in the vertex text: a cached program with the same
    // fragment text but another spread is not the same program.
    return vertexSource + fragmentSource;
}

// ---- GPUImageFixedBoxBlurFilter --------------------------------------------------------------

bool GPUImageFixedBoxBlurFilter::initialize()
{
    // The texts come from virtual calls, which is why this work is done here and not in a
    // constructor, where the subclass's overrides could not be reached yet.
    if (!initWithTwoShaderPairs(vertexText(), fragmentText(), vertexText(), fragmentText()))
        return false;
    // Locations belong to one program, so each stage is asked for its own even though the texts
    // are equal.
    firstReachUniform = program->uniformIndex(reachUniformName());
    secondReachUniform = secondProgram->uniformIndex(reachUniformName());
    // Replaces the starting reach of 0, at which scaled taps would all fall on the centre and blur
    // nothing.
    setReach(1.0f);
    return true;
}

void GPUImageFixedBoxBlurFilter::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                                 GLuint sourceTexture)
{
    renderPasses(vertices, textureCoordinates, sourceTexture, passCountValue);
}

void GPUImageFixedBoxBlurFilter::setReach(float value)
{
    reachValue = value;
    // Both stages need the same value, or the blur would reach further in one direction than in
    // the other.
    setFloatUniform(value, reachUniformName());
    setSecondFloatUniform(value, reachUniformName());
}

const juce::String& GPUImageBox4BlurFilter::vertexText() const
{
    return kGPUImageBox4BlurVertexShaderString;
}

const juce::String& GPUImageBox4BlurFilter::fragmentText() const
{
    return kGPUImageBox4BlurFragmentShaderString;
}

const juce::String& GPUImageBox8BlurFilter::vertexText() const
{
    // Only the texts differ from the four-tap filter; the uniform name "blurSpread" is inherited,
    // so a text must use that name for the spread to reach it.
    return kGPUImageBox8BlurVertexShaderString;
}

const juce::String& GPUImageBox8BlurFilter::fragmentText() const
{
    return kGPUImageBox8BlurFragmentShaderString;
}

const juce::String& GPUImageBox12BlurFilter::vertexText() const
{
    return kGPUImageBox12BlurVertexShaderString;
}

const juce::String& GPUImageBox12BlurFilter::fragmentText() const
{
    return kGPUImageBox12BlurFragmentShaderString;
}

const juce::String& GPUImageFractionalBoxBlurFilter::vertexText() const
{
    // The returned reference points to a global string, so no copy is made and it stays valid
    // while the filter exists.
    return kGPUImageFractionalBoxBlurVertexShaderString;
}

const juce::String& GPUImageFractionalBoxBlurFilter::fragmentText() const
{
    return kGPUImageFractionalBoxBlurFragmentShaderString;
}
