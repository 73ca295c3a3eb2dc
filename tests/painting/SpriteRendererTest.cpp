/*
 * Renders sprite lists through OpenGL ES and reads the pixels back, to show that different ways of
 * drawing agree: one sprite at a time or in batches, in one call or several, into one framebuffer
 * or tiles, with fresh or kept textures. A render covers a fraction of the list; calls that do not
 * release keep the picture in framebuffers, and pixels reach the target at the release call. The
 * per-sprite renderer and a subclass defined here serve as references. Tests that make GL calls of
 * their own first take the shared context and release it at the end.
 */
#include "SpriteTestSupport.h"

#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/Mat4.h"
#include "gpu/ProgramCache.h"
#include "gpu/SharedTextureCache.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "painting/sprites/SpriteGLHelpers.h"
#include "painting/sprites/SpriteRenderer.h"
#include "painting/sprites/SpriteRendererVBOTextured.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
// Returns a picture in which each pixel holds the same 32-bit word; the default 0 is transparent
// black. The bytes are viewed as words, so w x h words are filled and not w x h x 4.
SxRef<SxImageRgbaBytes> newImage(int w, int h, uint32_t fill = 0)
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(w, h));
    auto* words = reinterpret_cast<uint32_t*>(image->pixels);
    std::fill(words, words + size_t(w) * size_t(h), fill);
    return image;
}

// A straight-alpha image with random colour and the given alpha everywhere.
SxRef<SxImageRgbaBytes> randomImage(int w, int h, unsigned seed, int alpha)
{
    auto image = newImage(w, h);
    // A fixed seed makes the picture repeatable within one build. The three random() calls below
    // are arguments of one call and may run in different orders on different compilers, so checks
    // compare such pictures with each other or with their own pixels, not with fixed colours.
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->setPixel(ColourWord::make(uint8_t(alpha), uint8_t(random()), uint8_t(random()), uint8_t(random())),
                            x, y);
    return image;
}

SxRef<SxImageRgbaBytes> renderBatched(SpriteRendererVBOTextured& renderer, const std::vector<Sprite>& list, int w,
                                      int h, bool greyScale, const SxImageRgbaBytes* initial = nullptr)
{
    // The target starts with an odd colour, so a pixel that the render failed to overwrite would
    // keep it and show up as a difference.
    auto target = newImage(w, h, 0x12345678u);
    renderer.renderSpritesBatched(*target, list, wholeRender(greyScale, initial));
    return target;
}

int differingPixels(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, int tolerance);

// Axis-aligned quads on whole pixels rasterise identically whatever the
// transform path; turned quads may flip the coverage of a few edge pixels
// between float paths (one of them drawn or not), nothing more.
void expectSamePicture(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, bool turnedQuads)
{
    if (!turnedQuads)
    {
        EXPECT_EQ(spriteMaxByteDifference(a, b), 0);
        return;
    }
    // Up to 1 pixel in 200 may differ, which is 96 of 160 x 120 = 19200. The second limit is on
    // the size of the differences, with colours weighted by alpha, so that the colour of a nearly
    // clear pixel counts for little.
    EXPECT_LE(differingPixels(a, b, 0), a.width * a.height / 200);
    EXPECT_LE(spriteMaxPremultipliedDifference(a, b), 24.0);
}

int differingPixels(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, int tolerance)
{
    int count = 0;
    for (size_t i = 0; i < a.byteCount(); i += 4)
        for (size_t k = 0; k < 4; ++k)
            if (std::abs(int(a.pixels[i + k]) - int(b.pixels[i + k])) > tolerance)
            {
                ++count;
                break;
            }
    return count;
}
} // namespace

