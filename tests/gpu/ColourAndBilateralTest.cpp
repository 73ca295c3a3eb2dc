/*
 * Renders small images through the colour and bilateral filters and reads uniforms back from their
 * programs. Each filter is initialized before its setters are called or its output is read, and
 * torn down at the end. The colour tests compare pixels and stored values with results worked out
 * by hand. For the multi-pass bilateral filters a subclass notes the framebuffer and uniforms of
 * each pass during a render, and the tests compare that list with the expected sequence. An image
 * with a noisy edge gives these filters something to smooth and something to keep.
 */
#include "GpuTestSupport.h"

#include "gpu/GPUImageBilateral.h"
#include "gpu/GPUImageColorFilters.h"

namespace
{
using ColourFilters = GpuTest;
using BilateralFilters = GpuTest;

// Records, at every pass, the framebuffer drawn into and the step and range
// the program holds.
struct RecordedPass
{
    GLuint framebuffer;
    float step;
    float range;
};

template <typename Base> struct PassRecorder : Base
{
    void applyPassUniforms(int pass) override
    {
        // The base has to run first: it sets the uniforms for this pass, and the values are then
        // read back from the program itself and not from the filter's fields. Entries pile up over
        // renders until a test clears passes.
        Base::applyPassUniforms(pass);
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        passes.push_back({GLuint(bound), programFloat(this->getProgram(), "blurMultiply"),
                          programFloat(this->getProgram(), "range_sigma")});
    }
    std::vector<RecordedPass> passes;
};

// A left half dark and a right half light, each with a little noise: the
// bilateral filters should flatten the noise and keep the edge.
SxRef<SxImageRgbaBytes> makeNoisyEdge(int width, int height)
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(width, height));
    std::mt19937 random(17);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int base = x < width / 2 ? 50 : 200;
            // The noise runs from -6 to 6, giving 44 to 56 on the dark side and 194 to 206 on the
            // light one, so no byte overflows. The fixed seed makes the same image on each run.
            const auto v = uint8_t(base + int(random() % 13) - 6);
            image->setPixel(ColourWord::make(255, v, v, v), x, y);
        }
    return image;
}

double noiseInRow(const SxImageRgbaBytes& image, int y, int from, int to)
{
    double sum = 0.0;
    for (int x = from + 1; x < to; ++x)
        sum += std::abs(int(ColourWord::red(image.getPixel(x, y))) - int(ColourWord::red(image.getPixel(x - 1, y))));
    // The pixels from and to - 1 are the outermost ones compared, which makes 17 steps for 2 and
    // 20; to must be at least from + 2.
    return sum / (to - from - 1);
}
} // namespace

TEST_F(ColourFilters, ConversionCopiesAndLabRoundTripsWithinRounding)
{
    auto image = makeRandomImage(64, 64, 21);
    GPUImageColorConversion copy;
    ASSERT_TRUE(copy.initialize());
    auto copied = renderNode(*image, copy);
    ASSERT_TRUE(copied);
    EXPECT_EQ(maxByteDifference(*copied, *image), 0);
    copy.teardown();

    GPUImageRGBToLabColorConversion toLab;
    GPUImageRGBToLabColorConversion anotherToLab;
    GPUImageLabToRGBColorConversion toRgb;
    ASSERT_TRUE(toLab.initialize());
    ASSERT_TRUE(anotherToLab.initialize());
    ASSERT_TRUE(toRgb.initialize());
    EXPECT_EQ(toLab.getProgram(), anotherToLab.getProgram());
    EXPECT_NE(toLab.getProgram(), toRgb.getProgram());

    // Both in one chain, through the byte texture between them.
    ScopedSharedGLContext scope;
    GPUImageRawDataInput input;
    ASSERT_TRUE(input.uploadBytes(image->pixels, {64.0f, 64.0f}));
    input.addTarget(&toLab);
    toLab.addTarget(&toRgb);
    input.processData();
    SxImageRgbaBytes lab(64, 64);
    SxImageRgbaBytes back(64, 64);
    ASSERT_TRUE(toLab.readOutputIntoImage(lab));
    ASSERT_TRUE(toRgb.readOutputIntoImage(back));
    // The Lab values are rounded to bytes between the two filters and the result is rounded again,
    // hence the allowance of 2 levels.
    EXPECT_LE(maxByteDifference(back, *image), 2);
    // Alpha kept; a grey has a = b = 0.5 and L its level.
    for (int i = 0; i < 64 * 64; ++i)
        ASSERT_EQ(lab.pixels[i * 4], image->pixels[i * 4]);
    toLab.removeAllTargets();
    input.teardown();
    for (auto* f : std::initializer_list<GPUImageFilter*>{&toLab, &anotherToLab, &toRgb})
        f->teardown();

    GPUImageRGBToLabColorConversion greyToLab;
    ASSERT_TRUE(greyToLab.initialize());
    auto greyLab = renderNode(*makeConstantImage(2, 2, ColourWord::make(255, 90, 90, 90)), greyToLab);
    ASSERT_TRUE(greyLab);
    // For a and b, 0.5 * 255 = 127.5 is stored as 128.
    EXPECT_EQ(greyLab->getPixel(1, 1), ColourWord::make(255, 90, 128, 128));
    greyToLab.teardown();
}

