/*
 * Tests the filter base: its list of targets, framebuffer handling, channel order, rotation,
 * uniforms and the passing of frames along a chain. Most rendering tests hand a filter and a small
 * image to one helper, which runs a single pass and returns the bytes for comparison with values
 * worked out on the CPU. The chain test instead links an input and two filters by hand and has to
 * hold the GL context itself. Ownership differs between the calls, since removing a single target
 * deletes it while clearing the list does not.
 */
#include "GpuTestSupport.h"

#include "gpu/GPUImageRawDataInput.h"

namespace
{
// A target that counts what it is told and when it dies.
struct RecordingTarget : GPUImageOutput
{
    explicit RecordingTarget(int* deaths) : deaths(deaths) {}
    // The count is kept outside the object so that it can still be read after the target has been
    // deleted.
    ~RecordingTarget() override { ++*deaths; }
    void setInputSize(GPUImageSize size, int) override { lastSize = size; }
    void setInputTexture(GLuint texture, int) override { lastTexture = texture; }
    void teardown() override
    {
        // Counts first and then lets the base class do its own teardown, so the recording does not
        // change the behaviour.
        ++teardowns;
        GPUImageOutput::teardown();
    }

    // Not owned; the counter must outlive the target, whose destructor writes to it.
    int* deaths;
    // A negative size cannot come from a real frame, so finding it unchanged proves that
    // setInputSize was not called.
    GPUImageSize lastSize{-1.0f, -1.0f};
    GLuint lastTexture = 12345;
    int teardowns = 0;
};

// Runs one filter over an image in one pass and returns the bytes read back.
SxRef<SxImageRgbaBytes> renderOnce(const SxImageRgbaBytes& image, std::unique_ptr<GPUImageFilter> filter)
{
    // Ownership leaves the unique pointer here and is taken up again inside the maker below. The
    // maker may therefore run only once for this filter: a second run would make a second owner
    // and delete the filter twice.
    GPUImageFilter* raw = filter.release();
    auto output = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(image.width, image.height));
    const bool ok = runFilterPass(image, *output, PixelBox(),
                                  [raw](const PixelBox&) { return std::unique_ptr<GPUImageFilter>(raw); });
    // A failed pass gives a null reference, so callers assert on the result before they read
    // pixels.
    return ok ? output : nullptr;
}

// Incomplete on its own: swizzleIn comes from swizzlePrelude, which the caller puts in front.
const char* const rawSwizzleInFragment =
    "varying mediump vec2 textureCoordinate; uniform sampler2D inputImageTexture; "
    "void main() { gl_FragColor = swizzleIn(texture2D(inputImageTexture, textureCoordinate)); }";
// Also needs swizzlePrelude in front. It ignores the input image and writes the same colour to
// each pixel.
const char* const opaqueRedFragment = "void main() { gl_FragColor = swizzleOut(vec4(1.0, 0.0, 0.0, 1.0)); }";

using GPUImageFilterTest = GpuTest;
} // namespace

// Goes through the ways a target can enter and leave the list, with the death count showing which
// of them deletes it.
TEST_F(GPUImageFilterTest, TargetListKeepsOneEntryAndRemovalDeletes)
{
    int deaths = 0;
    GPUImageOutput source;
    // Must be on the heap, because removeTarget deletes it.
    auto* target = new RecordingTarget(&deaths);
    source.addTargetAtIndex(target, 3);
    // A second add of the same target is ignored, so the list keeps one entry and its index stays
    // 3.
    source.addTarget(target);
    ASSERT_EQ(source.getTargets().size(), 1u);
    EXPECT_EQ(source.getTargetIndices()[0], 3);

    // removeTarget tells the target, tears it down and deletes it.
    source.removeTarget(target);
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(source.getTargets().empty());

    // This one lives on the stack, so it must leave the list through removeAllTargets, which does
    // not delete. Calling removeTarget while it is still listed would delete a stack object.
    RecordingTarget kept(&deaths);
    source.addTarget(&kept);
    source.removeAllTargets();
    EXPECT_TRUE(source.getTargets().empty());
    EXPECT_EQ(kept.teardowns, 0);
    EXPECT_EQ(kept.lastSize, GPUImageSize(-1.0f, -1.0f)) << "removeAllTargets tells the targets nothing";
    source.removeTarget(&kept); // absent: ignored, not deleted
    EXPECT_EQ(deaths, 1);
}