TEST(SpriteTiles, QuadrantsUpToTwiceTheLimitAndAFinerGridBeyond)
{
    using T = SpriteTile;
    EXPECT_EQ(SpriteRendererVBOTextured::layoutTiles(4000, 4000, 4000), (std::vector<T>{{0, 0, 4000, 4000}}));
    // One side over the limit splits both: 4001 becomes 2000 + 2001, with the odd pixel in the
    // second tile, and 10 becomes 5 + 5. The tiles run row by row, the row at y = 0 first.
    EXPECT_EQ(SpriteRendererVBOTextured::layoutTiles(4001, 10, 4000),
              (std::vector<T>{{0, 0, 2000, 5}, {2000, 0, 2001, 5}, {0, 5, 2000, 5}, {2000, 5, 2001, 5}}));
    EXPECT_EQ(SpriteRendererVBOTextured::layoutTiles(3000, 1000, 2048),
              (std::vector<T>{{0, 0, 1500, 500}, {1500, 0, 1500, 500}, {0, 500, 1500, 500}, {1500, 500, 1500, 500}}));

    // Sides beyond twice the limit: every tile within the limit, the tiles
    // covering the target exactly once.
    for (auto [w, h, limit] : {std::array<int, 3>{8193, 100, 4096}, {10000, 9000, 4000}, {300, 129, 64}})
    {
        const auto tiles = SpriteRendererVBOTextured::layoutTiles(w, h, limit);
        int64_t area = 0;
        for (const T& t : tiles)
        {
            EXPECT_LE(t.width, limit);
            EXPECT_LE(t.height, limit);
            EXPECT_GT(t.width, 0);
            EXPECT_GT(t.height, 0);
            area += int64_t(t.width) * t.height;
        }
        // 300 x 129 must add up to 38700, so a lost or doubled tile shows. The last tile has to
        // end at the far corner, which also fixes the order of the list.
        EXPECT_EQ(area, int64_t(w) * h);
        EXPECT_EQ(tiles.back().x + tiles.back().width, w);
        EXPECT_EQ(tiles.back().y + tiles.back().height, h);
    }
}

TEST(SpriteRange, FractionsSelectPartsOfTheList)
{
    size_t first = 0, last = 0;
    // The range is first up to but not including last. Calls with 0 to 0.5 and 0.5 to 1 meet at
    // index 5 of 10, so a render split at the same fraction neither skips a sprite nor draws one
    // twice.
    SpriteRenderer::spriteRange(10, 0.5f, 1.0f, first, last);
    EXPECT_EQ(first, 5u);
    EXPECT_EQ(last, 10u);
    SpriteRenderer::spriteRange(10, 0.0f, 0.5f, first, last);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(last, 5u);
    SpriteRenderer::spriteRange(8, 0.25f, 0.75f, first, last);
    EXPECT_EQ(first, 2u);
    EXPECT_EQ(last, 6u);
}

using SpriteRendererGpu = SpriteGpuTest;

TEST_F(SpriteRendererGpu, PremultiplyRoundTripIsExactForOpaquePixels)
{
    ASSERT_TRUE(useSharedGLContext());
    for (int alpha : {255, 200, 0})
    {
        auto image = randomImage(37, 23, unsigned(alpha), alpha);
        GLuint fb = 0, tex = 0;
        ASSERT_TRUE(createRenderTexture(fb, tex, image->width, image->height));
        drawTextureIntoImageFramebuffer(fb, *image);
        auto back = newImage(image->width, image->height, 0xdeadbeefu);
        readFramebufferIntoImage(tex, *back);
        // Alpha 255 multiplies and divides by 1 and loses nothing. At 200 the colour is rounded to
        // eight bits once premultiplied, so it may come back one step off: 101 becomes 79.2, is
        // kept as 79, and returns as 100.7. At 0 the colour is gone for good.
        if (alpha == 255)
            EXPECT_EQ(spriteMaxByteDifference(*image, *back), 0);
        else if (alpha == 0)
            EXPECT_EQ(back->getPixel(5, 5), 0u); // transparent reads back as transparent black
        else
            EXPECT_LE(spriteMaxByteDifference(*image, *back), 1);

        auto premultiplied = newImage(image->width, image->height);
        readPremultipliedFramebufferIntoImage(tex, *premultiplied);
        const uint32_t p = image->getPixel(3, 4), q = premultiplied->getPixel(3, 4);
        EXPECT_EQ(ColourWord::alpha(q), alpha);
        EXPECT_NEAR(ColourWord::red(q), ColourWord::red(p) * alpha / 255.0, 1.0);
        glDeleteTextures(1, &tex);
        glDeleteFramebuffers(1, &fb);
    }

    // One rectangle of an image into a framebuffer of the rectangle's size.
    auto image = randomImage(120, 80, 7, 255);
    GLuint fb = 0, tex = 0;
    ASSERT_TRUE(createRenderTexture(fb, tex, 100, 50));
    // The box includes both ends, so 10 to 109 and 20 to 69 are the 100 x 50 pixels of the
    // framebuffer. Two opposite corners are checked to catch a flipped or shifted copy.
    drawImageIntoFramebuffer(fb, *image, PixelBox(10, 20, 109, 69));
    auto back = newImage(100, 50);
    readFramebufferIntoImage(tex, *back);
    EXPECT_EQ(back->getPixel(0, 0), image->getPixel(10, 20));
    EXPECT_EQ(back->getPixel(99, 49), image->getPixel(109, 69));
    glDeleteTextures(1, &tex);
    glDeleteFramebuffers(1, &fb);
    releaseSharedGLContext();
}