TEST_F(ColourFilters, SaturateContrastGammaTakesOffsetsAndIsNeutralAtZero)
{
    GPUImageSaturateContrastGamma tone;
    ASSERT_TRUE(tone.initialize());
    tone.setContrast(0.0f);
    tone.setGamma(0.0f);
    tone.setSaturation(0.0f);
    float value = -1.0f;
    ASSERT_TRUE(tone.storedFloatUniform("contrastAmount", value));
    // Contrast and gamma are given as offsets from 1, so 0 is stored as 1. Saturation 0 is stored
    // as 0, which removes the colour instead of leaving the image alone.
    EXPECT_EQ(value, 1.0f);
    ASSERT_TRUE(tone.storedFloatUniform("gammaAmount", value));
    EXPECT_EQ(value, 1.0f);
    ASSERT_TRUE(tone.storedFloatUniform("saturateAmount", value));
    EXPECT_EQ(value, 0.0f);

    // Saturation 0 turns colours grey; the neutral values leave them.
    const uint32_t orange = ColourWord::make(200, 230, 120, 20);
    auto image = makeConstantImage(4, 4, orange);
    auto grey = renderNode(*image, tone);
    ASSERT_TRUE(grey);
    const uint32_t g = grey->getPixel(2, 2);
    EXPECT_NEAR(ColourWord::red(g), ColourWord::green(g), 1);
    EXPECT_NEAR(ColourWord::green(g), ColourWord::blue(g), 1);
    EXPECT_EQ(ColourWord::alpha(g), 200);
    tone.teardown();

    GPUImageSaturateContrastGamma neutral;
    ASSERT_TRUE(neutral.initialize());
    auto random = makeRandomImage(16, 16, 8);
    auto same = renderNode(*random, neutral);
    ASSERT_TRUE(same);
    EXPECT_LE(maxByteDifference(*same, *random), 1);
    // More contrast pushes a light grey lighter; a higher gamma brightens.
    neutral.setContrast(1.0f);
    auto contrasted = renderNode(*makeConstantImage(2, 2, ColourWord::make(255, 160, 160, 160)), neutral);
    ASSERT_TRUE(contrasted);
    // The distance from mid-grey doubles: 127.5 + 2 * (160 - 127.5) = 192.5.
    EXPECT_NEAR(ColourWord::red(contrasted->getPixel(0, 0)), 192, 1);
    neutral.setContrast(0.0f);
    neutral.setGamma(1.0f);
    auto brighter = renderNode(*makeConstantImage(2, 2, ColourWord::make(255, 64, 64, 64)), neutral);
    ASSERT_TRUE(brighter);
    // A gamma offset of 1 acts as a square root: sqrt(64 / 255) * 255 is about 127.7. Contrast was
    // set back to 0 first so that it does not mix in.
    EXPECT_NEAR(ColourWord::red(brighter->getPixel(0, 0)), 128, 1);
    neutral.teardown();
}

TEST_F(BilateralFilters, SettersReachBothStages)
{
    GPUImageBilateralFilter filter;
    ASSERT_TRUE(filter.initialize());
    for (GLProgram* program : {filter.getProgram(), filter.getSecondProgram()})
    {
        EXPECT_FLOAT_EQ(programFloat(program, "radius"), 5.0f);
        EXPECT_FLOAT_EQ(programFloat(program, "blurMultiply"), 1.0f);
    }
    filter.setRadius(2.9f);
    EXPECT_EQ(filter.radius(), 2);
    struct Case
    {
        float sigma;
        float mapped;
    };
    // The mapping is 0.09 * sigma + 0.005: 1 gives 0.095, 0.5 gives 0.05, and 0 still leaves
    // 0.005. The radius, cut from 2.9 to 2, must survive each change in both programs.
    for (const Case c : {Case{1.0f, 0.095f}, Case{0.0f, 0.005f}, Case{0.5f, 0.05f}})
    {
        filter.setRangeSigma(c.sigma);
        for (GLProgram* program : {filter.getProgram(), filter.getSecondProgram()})
        {
            EXPECT_FLOAT_EQ(programFloat(program, "range_sigma"), c.mapped) << c.sigma;
            EXPECT_FLOAT_EQ(programFloat(program, "radius"), 2.0f);
        }
    }
    filter.teardown();
}