// A repeated size must keep the framebuffer, and a new size must wait while the output pixels are
// being read.
TEST_F(GPUImageFilterTest, SizeChangesRecreateTheFramebufferOnlyWhenNeeded)
{
    auto filter = makeFilterFromFragment(kGPUImageSwizzlePassthroughFragmentShaderString);
    ASSERT_FALSE(filter->hasFailed());
    filter->setInputSize({64.0f, 32.0f}, 0);
    const GLuint framebuffer = filter->framebuffer();
    ASSERT_NE(framebuffer, 0u);
    filter->setInputSize({64.0f, 32.0f}, 0);
    EXPECT_EQ(filter->framebuffer(), framebuffer);

    int pitch = 0;
    // From here until releaseOutputPixels the filter holds on to its size. The pitch is in bytes:
    // 64 pixels of 4 bytes give 256.
    ASSERT_NE(filter->readOutputPixels(pitch), nullptr);
    EXPECT_EQ(pitch, 64 * 4);
    filter->setInputSize({10.0f, 10.0f}, 0);
    EXPECT_EQ(filter->frameSize(), GPUImageSize(64.0f, 32.0f)) << "ignored while reading output";
    filter->releaseOutputPixels();
    filter->setInputSize({10.0f, 10.0f}, 0);
    EXPECT_EQ(filter->frameSize(), GPUImageSize(10.0f, 10.0f));
    filter->teardown();
    // Teardown resets both handles to 0, the GL name for no object.
    EXPECT_EQ(filter->framebuffer(), 0u);
    EXPECT_EQ(filter->outputTexture(), 0u);
}

TEST_F(GPUImageFilterTest, SwizzleRoundTripKeepsBytesAndReadsRealColour)
{
    // 3 x 2 with distinct bytes in every channel.
    SxImageRgbaBytes image(3, 2);
    // Gives 3, 13, 23 and so on up to 10 * 23 + 3 = 233, which still fits in a byte, so a swapped
    // channel or pixel cannot go unnoticed.
    for (int i = 0; i < 24; ++i)
        image.pixels[i] = uint8_t(10 * i + 3);

    auto copy = renderOnce(image, makeFilterFromFragment(kGPUImageSwizzlePassthroughFragmentShaderString));
    ASSERT_TRUE(copy);
    EXPECT_EQ(maxByteDifference(*copy, image), 0);

    // swizzleIn turns stored A, R, G, B into real (r, g, b, a).
    auto inOnly = renderOnce(image, makeFilterFromFragment(swizzlePrelude + rawSwizzleInFragment));
    ASSERT_TRUE(inOnly);
    // Byte c of the result comes from stored byte c + 1, wrapping round: the bytes A, R, G, B
    // become R, G, B, A, and for c = 3 the index is 4 % 4 = 0, the alpha byte.
    for (int p = 0; p < 6; ++p)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(inOnly->pixels[p * 4 + c], image.pixels[p * 4 + (c + 1) % 4]) << "pixel " << p << " byte " << c;

    // swizzleOut of opaque red lands as the colour word of opaque red.
    auto red = renderOnce(image, makeFilterFromFragment(swizzlePrelude + opaqueRedFragment));
    ASSERT_TRUE(red);
    // Opaque red (1, 0, 0, 1) leaves swizzleOut as (1, 1, 0, 0), so alpha and red are 255 and the
    // other two 0.
    EXPECT_EQ(red->getPixel(2, 1), ColourWord::make(255, 255, 0, 0));
}