TEST_F(SpriteRendererGpu, TwoBatchesEqualDrawingTheSpritesOneByOne)
{
    auto sheet = makeTestSheet();
    const int w = 160, h = 120;
    for (bool rotate : {false, true})
    {
        // 2001 sprites are one more than a full batch of 2000, so the second batch has a single
        // sprite to draw.
        auto sprites = makeRandomSprites(*sheet, 2001, w, h, 11, rotate);
        const std::vector<Sprite>& list = sprites;
        SpriteRenderer single(sheet.get());
        auto oneByOne = newImage(w, h);
        single.renderSprites(*oneByOne, list, w, h, wholeRender(true));
        SpriteRendererVBOTextured batched(sheet.get(), nullptr, 1.0f);
        auto inBatches = renderBatched(batched, list, w, h, true);
        expectSamePicture(*oneByOne, *inBatches, rotate);
        EXPECT_GT(differingPixels(*inBatches, *newImage(w, h), 0), w * h / 2); // something was drawn
    }

    auto sprites = makeRandomSprites(*sheet, 2001, w, h, 11, false);
    // list is a reference and not a copy, so the changes made to the last sprite below are seen by
    // the render that follows.
    const std::vector<Sprite>& list = sprites;
    SpriteRendererVBOTextured batched(sheet.get(), nullptr, 1.0f);
    // The last sprite alone is what the second batch draws: leaving it out
    // must change the picture where it lies.
    sprites.back().setSize(40, 40);
    sprites.back().setOrientation(0);
    sprites.back().setTranslation(60, 40);
    sprites.back().setOpacity(1);
    sprites.back().setColour(ColourWord::make(255, 255, 0, 0));
    sprites.back().setFrame(*sheet, 0);
    auto withLast = renderBatched(batched, list, w, h, true);
    // The centre of a 40 x 40 sprite at (60, 40) is (80, 60). As the last in the list it lies on
    // top, so its own opaque red must be there.
    EXPECT_EQ(withLast->getPixel(80, 60), ColourWord::make(255, 255, 0, 0));
}

TEST_F(SpriteRendererGpu, ARotatedSpriteCoversTheRotatedBox)
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(8, 8));
    std::fill(image->pixels, image->pixels + image->byteCount(), uint8_t(255)); // opaque white
    SpriteSheet sheet;
    sheet.loadDescription(image, frameDescription({{0, 0, 8, 8}}), 1.0f);

    // 40 x 10 about its centre (50, 50): a quarter turn makes it 10 wide, 40 tall.
    Sprite s;
    s.setFrame(sheet, 0);
    s.setSize(40, 10);
    s.setTranslation(30, 45);
    s.setColour(ColourWord::make(255, 0, 0, 255));
    // The second angle is not zero, yet far too small to move a pixel, so it must give the same
    // picture as no turn at all.
    for (float angle : {float(M_PI / 2), 0.000005f})
    {
        s.setOrientation(angle);
        SpriteRendererVBOTextured renderer(&sheet, nullptr, 1.0f);
        auto target = renderBatched(renderer, {s}, 100, 100, true);
        SpriteRenderer single(&sheet);
        auto reference = newImage(100, 100);
        single.renderSprites(*reference, {s}, 100, 100, wholeRender(true));
        const uint32_t blue = ColourWord::make(255, 0, 0, 255);
        const bool turned = angle > 0.1f;
        // The box spans columns 30 to 69 and rows 45 to 54 unturned, and columns 45 to 54 and rows
        // 30 to 69 after the quarter turn. The probes lie a pixel or more inside or outside these
        // edges: (46, 50) is in both, (35, 50) in the first, (50, 32) in the second and (50, 28)
        // in neither.
        for (auto [x, y, inside] : {std::array<int, 3>{50, 32, turned},
                                    {50, 67, turned},
                                    {46, 50, 1},
                                    {53, 50, 1},
                                    {35, 50, !turned},
                                    {64, 50, !turned},
                                    {50, 28, 0},
                                    {44, 50, !turned}})
        {
            EXPECT_EQ(target->getPixel(x, y), inside ? blue : 0u) << angle << " at " << x << "," << y;
            EXPECT_EQ(reference->getPixel(x, y), inside ? blue : 0u) << angle << " at " << x << "," << y;
        }
    }
}

