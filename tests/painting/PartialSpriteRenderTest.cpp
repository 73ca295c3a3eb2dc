/*
 * Compares partial sprite renders with whole ones on the GPU. One test cuts the picture into
 * tiles, the others draw only the sprites that belong to a rect and a mask. Each picture
 * comparison renders a reference through renderSprites and allows a difference of 1 per byte. The
 * tests also follow the sprite list, which keeps its positions and loses entries only on request.
 * Tiling is controlled by settings shared between renderers, so they are put back after each test.
 */
#include "SpriteTestSupport.h"
#include "gpu/GPUImageTiling.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImagePixelOps.h"
#include "painting/sprites/SpriteRenderer.h"

namespace
{
class PartialSpriteRender : public SpriteGpuTest
{
protected:
    // The tiling settings outlive a test. Restoring the defaults here, before the base class tears
    // down, keeps a tile limit of 50 from reaching later tests even if a test ends early.
    void TearDown() override
    {
        gpuTilingSettings() = GPUTilingSettings();
        SpriteGpuTest::TearDown();
    }
};

SxRef<SxImageRgbaBytes> blankImage(int w, int h, uint32_t word = 0)
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(w, h));
    fill(*image, word);
    return image;
}

SxImageAlphaByte maskOf(int w, int h, uint8_t value)
{
    SxImageAlphaByte mask(w, h);
    std::fill(mask.pixels, mask.pixels + mask.byteCount(), value);
    return mask;
}

Sprite square(const SpriteSheet& sheet, float x, float y, float size)
{
    Sprite s;
    s.setFrame(sheet, 0);
    s.setSize(size, size);
    s.setTranslation(x, y);
    s.setColour(ColourWord::make(255, 200, 40, 10));
    return s;
}
} // namespace

TEST_F(PartialSpriteRender, TiledRenderEqualsOneFramebufferOnEveryTile)
{
    auto sheet = makeTestSheet();
    const int w = 150, h = 100;
    // Quads on whole pixels, unturned: every path rasterises them alike.
    const std::vector<Sprite> list = makeRandomSprites(*sheet, 400, w, h, 3, false);
    // Kept for the check after each tiled render that the sprites' translations are still what
    // they were before drawing.
    const std::vector<Sprite> placed = list;
    // The start picture encodes its own coordinates: x up to 149 and y * 2 up to 198 both fit a
    // byte, so a tile put in the wrong place shows up as wrong colours.
    auto start = blankImage(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            start->setPixel(ColourWord::make(255, uint8_t(x), uint8_t(y * 2), 90), x, y);

    for (bool grey : {true, false})
        for (const SxImageRgbaBytes* initial : std::vector<const SxImageRgbaBytes*>{nullptr, start.get()})
        {
            SCOPED_TRACE(juce::String(grey ? "grey" : "colour") + (initial ? ", initial image" : ""));
            SpriteRenderer whole(sheet.get());
            auto reference = blankImage(w, h);
            whole.renderSprites(*reference, list, w, h, wholeRender(grey, initial));

            // 3 x 2 tiles of 50: every tile drawn and put in its place.
            gpuTilingSettings().tileLimit = 50;
            SpriteRenderer tiled(sheet.get());
            // The target starts with a conspicuous fill, so a pixel that no tile writes would
            // differ from the reference.
            auto result = blankImage(w, h, 0xdeadbeefu);
            tiled.renderSpritesTiled(*result, list, grey, initial);
            // Must be reset before the next round, whose reference is again drawn into one
            // framebuffer.
            gpuTilingSettings().tileLimit = 0;
            EXPECT_LE(spriteMaxByteDifference(*reference, *result), 1);
            for (size_t i = 0; i < list.size(); ++i)
            {
                EXPECT_EQ(list[i].translation[0], placed[i].translation[0]);
                EXPECT_EQ(list[i].translation[1], placed[i].translation[1]);
            }
        }
}

TEST_F(PartialSpriteRender, RectTakesSpritesOnTheMaskAndReportsTheirReach)
{
    auto sheet = makeTestSheet();
    struct Case
    {
        uint8_t maskValue;
        bool drawn;
        PixelBox bounds;
    };
    // A mask value has to exceed 20 for the sprite to be drawn. The reported box then grows by the
    // sprite's size of 10 around its translation, from 50 - 10 = 40 to 50 + 10 - 1 = 59. When the
    // sprite is skipped, the rect comes back unchanged.
    const Case cases[] = {{21, true, PixelBox(40, 40, 59, 59)}, {20, false, PixelBox(45, 45, 55, 55)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.maskValue));
        auto target = blankImage(100, 100, ColourWord::make(255, 1, 2, 3));
        const SxImageAlphaByte mask = maskOf(100, 100, c.maskValue);
        std::vector<Sprite> list = {square(*sheet, 50, 50, 10)};
        SpriteRenderer renderer(sheet.get());
        PixelBox bounds;
        const PixelBox returned =
            renderer.renderSpritesInRect(bounds, *target, list, mask, PixelBox(45, 45, 55, 55), wholeRender(true));
        EXPECT_EQ(returned, c.bounds);
        EXPECT_EQ(bounds, c.bounds);
        // Drawn or skipped, the sprite stays in the list and keeps its position.
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].translation[0], 50.0f);
        EXPECT_EQ(list[0].translation[1], 50.0f);
        // Drawn: the dab (its quad from the translation on) shows; outside it
        // (and everywhere when skipped) the target is as it was.
        EXPECT_EQ(target->getPixel(55, 55) == ColourWord::make(255, 1, 2, 3), !c.drawn);
        EXPECT_EQ(target->getPixel(20, 20), ColourWord::make(255, 1, 2, 3));
        EXPECT_EQ(target->getPixel(70, 50), ColourWord::make(255, 1, 2, 3));
    }

    // An empty rect draws nothing and touches nothing.
    auto target = blankImage(60, 60, ColourWord::make(255, 9, 9, 9));
    auto before = target->clone();
    std::vector<Sprite> list = {square(*sheet, 0, 0, 10)};
    SpriteRenderer renderer(sheet.get());
    PixelBox bounds;
    // The sprite at (0, 0) and the full mask would otherwise qualify, so it is the box of four
    // zeros that stops the drawing. It counts as empty, not as one pixel.
    EXPECT_EQ(renderer.renderSpritesInRect(bounds, *target, list, maskOf(60, 60, 255), PixelBox(0, 0, 0, 0),
                                           wholeRender(true)),
              PixelBox(0, 0, 0, 0));
    EXPECT_EQ(spriteMaxByteDifference(*target, *before), 0);
}

