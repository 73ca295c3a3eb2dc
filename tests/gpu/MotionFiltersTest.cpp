/*
 * Draws small synthetic images through the blur, resize and unsharp filters and reads single
 * pixels back to judge direction, strength and sampling. A test sets up its filter, renders with
 * renderNode and then calls teardown itself, because renderNode leaves the node's GL objects
 * alive. Lines and edges sit at known columns, so one red value tells whether light has spread
 * there. Some checks also look at stored uniforms, program sharing and cache keys.
 */
#include "GpuTestSupport.h"

#include "gpu/GPUImageBoxBlur.h"
#include "gpu/GPUImageMotionFilters.h"

namespace
{
using MotionFilters = GpuTest;

// Black with one white column (or row) through the middle.
SxRef<SxImageRgbaBytes> makeLine(int size, bool vertical)
{
    // The first argument is alpha, so this is opaque black.
    auto image = makeConstantImage(size, size, ColourWord::make(255, 0, 0, 0));
    for (int i = 0; i < size; ++i)
        image->setPixel(ColourWord::make(255, 255, 255, 255), vertical ? size / 2 : i, vertical ? i : size / 2);
    return image;
}

// Dark left half, light right half.
SxRef<SxImageRgbaBytes> makeEdge(int width, int height)
{
    // For a width of 40, columns 0 to 19 hold 60 and columns 20 to 39 hold 190.
    auto image = makeConstantImage(width, height, ColourWord::make(255, 60, 60, 60));
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x)
            image->setPixel(ColourWord::make(255, 190, 190, 190), x, y);
    return image;
}

int redAt(const SxImageRgbaBytes& image, int x, int y)
{
    return ColourWord::red(image.getPixel(x, y));
}
} // namespace

TEST(MotionBlurText, LengthIsWrittenWithTwoDecimalsRoundedHalfUp)
{
    // 0.125 is exact in binary and so a true tie: it goes up to 0.13, where rounding half to even
    // would give 0.12.
    const std::pair<float, const char*> cases[] = {
        {12.0f, "12.00"}, {2.5f, "2.50"}, {0.125f, "0.13"}, {-2.5f, "-2.50"}, {0.0f, "0.00"}, {0.004f, "0.00"}};
    for (const auto& [length, text] : cases)
        EXPECT_EQ(GPUImageMotionBlur::lengthText(length), text) << length;
}

TEST_F(MotionFilters, MotionBlurSmearsAlongItsAngleOnly)
{
    GPUImageMotionBlur blur;
    ASSERT_TRUE(blur.setupMotionBlur(6.0f));
    blur.setAngle(0.5f);
    EXPECT_EQ(blur.angle(), 0.5f);
    float value = 0.0f;
    ASSERT_TRUE(blur.storedFloatUniform("angle", value));
    // The angle getter returns the value as given, while the uniforms of both passes hold it
    // negated.
    EXPECT_EQ(value, -0.5f);
    ASSERT_TRUE(blur.storedSecondFloatUniform("angle", value));
    EXPECT_EQ(value, -0.5f);

    // Angle 0 smears a vertical line sideways and leaves a horizontal one sharp.
    blur.setAngle(0.0f);
    auto vertical = renderNode(*makeLine(32, true), blur);
    ASSERT_TRUE(vertical);
    // The line is at column 16. Four pixels away some of its light must arrive, and the line
    // itself must have lost some.
    EXPECT_GT(redAt(*vertical, 16 + 4, 10), 5);
    EXPECT_LT(redAt(*vertical, 16, 10), 200);
    auto horizontal = renderNode(*makeLine(32, false), blur);
    ASSERT_TRUE(horizontal);
    // Along a horizontal line the samples are all white, so it keeps its brightness and the row
    // below stays black.
    EXPECT_GT(redAt(*horizontal, 10, 16), 250);
    EXPECT_LT(redAt(*horizontal, 10, 17), 3);
    // A constant image stays constant.
    auto flat = makeConstantImage(20, 20, ColourWord::make(255, 120, 30, 200));
    auto same = renderNode(*flat, blur);
    ASSERT_TRUE(same);
    EXPECT_LE(maxByteDifference(*same, *flat), 1);

    // Two blurs of one length share their programs; another length builds its own.
    GPUImageMotionBlur twin;
    ASSERT_TRUE(twin.setupMotionBlur(6.0f));
    EXPECT_EQ(twin.getProgram(), blur.getProgram());
    GPUImageMotionBlur longer;
    ASSERT_TRUE(longer.setupMotionBlur(9.0f));
    EXPECT_NE(longer.getProgram(), blur.getProgram());
    for (auto* f : {&blur, &twin, &longer})
        f->teardown();
}

TEST_F(MotionFilters, DirectionalBlurFollowsItsAngle)
{
    GPUImageDirectionalBlur blur;
    ASSERT_TRUE(blur.initialize());
    blur.setBlurSpread(1.0f);
    auto vertical = renderNode(*makeLine(32, true), blur);
    ASSERT_TRUE(vertical);
    EXPECT_GT(redAt(*vertical, 19, 10), 5) << "angle 0 blurs across the line";
    // The smear now runs vertically, along the line: column 16 stays bright and column 19 dark.
    blur.setAngle(float(juce::MathConstants<double>::halfPi));
    auto along = renderNode(*makeLine(32, true), blur);
    ASSERT_TRUE(along);
    EXPECT_LT(redAt(*along, 19, 10), 3) << "a quarter turn blurs along it";
    EXPECT_GT(redAt(*along, 16, 10), 200);
    blur.teardown();
}