TEST_F(SpriteRendererGpu, ThreeCallsThatKeepTheFramebuffersEqualOneCall)
{
    auto sheet = makeTestSheet();
    const int w = 90, h = 70;
    auto sprites = makeRandomSprites(*sheet, 301, w, h, 5);
    const std::vector<Sprite>& list = sprites;
    auto initial = randomImage(w, h, 3, 255);

    for (bool withInitial : {false, true})
    {
        const SxImageRgbaBytes* start = withInitial ? initial.get() : nullptr;
        SpriteRendererVBOTextured once(sheet.get(), nullptr, 1.0f);
        auto expected = renderBatched(once, list, w, h, true, start);

        SpriteRendererVBOTextured thrice(sheet.get(), nullptr, 1.0f);
        auto target = newImage(w, h, 0x01020304u);
        auto untouched = newImage(w, h, 0x01020304u);
        // The first call brings the initial picture; the later two pass none, since the
        // framebuffers already hold it with the first sprites on top. Neighbouring calls use the
        // same fraction, so the ranges join without a gap.
        thrice.renderSpritesBatched(*target, list, renderCall(wholeRender(true, start), 0.0f, 1.0f / 3.0f));
        EXPECT_EQ(spriteMaxByteDifference(*target, *untouched), 0); // no pixels before the release call
        thrice.renderSpritesBatched(*target, list, renderCall(wholeRender(true), 1.0f / 3.0f, 2.0f / 3.0f));
        EXPECT_EQ(spriteMaxByteDifference(*target, *untouched), 0);
        thrice.renderSpritesBatched(*target, list, renderCall(wholeRender(true), 2.0f / 3.0f, 1.0f));
        EXPECT_EQ(spriteMaxByteDifference(*target, *expected), 0) << withInitial;

        // A render abandoned before its release call does not disturb the next one.
        SpriteRendererVBOTextured abandoned(sheet.get(), nullptr, 1.0f);
        // This renderer stops at half the list and keeps its framebuffers. The next full render
        // must start afresh and not draw over what was left there.
        abandoned.renderSpritesBatched(*target, list, renderCall(wholeRender(true), 0.0f, 0.5f));
        auto again = renderBatched(abandoned, list, w, h, true, start);
        EXPECT_EQ(spriteMaxByteDifference(*again, *expected), 0) << withInitial;
    }
}

TEST_F(SpriteRendererGpu, TiledOutputEqualsSingleFramebufferOutput)
{
    auto sheet = makeTestSheet();
    const int w = 150, h = 90;
    for (bool rotate : {false, true})
    {
        auto sprites = makeRandomSprites(*sheet, 900, w, h, 21, rotate);
        // A sprite lying across the seam of the quadrants, whole and drawn once.
        Sprite& seam = sprites.emplace_back();
        seam.setFrame(*sheet, 0);
        seam.setSize(30, 30);
        seam.setTranslation(60, 30);
        seam.setColour(ColourWord::make(255, 10, 200, 30));
        seam.setOpacity(0.5f);
        const std::vector<Sprite>& list = sprites;
        auto initial = randomImage(w, h, 9, 255);

        for (bool greyScale : {true, false})
        {
            SpriteRendererVBOTextured one(sheet.get(), nullptr, 1.0f);
            auto expected = renderBatched(one, list, w, h, greyScale, initial.get());
            ASSERT_EQ(one.currentTiles().size(), 0u); // released

            // With 100, 150 is over the limit but not over 200, which gives 2 x 2 tiles. With 64,
            // 150 is over 128, so the side needs 150 / 64 rounded up, 3 tiles, and 90 needs 2.
            for (int limit : {100, 64}) // quadrants; a 3 x 2 grid beyond twice the limit
            {
                SpriteRendererVBOTextured tiled(sheet.get(), nullptr, 1.0f);
                tiled.setFramebufferSideLimit(limit);
                auto target = newImage(w, h);
                tiled.renderSpritesBatched(*target, list,
                                           renderCall(wholeRender(greyScale, initial.get()), 0.0f, 0.5f));
                // The tiles can be counted here because this half render does not release them;
                // after a release the list is empty.
                EXPECT_EQ(tiled.currentTiles().size(), limit == 100 ? 4u : 6u);
                tiled.renderSpritesBatched(*target, list, renderCall(wholeRender(greyScale), 0.5f, 1.0f));
                SCOPED_TRACE(juce::String("grey ") + (greyScale ? "set" : "clear") + ", limit " + juce::String(limit));
                expectSamePicture(*expected, *target, rotate);
            }
        }
    }
}

