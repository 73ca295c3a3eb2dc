/*
 * Draws blend, tint and contrast filters on the GPU and compares the bytes with the same formulas
 * worked out on the CPU. A Blend function takes two pixels as floats and a strength; cpuReference
 * runs it over a whole image through readPixel and toByte, and maxByteDifference gives the largest
 * gap, with two steps allowed for rounding. The overlay routines write into the image they are
 * given, so the tests keep the original and blend a clone. The remaining tests cover the overlay
 * part that belongs to a tile, images without pixels, and the layout of the shader texts.
 */
#include "GpuTestSupport.h"

#include "gpu/GPUImageComposite.h"
#include "gpu/GPUImageContrast.h"
#include "gpu/GpuOverlay.h"
#include "gpu/ShaderTexts.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
using Rgba = std::array<float, 4>;

// Pixel bytes A, R, G, B <-> (r, g, b, a) in 0..1, as swizzleIn sees them.
Rgba readPixel(const SxImageRgbaBytes& image, int x, int y)
{
    // Alpha is the first byte in memory but the last float in the result: bytes 255, 51, 0, 102
    // become (0.2, 0, 0.4, 1).
    const uint8_t* p = image.getRow(y) + size_t(x) * 4;
    return {p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f, p[0] / 255.0f};
}

// The clamp has to come before the cast, since the blends may leave 0..1. Without it -0.2 would
// round to -51 and wrap to 205 instead of giving 0. Halves round up, so 0.5 becomes 128.
uint8_t toByte(float v)
{
    return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Same weighting as mix in GLSL: t = 0 gives a, t = 1 gives b, and t is not clamped.
float mixValue(float a, float b, float t)
{
    return a * (1.0f - t) + b * t;
}

using Blend = std::function<Rgba(const Rgba& base, const Rgba& overlay, float strength)>;

// The blends written out once more on the CPU from their formulas.
Rgba overlayBlend(const Rgba& b, const Rgba& o, float s)
{
    Rgba out;
    for (int c = 0; c < 3; ++c)
    {
        // The base picks the branch, not the overlay. Base 0.25 with overlay 0.5 gives 2 * 0.25 *
        // 0.5 = 0.25; base 0.75 with overlay 0.8 gives 1 - 2 * 0.2 * 0.25 = 0.9. At base 0.5 both
        // branches give the overlay value, so there is no jump.
        const float v = b[c] < 0.5f ? 2.0f * b[c] * o[c] : 1.0f - 2.0f * (1.0f - o[c]) * (1.0f - b[c]);
        out[c] = v * s + b[c] * (1.0f - s);
    }
    // The base keeps its alpha; the overlay's alpha has no say in this blend.
    out[3] = b[3];
    return out;
}

Rgba overlayMultiplyBlend(const Rgba& b, const Rgba& o, float s)
{
    // Strength acts twice, once inside overlayBlend and once in the mix below. With base 0.4,
    // overlay 1 and strength 0.5, t is 0.6 and the result is 0.4 * 0.5 + 0.6 * 1 * 0.5 = 0.5. The
    // loop takes alpha along, so here the overlay's alpha does scale the result.
    Rgba t = overlayBlend(b, o, s);
    Rgba out;
    for (int c = 0; c < 4; ++c)
        out[c] = b[c] * (1.0f - s) + t[c] * o[c] * s;
    return out;
}

Rgba lightenBlend(const Rgba& b, const Rgba& o, float s)
{
    // The overlay is scaled by the strength before the comparison: 0.5 at strength 0.6 competes as
    // 0.3. The later mix goes back to the unscaled overlay as its alpha falls, so at overlay alpha
    // 0 the result is the plain overlay colour whatever the strength.
    Rgba p;
    for (int c = 0; c < 3; ++c)
        p[c] = b[c] > o[c] * s ? b[c] : o[c] * s;
    p[3] = o[3];
    Rgba out;
    for (int c = 0; c < 4; ++c)
        out[c] = mixValue(p[c], o[c], 1.0f - o[3]);
    return out;
}

Rgba vividBurnBlend(const Rgba& b, const Rgba& o, float s)
{
    Rgba first;
    for (int c = 0; c < 3; ++c)
    {
        // The overlay picks the branch here. Overlay 0.25 burns base 0.8 to 1 - 0.2 / 0.5 = 0.6,
        // and overlay 0.75 dodges base 0.4 to 0.4 / 0.5 = 0.8. The divisors reach zero at overlay
        // 0 and 1.
        const float v = o[c] < 0.5f ? 1.0f - (1.0f - b[c]) / (2.0f * o[c]) : b[c] / (1.0f - 2.0f * (o[c] - 0.5f));
        first[c] = v * s + b[c] * (1.0f - s);
    }
    first[3] = b[3];
    // Colour burn on top of the first result, with alpha included. Nothing is clamped in between:
    // first 0.6 over overlay 0.25 gives 1 - 0.4 / 0.25 = -0.6, which becomes 0 in toByte.
    Rgba out;
    for (int c = 0; c < 4; ++c)
        out[c] = b[c] * (1.0f - s) + (1.0f - (1.0f - first[c]) / o[c]) * s;
    return out;
}

Rgba handTintBlend(const Rgba& b, const Rgba& o, float s)
{
    // The plain mean of the channels places the pixel on a ramp from black through the overlay
    // colour at 0.5 to white. For an overlay value of 0.8, amount 0.25 gives 0.4 and amount 0.75
    // gives 0.9.
    const float amount = (b[0] + b[1] + b[2]) / 3.0f;
    Rgba tint;
    for (int c = 0; c < 4; ++c)
        tint[c] = amount <= 0.5f ? mixValue(c == 3 ? 1.0f : 0.0f, o[c], amount / 0.5f)
                                 : mixValue(1.0f, o[c], 1.0f - (amount - 0.5f) / 0.5f);
    tint[3] = o[3];
    Rgba out;
    for (int c = 0; c < 4; ++c)
        out[c] = mixValue(b[c], tint[c], o[3] * s);
    // Replaces the alpha mixed by the loop. An opaque overlay leaves the base alpha as it was; a
    // more transparent one raises it, possibly above 1, where toByte cuts it off.
    out[3] = b[3] + 1.0f - tint[3];
    return out;
}

// Reads the overlay at the same x and y as the image without any stretching, so the overlay must
// be at least as large as the image.
SxRef<SxImageRgbaBytes> cpuReference(const SxImageRgbaBytes& image, const SxImageRgbaBytes& overlay, float strength,
                                     const Blend& blend)
{
    auto out = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(image.width, image.height));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const Rgba r = blend(readPixel(image, x, y), readPixel(overlay, x, y), strength);
            uint8_t* p = out->getRow(y) + size_t(x) * 4;
            // Back to the A, R, G, B byte order that readPixel took apart.
            p[0] = toByte(r[3]);
            p[1] = toByte(r[0]);
            p[2] = toByte(r[1]);
            p[3] = toByte(r[2]);
        }
    return out;
}