// A quarter turn swaps width and height, while a flip leaves the size alone.
TEST_F(GPUImageFilterTest, RotationModesMapTheFrame)
{
    EXPECT_EQ(GPUImageFilter().rotatedSize({640.0f, 480.0f}), GPUImageSize(640.0f, 480.0f));
    GPUImageFilter turned;
    turned.setInputRotation(GPUImageFilter::rotateLeft, 0);
    EXPECT_EQ(turned.rotatedSize({640.0f, 480.0f}), GPUImageSize(480.0f, 640.0f));
    turned.setInputRotation(GPUImageFilter::flipVertical, 0);
    EXPECT_EQ(turned.rotatedSize({640.0f, 480.0f}), GPUImageSize(640.0f, 480.0f));

    // Rendered: a vertical flip reverses the rows, a horizontal one the columns.
    auto image = makeRandomImage(5, 4, 3);
    for (int mode : {GPUImageFilter::flipVertical, GPUImageFilter::flipHorizontal})
    {
        // A new filter for each mode, since renderOnce takes ownership of the one it is given.
        auto filter = makeFilterFromFragment(kGPUImageSwizzlePassthroughFragmentShaderString);
        filter->setInputRotation(mode, 0);
        auto flipped = renderOnce(*image, std::move(filter));
        ASSERT_TRUE(flipped);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
            {
                // The image is 5 wide and 4 high, so the mirrored positions are 3 - y and 4 - x.
                // Row 0 comes from row 3, and column 1 from column 3.
                const uint32_t expected =
                    mode == GPUImageFilter::flipVertical ? image->getPixel(x, 3 - y) : image->getPixel(4 - x, y);
                ASSERT_EQ(flipped->getPixel(x, y), expected) << "mode " << mode << " at " << x << "," << y;
            }
    }
}

TEST_F(GPUImageFilterTest, UniformsReachTheShader)
{
    // The last value set wins, also after other uniforms were set in between.
    const juce::String fragment =
        swizzlePrelude + "uniform mediump float level; uniform mediump vec2 pair; uniform int flag; "
                         "void main() { gl_FragColor = swizzleOut(vec4(level, pair, flag == 2 ? 1.0 : 0.0)); }";
    // The uniforms are set before the pass runs and must still hold when it draws. Setting level
    // twice, with other uniforms in between, shows that 0.6 replaces 0.1.
    auto filter = makeFilterFromFragment(fragment);
    filter->setFloatUniform(0.1f, "level");
    filter->setVec2Uniform({0.2f, 0.4f}, "pair");
    filter->setIntUniform(2, "flag");
    filter->setFloatUniform(0.6f, "level");
    SxImageRgbaBytes image(2, 2);
    auto out = renderOnce(image, std::move(filter));
    ASSERT_TRUE(out);
    const uint32_t pixel = out->getPixel(1, 1);
    // The channels are the uniform values times 255: 0.6 gives 153, 0.2 gives 51 and 0.4 gives
    // 102. One step of tolerance allows for rounding at medium precision. Alpha is full only if
    // the int uniform arrived as 2.
    EXPECT_NEAR(ColourWord::red(pixel), 153, 1);
    EXPECT_NEAR(ColourWord::green(pixel), 51, 1);
    EXPECT_NEAR(ColourWord::blue(pixel), 102, 1);
    EXPECT_EQ(ColourWord::alpha(pixel), 255);
}

TEST_F(GPUImageFilterTest, ChainedFiltersPassFramesOn)
{
    auto image = makeRandomImage(40, 30, 11);
    // The filters are driven directly here, so the test keeps the context for the whole chain.
    // Being declared before the input and the filters, the scope is also destroyed after them.
    ScopedSharedGLContext scope;
    ASSERT_TRUE(scope.isActive());
    GPUImageRawDataInput input;
    ASSERT_TRUE(input.uploadBytes(image->pixels, {40.0f, 30.0f}));
    auto first = makeFilterFromFragment(kGPUImageSwizzlePassthroughFragmentShaderString);
    auto second = makeFilterFromFragment(kGPUImageSwizzlePassthroughFragmentShaderString);
    second->setInputRotation(GPUImageFilter::flipHorizontal, 0);
    // The links are made before processData, which pushes the frame through the chain. The unique
    // pointers still own both filters, so neither may be passed to removeTarget.
    input.addTarget(first.get());
    first->addTarget(second.get());
    input.processData();
    EXPECT_EQ(second->frameSize(), GPUImageSize(40.0f, 30.0f));
    SxImageRgbaBytes out(40, 30);
    ASSERT_TRUE(second->readOutputIntoImage(out));
    // Only the second filter flips, so column 0 of the result must come from column 40 - 1 - 0 =
    // 39, in the same row. A frame that bypassed it would not be mirrored.
    EXPECT_EQ(out.getPixel(0, 5), image->getPixel(39, 5));
    // Teardown happens by hand while the scope still holds the context.
    input.teardown();
    first->teardown();
    second->teardown();
}