TEST_F(SpriteRendererGpu, GreyBranchDrawsTheSheetsRedAsStraightGrey)
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(4, 4));
    auto* words = reinterpret_cast<uint32_t*>(image->pixels);
    std::fill(words, words + 16, ColourWord::make(255, 100, 7, 9));
    SpriteSheet sheet;
    sheet.loadDescription(image, frameDescription({{0, 0, 4, 4}}), 1.0f);
    Sprite s;
    s.setFrame(sheet, 0);
    s.setSize(20, 20);
    s.setOpacity(0.5f);
    s.setColour(ColourWord::make(255, 0, 255, 0)); // ignored by the grey branch
    SpriteRendererVBOTextured renderer(&sheet, nullptr, 1.0f);
    auto target = renderBatched(renderer, {s}, 40, 40, false);
    // g = 100/255 at alpha 0.5 over transparent black, read back straight.
    const uint32_t p = target->getPixel(10, 10);
    // Opacity 0.5 of 255 is 127.5, hence the tolerance of 1. Green and blue of the sheet, 7 and 9,
    // must not appear: all three channels repeat its red.
    EXPECT_NEAR(ColourWord::alpha(p), 128, 1);
    EXPECT_NEAR(ColourWord::red(p), 100, 1);
    EXPECT_EQ(ColourWord::red(p), ColourWord::green(p));
    EXPECT_EQ(ColourWord::red(p), ColourWord::blue(p));
    EXPECT_EQ(target->getPixel(30, 30), 0u);
    EXPECT_EQ(renderer.getProgram()->attributeIndex("a_TextureStrength"), -1);
}

TEST_F(SpriteRendererGpu, CanvasGrainFollowsEachSpritesTextureStrength)
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(4, 4));
    std::fill(image->pixels, image->pixels + image->byteCount(), uint8_t(255));
    SpriteSheet sheet;
    sheet.loadDescription(image, frameDescription({{0, 0, 4, 4}}), 1.0f);

    // Left half of the canvas white (no grain: t = 0), right half black.
    SxImageAlphaByte canvas(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            canvas.getRow(y)[x] = x < 32 ? 255 : 0;

    std::vector<Sprite> sprites;
    for (float strength : {0.0f, 1.0f})
    {
        // s refers into the vector, and the next emplace_back may move the elements, so each
        // sprite is completed within its own pass.
        Sprite& s = sprites.emplace_back();
        s.setFrame(sheet, 0);
        s.setSize(60, 20);
        // The sprites cover rows 0 to 19 and 30 to 49 and do not overlap, so the rows read below,
        // 10 and 40, each show one strength. Both are 60 wide and so cross from the white half to
        // the black at column 32.
        s.setTranslation(0, strength == 0.0f ? 0.0f : 30.0f);
        s.setColour(ColourWord::make(255, 255, 255, 255));
        s.setTextureStrength(strength);
    }
    SpriteRendererVBOTextured renderer(&sheet, &canvas, 1.0f);
    auto target = renderBatched(renderer, sprites, 64, 64, true);
    ASSERT_GE(renderer.getProgram()->attributeIndex("a_TextureStrength"), 0);
    // Strength 0: untouched by the canvas on both halves.
    EXPECT_EQ(ColourWord::alpha(target->getPixel(10, 10)), 255);
    EXPECT_EQ(ColourWord::alpha(target->getPixel(50, 10)), 255);
    // Strength 1 at translation (0, 30): the canvas is looked up at fragment
    // position + translation, so x keeps its half: white paper erases, black keeps.
    EXPECT_EQ(ColourWord::alpha(target->getPixel(10, 40)), 0);
    EXPECT_EQ(ColourWord::alpha(target->getPixel(50, 40)), 255);
}