// Bytes in 0.1 .. 0.9 keep the divisions of vivid light and colour burn well
// away from their poles, where float rounding would decide the byte.
SxRef<SxImageRgbaBytes> makeModerateImage(int width, int height, unsigned seed)
{
    auto image = makeRandomImage(width, height, seed);
    // Integer arithmetic maps 0 to 26 and 255 to 26 + 204 = 230. Alpha is squeezed as well, which
    // matters because the burn divides by the overlay's alpha too.
    for (size_t i = 0; i < image->byteCount(); ++i)
        image->pixels[i] = uint8_t(26 + image->pixels[i] * 204 / 255);
    return image;
}

// Fills whole 32-bit words over width * height pixels, so the word must have the layout of
// ColourWord::make.
SxRef<SxImageRgbaBytes> filled(int width, int height, uint32_t word)
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(width, height));
    auto* words = reinterpret_cast<uint32_t*>(image->pixels);
    std::fill(words, words + size_t(width) * size_t(height), word);
    return image;
}

using OverlayRoutine = bool (*)(SxImageRgbaBytes&, const SxImageRgbaBytes&, float);
} // namespace

using CompositeFilters = GpuTest;

TEST_F(CompositeFilters, OverlayAtStrengthZeroKeepsTheImageAndAtOneIsTheBlend)
{
    const auto original = makeRandomImage(61, 47, 1);
    const auto overlay = makeRandomImage(61, 47, 2);

    auto image = original->clone();
    ASSERT_TRUE(applyGpuOverlay(*image, *overlay, 0.0f));
    EXPECT_LE(maxByteDifference(*image, *original), 1);

    for (float strength : {1.0f, 0.5f})
    {
        image = original->clone();
        ASSERT_TRUE(applyGpuOverlay(*image, *overlay, strength));
        EXPECT_LE(maxByteDifference(*image, *cpuReference(*original, *overlay, strength, overlayBlend)), 2) << strength;
    }
}

