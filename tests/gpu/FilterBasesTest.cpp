/*
 * Runs small images through the filter base classes: texel-size sampling, 3x3 convolution, several
 * passes, two inputs and two stages. Results are checked either as pixels, mostly read back
 * through renderNode, or as uniform values that programFloat reads from the linked program.
 * Compiled programs may live in the shared ProgramCache, beyond the filter that made them, so the
 * cache test asks uniqueKey for names of its own. A test tears down the filters it initialised
 * after its last check on them.
 */
#include "GpuTestSupport.h"

#include "gpu/FilterShaderTexts.h"
#include "gpu/GPUImageSamplingFilters.h"
#include "gpu/GPUImageTwoPassFilter.h"
#include "gpu/ProgramCache.h"

namespace
{
using FilterBases = GpuTest;

// Adds 0.1 to every byte each pass, so that the result counts the passes.
const char* const addTenthFragment =
    "precision highp float; varying vec2 textureCoordinate; uniform sampler2D inputImageTexture; "
    "uniform int filterPass; void main() { gl_FragColor = texture2D(inputImageTexture, textureCoordinate) + 0.1; }";

// The red byte of the first image, then that of the second.
const char* const twoInputProbeFragment =
    "precision highp float; varying vec2 textureCoordinate; varying vec2 textureCoordinate2; "
    "uniform sampler2D inputImageTexture; uniform sampler2D inputImageTexture2; void main() { "
    "gl_FragColor = vec4(texture2D(inputImageTexture, textureCoordinate).g, "
    "texture2D(inputImageTexture2, textureCoordinate2).g, 0.0, 1.0); }";

// The counter runs on across all stems and calls, so a repeated test in the same process does not
// meet a program cached by an earlier run under the same key.
juce::String uniqueKey(const char* stem)
{
    static int counter = 0;
    return juce::String(stem) + juce::String(++counter);
}
} // namespace

TEST_F(FilterBases, TextureSamplingFiltersTakeTheInputsTexelSizeUnlessItWasSet)
{
    GPUImageTextureSamplingFilter sampling;
    ASSERT_TRUE(sampling.initWithFragmentShader(
        "precision highp float; varying vec2 textureCoordinate; uniform sampler2D inputImageTexture; "
        "uniform float texelWidth; uniform float texelHeight; void main() { gl_FragColor = "
        "texture2D(inputImageTexture, textureCoordinate + vec2(texelWidth, texelHeight)); }"));
    // Width and height differ so that swapped axes would show: the steps are 1/40 = 0.025 and 1/25
    // = 0.04.
    sampling.setInputSize({40.0f, 25.0f}, 0);
    EXPECT_FLOAT_EQ(sampling.texelWidth(), 1.0f / 40.0f);
    // Reads the value from the program itself, which shows that the size reached the shader and
    // not just the filter's own field.
    EXPECT_FLOAT_EQ(programFloat(sampling.getProgram(), "texelHeight"), 1.0f / 25.0f);
    sampling.teardown();

    // A texel size set by hand survives later input sizes.
    GPUImage3x3ConvolutionFilter convolution;
    ASSERT_TRUE(convolution.initialize());
    convolution.setInputSize({10.0f, 10.0f}, 0);
    EXPECT_FLOAT_EQ(convolution.texelWidth(), 0.1f);
    // Setting one size by hand stops both from following the input. After the 20 x 20 input the
    // width stays 0.01 and the height stays 1/10, not 1/20.
    convolution.setTexelWidth(0.01f);
    convolution.setInputSize({20.0f, 20.0f}, 0);
    EXPECT_FLOAT_EQ(convolution.texelWidth(), 0.01f);
    EXPECT_FLOAT_EQ(programFloat(convolution.getProgram(), "texelWidth"), 0.01f);
    EXPECT_FLOAT_EQ(convolution.texelHeight(), 0.1f) << "the other size stays as it was";
    convolution.teardown();
}