namespace
{
// Reaches the sheet's static quad buffers, which no renderer draws from.
class SheetBufferRenderer : public SpriteRenderer
{
public:
    using SpriteRenderer::SpriteRenderer;
    GLuint vertices() const { return vertexBuffer; }
    GLuint indices() const { return indexBuffer; }
};
} // namespace

TEST_F(SpriteRendererGpu, SheetBuffersDrawTheSameQuadAsClientCorners)
{
    auto sheet = makeTestSheet();
    Sprite s;
    s.setFrame(*sheet, 1);
    s.setSize(48, 24);
    s.setTranslation(10, 12);
    s.setColour(ColourWord::make(255, 40, 90, 200));

    // The per-sprite renderer's program and state, drawn by hand both ways.
    ASSERT_TRUE(useSharedGLContext());
    SheetBufferRenderer renderer(sheet.get());
    auto warmUp = newImage(64, 48);
    // The list is empty: the call is made for its side effect of building the program, which
    // getProgram returns to the hand-written drawing below.
    renderer.renderSprites(*warmUp, {}, 64, 48, wholeRender(true)); // builds the program
    GLProgram* program = renderer.getProgram();
    ASSERT_NE(program, nullptr);

    auto draw = [&](bool useSheetBuffers)
    {
        GLuint fb = 0, tex = 0, sheetTexture = 0;
        EXPECT_TRUE(createRenderTexture(fb, tex, 64, 48));
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glActiveTexture(GL_TEXTURE4);
        glGenTextures(1, &sheetTexture);
        glBindTexture(GL_TEXTURE_2D, sheetTexture);
        // There are no mipmaps, and the default minifying filter asks for them; without this line
        // the texture would be incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // The size is written out, so the test sheet has to be 64 x 32 pixels for the upload to
        // read the right bytes.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, sheet->getImage()->pixels);
        program->use();
        Mat4 projection;
        mat4OrthographicProjection(&projection, 0, 64, 0, 48, -1, 1);
        glUniformMatrix4fv(program->uniformIndex("u_projection_mat"), 1, GL_FALSE, projection.m);
        glUniform1i(program->uniformIndex("u_do_use_grey_scale"), 1);
        glUniform1i(program->uniformIndex("u_texture"), 4);
        glViewport(0, 0, 64, 48);
        glEnable(GL_BLEND);
        // The colour is multiplied by the source alpha while blending, so the framebuffer holds
        // premultiplied colour. Alpha adds up as coverage: 0.5 over 0.5 gives 0.5 x (1 - 0.5) +
        // 0.5 = 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_ONE);
        const int position = program->attributeIndex("a_position");
        const int coords = program->attributeIndex("a_tex_coords");
        glEnableVertexAttribArray(GLuint(position));
        glEnableVertexAttribArray(GLuint(coords));
        if (useSheetBuffers)
        {
            renderer.uploadVertexBuffers(sheet->quadVertices, sheet->quadIndices);
            glBindBuffer(GL_ARRAY_BUFFER, renderer.vertices());
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, renderer.indices());
            // A vertex takes 16 bytes: two floats of position, then two of texture coordinates
            // from byte 8. The pointers refer to the array buffer bound at this moment, so the
            // bind comes first.
            glVertexAttribPointer(GLuint(position), 2, GL_FLOAT, GL_FALSE, 16, nullptr);
            glVertexAttribPointer(GLuint(coords), 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
        }
        drawSprite(s, *sheet, position, coords, program->uniformIndex("u_model_mat"), program->uniformIndex("u_color"),
                   program->uniformIndex("u_opacity"), program->uniformIndex("u_pos"), useSheetBuffers);
        glDisable(GL_BLEND);
        // With an array buffer still bound, a later draw from client memory would have its pointer
        // taken as an offset into that buffer.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        auto result = newImage(64, 48);
        readFramebufferIntoImage(tex, *result);
        glDeleteTextures(1, &sheetTexture);
        glDeleteTextures(1, &tex);
        glDeleteFramebuffers(1, &fb);
        return result;
    };
    auto fromClient = draw(false);
    auto fromBuffers = draw(true);
    EXPECT_LE(spriteMaxPremultipliedDifference(*fromClient, *fromBuffers), 1.0);
    EXPECT_GT(ColourWord::alpha(fromBuffers->getPixel(30, 20)), 0);
    EXPECT_EQ(fromBuffers->getPixel(5, 5), 0u);

    // An empty stream makes no buffer.
    GLuint none = 0;
    uploadAttributeBuffer({}, none);
    EXPECT_EQ(none, 0u);
    releaseSharedGLContext();
}

