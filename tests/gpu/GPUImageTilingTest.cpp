/*
 * Checks how an image is cut into tiles and put together again, first as plain rectangle
 * arithmetic and then end to end on the GPU. The geometry tests go from tile counts to padded
 * rectangles, edge rules and the paste back into a destination, and need no GL context. The
 * GPUTiling tests send images through applyFilterTiled with filters that a FilterMaker builds, and
 * compare the bytes with the source or with a render in one tile. Where they look at the shared
 * context's use count, it has to be back at 0.
 */
#include "GpuTestSupport.h"

#include "imaging/SxImageAlphaByte.h"

namespace
{
// Each pixel becomes the per-channel maximum of itself and its two
// neighbours on the left and right: a filter that reaches 2 pixels, so tiles
// need an overlap of 2 to meet without seams.
class HorizontalDilate : public GPUImageFilter
{
public:
    juce::String className() const override { return "HorizontalDilate"; }
    bool initialize() override
    {
        return initWithFragmentShader(
            "varying highp vec2 textureCoordinate; uniform sampler2D inputImageTexture; uniform highp float "
            "texelWidth; void main() { mediump vec4 m = texture2D(inputImageTexture, textureCoordinate); for (int k "
            "= -2; k <= 2; ++k) m = max(m, texture2D(inputImageTexture, textureCoordinate + vec2(float(k) * "
            "texelWidth, 0.0))); gl_FragColor = m; }");
    }
    // One pixel is 1 / width in texture coordinates, so k * texelWidth steps over whole pixels; a
    // 64 pixel wide input gives 0.015625.
    void setupForInputSize(GPUImageSize size) override { setFloatUniform(1.0f / size.width, "texelWidth"); }
};

FilterMaker dilateMaker()
{
    return [](const PixelBox&)
    {
        auto filter = std::make_unique<HorizontalDilate>();
        // Set before initialize(), because that call hands over the shader text from which the
        // program is built.
        filter->setUsesProgramCache(true);
        filter->initialize();
        return std::unique_ptr<GPUImageFilter>(std::move(filter));
    };
}

using GPUTiling = GpuTest;
} // namespace

TEST(TileGeometry, CountsAndRectangles)
{
    struct Case
    {
        float width, height;
        int edge, across, down;
    };
    // Counts round up: 2001 / 2000 needs a second tile and 4500 / 2000 = 2.25 needs a third. A
    // zero width or height gives 0 in both directions, not just in the empty one.
    const Case cases[] = {
        {2000, 2000, 2000, 1, 1}, {2001, 2000, 2000, 2, 1}, {4500, 1000, 2000, 3, 1},
        {0, 1000, 2000, 0, 0},    {1000, 0, 2000, 0, 0},    {1, 1, 2000, 1, 1},
    };
    for (const auto& c : cases)
    {
        const TileCount count = countTiles({c.width, c.height}, c.edge);
        EXPECT_EQ(count.across, c.across) << c.width << " x " << c.height;
        EXPECT_EQ(count.down, c.down) << c.width << " x " << c.height;
    }

    // Rectangles include their last pixel. Tile 2 starts at 2 * 2000 = 4000 and is cut at the
    // image's last column, 4499.
    EXPECT_EQ(tileRect({4500, 1000}, 2000, 2, 0), PixelBox(4000, 0, 4499, 999));
    EXPECT_EQ(tileRect({4500, 1000}, 2000, 1, 0), PixelBox(2000, 0, 3999, 999));

    TileMargins m;
    // A tile grows only where the image has pixels: nothing on the left and top, and 1999 + 20 =
    // 2019 on the right and bottom. The margins report the growth that was really applied.
    EXPECT_EQ(paddedTileRect({3000, 2500}, 2000, 0, 0, 20, m), PixelBox(0, 0, 2019, 2019));
    EXPECT_EQ((std::array<float, 4>{m.left, m.top, m.right, m.bottom}), (std::array<float, 4>{0, 0, 20, 20}));
    // Unpadded, this tile is 2000..3999 by 2000..2499. Its bottom already is the last row, so that
    // margin is 0 while the other three are 20.
    EXPECT_EQ(paddedTileRect({5000, 2500}, 2000, 1, 1, 20, m), PixelBox(1980, 1980, 4019, 2499));
    EXPECT_EQ((std::array<float, 4>{m.left, m.top, m.right, m.bottom}), (std::array<float, 4>{20, 20, 20, 0}));
}