TEST_F(CompositeFilters, SisterBlendsMatchTheirFormulas)
{
    struct Case
    {
        const char* name;
        OverlayRoutine routine;
        Blend blend;
    };
    const Case cases[] = {{"overlay multiply", applyGpuOverlayMultiply, overlayMultiplyBlend},
                          {"lighten", applyGpuLightenMode, lightenBlend},
                          {"vivid light colour burn", applyGpuVividLightColorBurn, vividBurnBlend}};
    const auto original = makeModerateImage(40, 30, 3);
    const auto overlay = makeModerateImage(40, 30, 4);
    for (const auto& c : cases)
        for (float strength : {1.0f, 0.6f})
        {
            // A fresh clone for each run, since the routine overwrites its image and a second
            // strength would otherwise blend an already blended one.
            auto image = original->clone();
            ASSERT_TRUE(c.routine(*image, *overlay, strength)) << c.name;
            EXPECT_LE(maxByteDifference(*image, *cpuReference(*original, *overlay, strength, c.blend)), 2)
                << c.name << " at " << strength;
        }
}

TEST_F(CompositeFilters, HandTintNeedsItsParametersAndThenTints)
{
    const auto original = makeRandomImage(32, 24, 5);
    const auto overlay = makeRandomImage(32, 24, 6);
    auto run = [&](bool withParameters)
    {
        // The factory ignores its box and hands over the whole overlay, which is right as long as
        // the small image is drawn as a single tile. The filter gets a plain pointer; overlay
        // belongs to the test and outlives both runs.
        return applyFilterTiled(
            *original,
            [&](const PixelBox&) -> std::unique_ptr<GPUImageFilter>
            {
                auto filter = std::make_unique<GPUImageHandTintComposite>();
                filter->setUsesProgramCache(true);
                filter->initialize();
                if (withParameters)
                    filter->setTintParameters(0);
                filter->setSourceImage(overlay.get());
                filter->setStrength(0.7f);
                return filter;
            },
            2000);
    };
    // Without its parameters it is the bare composite: opaque red, unswizzled.
    const auto red = run(false);
    ASSERT_TRUE(red);
    // The shader's red is the bytes 255, 0, 0, 255. Read as A, R, G, B without a swizzle they are
    // opaque blue, hence the last argument.
    EXPECT_EQ(red->getPixel(5, 5), ColourWord::make(255, 0, 0, 255));

    const auto tinted = run(true);
    ASSERT_TRUE(tinted);
    EXPECT_LE(maxByteDifference(*tinted, *cpuReference(*original, *overlay, 0.7f, handTintBlend)), 2);
}

TEST_F(CompositeFilters, ContrastFiltersPushAwayFromTheSecondImageAndFromGrey)
{
    const auto original = makeModerateImage(20, 10, 7);
    const auto second = filled(20, 10, ColourWord::make(255, 128, 128, 128));

    const auto sharpened = applyFilterTiled(
        *original,
        [&](const PixelBox&) -> std::unique_ptr<GPUImageFilter>
        {
            auto filter = std::make_unique<GPUImageContrast>();
            filter->initialize();
            filter->setSourceData(second->pixels, second->width, second->height);
            filter->setIntensity(0.5f);
            return filter;
        },
        2000);
    // Against a mid-grey second image both filters are the same contrast of 1.5.
    const auto contrasted = applyFilterTiled(
        *original,
        [](const PixelBox&) -> std::unique_ptr<GPUImageFilter>
        {
            auto filter = std::make_unique<GPUImageContrastFilter>();
            filter->initialize();
            // Checks the contrast a new filter starts with before it is replaced.
            EXPECT_FLOAT_EQ(filter->getContrast(), 2.0f);
            filter->setContrast(1.5f);
            return filter;
        },
        2000);
    ASSERT_TRUE(sharpened);
    ASSERT_TRUE(contrasted);
    // b + (b - o) * s equals o + (b - o) * (1 + s), so intensity 0.5 matches contrast 1.5: base
    // 0.8 against 0.5 gives 0.95. The grey byte 128 is 0.502 rather than 0.5, a shift of about a
    // quarter of a byte step, well inside the tolerance.
    const Blend expected = [](const Rgba& b, const Rgba& o, float s) {
        return Rgba{b[0] + (b[0] - o[0]) * s, b[1] + (b[1] - o[1]) * s, b[2] + (b[2] - o[2]) * s, b[3]};
    };
    const auto reference = cpuReference(*original, *second, 0.5f, expected);
    EXPECT_LE(maxByteDifference(*sharpened, *reference), 2);
    EXPECT_LE(maxByteDifference(*contrasted, *reference), 2);
}

