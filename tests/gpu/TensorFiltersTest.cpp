/*
 * Exercises the structure tensor filters on small synthetic images whose answer is known
 * beforehand. orientationOf chains upload, tensor, blur and angle nodes and reads back an image
 * that stores a direction in red and green and the clarity of the structure in blue; directionAt
 * turns the bytes back into a vector. The smoothing test feeds such an image to
 * GPUImageAnisotropicSmooth, while the anisotropic tests take hand-filled float tensors. Those
 * hold four floats to a pixel, with the tensor in channels 1 to 3.
 */
#include "GpuTestSupport.h"

#include "gpu/GPUImageTensorFilters.h"
#include "imaging/SxImageRgbaFloat.h"

namespace
{
using TensorFilters = GpuTest;

// Stripes whose grey follows f(x, y) with a period of 8 pixels, plus noise.
SxRef<SxImageRgbaBytes> makeStripes(int size, bool diagonal, int noise)
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(size, size));
    // The fixed seed gives the same noise in each run. With noise 0 nothing is drawn, and the
    // stripes underneath are the same either way.
    std::mt19937 random(5);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const int phase = diagonal ? x + y : x;
            const double wave = 0.5 + 0.4 * std::sin(phase * 2.0 * 3.14159265 / 8.0);
            // A noise of 30 gives random() % 61 - 30, from -30 to 30. The wave alone runs from
            // about 25 to 229, so the sum can pass both ends of a byte and needs the clamp.
            const int jitter = noise > 0 ? int(random() % unsigned(2 * noise + 1)) - noise : 0;
            const auto v = uint8_t(std::clamp(int(wave * 255.0) + jitter, 0, 255));
            image->setPixel(ColourWord::make(255, v, v, v), x, y);
        }
    return image;
}

// Tensors, blurred tensors and the orientation image of an image.
SxRef<SxImageRgbaBytes> orientationOf(const SxImageRgbaBytes& image)
{
    // Declared first so that it's destroyed last: the nodes go away while the context is still
    // open.
    ScopedSharedGLContext scope;
    GPUImageRawDataInput input;
    GPUImageGetTensors tensors;
    GPUImageBlurTensors blur;
    GPUImageGetTensorsAngle angle;
    if (!input.uploadBytes(image.pixels, {float(image.width), float(image.height)}) || !tensors.initialize() ||
        !blur.initialize() || !angle.initialize())
        return nullptr;
    blur.setBlurSpread(1.5f);
    blur.setPassCount(2);
    input.addTarget(&tensors);
    tensors.addTarget(&blur);
    blur.addTarget(&angle);
    // The targets have to be linked before this call, which drives the whole chain. The result is
    // read from the last node before the links are undone.
    input.processData();
    auto out = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(image.width, image.height));
    const bool ok = angle.readOutputIntoImage(*out);
    tensors.removeAllTargets();
    blur.removeAllTargets();
    input.teardown();
    for (GPUImageFilter* f : std::initializer_list<GPUImageFilter*>{&tensors, &blur, &angle})
        f->teardown();
    return ok ? out : nullptr;
}

// The direction stored at a pixel of an orientation image.
std::pair<float, float> directionAt(const SxImageRgbaBytes& orientation, int x, int y)
{
    const uint32_t p = orientation.getPixel(x, y);
    // Byte 128 stands for 0, so 198 reads as 70 / 127.5 = 0.55 and 255 as 0.996. A result of (0,
    // 0) means no direction.
    return {(ColourWord::red(p) - 128) / 127.5f, (ColourWord::green(p) - 128) / 127.5f};
}
} // namespace

TEST(AnisotropicDirections, TensorTurnsTheAngleIntoBytes)
{
    SxImageRgbaFloat tensors(2, 1);
    std::fill(tensors.pixels, tensors.pixels + tensors.floatCount(), 0.0f);
    // Pixel 1: the identity tensor keeps the angle's own direction.
    tensors.getRow(0)[4 + 1] = 1.0f;
    tensors.getRow(0)[4 + 3] = 1.0f;
    auto image = makeAnisotropicDirectionImage(tensors, 0.0f);
    EXPECT_EQ(image->getRow(0)[0], 128) << "a zero tensor";
    EXPECT_EQ(image->getRow(0)[1], 128);
    EXPECT_EQ(image->getRow(0)[4], 198) << "1.1 x 64 + 128";
    EXPECT_EQ(image->getRow(0)[5], 128);
}