TEST(TileGeometry, EdgeRulesStayInsideTheTextureLimit)
{
    struct Case
    {
        TileEdgeRule rule;
        int maximum, processors, overlap, routineEdge, expected;
    };
    // 95 percent of 2048 is 1945.6, cut to 1945. The overlap counts on both sides: 4096 - 2 * 20 =
    // 4056, and for a limit of 30 nothing is left, which gives 0. A routine edge of 0 means no
    // preference, so that row falls back to 2000.
    const Case cases[] = {
        {TileEdgeRule::standard, 4096, 8, 0, 0, 2000},
        {TileEdgeRule::standard, 1024, 8, 0, 0, 1024},
        {TileEdgeRule::ninetyFivePercent, 2048, 8, 0, 0, 1945},
        {TileEdgeRule::full, 4096, 8, 0, 0, 4096},
        {TileEdgeRule::full, 4096, 8, 20, 0, 4056}, // the padding must fit as well
        {TileEdgeRule::singleProcessorSmall, 4096, 1, 0, 1000, 768},
        {TileEdgeRule::singleProcessorSmall, 4096, 4, 0, 1000, 1000},
        {TileEdgeRule::singleProcessorSmall, 4096, 4, 0, 0, 2000},
        {TileEdgeRule::processorCountOnly, 16384, 1, 0, 0, 2000},
        {TileEdgeRule::processorCountOnly, 16384, 8, 0, 0, 4000},
        {TileEdgeRule::processorCountOnly, 2048, 8, 0, 0, 2048}, // never above the GPU's limit
        {TileEdgeRule::standard, 30, 8, 20, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tileEdgeForRule(c.rule, c.maximum, c.processors, c.overlap, c.routineEdge), c.expected)
            << "rule " << int(c.rule) << " max " << c.maximum;
}

TEST(TileGeometry, PastesWriteOnlyTheUnpaddedPart)
{
    // A 6 x 5 buffer of a padded tile at (2, 1) with margins 1 on every side:
    // only its inner 4 x 3 lands, at (3, 2).
    SxImageRgbaBytes destination(10, 8);
    std::vector<uint8_t> buffer(6 * 5 * 4);
    // The values run from 1 to 120, distinct and never 0, so a pixel taken from the wrong place
    // cannot pass for the right one or for untouched background.
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = uint8_t(i + 1);
    TileMargins margins{1, 1, 1, 1};
    pasteTileResult(destination, buffer.data(), 6 * 4, PixelBox(2, 1, 7, 5), margins);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
        {
            const bool inside = x >= 3 && x <= 6 && y >= 2 && y <= 4;
            // Destination (3, 2) comes from buffer pixel (1, 1): (2 - 1) * 6 + (3 - 2) = 7, so
            // byte 28 with the value 29.
            const uint8_t expected = inside ? buffer[size_t((y - 1) * 6 + (x - 2)) * 4] : 0;
            ASSERT_EQ(destination.getRow(y)[x * 4], expected) << x << "," << y;
        }

    // With no margins the whole buffer lands.
    SxImageRgbaBytes whole(6, 5);
    copyBufferIntoImageRect(whole, buffer.data(), 6 * 4, PixelBox(0, 0, 5, 4));
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), whole.pixels));

    // The alpha forms take the second byte of every pixel.
    SxImageAlphaByte alpha(6, 5);
    copyBufferByteIntoAlphaRect(alpha, buffer.data(), 6 * 4, PixelBox(0, 0, 5, 4));
    // Pixel (3, 2) is number 15, so its second byte is at index 61 and holds 62.
    EXPECT_EQ(alpha.getRow(2)[3], buffer[size_t(2 * 6 + 3) * 4 + 1]);
    SxImageAlphaByte alphaPasted(10, 8);
    pasteTileResultAlpha(alphaPasted, buffer.data(), 6 * 4, PixelBox(2, 1, 7, 5), margins);
    EXPECT_EQ(alphaPasted.getRow(2)[3], buffer[size_t(1 * 6 + 1) * 4 + 1]);
    // (2, 1) is the corner of the padded tile and lies in its margin, so it must not be written.
    EXPECT_EQ(alphaPasted.getRow(1)[2], 0);
}