TEST(OverlayTiles, EachTileTakesTheOverlayPartUnderIt)
{
    // 3000 x 1000 in tiles of 2000 with a 1500 x 500 overlay.
    const PixelBox first = overlayPartForTile(PixelBox(0, 0, 1999, 999), 3000, 1000, 1500, 500);
    // Box corners are inclusive. The overlay is half the image's size, so columns 2000 to 2999
    // land on 1000 to 1499, and the part starts right after the first tile's 999.
    const PixelBox second = overlayPartForTile(PixelBox(2000, 0, 2999, 999), 3000, 1000, 1500, 500);
    EXPECT_EQ(first, PixelBox(0, 0, 999, 499));
    EXPECT_EQ(second, PixelBox(1000, 0, 1499, 499));
    // One tile: the whole overlay, stretched.
    EXPECT_EQ(overlayPartForTile(PixelBox(0, 0, 1999, 1499), 2000, 1500, 640, 480), PixelBox(0, 0, 639, 479));
    // An overlay far smaller than the tiles still gives at least one pixel.
    EXPECT_EQ(overlayPartForTile(PixelBox(2000, 0, 2999, 999), 3000, 1000, 2, 1), PixelBox(1, 0, 1, 0));
}

TEST_F(CompositeFilters, TiledOverlayStretchesTheOverlayWithoutSeams)
{
    // Two tiles across. The overlay's left and right thirds differ, so each
    // tile must blend with its own part: columns 0-999 of the overlay under
    // image columns 0-1999, columns 1000-1499 under 2000-2999.
    const int width = 3000, height = 300;
    const auto original = filled(width, height, ColourWord::make(255, 100, 160, 40));
    auto overlay = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(1500, 150));
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 1500; ++x)
            overlay->setPixel(x < 1000 ? ColourWord::make(255, 200, 60, 128) : ColourWord::make(255, 30, 220, 90), x,
                              y);

    auto image = original->clone();
    ASSERT_TRUE(applyGpuOverlay(*image, *overlay, 1.0f));

    // One pixel per side is enough as reference, because base and overlay are constant there. The
    // left colour comes out as about 157, 110, 40 and the right one as 24, 229, 28, far enough
    // apart to show a tile that took the wrong part.
    const auto leftOverlay = filled(1, 1, ColourWord::make(255, 200, 60, 128));
    const auto rightOverlay = filled(1, 1, ColourWord::make(255, 30, 220, 90));
    const auto base = filled(1, 1, ColourWord::make(255, 100, 160, 40));
    const auto left = cpuReference(*base, *leftOverlay, 1.0f, overlayBlend)->getPixel(0, 0);
    const auto right = cpuReference(*base, *rightOverlay, 1.0f, overlayBlend)->getPixel(0, 0);
    // Compares byte by byte; subtracting whole words would let a small difference in a low channel
    // borrow from the next one.
    auto near = [](uint32_t a, uint32_t b)
    {
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 2)
                return false;
        return true;
    };
    // Column 1999 here and column 2000 below lie on either side of the seam, where colour from the
    // neighbouring part would show first.
    for (int y : {0, 150, 299})
        for (int x : {0, 1000, 1999})
            EXPECT_TRUE(near(image->getPixel(x, y), left)) << x << ", " << y;
    for (int y : {0, 150, 299})
        for (int x : {2000, 2500, 2999})
            EXPECT_TRUE(near(image->getPixel(x, y), right)) << x << ", " << y;
}

TEST_F(CompositeFilters, OverlayWithoutPixelsFailsAndLeavesTheImage)
{
    const auto original = makeRandomImage(8, 8, 9);
    auto image = original->clone();
    SxImageRgbaBytes empty;
    EXPECT_FALSE(applyGpuOverlay(*image, empty, 1.0f));
    EXPECT_EQ(maxByteDifference(*image, *original), 0);
    SxImageRgbaBytes nothing;
    // The other way round is a success: with no image pixels there is nothing to blend.
    EXPECT_TRUE(applyGpuOverlay(nothing, *original, 1.0f));
}

TEST(CompositeShaderTexts, AreTheSwizzlePreludeFollowedByTheirBody)
{
    for (const juce::String* text :
         {&kGPUImageOverlayFragmentShaderString, &kGPUImageOverlayMultiplyFragmentShaderString,
          &kGPUImageLightenModeFragmentShaderString, &kGPUImageVividLightColorBurnFragmentShaderString,
          &kGPUImageHandTintCompositeFragmentShaderString, &kGPUImageContrastFragmentShaderString})
    {
        // The body must follow the prelude directly, beginning with its precision statement. The
        // text has to stay on one line, so a // comment in it would swallow all the code after it.
        EXPECT_TRUE(text->startsWith(swizzlePrelude));
        EXPECT_TRUE(text->substring(swizzlePrelude.length()).startsWith("precision highp float;"));
        EXPECT_FALSE(text->containsChar('\n'));
    }
    EXPECT_TRUE(kGPUImageContrastFilterFragmentShaderString.startsWith(swizzlePrelude));
}
