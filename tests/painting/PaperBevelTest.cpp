/*
 * Runs the bevel renderer and the paper texture passes on small images made in code and compares
 * the resulting pixels. The bevel tests follow the buffers a call can change: the destination, the
 * mask, the height map and the optional border mask. The texture tests read from a content pack
 * that the fixture writes to a temporary folder and then selects for the whole process. writePack
 * must therefore run before a pass that loads a texture, and TearDown deselects the folder so that
 * later tests do not see it.
 */
#include "../support/TestEnvironment.h"
#include "LightingTestSupport.h"
#include "imaging/ContentPack.h"
#include "imaging/ContentPackWriter.h"
#include "painting/lighting/BevelRenderer.h"
#include "painting/lighting/PaperTextures.h"
#include "painting/lighting/SxShading.h"
#include "platform/ProblemLog.h"
#include "imaging/SxImageAlphaOps.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A grey picture of the given size whose pixels depend on a salt, as PNG.
juce::MemoryBlock greyPng(int w, int h, int salt)
{
    juce::Image image(juce::Image::RGB, w, h, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The salt changes both slopes and the product term, so each salt has its own formula.
            // For x = 5, y = 3 and salt 1 this is 70 + 30 + 15 = 115.
            const uint8_t v = uint8_t((x * (13 + salt) + y * (7 + 3 * salt) + (x * y * salt) % 31) & 255);
            image.setPixelAt(x, y, juce::Colour(v, v, v));
        }
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    juce::PNGImageFormat().writeImageToStream(image, out);
    // Trims the block to the bytes written; without this the returned PNG could carry spare bytes
    // at its end.
    out.flush();
    return block;
}

// A pack written in code with the paper textures, or some of them.
class PaperTexturePack : public testing::Test
{
protected:
    void writePack(bool withAll)
    {
        folder = TestEnvironment::makeTempFolder("paperpack");
        ContentPackWriter writer;
        for (int i = 1; i <= 4; ++i)
        {
            // Without withAll just Gouche2 is left out, so a pass that picks another gouache
            // texture still finds its file.
            if (withAll || i != 2)
                writer.addEntry("General_Duderovuvud_Content", "Textures\\Gouche" + juce::String(i) + ".png",
                                greyPng(24, 20, i));
            // The three sets use salts 1 to 4, 5 to 8 and 9 to 12, so no two of their pictures
            // share a formula.
            writer.addEntry("General_Duderovuvud_Content", "Textures\\Realism-" + juce::String(i) + ".png",
                            greyPng(16, 16, i + 4));
            writer.addEntry("Paper_Pack", "Paper" + juce::String(i) + ".png", greyPng(20, 20, i + 8));
        }
        writer.addEntry("General_Duderovuvud_Content", "Textures\\GenNoise_t.png", greyPng(8, 8, 1));
        writer.addEntry("General_Duderovuvud_Content", "Textures\\GrainF_t.png", greyPng(10, 6, 2));
        // A failed assertion leaves writePack but not the calling test. In that case the folder
        // below is not selected.
        ASSERT_TRUE(writer.writeTo(folder.getChildFile("PennaroZovuviru.bin"), 1, contentPackScrambleByte()));
        setContentPackFolder(folder);
    }
    void TearDown() override { setContentPackFolder({}); }
    juce::File folder;
};

// A square mask with a soft corner on a photo-sized canvas.
SxImageAlphaByte squareMask(int w, int h)
{
    SxImageAlphaByte mask(w, h);
    // The quarters use integer division: a 60 x 50 canvas gives a box from (15, 12) to (45, 37).
    fillRect(mask, PixelBox(float(w / 4), float(h / 4), float(3 * w / 4), float(3 * h / 4)), 255);
    return mask;
}
} // namespace