TEST_F(SpriteRendererGpu, KeptTexturesAndReusedFramebuffersDrawTheSamePictureEveryRender)
{
    auto sheet = makeTestSheet();
    SxImageAlphaByte canvas(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            canvas.getRow(y)[x] = uint8_t((x * 37 + y * 11) % 256);
    const int w = 90, h = 70;
    const std::vector<Sprite> sprites = makeRandomSprites(*sheet, 41, w, h, 5);
    const std::vector<Sprite> others = makeRandomSprites(*sheet, 77, w, h, 9);
    auto initial = randomImage(w, h, 8, 255);

    auto render = [&](const std::vector<Sprite>& list, bool keyed, const SxImageRgbaBytes* start)
    {
        sheet->textureKey = keyed ? "test/kept sheet" : "";
        // The renderer is gone when the lambda returns, so whatever the next render finds again
        // was kept outside it, under the keys.
        SpriteRendererVBOTextured renderer(sheet.get(), &canvas, 2.0f);
        if (keyed)
            renderer.setCanvasTextureKey("test/kept canvas");
        return renderBatched(renderer, list, w, h, true, start);
    };
    const auto uploaded = render(sprites, false, nullptr);
    const auto first = render(sprites, true, nullptr);
    // Another picture of the same size in between leaves its pixels in the
    // framebuffers handed to the next render, which must not show them.
    render(others, true, initial.get());
    const auto second = render(sprites, true, nullptr);
    EXPECT_EQ(spriteMaxByteDifference(*first, *uploaded), 0);
    EXPECT_EQ(spriteMaxByteDifference(*second, *uploaded), 0);

    ASSERT_TRUE(useSharedGLContext());
    auto& kept = SharedTextureCache::shared();
    // A grey-scale render reads only the sheet's alpha, and keeps that.
    const GLuint sheetTexture = kept.acquire("test/kept sheet#alpha", sheet->image->width, sheet->image->height);
    const GLuint canvasTexture = kept.acquire("test/kept canvas", 16, 16);
    EXPECT_NE(sheetTexture, 0u);
    EXPECT_NE(canvasTexture, 0u);
    kept.giveBack(sheetTexture);
    kept.giveBack(canvasTexture);
    releaseSharedGLContext();
    sheet->textureKey = "";
}

namespace
{
// The same two programs under texts that differ by a space, so that the
// renderer treats them as a subclass's and uploads the whole sheet; the
// canvas goes up as the opaque grey R, G, B, A texture it stands for.
class WholeSheetRenderer : public SpriteRendererVBOTextured
{
public:
    using SpriteRendererVBOTextured::SpriteRendererVBOTextured;
    juce::String vertexShaderSource() const override { return SpriteRendererVBOTextured::vertexShaderSource() + " "; }
    juce::String fragmentShaderSource() const override
    {
        return SpriteRendererVBOTextured::fragmentShaderSource() + " ";
    }
    void prepareTextures(const SxImageRgbaBytes&, bool create, bool) override
    {
        if (canvasImage == nullptr)
            return;
        glActiveTexture(GL_TEXTURE2);
        // The texture is made and filled when create is set; later calls of the same render bind
        // it again and set the uniforms.
        if (create)
        {
            std::vector<uint8_t> grey;
            for (int y = 0; y < canvasImage->height; ++y)
                for (int x = 0; x < canvasImage->width; ++x)
                {
                    const uint8_t v = canvasImage->getRow(y)[x];
                    // Three equal channels and alpha 255 are what a sampler returns for a
                    // luminance texel, so the shader sees the same values either way.
                    grey.insert(grey.end(), {v, v, v, 255});
                }
            glGenTextures(1, &canvasTexture);
            glBindTexture(GL_TEXTURE_2D, canvasTexture);
            setClampedTextureSampling(GL_LINEAR);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, canvasImage->width, canvasImage->height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, grey.data());
        }
        glBindTexture(GL_TEXTURE_2D, canvasTexture);
        glUniform1i(program->uniformIndex("u_canvasTexture"), 2);
        glUniform2f(program->uniformIndex("u_canvasTextureResolution"), float(canvasImage->width),
                    float(canvasImage->height));
        glUniform1f(program->uniformIndex("u_canvasTextureScale"), canvasTextureScale);
    }
};
} // namespace

