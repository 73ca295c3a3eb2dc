#include "generators/CanvasTextures.h"

#include "imaging/ContentPack.h"
#include "imaging/ContentPackWriter.h"
#include "imaging/ImageFileWriter.h"
#include "platform/ProblemLog.h"
#include "support/TestEnvironment.h"
#include "tests/imaging/ImageTestHelpers.h"

#include <gtest/gtest.h>

using namespace ImageTestHelpers;

namespace
{
SxRef<SxImageAlphaByte> filledAlpha(int w, int h, int value)
{
    auto image = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(w, h));
    std::fill(image->pixels, image->pixels + image->byteCount(), uint8_t(value));
    return image;
}

// Every pixel a different colour, so that moves show.
SxRef<SxImageRgbaBytes> numbered(int w, int h)
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->setPixel(argb(255, x, y, 7), x, y);
    return image;
}

// A content pack of its own, with a flat grey "Fibers" in the pack "Test".
class OwnPack : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = TestEnvironment::makeTempFolder("fibre-pack");
        auto fibres = makeFilled(16, 16, argb(255, 255, 255, 255));
        juce::MemoryOutputStream png;
        ASSERT_TRUE(encodeImage(*fibres, ImageFileType::png, png));
        ContentPackWriter writer;
        writer.addEntry("Test", "Textures\\Fibers.png", juce::MemoryBlock(png.getData(), png.getDataSize()));
        ASSERT_TRUE(writer.writeTo(folder.getChildFile("PennaroZovuviru.bin"), 1, contentPackScrambleByte()));
        setContentPackFolder(folder);
    }
    void TearDown() override { setContentPackFolder({}); }

    juce::File folder;
};
} // namespace

TEST(CanvasTextures, FibreToneCurve)
{
    auto image = makeAlpha(9, 1, {0, 10, 19, 20, 21, 49, 50, 128, 255});
    fibreToneCurve(*image);
    EXPECT_EQ(bytesOf(*image), (std::vector<uint8_t>{0, 96, 183, 193, 190, 130, 128, 128, 128}));
}

TEST_F(OwnPack, FibreFinishUnderWhiteFibres)
{
    // 20 peaks at 193 and is lightened past 255, which stops at 255; 50 and
    // up are 128 before the texture and stay 128; 10 (96) is darkened by
    // 255 / 256.
    auto image = makeAlpha(4, 1, {20, 50, 200, 10});
    EXPECT_TRUE(applyFiberTexture(*image, "Test", 1.0f));
    EXPECT_EQ(bytesOf(*image), (std::vector<uint8_t>{255, 128, 128, 95}));
    auto scaled = makeAlpha(4, 1, {20, 50, 200, 10});
    EXPECT_TRUE(applyFiberTexture(*scaled, "Test", 0.5f));
    EXPECT_EQ(bytesOf(*scaled), (std::vector<uint8_t>{127, 64, 64, 47}));
}

TEST_F(OwnPack, MissingTexturesLeaveThePicture)
{
    ProblemCapture problems;
    auto grey = makeAlpha(3, 1, {20, 50, 200});
    EXPECT_FALSE(applyFiberTexture(*grey, "Nowhere", 1.0f));
    EXPECT_EQ(bytesOf(*grey), (std::vector<uint8_t>{20, 50, 200}));

    // This pack has no "Oil_Effect_General" and so no "Canvas".
    const auto source = makeRandom(20, 20, 1);
    auto destination = makeFilled(20, 20, argb(1, 2, 3, 4));
    EXPECT_FALSE(applyCanvasTexture(*source, *destination, 5.0f));
    EXPECT_EQ(bytesOf(*destination), bytesOf(*makeFilled(20, 20, argb(1, 2, 3, 4))));
    // Each names what was missing.
    const juce::StringArray lines = problems.lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains("\"Fibers\"") && lines[0].contains("\"Nowhere\"")) << lines[0];
    EXPECT_TRUE(lines[1].contains("\"Canvas\"") && lines[1].contains("\"Oil_Effect_General\"")) << lines[1];
}