TEST(BevelProfiles, StraightAndRipProfiles)
{
    SxBevelStraight straight;
    EXPECT_EQ(straight.profileValue(0.0f, 3, 4, 1), 0.0f);
    // The profile is a hard step: anything above 0 gives 1, however small, while 0 and below give
    // 0.
    EXPECT_EQ(straight.profileValue(0.01f, 3, 4, 1), 1.0f);
    EXPECT_EQ(straight.profileValue(-1.0f, 3, 4, 1), 0.0f);
    SxBevelRipInside inside;
    SxBevelRipOutside outside;
    // The cast gives both list entries one pointer type, so the same checks run on the inside and
    // outside profiles.
    for (SxBevelRipInside* rip : {&inside, static_cast<SxBevelRipInside*>(&outside)})
    {
        rip->noise.init(200);
        rip->roughness = 0.7f;
        int ones = 0;
        for (int x = 0; x < 200; ++x)
        {
            // Levels 1 and 0 give fixed results whatever the noise; just the level between them
            // depends on x.
            EXPECT_EQ(rip->profileValue(1.0f, float(x), 5.0f, 1.0f), 1.0f);
            EXPECT_EQ(rip->profileValue(0.0f, float(x), 5.0f, 1.0f), 0.0f);
            const float v = rip->profileValue(0.5f, float(x), 5.0f, 1.0f);
            EXPECT_TRUE(v == 0.0f || v == 1.0f);
            ones += int(v);
        }
        EXPECT_GT(ones, 0); // a noisy threshold: some of both
        EXPECT_LT(ones, 200);
    }
}

TEST(Bevel, EmptyMaskDrawsNothing)
{
    for (int style : {0, 1, 2, 3})
    {
        auto destination = patternImage(40, 30);
        const SxImageRgbaBytes before(*destination);
        const auto source = solidImage(40, 30, ColourWord::make(255, 10, 200, 30));
        SxImageAlphaByte mask(40, 30), outMask(40, 30);
        // The 99 here and the 5.0 in the height map are markers: finding zeros afterwards shows
        // that the renderer cleared the buffers instead of leaving them alone.
        std::memset(outMask.pixels, 99, outMask.byteCount());
        TestHeightMap heights(40, 30, 5.0f);
        renderBevel(*destination, *source, mask, heights.image, &outMask, 0.5f, 0.5f, SxArgbColor(255, 255, 0, 0), 3,
                    style, 1.0f, 1.0f, true, nullptr);
        // Style 3 writes the source into the destination with its alpha scaled by the mask, so
        // even an empty mask changes the picture there.
        if (style != 3)
        {
            EXPECT_TRUE(samePixels(*destination, before)) << style;
        }
        // One index serves all three buffers because they are 40 x 30 with one element per pixel.
        for (size_t i = 0; i < mask.byteCount(); ++i)
        {
            ASSERT_EQ(mask.pixels[i], 0) << style;
            ASSERT_EQ(outMask.pixels[i], 0) << style;
            ASSERT_EQ(heights.values[i], 0.0f) << style;
        }
    }
}