TEST_F(SpriteRendererGpu, AlphaSheetAndLuminanceCanvasDrawTheSameBytesAsRgbaTextures)
{
    auto sheet = makeTestSheet();
    SxImageAlphaByte canvas(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            canvas.getRow(y)[x] = uint8_t((x * 53 + y * 29) % 256);
    const int w = 80, h = 60;
    // Enlarged and turned frames, and canvas strengths from 0 to 1, over a picture.
    std::vector<Sprite> sprites = makeRandomSprites(*sheet, 600, w, h, 21);
    auto initial = randomImage(w, h, 3, 255);

    struct Case
    {
        const char* name;
        bool canvas;
        bool greyScale;
        bool secondCallGreyScale; // the grey branch after a tinted create needs the whole sheet
    };
    const Case cases[] = {
        {"tinted with canvas", true, true, true},
        {"tinted without canvas", false, true, true},
        {"grey with canvas", true, false, false},
        {"tinted, then grey in the same render", true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto draw = [&](SpriteRendererVBOTextured& renderer)
        {
            auto target = newImage(w, h);
            SpriteRenderOptions options = wholeRender(c.greyScale, initial.get());
            // The first call draws half the sprites and holds on to the framebuffers, with the
            // picture beneath. The second one may switch the grey branch, which is why the render
            // is cut in two.
            options.endFraction = 0.5f;
            options.release = false;
            renderer.renderSpritesBatched(*target, sprites, options);
            options = renderCall(wholeRender(c.secondCallGreyScale), 0.5f, 1.0f);
            renderer.renderSpritesBatched(*target, sprites, options);
            return target;
        };
        SpriteRendererVBOTextured fast(sheet.get(), c.canvas ? &canvas : nullptr, 0.5f);
        WholeSheetRenderer reference(sheet.get(), c.canvas ? &canvas : nullptr, 0.5f);
        const auto ours = draw(fast);
        const auto expected = draw(reference);
        // Turned quads are allowed no difference here, since both renderers place them with the
        // same vertex code and differ in texture formats alone.
        EXPECT_EQ(spriteMaxByteDifference(*ours, *expected), 0);
        EXPECT_GT(differingPixels(*ours, *initial, 0), w * h / 2); // the strokes were drawn
    }
}

// The class's own programs are kept for the process, so that the software
// renderer's compiled draw code outlives each renderer; a program of other
// texts stays the renderer's own. Every renderer draws the same bytes.
TEST_F(SpriteRendererGpu, OwnProgramsOutliveTheRenderer)
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(4, 4));
    auto* words = reinterpret_cast<uint32_t*>(image->pixels);
    std::fill(words, words + 16, ColourWord::make(200, 100, 7, 9));
    SpriteSheet sheet;
    sheet.loadDescription(image, frameDescription({{0, 0, 4, 4}}), 1.0f);
    Sprite s;
    s.setFrame(sheet, 0);
    s.setSize(20, 20);
    s.setTranslation(12, 9);
    s.setColour(ColourWord::make(255, 30, 200, 90));

    const GLProgram* kept = nullptr;
    SxRef<SxImageRgbaBytes> first;
    for (int round = 0; round < 2; ++round)
    {
        SpriteRendererVBOTextured renderer(&sheet, nullptr, 1.0f);
        auto target = renderBatched(renderer, {s}, 40, 30, true);
        if (round == 0)
        {
            kept = renderer.getProgram();
            first = target;
            EXPECT_TRUE(ProgramCache::shared().holds(kept));
        }
        else
        {
            // The first round's renderer is destroyed by now. kept is still a usable pointer
            // because the cache holds the program, and the new renderer must get that same one.
            EXPECT_EQ(renderer.getProgram(), kept);
            EXPECT_EQ(std::memcmp(target->pixels, first->pixels, first->byteCount()), 0);
        }
    }
    WholeSheetRenderer other(&sheet, nullptr, 1.0f);
    auto target = renderBatched(other, {s}, 40, 30, true);
    EXPECT_NE(other.getProgram(), kept);
    EXPECT_FALSE(ProgramCache::shared().holds(other.getProgram()));
    EXPECT_EQ(std::memcmp(target->pixels, first->pixels, first->byteCount()), 0);
}