TEST_F(BilateralFilters, BothFiltersFlattenNoiseAndKeepEdges)
{
    auto image = makeNoisyEdge(48, 24);
    GPUImageBilateralFilter separable;
    ASSERT_TRUE(separable.initialize());
    separable.setRangeSigma(1.0f);
    separable.setRadius(6.0f);
    GPUImageSinglePassBilateralFilter single;
    ASSERT_TRUE(single.initialize());
    single.setRangeSigma(1.0f);
    for (GPUImageFilter* filter : std::initializer_list<GPUImageFilter*>{&separable, &single})
    {
        SCOPED_TRACE(filter->className());
        auto out = renderNode(*image, *filter);
        ASSERT_TRUE(out);
        // The edge lies between columns 23 and 24. Columns 2 to 19 and 28 to 45 keep away from it
        // and from the image borders, so only noise is measured.
        EXPECT_LT(noiseInRow(*out, 12, 2, 20), noiseInRow(*image, 12, 2, 20) * 0.5);
        EXPECT_LT(noiseInRow(*out, 12, 28, 46), noiseInRow(*image, 12, 28, 46) * 0.5);
        // The edge stays a step: far from mixing the two sides.
        EXPECT_LT(ColourWord::red(out->getPixel(22, 12)), 70);
        // The source has at least 194 here and at most 56 at column 22; an even mix of the two
        // sides would be near 125.
        EXPECT_GT(ColourWord::red(out->getPixel(25, 12)), 180);
        EXPECT_EQ(ColourWord::alpha(out->getPixel(3, 3)), 255);
        filter->teardown();
    }
}

TEST_F(BilateralFilters, SinglePassFilterAlternatesItsFramebuffers)
{
    auto image = makeNoisyEdge(16, 16);
    PassRecorder<GPUImageSinglePassBilateralFilter> filter;
    ASSERT_TRUE(filter.initialize());
    filter.setRangeSigma(1.0f);
    filter.setPassCount(4);
    auto four = renderNode(*image, filter);
    ASSERT_TRUE(four);
    ASSERT_EQ(filter.passes.size(), 4u);
    const GLuint own = filter.framebuffer();
    const GLuint second = filter.secondFramebuffer();
    ASSERT_NE(own, second);
    // A pass reads what the previous one drew, and GL does not define reading a texture while
    // drawing into it, so two framebuffers take turns. After an even number of passes the result
    // is in the second one.
    const GLuint expected[] = {own, second, own, second};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(filter.passes[i].framebuffer, expected[i]) << "pass " << i;
    EXPECT_EQ(filter.resultFramebuffer(), second);

    // One pass is the first of four; the radius changes nothing.
    filter.setPassCount(1);
    filter.passes.clear();
    auto one = renderNode(*image, filter);
    ASSERT_TRUE(one);
    EXPECT_EQ(filter.passes.size(), 1u);
    filter.setRadius(1.0f);
    auto otherRadius = renderNode(*image, filter);
    ASSERT_TRUE(otherRadius);
    EXPECT_EQ(maxByteDifference(*one, *otherRadius), 0);
    EXPECT_GT(maxByteDifference(*one, *four), 0);
    filter.teardown();
}

TEST_F(BilateralFilters, VariantsChangeStepAndRangeFromPassToPass)
{
    auto image = makeNoisyEdge(8, 8);
    const float range = 0.5f * 0.09f + 0.005f;
    struct Case
    {
        bool vectoon;
        int passes;
        std::vector<std::pair<float, float>> expected; // step, range per pass
    };
    // Sigma 0.5 maps to a range of 0.05. The cartoon filter switches the step between 2 and 2.5 at
    // full range. The vectoon filter starts the same way, but its last two passes drop to a step
    // of 1 and a range of 0.025: with 4 passes that leaves two full ones, with 3 only the first.
    const Case cases[] = {
        {false, 4, {{2.0f, range}, {2.5f, range}, {2.0f, range}, {2.5f, range}}},
        {true, 4, {{2.0f, range}, {2.5f, range}, {1.0f, range / 2}, {1.0f, range / 2}}},
        {true, 3, {{2.0f, range}, {1.0f, range / 2}, {1.0f, range / 2}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.vectoon ? "vectoon " : "cartoon ") + juce::String(c.passes));
        std::unique_ptr<GPUImageSinglePassBilateralFilter> owner;
        std::vector<RecordedPass>* passes = nullptr;
        if (c.vectoon)
        {
            auto recorder = std::make_unique<PassRecorder<GPUImageVectoonBilateralFilter>>();
            // The address is taken before the move. Moving the unique_ptr hands over the pointer
            // and leaves the recorder where it is, so passes stays valid as long as owner holds
            // it.
            passes = &recorder->passes;
            owner = std::move(recorder);
        }
        else
        {
            auto recorder = std::make_unique<PassRecorder<GPUImageCartoonBilateralFilter>>();
            passes = &recorder->passes;
            owner = std::move(recorder);
        }
        ASSERT_TRUE(owner->initialize());
        owner->setRangeSigma(0.5f);
        owner->setBlurMultiply(2.0f);
        owner->setPassCount(c.passes);
        // GL keeps a program's uniforms between draws, so a filter that did not set them afresh
        // would begin the second render with the last pass's step and range.
        for (int render = 0; render < 2; ++render)
        {
            // The second render starts again with the full step and range.
            passes->clear();
            ASSERT_TRUE(renderNode(*image, *owner));
            ASSERT_EQ(passes->size(), c.expected.size());
            for (size_t i = 0; i < c.expected.size(); ++i)
            {
                EXPECT_FLOAT_EQ((*passes)[i].step, c.expected[i].first) << "pass " << i;
                EXPECT_FLOAT_EQ((*passes)[i].range, c.expected[i].second) << "pass " << i;
            }
        }
        owner->teardown();
    }
}