TEST(Bevel, NoBorderScreensTheMaskAndOtherStylesClearIt)
{
    auto destination = patternImage(20, 10);
    const auto source = solidImage(20, 10, ColourWord::make(255, 1, 2, 3));
    SxImageAlphaByte mask(20, 10);
    // The product wraps at 256, which spreads the mask values over the whole range, including 0.
    for (size_t i = 0; i < mask.byteCount(); ++i)
        mask.pixels[i] = uint8_t(i * 13);
    const SxImageAlphaByte original(mask);
    TestHeightMap heights(20, 10);
    renderBevel(*destination, *source, mask, heights.image, nullptr, 0.5f, 0.5f, SxArgbColor(255, 255, 0, 0), 3, 3,
                1.0f, 1.0f, true, nullptr);
    for (size_t i = 0; i < mask.byteCount(); ++i)
    {
        const int m = original.pixels[i];
        // Screens the mask with itself in integer arithmetic: m = 130 gives 130 + 125 * 130 / 255
        // = 130 + 63 = 193. The values 0 and 255 stay as they are.
        ASSERT_EQ(mask.pixels[i], m + (255 - m) * m / 255) << i;
        // The source shows with its alpha scaled by the mask.
        ASSERT_EQ(destination->pixels[i * 4], uint8_t(float(m) / 255.0f * 255.0f));
        // Byte 0 of a pixel is alpha and byte 1 is red. The source's red of 1 arrives unscaled,
        // even where the mask is 0.
        ASSERT_EQ(destination->pixels[i * 4 + 1], 1);
    }

    auto untouched = patternImage(20, 10);
    const SxImageRgbaBytes before(*untouched);
    // The first call has already rewritten its mask, so this one starts from the saved copy.
    SxImageAlphaByte other(original);
    renderBevel(*untouched, *source, other, heights.image, nullptr, 0.5f, 0.5f, SxArgbColor(255, 255, 0, 0), 3, 4, 1.0f,
                1.0f, true, nullptr);
    EXPECT_TRUE(samePixels(*untouched, before));
    for (size_t i = 0; i < other.byteCount(); ++i)
        ASSERT_EQ(other.pixels[i], 0);
}

TEST(Bevel, StraightBevelBandsTheShapeEdge)
{
    const auto source = patternImage(60, 50);
    auto destination = solidImage(60, 50, ColourWord::make(255, 255, 255, 255));
    SxImageAlphaByte mask = squareMask(60, 50), outMask(60, 50);
    TestHeightMap heights(60, 50);
    const SxArgbColor band(255, 20, 40, 160);
    renderBevel(*destination, *source, mask, heights.image, &outMask, 0.0f, 0.0f, band, 1, 1, 1.0f, 1.0f, true,
                nullptr);
    // size 0: the band is (0.2 x 10 + 4) = 6 pixels wide inside the edge.
    EXPECT_EQ(destination->getPixel(16, 25), band.toWord());
    // With the left edge at x = 15, a band of 6 pixels takes in x = 16 but has ended long before x
    // = 30, where the source shows.
    EXPECT_EQ(destination->getPixel(30, 25), source->getPixel(30, 25));
    EXPECT_EQ(destination->getPixel(5, 5), ColourWord::make(255, 255, 255, 255));
    // The border mask marks the band alone, while the mask comes back covering band and inside
    // together.
    EXPECT_EQ(outMask.getRow(25)[16], 255);
    EXPECT_EQ(outMask.getRow(25)[30], 0);
    EXPECT_EQ(mask.getRow(25)[16], 255);
    EXPECT_EQ(mask.getRow(25)[30], 255);

    // Scale 0 shrinks by nothing: the inside covers the whole shape.
    auto flat = solidImage(60, 50, ColourWord::make(255, 255, 255, 255));
    // Fresh masks are needed because the call above wrote to the first pair.
    SxImageAlphaByte mask2 = squareMask(60, 50), out2(60, 50);
    renderBevel(*flat, *source, mask2, heights.image, &out2, 0.0f, 0.0f, band, 1, 1, 1.0f, 0.0f, true, nullptr);
    // The same pixel that was band colour above now shows the source, as no band is left.
    EXPECT_EQ(flat->getPixel(16, 25), source->getPixel(16, 25));
    for (size_t i = 0; i < out2.byteCount(); ++i)
        ASSERT_EQ(out2.pixels[i], 0);
}