TEST_F(MotionFilters, ResizeSamplesLinearlyUnlessEnlargingWithType2)
{
    // A 2 x 2 checker drawn over 8 x 8 outputs, and an 8 x 8 checker over 4 x 4.
    SxImageRgbaBytes small(2, 2);
    small.setPixel(ColourWord::make(255, 255, 255, 255), 0, 0);
    small.setPixel(ColourWord::make(255, 255, 255, 255), 1, 1);
    struct Case
    {
        int sourceSize;
        int outputSize;
        int type;
        int expectedFilter;
    };
    auto big = makeRandomImage(8, 8, 2);
    // Nearest sampling needs both type 2 and a larger output. Equal sizes do not count as
    // enlarging, so 8 to 8 is linear.
    for (const Case c : {Case{2, 8, 2, GL_NEAREST}, Case{2, 8, 1, GL_LINEAR}, Case{8, 4, 2, GL_LINEAR},
                         Case{8, 8, 2, GL_LINEAR}})
    {
        SCOPED_TRACE(juce::String(c.sourceSize) + " -> " + juce::String(c.outputSize) + " type " + juce::String(c.type));
        const SxImageRgbaBytes& source = c.sourceSize == 2 ? small : *big;
        GPUImageResize resize;
        ASSERT_TRUE(resize.initialize());
        resize.setSourceData(source.pixels, source.width, source.height, c.type);
        // Only the size of this image matters, since renderNode sizes its output by it. The pixels
        // to draw come from setSourceData.
        SxImageRgbaBytes blank(c.outputSize, c.outputSize);
        auto out = renderNode(blank, resize);
        ASSERT_TRUE(out);
        EXPECT_EQ(resize.lastSourceFilter(), c.expectedFilter);
        EXPECT_FLOAT_EQ(resize.scale(), float(c.outputSize) / float(c.sourceSize));
        if (c.sourceSize == 2)
        {
            // Nearest keeps pure black and white; linear blends at the middle.
            const int middle = redAt(*out, 3, 3);
            if (c.expectedFilter == GL_NEAREST)
            {
                EXPECT_EQ(middle, 255);
            }
            else
            {
                // Output pixel 3 has its centre at 3.5 / 8 * 2 = 0.875 in the source, between the
                // centres 0.5 and 1.5. The two white pixels get 0.625 * 0.625 + 0.375 * 0.375 =
                // 0.53 of the weight, about 135.
                EXPECT_GT(middle, 100);
            }
            // (4, 3) falls into the black source pixel (1, 0). Nearest gives exactly 0, while
            // linear mixes in about 0.47 of white.
            EXPECT_EQ(c.expectedFilter == GL_NEAREST, redAt(*out, 4, 3) == 0);
        }
        if (c.sourceSize == c.outputSize)
        {
            // At equal size the samples fall on pixel centres, so even linear filtering changes
            // nothing.
            EXPECT_EQ(maxByteDifference(*out, source), 0) << "same size: a copy";
        }
        resize.teardown();
    }
}

TEST_F(MotionFilters, UnsharpMasksPushAnEdgeApart)
{
    auto edge = makeEdge(40, 8);
    GPUImageUnsharpMaskFilter mask;
    ASSERT_TRUE(mask.setupUnsharpMask(6.0f, 1.0f));
    EXPECT_EQ(mask.getTerminalFilter(), mask.stage());
    EXPECT_EQ(mask.getUpdateIgnoredInput(), mask.stage());
    EXPECT_EQ(mask.blur()->getProgramKey(), "") << "no key: the blur's box filter stays uncached";
    EXPECT_FALSE(dynamic_cast<GPUImageBoxBlur*>(mask.blur()->memberAt(0))->usesProgramCache());
    auto sharp = renderNode(*edge, mask);
    ASSERT_TRUE(sharp);
    // The edge lies between columns 19 and 20. The blur brings light to column 18, and the mask
    // pushes it below 60 by that difference; column 21 goes above 190 in the same way.
    EXPECT_LT(redAt(*sharp, 18, 4), 55);
    EXPECT_GT(redAt(*sharp, 21, 4), 195);
    EXPECT_NEAR(redAt(*sharp, 2, 4), 60, 1) << "far from the edge nothing changes";
    mask.teardown();

    // Per channel: only red sharpened.
    GPUImageUnsharpMaskChannelFilter channels;
    // Set before the setup, because the blur takes its own key from this one with a suffix added.
    channels.setProgramKey("unsharpTest");
    ASSERT_TRUE(channels.setupUnsharpMask(6.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(channels.blur()->getProgramKey(), "unsharpTestGPUImageGaussianBlur");
    auto red = renderNode(*edge, channels);
    ASSERT_TRUE(red);
    EXPECT_LT(redAt(*red, 18, 4), 55);
    // The zero amounts for green and blue must leave them at their source values, even right
    // beside the edge.
    EXPECT_NEAR(ColourWord::green(red->getPixel(18, 4)), 60, 1);
    EXPECT_NEAR(ColourWord::blue(red->getPixel(21, 4)), 190, 1);
    channels.teardown();
}