TEST_F(FilterBases, ConvolutionKernelIsAppliedRowByRow)
{
    auto image = makeRandomImage(9, 7, 5);
    {
        // The kernel set at initialisation (the centre alone) is the one
        // drawn with; so is one set later.
        GPUImage3x3ConvolutionFilter identity;
        ASSERT_TRUE(identity.initialize());
        auto out = renderNode(*image, identity);
        ASSERT_TRUE(out);
        EXPECT_EQ(maxByteDifference(*out, *image), 0);
        // The nine values go row by row from the top left, so index 4 is the centre and the image
        // must come back unchanged.
        identity.setConvolutionKernel({0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f});
        out = renderNode(*image, identity);
        ASSERT_TRUE(out);
        EXPECT_EQ(maxByteDifference(*out, *image), 0);
        identity.teardown();
    }
    // Only the top-right element set: each pixel takes its upper-right
    // neighbour (edges clamp).
    GPUImage3x3ConvolutionFilter corner;
    ASSERT_TRUE(corner.initialize());
    // Index 2 is row 0, column 2. If the kernel were taken column by column, the same element
    // would pick the lower-left neighbour, and the random image would show it.
    corner.setConvolutionKernel({0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    auto out = renderNode(*image, corner);
    ASSERT_TRUE(out);
    // At the right and top edges the neighbour is clamped to the image: pixel (8, 0) takes min(9,
    // 8) and max(-1, 0), which is itself.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_EQ(out->getPixel(x, y), image->getPixel(std::min(x + 1, 8), std::max(y - 1, 0))) << x << "," << y;
    corner.teardown();
}

TEST_F(FilterBases, MultiPassFilterPingPongsAndLeavesTheResultWhereItSays)
{
    auto image = makeConstantImage(6, 4, ColourWord::make(10, 20, 30, 40));
    for (int passes : {1, 2, 3})
    {
        SCOPED_TRACE(passes);
        GPUImageMultiPassTextureSamplingFilter filter;
        ASSERT_TRUE(filter.initWithPasses(kGPUImageDefaultVertexShaderString, addTenthFragment, passes));
        for (int render = 0; render < 2; ++render)
        {
            // A second render starts again from the input.
            auto out = renderNode(*image, filter);
            ASSERT_TRUE(out);
            // Each pass adds 0.1 * 255 = 25.5 to the red byte 20, so three passes give 96.5, with
            // one step allowed for rounding. Had the second render of the one-pass filter gone on
            // from the first result, it would show 71 instead of 45.5.
            EXPECT_NEAR(ColourWord::red(out->getPixel(3, 2)), 20 + passes * 25.5, 1.0);
            EXPECT_EQ(filter.currentPass(), passes);
        }
        // Passes alternate between the two textures, beginning with the output texture: pass 1
        // ends there, pass 2 in the second texture, pass 3 in the output again.
        const bool even = passes % 2 == 0;
        EXPECT_EQ(filter.resultTexture(), even ? filter.secondTexture() : filter.outputTexture());
        // Right after the render, the last pass's framebuffer is still bound.
        GPUImageRawDataInput input;
        // This render is driven by hand instead of through renderNode, so that no read-back comes
        // between the last pass and the query. The context must be current for the direct GL call.
        ScopedSharedGLContext scope;
        ASSERT_TRUE(input.uploadBytes(image->pixels, {6.0f, 4.0f}));
        input.addTarget(&filter);
        input.processData();
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(GLuint(bound), even ? filter.secondFramebuffer() : filter.framebuffer());
        input.teardown();
        filter.teardown();
    }
}

TEST_F(FilterBases, TwoInputFilterTakesItsSourcesInTheOrderTheyWereAdded)
{
    auto first = makeConstantImage(4, 4, ColourWord::make(255, 60, 0, 0));
    auto second = makeConstantImage(4, 4, ColourWord::make(255, 200, 0, 0));
    ScopedSharedGLContext scope;
    GPUImageRawDataInput a;
    GPUImageRawDataInput b;
    ASSERT_TRUE(a.uploadBytes(first->pixels, {4.0f, 4.0f}));
    ASSERT_TRUE(b.uploadBytes(second->pixels, {4.0f, 4.0f}));
    GPUImageTwoInputFilter filter;
    ASSERT_TRUE(filter.initWithFragmentShader(twoInputProbeFragment));
    // A source gets its slot when it is connected, so the order of the addTarget calls decides
    // which texture is first and which is second.
    EXPECT_EQ(filter.nextAvailableTextureIndex(), 0);
    a.addTarget(&filter);
    EXPECT_EQ(filter.nextAvailableTextureIndex(), 1);
    b.addTarget(&filter);
    EXPECT_EQ(a.getTargetIndices()[0], 0);
    EXPECT_EQ(b.getTargetIndices()[0], 1);
    // The second texture is already handed over by addTarget, before anything has been processed.
    EXPECT_EQ(filter.secondInputTexture(), b.outputTexture());
    // Processing the first source is enough to draw. The second one is never processed here, yet
    // its 200 must appear in the result.
    a.processData();
    SxImageRgbaBytes out(4, 4);
    ASSERT_TRUE(filter.readOutputIntoImage(out));
    // No swizzle is involved: the shader's first two components land in bytes 0 and 1. It samples
    // .g because red is the second byte of a pixel.
    const uint8_t* p = out.getRow(1);
    EXPECT_EQ(p[0], 60);
    EXPECT_EQ(p[1], 200);
    a.teardown();
    b.teardown();
    filter.teardown();
}

TEST_F(FilterBases, TwoPassFilterRunsItsSecondStageOnTheFirstStagesResult)
{
    // First stage flips vertically by texture coordinate, second adds 0.1:
    // the read-back holds both, and targets get the second texture.
    const juce::String flip = "precision highp float; varying vec2 textureCoordinate; uniform sampler2D "
                              "inputImageTexture; uniform float level; void main() { gl_FragColor = "
                              "texture2D(inputImageTexture, vec2(textureCoordinate.x, 1.0 - textureCoordinate.y))"
                              " + level; }";
    const juce::String add = "precision highp float; varying vec2 textureCoordinate; uniform sampler2D "
                             "inputImageTexture; uniform float level; void main() { gl_FragColor = "
                             "texture2D(inputImageTexture, textureCoordinate) + level; }";
    auto image = makeRandomImage(5, 6, 9);
    // Halving keeps the bytes at 127 or below, so adding 51 reaches at most 178 and nothing
    // saturates, which would hide a wrong sum.
    for (auto* pixel = image->pixels; pixel < image->pixels + image->byteCount(); ++pixel)
        *pixel = uint8_t(*pixel / 2);
    GPUImageTwoPassFilter filter;
    ASSERT_TRUE(filter.initWithShaders(flip, add));
    // The same name in both stages: each program gets its own value.
    filter.setFloatUniform(0.0f, "level");
    // 0.2 * 255 = 51, the offset expected below. If both stages shared the value, the first would
    // add it as well and the result would be 102 higher.
    filter.setSecondFloatUniform(0.2f, "level");
    auto out = renderNode(*image, filter);
    ASSERT_TRUE(out);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 5; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(out->getRow(y)[x * 4 + c], image->getRow(5 - y)[x * 4 + c] + 51, 1);
    // Setting the second stage's value must leave the first stage's uniform of the same name
    // alone.
    EXPECT_FLOAT_EQ(programFloat(filter.getProgram(), "level"), 0.0f);

    GPUImageTwoPassFilter target;
    filter.addTarget(&target);
    // The target never draws, so it needs no shaders; connecting it is enough to see which texture
    // is passed on.
    EXPECT_EQ(target.inputTexture(), filter.secondOutputTexture());
    // The target is declared after the filter and destroyed before it, so the link is dropped
    // while both still exist.
    filter.removeAllTargets();
    filter.teardown();
}

TEST_F(FilterBases, CachedTwoPassFiltersShareBothProgramsAndABrokenSecondStageIsReported)
{
    const juce::String key = uniqueKey("twoPassShare");
    const juce::String copy = kGPUImageColorConversionFragmentShaderString;
    GPUImageTwoPassTextureSamplingFilter a;
    GPUImageTwoPassTextureSamplingFilter b;
    for (auto* filter : {&a, &b})
    {
        // The cache switch and the key are set before the shaders, because initWithShaders is
        // where the programs are looked up or built.
        filter->setUsesProgramCache(true);
        filter->setProgramKey(key);
        ASSERT_TRUE(filter->initWithShaders(copy, copy));
    }
    EXPECT_EQ(a.getProgram(), b.getProgram());
    EXPECT_EQ(a.getSecondProgram(), b.getSecondProgram());
    // Both stages have the same source text and still get separate programs: the second stage is
    // stored under its own key, the filter's key with "secondProgram" in front.
    EXPECT_NE(a.getProgram(), a.getSecondProgram());
    EXPECT_EQ(ProgramCache::shared().programForKey("secondProgram" + key).get(), a.getSecondProgram());

    // A second stage that does not compile: reported, the first program kept
    // for the others, and the broken one not cached.
    const juce::String brokenKey = uniqueKey("twoPassBroken");
    GPUImageTwoPassFilter broken;
    broken.setUsesProgramCache(true);
    broken.setProgramKey(brokenKey);
    // The undeclared name makes the second stage fail to compile, while the first stage is valid.
    EXPECT_FALSE(broken.initWithShaders(copy, "void main() { gl_FragColor = nonsense; }"));
    EXPECT_TRUE(broken.hasFailed());
    ASSERT_NE(broken.getProgram(), nullptr);
    EXPECT_TRUE(broken.getProgram()->isInitialized());
    EXPECT_EQ(ProgramCache::shared().programForKey("secondProgram" + brokenKey), nullptr);
    EXPECT_FALSE(renderNode(*makeRandomImage(3, 3, 1), broken)) << "a failed filter gives no image";

    GPUImageTwoPassFilter repaired;
    repaired.setUsesProgramCache(true);
    repaired.setProgramKey(brokenKey);
    ASSERT_TRUE(repaired.initWithShaders(copy, copy));
    // Under the same key the repaired filter finds the first program that the broken one left in
    // the cache, while its second stage is compiled anew. The broken filter is still alive here,
    // so equal pointers really mean a shared program.
    EXPECT_EQ(repaired.getProgram(), broken.getProgram());
    // Teardown waits until the end because the filters share programs. The list type is spelled
    // out since the pointers are of two different classes, from which no common type could be
    // deduced.
    for (GPUImageTwoPassFilter* filter : std::initializer_list<GPUImageTwoPassFilter*>{&a, &b, &broken, &repaired})
        filter->teardown();
}

TEST_F(FilterBases, TwoPassSamplingStepsVerticallyThenHorizontally)
{
    GPUImageTwoPassTextureSamplingFilter filter;
    ASSERT_TRUE(filter.setupFiveTapBlur());
    EXPECT_FLOAT_EQ(programFloat(filter.getSecondProgram(), "blurSize"), 1.0f);
    // The first stage steps by (0, 1/20) and the second by (1/50, 0). With a square input a mix-up
    // of width and height would go unseen.
    filter.setInputSize({50.0f, 20.0f}, 0);
    EXPECT_FLOAT_EQ(programFloat(filter.getProgram(), "texelWidthOffset"), 0.0f);
    EXPECT_FLOAT_EQ(programFloat(filter.getProgram(), "texelHeightOffset"), 1.0f / 20.0f);
    EXPECT_FLOAT_EQ(programFloat(filter.getSecondProgram(), "texelWidthOffset"), 1.0f / 50.0f);
    EXPECT_FLOAT_EQ(programFloat(filter.getSecondProgram(), "texelHeightOffset"), 0.0f);
    // One call must reach both stages, otherwise the blur would be stronger along one axis.
    filter.setFiveTapBlurSize(2.0f);
    EXPECT_FLOAT_EQ(programFloat(filter.getProgram(), "blurSize"), 2.0f);
    EXPECT_FLOAT_EQ(programFloat(filter.getSecondProgram(), "blurSize"), 2.0f);

    // A constant image stays constant.
    auto flat = makeConstantImage(12, 12, ColourWord::make(200, 90, 140, 30));
    auto out = renderNode(*flat, filter);
    ASSERT_TRUE(out);
    // The blur weights must add up to 1 in both stages. A sum of 1.02 in one of them would already
    // lift 200 to 204.
    EXPECT_LE(maxByteDifference(*out, *flat), 1);
    filter.teardown();
}