TEST(Bevel, TornBorderWithReliefLightsTheBand)
{
    const auto source = patternImage(96, 80);
    auto destination = solidImage(96, 80, ColourWord::make(255, 250, 250, 250));
    SxImageAlphaByte mask = squareMask(96, 80), outMask(96, 80);
    TestHeightMap heights(96, 80);
    SxShading shading;
    renderBevel(*destination, *source, mask, heights.image, &outMask, 0.2f, 0.5f, SxArgbColor(255, 230, 225, 210), 9, 0,
                2.0f, 0.4f, true, &shading);
    float maxHeight = 0.0f;
    for (float h : heights.values)
        maxHeight = std::max(maxHeight, h);
    // The heights start at 0, so a value above 0.2 can just come from the renderer; 2.0 is the
    // ceiling.
    EXPECT_GT(maxHeight, 0.2f);
    EXPECT_LE(maxHeight, 2.0f);
    // The call also writes to the shading it is given: the expected factor is 0.2 / 0.4 = 0.5,
    // divided by the relief scale.
    EXPECT_FLOAT_EQ(shading.normalZFactor, 0.2f / 0.4f / shading.reliefScale);
    // The torn edge is irregular, so the test counts border pixels instead of naming their places.
    // The centre (48, 40) lies deep inside the shape and must stay full.
    int band = 0;
    for (size_t i = 0; i < outMask.byteCount(); ++i)
        band += outMask.pixels[i] > 0 ? 1 : 0;
    EXPECT_GT(band, 100);
    EXPECT_EQ(mask.getRow(40)[48], 255);
}

TEST(Bevel, CopyAlphaToFloatImageOfEqualAndUnequalSizes)
{
    SxImageAlphaByte alpha(3, 2);
    for (int i = 0; i < 6; ++i)
        alpha.pixels[i] = uint8_t(i * 51);
    // No alpha byte converts to -1, so that value marks pixels the copy did not touch.
    TestHeightMap same(3, 2, -1.0f), wider(5, 1, -1.0f);
    copyAlphaToFloatImage(same.image, alpha);
    EXPECT_FLOAT_EQ(same.at(2, 1), 1.0f);
    EXPECT_FLOAT_EQ(same.at(1, 0), 0.2f);
    copyAlphaToFloatImage(wider.image, alpha);
    // The sizes share 3 columns and 1 row. Column 2 gets 2 * 51 = 102, and column 3 lies beyond
    // the source and keeps its marker.
    EXPECT_FLOAT_EQ(wider.at(2, 0), 102.0f / 255.0f);
    EXPECT_FLOAT_EQ(wider.at(3, 0), -1.0f);
}

TEST(PaperTextures, CroppedFittingTakesTheTopLeftPart)
{
    SxImageAlphaByte texture(8, 8);
    // The top left quarter holds 40 and the rest 200, so the output shows which part of the
    // texture was used.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            texture.getRow(y)[x] = uint8_t(x < 4 && y < 4 ? 40 : 200);
    const auto whole = fitTextureCropped(texture, 16, 16, 1.0f);
    // The fitted texture comes out inverted: 40 becomes 215 and 200 becomes 55.
    EXPECT_EQ(whole->getRow(0)[0], 255 - 40);
    EXPECT_EQ(whole->getRow(15)[15], 255 - 200);
    for (float scale : {0.5f})
    {
        // Scale 0.5 takes the top left 4 x 4 pixels and enlarges them to 16 x 16. Every pixel must
        // be 215, so the enlargement may not blend in the 200s beside the crop.
        const auto quarter = fitTextureCropped(texture, 16, 16, scale);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(quarter->getRow(y)[x], 255 - 40) << x << "," << y;
    }
    // A crop cannot exceed the texture, so scale 3 gives the same result as scale 1.
    const auto beyond = fitTextureCropped(texture, 16, 16, 3.0f);
    EXPECT_EQ(std::memcmp(beyond->pixels, whole->pixels, whole->byteCount()), 0);
}