TEST(AnisotropicSmoothText, LengthAndDocumentScaleAreWrittenIntoTheText)
{
    // 0.4 is raised to 1 and 4.7 below is cut to 4: the walk is a whole number of steps and at
    // least one.
    const juce::String shortWalk = GPUImageAnisotropicSmooth::shaderText(0.4f, 0.5f);
    EXPECT_TRUE(shortWalk.contains("walkLength = 1;"));
    EXPECT_TRUE(shortWalk.contains("docScale = 0.50;"));
    const juce::String longWalk = GPUImageAnisotropicSmooth::shaderText(4.7f, 1.5f);
    EXPECT_TRUE(longWalk.contains("walkLength = 4;"));
    EXPECT_TRUE(longWalk.contains("docScale = 1.50;"));
    EXPECT_FALSE(longWalk.contains("HARD_CODED_LENGTH") || longWalk.contains("DOC_SCALE"));
}

TEST_F(TensorFilters, OrientationRunsAlongTheStructure)
{
    auto vertical = orientationOf(*makeStripes(48, false, 0));
    ASSERT_TRUE(vertical);
    const auto [vx, vy] = directionAt(*vertical, 24, 24);
    // Stripes that vary along x run along y. The absolute values are needed because the direction
    // of a line may come out with either sign.
    EXPECT_LT(std::abs(vx), 0.15f);
    EXPECT_GT(std::abs(vy), 0.85f);
    EXPECT_GT(ColourWord::blue(vertical->getPixel(24, 24)), 200) << "clear structure";

    auto diagonal = orientationOf(*makeStripes(48, true, 0));
    ASSERT_TRUE(diagonal);
    const auto [dx, dy] = directionAt(*diagonal, 24, 24);
    EXPECT_NEAR(std::abs(dx), 0.707f, 0.15f);
    EXPECT_NEAR(std::abs(dy), 0.707f, 0.15f);
    // x + y stays constant along (1, -1), so the components have opposite signs whichever way the
    // vector points.
    EXPECT_LT(dx * dy, 0.0f) << "along x + y = constant";

    // A flat image has no structure: no direction.
    auto flat = orientationOf(*makeConstantImage(16, 16, ColourWord::make(255, 90, 90, 90)));
    ASSERT_TRUE(flat);
    EXPECT_EQ(ColourWord::red(flat->getPixel(8, 8)), 128);
    EXPECT_EQ(ColourWord::green(flat->getPixel(8, 8)), 128);
}

TEST_F(TensorFilters, SmoothingFollowsTheStripesAndKeepsThem)
{
    // The orientation is taken from the clean stripes, so the noise can't disturb the direction of
    // the walks.
    auto clean = makeStripes(48, false, 0);
    auto noisy = makeStripes(48, false, 30);
    auto orientation = orientationOf(*clean);
    ASSERT_TRUE(orientation);
    GPUImageAnisotropicSmooth smooth;
    ASSERT_TRUE(smooth.setupSmooth(orientation.get(), 6.0f, 1.0f));
    auto out = renderNode(*noisy, smooth);
    ASSERT_TRUE(out);
    // Down a column (along the stripes) the noise falls; across a row the
    // stripes keep most of their swing.
    auto columnNoise = [](const SxImageRgbaBytes& image, int x)
    {
        double sum = 0.0;
        for (int y = 9; y < 40; ++y)
            sum +=
                std::abs(int(ColourWord::red(image.getPixel(x, y))) - int(ColourWord::red(image.getPixel(x, y - 1))));
        return sum / 31.0;
    };
    // Column 20 sits at the middle of the wave (20 x 2 pi / 8 = 5 pi), at about 127, where noise
    // of 30 isn't clipped.
    EXPECT_LT(columnNoise(*out, 20), columnNoise(*noisy, 20) * 0.5);
    int low = 255, high = 0;
    for (int x = 16; x < 32; ++x)
    {
        low = std::min(low, int(ColourWord::red(out->getPixel(x, 24))));
        high = std::max(high, int(ColourWord::red(out->getPixel(x, 24))));
    }
    // The sixteen columns cover two full periods. The clean swing is 0.8 x 255 = 204, of which
    // more than 150 has to survive.
    EXPECT_GT(high - low, 150);

    // Without a direction (a flat orientation image) every pixel keeps its colour.
    auto none = makeConstantImage(48, 48, ColourWord::make(255, 128, 128, 0));
    GPUImageAnisotropicSmooth still;
    ASSERT_TRUE(still.setupSmooth(none.get(), 6.0f, 1.0f));
    auto kept = renderNode(*noisy, still);
    ASSERT_TRUE(kept);
    EXPECT_LE(maxByteDifference(*kept, *noisy), 1);
    smooth.teardown();
    still.teardown();
}