TEST(CanvasTextures, ShippedPackHoldsTheFinishTextures)
{
    setContentPackFolder({});
    if (!getContentPackFile().existsAsFile())
        GTEST_SKIP() << "no pack beside the test program; the build makes it";
    auto fibres = loadContentPackAlphaImage("Oil_Effect_General", "Fibers");
    ASSERT_TRUE(fibres);
    const int n = fibres->width;
    ASSERT_EQ(fibres->height, n);
    // Seamless: the step across the tile's edges is like a step inside it.
    double seam = 0.0, interior = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const auto at = [&](int x, int y) { return int(fibres->getRow(y)[x]); };
        seam += std::abs(at(n - 1, i) - at(0, i)) + std::abs(at(i, n - 1) - at(i, 0));
        interior += std::abs(at(n / 2 - 1, i) - at(n / 2, i)) + std::abs(at(i, n / 2 - 1) - at(i, n / 2));
    }
    EXPECT_LT(seam, interior * 1.3 + n);

    // The canvas finish moves pixels along the weave.
    const auto photo = numbered(120, 90);
    auto finished = makeFilled(120, 90, 0);
    EXPECT_TRUE(applyCanvasTexture(*photo, *finished, 4.0f));
    EXPECT_NE(bytesOf(*finished), bytesOf(*photo));
    auto grey = makeAlphaRandom(64, 64, 3);
    EXPECT_TRUE(applyFiberTexture(*grey, "Oil_Effect_General", 1.0f));
}

TEST(CanvasTextures, DisplacementAlongTheTexture)
{
    const auto source = numbered(12, 10);
    struct Case
    {
        int texture;
        float strength;
        int down; // rows every pixel moves down by
    };
    // Black does not move; white moves straight down by the strength; a
    // strength of 0 copies.
    for (const Case c : {Case{0, 5.0f, 0}, Case{255, 3.0f, 3}, Case{255, 0.0f, 0}, Case{180, 0.0f, 0}})
    {
        SCOPED_TRACE(testing::Message() << "texture " << c.texture << " strength " << c.strength);
        auto destination = makeFilled(12, 10, 0);
        displaceByTexture(*source, *destination, *filledAlpha(8, 8, c.texture), 1.5f, c.strength);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ(destination->getPixel(x, y), source->getPixel(x, std::max(y - c.down, y < c.down ? y : 0)))
                    << x << "," << y;
    }
    // Mid values move pixels sideways too.
    auto moved = makeFilled(12, 10, 0);
    displaceByTexture(*source, *moved, *filledAlpha(8, 8, 63), 1.0f, 12.0f); // nearly a quarter turn: right
    EXPECT_EQ(moved->getPixel(2, 0), source->getPixel(0, 0));
}

TEST(CanvasTextures, Jitter)
{
    const auto source = numbered(30, 20);
    auto copy = makeFilled(30, 20, 0);
    jitterPixelsRgba(*source, *copy, 0.0f, 4); // amount 0: a copy
    EXPECT_EQ(bytesOf(*copy), bytesOf(*source));

    auto first = makeFilled(30, 20, 0), second = makeFilled(30, 20, 0);
    jitterPixelsRgba(*source, *first, 6.0f, 4);
    jitterPixelsRgba(*source, *second, 6.0f, 4);
    EXPECT_EQ(bytesOf(*first), bytesOf(*second));
    EXPECT_NE(bytesOf(*first), bytesOf(*source));
    // Every pixel stays within the square around where it came from.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
        {
            const uint32_t p = first->getPixel(x, y);
            ASSERT_LE(std::abs(int(ColourWord::red(p)) - x), 3);
            ASSERT_LE(std::abs(int(ColourWord::green(p)) - y), 3);
        }

    // The grey form moves pixels to the same places.
    auto greySource = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(30, 20));
    for (int i = 0; i < 600; ++i)
        greySource->pixels[i] = uint8_t(i % 251);
    auto greyMoved = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(30, 20));
    jitterPixelsAlpha(*greySource, *greyMoved, 6.0f, 4);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
        {
            const uint32_t p = first->getPixel(x, y);
            const int from = ColourWord::green(p) * 30 + ColourWord::red(p);
            ASSERT_EQ(greyMoved->getRow(y)[x], from % 251) << x << "," << y;
        }
}
