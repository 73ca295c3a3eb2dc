/*
 * Checks the Gaussian blur group and its members at several levels: the shader text of a generated
 * box blur, the chain of filters a radius selects, the caching of programs, and the rendered
 * pixels. The chain and image tests call setBlurRadius first, since that call builds the members,
 * then inspect or render them and finish with teardown. The last test puts counting nodes in a
 * plain group, so that the routing of textures, frames and targets can be seen without drawing.
 */
#include "GpuTestSupport.h"

#include "gpu/GPUImageBoxBlur.h"
#include "gpu/GPUImageFilterGroup.h"
#include "gpu/ProgramCache.h"

namespace
{
using BlurGroup = GpuTest;

// A node that counts the frames it is told about.
struct CountingFilter : GPUImageOutput
{
    void newFrameReady() override { ++frames; }
    void setInputTexture(GLuint texture, int) override { lastTexture = texture; }
    int frames = 0;
    GLuint lastTexture = 0;
};

// Mean absolute step between horizontal neighbours: low for a smooth image.
double meanStep(const SxImageRgbaBytes& image, int channel)
{
    double sum = 0.0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 1; x < image.width; ++x)
            sum += std::abs(int(image.getRow(y)[x * 4 + channel]) - int(image.getRow(y)[(x - 1) * 4 + channel]));
    // Each row gives width - 1 steps, so the image must be at least two pixels wide.
    return sum / (double(image.height) * (image.width - 1));
}
} // namespace

TEST(BoxBlurText, KernelFollowsTheRadius)
{
    // The weights explain the divisor. The centre counts half, the pairs at 1.5 and 3.5 count 1 a
    // side and the pair at 5.5 counts 0.5 a side: 0.5 + 2 + 2 + 1 = 5.5, the radius plus a half.
    GPUImageBoxBlur five;
    five.setRadius(5.0f);
    const juce::String text = five.fragmentShaderText();
    for (const char* tap : {"centerTextureCoordinate + texelOffset * 1.500000);\r\n",
                            "centerTextureCoordinate - texelOffset * 1.500000);\r\n",
                            "centerTextureCoordinate + texelOffset * 3.500000);\r\n",
                            "centerTextureCoordinate - texelOffset * 3.500000);\r\n",
                            "centerTextureCoordinate + texelOffset * 5.500000) * 0.500000;\r\n",
                            "centerTextureCoordinate - texelOffset * 5.500000) * 0.500000;\r\n"})
        EXPECT_TRUE(text.contains(tap)) << tap;
    EXPECT_TRUE(text.endsWith(" gl_FragColor = fragmentColor/5.500000;}"));
    EXPECT_FALSE(text.contains("7.500000"));

    GPUImageBoxBlur six;
    six.setRadius(6.0f);
    EXPECT_TRUE(six.fragmentShaderText().contains("5.500000) * 1.000000;"));
    EXPECT_TRUE(six.fragmentShaderText().endsWith("fragmentColor/6.500000;}"));

    // Radius 30 is clamped to 12; radius 0 is a copy (half the centre over 0.5).
    GPUImageBoxBlur twelve;
    twelve.setRadius(12.0f);
    GPUImageBoxBlur thirty;
    thirty.setRadius(30.0f);
    EXPECT_EQ(thirty.fragmentShaderText(), twelve.fragmentShaderText());
    EXPECT_TRUE(twelve.fragmentShaderText().endsWith("fragmentColor/12.500000;}"));
    GPUImageBoxBlur zero;
    EXPECT_FALSE(zero.fragmentShaderText().contains("fragmentColor +="));
    EXPECT_TRUE(zero.fragmentShaderText().endsWith("fragmentColor/0.500000;}"));

    GPUImageBoxBlur spread;
    spread.setSpread(2.5f);
    EXPECT_TRUE(spread.vertexShaderText().contains("vec2(texelWidthOffset*2.500000, texelHeightOffset*2.500000)"));
}