TEST_F(PaperTexturePack, EmbossDriversShadeThePhotoTheSameForTheSameSeed)
{
    writePack(true);
    using Driver = std::function<void(SxImageRgbaBytes&, int)>;
    // The wrappers reduce three different parameter lists to a photo and a seed, so one loop can
    // test them all.
    const Driver drivers[] = {
        [](SxImageRgbaBytes& photo, int seed) { embossPaperTexture(photo, seed, 0.6f, "Paper_Pack", "Paper", 1.0f); },
        [](SxImageRgbaBytes& photo, int seed)
        { embossGouacheTexture(photo, seed, 0.6f, 1.0f, "General_Duderovuvud_Content", true, 0.5f); },
        [](SxImageRgbaBytes& photo, int seed)
        { embossRealismTexture(photo, seed, 0.6f, 1.0f, "General_Duderovuvud_Content"); },
    };
    for (const Driver& driver : drivers)
    {
        const auto original = patternImage(40, 30);
        // The drivers change the photo in place, so each run needs its own copy of the same start
        // picture.
        auto a = patternImage(40, 30), b = patternImage(40, 30);
        driver(*a, 7);
        driver(*b, 7);
        // Without this check the next one would also pass if no texture had loaded and both photos
        // had stayed unchanged.
        EXPECT_FALSE(samePixels(*a, *original));
        EXPECT_TRUE(samePixels(*a, *b));
        for (size_t i = 0; i < a->byteCount(); i += 4)
            ASSERT_EQ(a->pixels[i], original->pixels[i]); // alpha stays
    }
}

TEST_F(PaperTexturePack, MissingTextureLeavesThePhotoAndLogsItsName)
{
    writePack(false);
    bool sawMissing = false;
    // The seed decides which gouache texture is used, so seeds are tried until one asks for the
    // absent Gouche2.
    for (int seed = 0; seed < 20 && !sawMissing; ++seed)
    {
        auto photo = patternImage(30, 20);
        const SxImageRgbaBytes before(*photo);
        // Created anew for each seed and before the call, so the lines belong to this attempt.
        const ProblemCapture log;
        embossGouacheTexture(*photo, seed, 0.5f, 1.0f, "General_Duderovuvud_Content", false, 1.0f);
        if (log.lines().joinIntoString(" ").contains("Gouche2"))
        {
            sawMissing = true;
            EXPECT_TRUE(samePixels(*photo, before)) << seed;
        }
    }
    // Guards against passing without a check, in case none of the 20 seeds picks the absent
    // texture.
    EXPECT_TRUE(sawMissing);
    auto photo = patternImage(30, 20);
    const SxImageRgbaBytes before(*photo);
    // Here the whole pack is unknown, not just one picture in it, and the photo must still stay as
    // it was.
    embossPaperTexture(*photo, 3, 0.5f, "No_Such_Pack", "Paper", 1.0f);
    EXPECT_TRUE(samePixels(*photo, before));
}

TEST_F(PaperTexturePack, WatercolourFillsTileThePackTextures)
{
    writePack(true);
    SxImageAlphaByte noise(20, 20), grain(20, 20);
    fillWatercolourNoise(noise, 4.0f); // scale 1: the 8 x 8 texture repeats
    const auto texture = loadContentPackAlphaImage("General_Duderovuvud_Content", "GenNoise_t");
    ASSERT_TRUE(texture);
    // The 8 x 8 texture repeats in both directions: column 13 maps to 13 - 8 = 5 and row 11 to 11
    // - 8 = 3.
    EXPECT_EQ(noise.getRow(11)[13], texture->getRow(3)[5]);
    fillWatercolourGrain(grain, 1, 1.0f / 0.22f);
    const auto grainTexture = loadContentPackAlphaImage("General_Duderovuvud_Content", "GrainF_t");
    // This texture is 10 x 6 and also repeats at its own size, so column 13 maps to 3 and row 7 to
    // 1.
    EXPECT_EQ(grain.getRow(7)[13], grainTexture->getRow(1)[3]);

    // The new folder holds no pack. The same noise texture was loaded a moment ago, so a pixel
    // still at 0 also shows that the change of folder takes effect.
    setContentPackFolder(TestEnvironment::makeTempFolder("nopack"));
    SxImageAlphaByte untouched(5, 5);
    fillWatercolourNoise(untouched, 1.0f);
    EXPECT_EQ(untouched.getRow(2)[2], 0);
}