TEST_F(PartialSpriteRender, RegionsConsumeTheListAndMatchTheWholeRender)
{
    auto sheet = makeTestSheet();
    const int w = 120, h = 90;
    // Three sprites in a row; only the middle one lies in the rect.
    {
        std::vector<Sprite> list = {square(*sheet, 10, 10, 6), square(*sheet, 60, 40, 6), square(*sheet, 110, 80, 6)};
        auto target = blankImage(w, h);
        SpriteRenderer renderer(sheet.get());
        PixelBox bounds;
        // Removal has to be asked for. The two sprites outside the rect stay behind in their old
        // order.
        SpriteRenderOptions removing = wholeRender(true);
        removing.removeDrawn = true;
        renderer.renderSpritesInRect(bounds, *target, list, maskOf(w, h, 255), PixelBox(40, 30, 80, 50), removing);
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].translation[0], 10.0f);
        EXPECT_EQ(list[1].translation[0], 110.0f);
    }

    // Far-apart sprites, region by region with one program and sheet texture
    // (create first, release last), give the picture of one whole render.
    std::vector<Sprite> list;
    // Columns start at x = 15, 55 and 95, rows at y = 20 and 65; sprite 4, for example, sits at
    // (55, 65).
    for (int i = 0; i < 6; ++i)
        list.push_back(square(*sheet, float(15 + (i % 3) * 40), float(20 + (i / 3) * 45), 8));
    list[2].setColour(ColourWord::make(255, 20, 200, 60));
    std::vector<Sprite> remaining = list;
    for (bool grey : {true, false})
    {
        SCOPED_TRACE(grey ? "grey" : "colour");
        SpriteRenderer whole(sheet.get());
        auto reference = blankImage(w, h);
        whole.renderSprites(*reference, list, w, h, wholeRender(grey));

        auto regions = blankImage(w, h);
        SpriteRenderer partial(sheet.get());
        // With inclusive corners the three rects cover the 120 by 90 picture without gap or
        // overlap. By translation they hold two, one and three sprites.
        const PixelBox rects[] = {PixelBox(0, 0, 59, 44), PixelBox(60, 0, 119, 44), PixelBox(0, 45, 119, 89)};
        for (size_t r = 0; r < 3; ++r)
        {
            PixelBox bounds;
            SpriteRenderOptions call = wholeRender(grey);
            // The middle call neither creates nor releases, so it depends on what the first call
            // set up. Releasing before the last rect would take that away from the calls that
            // follow.
            call.create = r == 0;
            call.release = r == 2;
            partial.renderSpritesInRect(bounds, *regions, remaining, maskOf(w, h, 255), rects[r], call);
        }
        EXPECT_LE(spriteMaxByteDifference(*reference, *regions), 1);
    }
    // Removal was not requested here, so the same list serves all three rects and both the grey
    // and the colour round.
    EXPECT_EQ(remaining.size(), list.size());
}