TEST_F(BlurGroup, RadiusChoosesTheChain)
{
    struct Case
    {
        float radius;
        const char* first;
        float firstReach;
        int firstPasses;
        const char* second; // null: one filter
        float secondReach;
        int secondPasses;
    };
    // The first filter takes half the radius in the one-filter rows (3.1 gives 1.55), a twentieth
    // at 175 (8.75) and 0.035 of it at 176 (6.16). Rows sit on both sides of a change of chain:
    // 3.0 against 3.1 and 175 against 176. Ordered comparisons with NaN are false, so NaN has its
    // own row: it must end in the same chain as 176 and show up in the first filter's spread.
    const Case cases[] = {
        {3.0f, "GPUImageFractionalBoxBlurFilter", 1.5f, 2, nullptr, 0.0f, 0},
        {3.1f, "GPUImageBoxBlur", 1.55f, 2, nullptr, 0.0f, 0},
        {24.0f, "GPUImageBoxBlur", 12.0f, 2, nullptr, 0.0f, 0},
        {175.0f, "GPUImageBox8BlurFilter", 8.75f, 2, "GPUImageBox8BlurFilter", 1.0f, 2},
        {176.0f, "GPUImageBox8BlurFilter", 6.16f, 4, "GPUImageBox12BlurFilter", 1.0f, 3},
        {std::nanf(""), "GPUImageBox8BlurFilter", std::nanf(""), 4, "GPUImageBox12BlurFilter", 1.0f, 3},
    };
    // The reach (blur size, radius or spread) and the pass count of a member.
    auto reachOf = [](GPUImageOutput* node, int& passes) -> float
    {
        passes = -1;
        if (auto* f = dynamic_cast<GPUImageFractionalBoxBlurFilter*>(node))
        {
            passes = f->passCount();
            return f->blurSize();
        }
        if (auto* b = dynamic_cast<GPUImageBoxBlur*>(node))
        {
            passes = b->passCount();
            return b->radius();
        }
        // The table's Box8 and Box12 filters have no branch of their own, so they have to be
        // readable through a base class.
        if (auto* box = dynamic_cast<GPUImageBox4BlurFilter*>(node))
        {
            passes = box->passCount();
            return box->blurSpread();
        }
        return -1.0f;
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.radius);
        GPUImageGaussianBlur blur;
        blur.setBlurRadius(c.radius, 2);
        ASSERT_FALSE(blur.hasFailed());
        ASSERT_EQ(blur.memberCount(), c.second ? 2 : 1);
        auto* first = dynamic_cast<GPUImageFilter*>(blur.memberAt(0));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->className(), c.first);
        ASSERT_EQ(blur.getInitialFilters().size(), 1u);
        EXPECT_EQ(blur.getInitialFilters()[0], first);
        int passes = 0;
        const float reach = reachOf(first, passes);
        if (std::isnan(c.firstReach))
            EXPECT_TRUE(std::isnan(reach));
        else
            EXPECT_NEAR(reach, c.firstReach, 1e-4);
        EXPECT_EQ(passes, c.firstPasses);
        if (c.second == nullptr)
        {
            EXPECT_EQ(blur.getTerminalFilter(), first);
        }
        else
        {
            auto* second = dynamic_cast<GPUImageFilter*>(blur.memberAt(1));
            ASSERT_NE(second, nullptr);
            EXPECT_EQ(second->className(), c.second);
            EXPECT_EQ(blur.getTerminalFilter(), second);
            // The second filter gets its frames from the first, so the group itself must not
            // announce new frames to it.
            EXPECT_EQ(blur.getUpdateIgnoredInput(), second);
            ASSERT_EQ(first->getTargets().size(), 1u);
            EXPECT_EQ(first->getTargets()[0], second);
            EXPECT_NEAR(reachOf(second, passes), c.secondReach, 1e-6);
            EXPECT_EQ(passes, c.secondPasses);
        }
        blur.teardown();
    }
}

TEST_F(BlurGroup, GeneratedBoxBlurIsCachedOnlyUnderTheGroupsKey)
{
    GPUImageGaussianBlur plain;
    plain.setBlurRadius(10.0f, 1);
    auto* uncached = dynamic_cast<GPUImageBoxBlur*>(plain.memberAt(0));
    ASSERT_NE(uncached, nullptr);
    EXPECT_FALSE(uncached->usesProgramCache());
    EXPECT_FALSE(ProgramCache::shared().holds(uncached->getProgram()));

    GPUImageGaussianBlur keyed;
    // The key has to be set before setBlurRadius, which builds the member and derives its key from
    // the group's key and the class name.
    keyed.setProgramKey("blurGroupTest");
    keyed.setBlurRadius(10.0f, 1);
    auto* cached = dynamic_cast<GPUImageBoxBlur*>(keyed.memberAt(0));
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->getProgramKey(), "blurGroupTestGPUImageBoxBlur");
    EXPECT_EQ(ProgramCache::shared().programForKey("blurGroupTestGPUImageBoxBlur").get(), cached->getProgram());
    GLProgram* before = cached->getProgram();

    // The same fragment text with another spread is another program.
    GPUImageBoxBlur other;
    other.setUsesProgramCache(true);
    other.setProgramKey("blurGroupTestGPUImageBoxBlur");
    // Radius 5 is half of the keyed group's 10, so the fragment text matches, and the key is the
    // same too. The spread lives in the vertex text, so a cache that went by the key or the
    // fragment text alone would hand back the wrong program.
    ASSERT_TRUE(other.setupBoxBlur(5.0f, 2.0f, 1));
    EXPECT_NE(other.getProgram(), before);

    // Building again deletes the first chain's members.
    keyed.setBlurRadius(40.0f, 2);
    // Radius 40 lies beyond the one-filter rows, so a pair of filters replaces the box blur, and
    // cached must not be used from here on.
    EXPECT_EQ(keyed.memberCount(), 2);
    EXPECT_EQ(dynamic_cast<GPUImageBoxBlur*>(keyed.memberAt(0)), nullptr);
    for (auto* node : std::initializer_list<GPUImageOutput*>{&plain, &keyed, &other})
        node->teardown();
}