TEST_F(GPUTiling, PassThroughOverManyTilesReturnsTheSameBytes)
{
    // At an edge of 2000 this makes three tiles across and one down. Random pixels make a shifted
    // or swapped tile visible.
    auto image = makeRandomImage(4500, 1000, 42);
    for (int overlap : {0, 20})
    {
        auto result = applyFilterTiled(*image, passThroughMaker(), 2000, overlap);
        ASSERT_TRUE(result);
        ASSERT_EQ(result->width, 4500);
        ASSERT_EQ(result->height, 1000);
        EXPECT_EQ(maxByteDifference(*result, *image), 0) << "overlap " << overlap;
    }
    EXPECT_EQ(GPUImageOpenGLESContext::sharedInstance().getUseCount(), 0);
}

TEST_F(GPUTiling, PaddedTilesMeetWithoutSeams)
{
    auto image = makeRandomImage(300, 70, 5);
    // 300 x 70 fits into one tile of 2000, so this is the reference without seams. An edge of 64
    // makes 5 x 2 tiles.
    auto whole = applyFilterTiled(*image, dilateMaker(), 2000);
    auto padded = applyFilterTiled(*image, dilateMaker(), 64, 2);
    auto unpadded = applyFilterTiled(*image, dilateMaker(), 64, 0);
    ASSERT_TRUE(whole && padded && unpadded);
    EXPECT_LE(maxByteDifference(*padded, *whole), 1);
    // Without padding the pixels beside each seam miss their neighbours.
    EXPECT_GT(maxByteDifference(*unpadded, *whole), 50);

    // In place gives the same as the copy.
    auto inPlace = image->clone();
    // A finished tile overwrites pixels that the next one needs as padding. Equal bytes show that
    // later tiles still worked from the source values.
    ASSERT_TRUE(applyFilterTiledInPlace(*inPlace, dilateMaker(), 64, 2));
    EXPECT_EQ(maxByteDifference(*inPlace, *padded), 0);
}

TEST_F(GPUTiling, FailuresComeBackAsNullNeverAsBlankImages)
{
    auto image = makeRandomImage(50, 40, 9);
    // The undeclared name makes compilation fail, yet the maker still returns a filter that is not
    // null. The tiling has to notice the failed program itself.
    const FilterMaker broken = [](const PixelBox&)
    { return makeFilterFromFragment("void main() { gl_FragColor = notDeclared; }", false); };
    EXPECT_FALSE(applyFilterTiled(*image, broken, 2000));
    EXPECT_FALSE(applyFilterTiled(*image, broken, 16)) << "tiled";
    EXPECT_FALSE(applyFilterTiled(
        *image, [](const PixelBox&) { return std::unique_ptr<GPUImageFilter>(); }, 2000));
    // Padding that leaves no room in any texture.
    EXPECT_FALSE(applyFilterTiled(*image, passThroughMaker(), 2000, 1 << 20));

    auto copy = image->clone();
    EXPECT_FALSE(applyFilterTiledInPlace(*copy, broken, 2000));
    EXPECT_EQ(maxByteDifference(*copy, *image), 0) << "left unchanged";

    // An empty image is an empty result, without GPU work.
    SxImageRgbaBytes empty;
    // The broken maker is passed on purpose: a result can only come back if no working filter was
    // needed.
    auto none = applyFilterTiled(empty, broken, 2000);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->width, 0);
    EXPECT_EQ(GPUImageOpenGLESContext::sharedInstance().getUseCount(), 0);
}