TEST(AnisotropicText, LongestWalkIsAFloatConstantOfAtLeastOne)
{
    // The length is sqrt(2 x first) x second, and at least 1: sqrt(16) x 2 = 8, and sqrt(5) x 1.3
    // = 2.90689. A whole number keeps its ".0" so that GLSL reads it as a float.
    EXPECT_EQ(GPUImageAnisotropic::lengthText(8.0f, 2.0f), "8.0");
    EXPECT_EQ(GPUImageAnisotropic::lengthText(0.0f, 3.0f), "1.0");
    EXPECT_EQ(GPUImageAnisotropic::lengthText(2.5f, 1.3f), "2.90689");
}

TEST_F(TensorFilters, AnisotropicPassesCoverAFullTurnAndRefuseBadSteps)
{
    SxImageRgbaFloat tensors(12, 10);
    std::fill(tensors.pixels, tensors.pixels + tensors.floatCount(), 0.0f);
    for (float step : {0.0f, -10.0f, 400.0f})
    {
        GPUImageAnisotropic refused;
        EXPECT_FALSE(refused.setupAnisotropic(&tensors, 1.0f, 1.0f, step, 1.0f)) << step;
        EXPECT_TRUE(refused.hasFailed());
        refused.teardown();
    }

    // Amplitude 0: each pass adds the source colour over the pass count, so a
    // transparent black start ends at the source colour, opaque.
    auto source = makeRandomImage(12, 10, 4);
    SxImageRgbaBytes blank(12, 10);
    struct Case
    {
        float step;
        int passes;
        int tolerance;
    };
    for (const Case c : {Case{45.0f, 8, 6}, Case{90.0f, 4, 3}, Case{360.0f, 1, 1}})
    {
        SCOPED_TRACE(c.step);
        GPUImageAnisotropic filter;
        ASSERT_TRUE(filter.setupAnisotropic(&tensors, 0.0f, 1.0f, c.step, 1.0f));
        EXPECT_EQ(filter.passCount(), c.passes);
        // With steps of 45 degrees the last pass is at 7 x 45 = 315; one more would repeat angle
        // 0.
        EXPECT_EQ(filter.passAngle(c.passes - 1), c.step * float(c.passes - 1));
        filter.setSourceData(source->pixels, 12, 10);
        auto out = renderNode(blank, filter);
        ASSERT_TRUE(out);
        int worst = 0;
        for (int i = 0; i < 12 * 10; ++i)
        {
            ASSERT_EQ(out->pixels[i * 4], 255) << "alpha";
            for (int ch = 1; ch < 4; ++ch)
                worst = std::max(worst, std::abs(int(out->pixels[i * 4 + ch]) - int(source->pixels[i * 4 + ch])));
        }
        // Each pass rounds its share of the colour, so the tolerance grows with the pass count.
        EXPECT_LE(worst, c.tolerance);
        filter.teardown();
    }
}

TEST_F(TensorFilters, SinglePassWalkBelowOneStepKeepsThePixel)
{
    SxImageRgbaFloat tensors(10, 8);
    std::fill(tensors.pixels, tensors.pixels + tensors.floatCount(), 0.0f);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            tensors.getRow(y)[x * 4 + 1] = tensors.getRow(y)[x * 4 + 3] = 1.0f;
    auto image = makeRandomImage(10, 8, 6);
    for (int i = 0; i < 80; ++i)
        image->pixels[i * 4] = 255;
    // sqrt(2 x 0.1) x 1 is below 1: one step, the pixel's own colour.
    GPUImageAnisotropicSinglePass one;
    ASSERT_TRUE(one.setupAnisotropic(&tensors, 0.1f, 1.0f, 1.0f, 0.3f));
    auto same = renderNode(*image, one);
    ASSERT_TRUE(same);
    EXPECT_LE(maxByteDifference(*same, *image), 1);
    // A longer walk along x mixes each pixel with its right-hand neighbours.
    GPUImageAnisotropicSinglePass longer;
    // sqrt(2 x 8) x 1 = 4, so this walk goes beyond the pixel itself.
    ASSERT_TRUE(longer.setupAnisotropic(&tensors, 8.0f, 1.0f, 1.0f, 0.0f));
    auto walked = renderNode(*image, longer);
    ASSERT_TRUE(walked);
    EXPECT_GT(maxByteDifference(*walked, *image), 20);
    one.teardown();
    longer.teardown();
}