TEST_F(BlurGroup, EveryChainKeepsAConstantImageAndSmoothsNoise)
{
    auto flat = makeConstantImage(64, 48, ColourWord::make(255, 180, 60, 20));
    auto noise = makeRandomImage(64, 48, 4);
    // The radii touch each kind of chain, and the largest exceed the size of the image. The
    // constant image shows whether the weights add up to 1: an error there would shift the colour
    // by more than the one level left for rounding.
    for (float radius : {2.0f, 3.0f, 9.0f, 24.0f, 60.0f, 175.0f, 400.0f})
    {
        SCOPED_TRACE(radius);
        GPUImageGaussianBlur blur;
        blur.setBlurRadius(radius, 2);
        auto out = renderNode(*flat, blur);
        ASSERT_TRUE(out);
        EXPECT_LE(maxByteDifference(*out, *flat), 1);
        auto smooth = renderNode(*noise, blur);
        ASSERT_TRUE(smooth);
        EXPECT_LT(meanStep(*smooth, 1), meanStep(*noise, 1) * 0.5);
        blur.teardown();
    }
}

TEST_F(BlurGroup, LargerRadiiSpreadFurtherAndStayCentred)
{
    // A white square on black: the lit part of the middle row widens with the
    // radius, and the glow is the same on both sides of the square.
    SxImageRgbaBytes image(101, 101);
    for (int y = 45; y <= 55; ++y)
        for (int x = 45; x <= 55; ++x)
            image.setPixel(ColourWord::make(255, 255, 255, 255), x, y);
    int previousWidth = 0;
    for (float radius : {3.0f, 12.0f, 24.0f, 60.0f})
    {
        SCOPED_TRACE(radius);
        GPUImageGaussianBlur blur;
        blur.setBlurRadius(radius, 2);
        auto out = renderNode(image, blur);
        ASSERT_TRUE(out);
        int width = 0;
        for (int x = 0; x < 101; ++x)
            width += ColourWord::red(out->getPixel(x, 50)) > 0 ? 1 : 0;
        EXPECT_GT(width, previousWidth);
        previousWidth = width;
        // The square ends at 55, so these distances lie 3, 10 and 25 pixels outside it. The last
        // of the three checks compares across with down, which catches a blur that is symmetrical
        // but wider in one direction.
        for (int d : {8, 15, 30})
        {
            EXPECT_NEAR(ColourWord::red(out->getPixel(50 - d, 50)), ColourWord::red(out->getPixel(50 + d, 50)), 2);
            EXPECT_NEAR(ColourWord::red(out->getPixel(50, 50 - d)), ColourWord::red(out->getPixel(50, 50 + d)), 2);
            EXPECT_NEAR(ColourWord::red(out->getPixel(50 + d, 50)), ColourWord::red(out->getPixel(50, 50 + d)), 2);
        }
        blur.teardown();
    }
}

TEST_F(BlurGroup, GroupPassesInputsOnAndSkipsItsUpdateIgnoredInput)
{
    GPUImageFilterGroup group;
    auto* a = static_cast<CountingFilter*>(group.addMember(std::make_unique<CountingFilter>()));
    auto* b = static_cast<CountingFilter*>(group.addMember(std::make_unique<CountingFilter>()));
    EXPECT_EQ(group.nextAvailableTextureIndex(), 0);
    group.addTarget(nullptr); // no terminal filter: nothing happens
    group.addInitialFilter(a);
    group.addInitialFilter(b);
    group.setUpdateIgnoredInput(b);
    group.setInputTexture(77, 0);
    group.newFrameReady();
    // Textures go to both initial filters, but frames skip the update-ignored input: b has texture
    // 77 and has counted no frame.
    EXPECT_EQ(a->frames, 1);
    EXPECT_EQ(b->frames, 0);
    EXPECT_EQ(b->lastTexture, 77u);

    EXPECT_EQ(group.setTargetToIgnore(a), nullptr);
    group.setTerminalFilter(a);
    CountingFilter target;
    group.addTarget(&target);
    ASSERT_EQ(a->getTargets().size(), 1u);
    EXPECT_EQ(group.setTargetToIgnore(&target), a);
    EXPECT_EQ(a->getIgnoredTarget(), &target);
    // target is declared after group and so is destroyed before it. Tearing down here removes the
    // members, a among them, while the target that a points to still exists.
    group.teardown();
    EXPECT_EQ(group.memberCount(), 0);
    EXPECT_EQ(group.getTerminalFilter(), nullptr);
}
