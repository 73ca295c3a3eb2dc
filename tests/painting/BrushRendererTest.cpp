/*
 * Draws sprites and brush strokes on the GPU into small images and checks single pixels of what is
 * read back. The first tests drive a renderer directly, where two flags mark the start and the end
 * of a sequence of calls that share one framebuffer. The later ones go through the gpuRender
 * functions, which take a whole list of strokes or sprites and leave it empty. Flat sheets and
 * flat images keep the expected colours simple, and the hand tint is compared with the same blend
 * worked out on the CPU.
 */
#include "painting/sprites/BrushRenderer.h"
#include "BrushTestSupport.h"
#include "SpriteTestSupport.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "painting/strokes/GpuBrushStrokes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace
{
// A one-frame sheet of one colour word (bytes A, R, G, B), 8 × 8.
std::unique_ptr<SpriteSheet> flatSheet(uint32_t colour)
{
    // One flat colour makes the result independent of where the sheet is sampled, so a dab of any
    // size has the same value all over.
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(8, 8));
    fill(*image, colour);
    auto sheet = std::make_unique<SpriteSheet>();
    sheet->loadDescription(image, frameDescription({{0, 0, 8, 8}}), 1.0f);
    return sheet;
}

// The position is the dab's top left corner, not its centre: a dab of size 4 at (2, 2) covers
// pixels 2 to 5 and leaves (0, 0) clear.
Sprite dab(const SpriteSheet& sheet, float x, float y, float size, uint32_t colour, float opacity = 1.0f)
{
    Sprite s;
    s.setFrame(sheet, 0);
    s.setSize(size, size);
    s.setTranslation(x, y);
    s.setColour(colour);
    s.setOpacity(opacity);
    return s;
}

SxRef<SxImageRgbaBytes> filledImage(int w, int h, uint32_t colour)
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(w, h));
    fill(*image, colour);
    return image;
}

// The arguments are alpha, red, green, blue.
const uint32_t red = ColourWord::make(255, 255, 0, 0);
const uint32_t blue = ColourWord::make(255, 0, 0, 255);

// The tint of the hand-tint blend for one pixel, in bytes.
uint32_t handTintReference(uint32_t base, uint32_t overlay, float strength)
{
    auto f = [](uint8_t v) { return float(v) / 255.0f; };
    const float b[4] = {f(ColourWord::red(base)), f(ColourWord::green(base)), f(ColourWord::blue(base)),
                        f(ColourWord::alpha(base))};
    const float o[4] = {f(ColourWord::red(overlay)), f(ColourWord::green(overlay)), f(ColourWord::blue(overlay)),
                        f(ColourWord::alpha(overlay))};
    // The mean of the base's red, green and blue picks the tint. From 0 to 0.5 it runs from black
    // to the overlay colour, and from 0.5 to 1 from the overlay to white. With an overlay channel
    // of 0.8, a mean of 0.25 gives 0.4 and a mean of 0.75 gives 0.9.
    const float amount = (b[0] + b[1] + b[2]) / 3.0f;
    float tint[4];
    for (int i = 0; i < 4; ++i)
        tint[i] = amount <= 0.5f ? (i == 3 ? 1.0f : 0.0f) + (o[i] - (i == 3 ? 1.0f : 0.0f)) * (amount / 0.5f)
                                 : 1.0f + (o[i] - 1.0f) * (1.0f - (amount - 0.5f) / 0.5f);
    // The overlay's own alpha replaces the interpolated one. It sets both the strength of the
    // blend and the resulting alpha.
    tint[3] = o[3];
    const float k = o[3] * strength;
    // The clamp has to come before the conversion: an opaque base under a clear overlay gives an
    // alpha of 1 + 1 - 0 = 2, which does not fit a byte.
    auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return ColourWord::make(byte(b[3] + 1.0f - tint[3]), byte(b[0] + (tint[0] - b[0]) * k),
                            byte(b[1] + (tint[1] - b[1]) * k), byte(b[2] + (tint[2] - b[2]) * k));
}

// The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes on every
// run. Alpha is random too, which exercises the alpha part of the blend.
SxRef<SxImageRgbaBytes> makeRandomImageForTint(int w, int h, unsigned seed = 5)
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(w, h));
    std::mt19937 random(seed);
    for (size_t i = 0; i < image->byteCount(); ++i)
        image->pixels[i] = uint8_t(random());
    return image;
}

// Compares the four bytes separately, because a difference of 1 in a high byte would look huge in
// the whole words. The casts to int keep a negative difference from wrapping around.
int worstDifference(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int i = 0; i < 4; ++i)
        worst = std::max(worst, std::abs(int((a >> (8 * i)) & 255) - int((b >> (8 * i)) & 255)));
    return worst;
}
} // namespace

using BrushRenderers = SpriteGpuTest;

TEST_F(BrushRenderers, EveryCallReadsBackAndTheFramebufferLastsUntilRelease)
{
    const auto sheet = flatSheet(0xffffffffu);
    // The renderer gets a plain pointer to the sheet. The sheet is declared first, so it is
    // destroyed after the renderer.
    BrushRenderer renderer(sheet.get());
    SxImageRgbaBytes target(16, 8);
    const auto first = dab(*sheet, 2, 2, 4, red);
    const auto second = dab(*sheet, 10, 2, 4, blue);

    // The flags say that this call starts a sequence and does not release the framebuffer, so the
    // next call can add to it.
    renderer.renderBrushSprites(target, {first}, nullptr, true, false);
    EXPECT_EQ(target.getPixel(3, 3), red);
    EXPECT_EQ(target.getPixel(11, 3), 0u) << "after the first call the target holds the first dab only";
    EXPECT_EQ(target.getPixel(0, 0), 0u);

    // This call continues the sequence and ends it. The second dab covers columns 10 to 13, so
    // column 14 stays clear.
    renderer.renderBrushSprites(target, {second}, nullptr, false, true);
    EXPECT_EQ(target.getPixel(3, 3), red) << "the framebuffer kept the first dab";
    EXPECT_EQ(target.getPixel(11, 3), blue);
    EXPECT_EQ(target.getPixel(14, 3), 0u);
}

TEST_F(BrushRenderers, SheetTextureStaysUntilTheSheetChanges)
{
    const auto white = flatSheet(0xffffffffu);
    const auto faint = flatSheet(ColourWord::make(64, 255, 255, 255));
    BrushRenderer renderer(white.get());
    SxImageRgbaBytes target(8, 8);
    const auto sprite = dab(*white, 0, 0, 8, red);

    renderer.renderBrushSprites(target, {sprite}, nullptr, true, true);
    // The texture is asked for only after a render, because it is made by the first render that
    // needs it: after a change of sheet the renderer reports 0 until it draws again.
    const GLuint texture = renderer.getSheetTexture();
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(white->texture, texture);
    renderer.setSpriteSheet(white.get());
    EXPECT_EQ(renderer.getSheetTexture(), texture) << "the same sheet keeps its texture";
    renderer.renderBrushSprites(target, {sprite}, nullptr, true, true);
    EXPECT_EQ(renderer.getSheetTexture(), texture) << "kept across render sequences";

    renderer.setSpriteSheet(faint.get());
    EXPECT_EQ(renderer.getSheetTexture(), 0u);
    // The sprite was built from the white sheet, but both sheets have the same 8 × 8 frame, so it
    // also fits the new one. Its opaque red leaves the sheet's alpha of 64 unchanged.
    renderer.renderBrushSprites(target, {sprite}, nullptr, true, true);
    EXPECT_NEAR(ColourWord::alpha(target.getPixel(4, 4)), 64, 1) << "the new sheet's alpha";
    EXPECT_EQ(renderer.getSpriteSheet(), faint.get());
}

TEST_F(BrushRenderers, CloneBrushTakesTheSourceColourAndTheDabsAlpha)
{
    const auto sheet = flatSheet(0xffffffffu);
    BrushRendererSrcCopy renderer(sheet.get());
    SxImageRgbaBytes target(8, 8);
    const auto source = filledImage(8, 8, ColourWord::make(255, 200, 10, 10));
    // The green colour would show up at once if it were used. Opacity 0.5 gives an alpha of 127.5,
    // while the red read back stays at the source's 200 and is not halved with it.
    const auto sprite = dab(*sheet, 2, 2, 4, ColourWord::make(255, 0, 255, 0), 0.5f);
    renderer.renderCopyingSource(target, *source, {sprite}, nullptr, true, true);
    const uint32_t p = target.getPixel(3, 3);
    EXPECT_NEAR(ColourWord::alpha(p), 128, 1);
    EXPECT_NEAR(ColourWord::red(p), 200, 1);
    EXPECT_NEAR(ColourWord::green(p), 10, 1) << "the dab's own colour is not used";
    EXPECT_NEAR(ColourWord::blue(p), 10, 1);
    EXPECT_EQ(target.getPixel(7, 7), 0u);
}

TEST_F(BrushRenderers, StrokePipelineDrawsDabsOverTransparentBlackOrTheTarget)
{
    struct Case
    {
        float opacity;
        bool paintOver;
        bool drawn;
    };
    // A dab is drawn only above an opacity of 0.01. The first case also shows that without
    // paintOver the target is cleared even when no dab is drawn.
    for (const Case& c : {Case{0.01f, false, false}, Case{0.011f, false, true}, Case{1.0f, true, true}})
    {
        auto target = filledImage(40, 30, ColourWord::make(255, 0, 255, 0));
        std::vector<SxStroke> strokes{strokeOf({{20, 15}}, c.opacity, 10.0f, 0, red)};
        gpuRenderBrushStrokes(*target, strokes, c.paintOver);
        // The call uses up the strokes, so a caller who needs them again must keep a copy.
        EXPECT_TRUE(strokes.empty());
        const uint32_t corner = target->getPixel(0, 0);
        EXPECT_EQ(corner, c.paintOver ? ColourWord::make(255, 0, 255, 0) : 0u)
            << "opacity " << c.opacity << ": without paintOver the dabs replace the target";
        const uint32_t centre = target->getPixel(20, 15);
        EXPECT_EQ(ColourWord::alpha(centre) > 0, c.drawn) << "opacity " << c.opacity;
        if (c.paintOver) // straight colour of a nearly clear dab is too coarse to compare
        {
            EXPECT_GT(ColourWord::red(centre), 235);
        }
    }

    // The dab covers the square of its diameter around the point.
    auto target = filledImage(40, 30, 0);
    // Diameter 20 around (20, 15) reaches from 10 to 30 across and from 5 to 25 down. Column 14 is
    // inside, while column 9 and row 26 are just outside.
    std::vector<SxStroke> strokes{strokeOf({{20, 15}}, 1.0f, 20.0f, 0, red)};
    gpuRenderBrushStrokes(*target, strokes, false);
    EXPECT_GT(ColourWord::alpha(target->getPixel(20, 15)), 250);
    EXPECT_GT(ColourWord::alpha(target->getPixel(14, 15)), 0);
    EXPECT_EQ(ColourWord::alpha(target->getPixel(9, 15)), 0);
    EXPECT_EQ(ColourWord::alpha(target->getPixel(20, 26)), 0);
}

TEST_F(BrushRenderers, RegionsCutDabsOffAndLeaveTheRestAlone)
{
    const uint32_t green = ColourWord::make(255, 0, 255, 0);
    auto target = filledImage(40, 30, green);
    // The dabs span columns 4 to 16 and 24 to 36. Pixel (25, 10) lies under the second one, so it
    // can only stay green because of the region.
    std::vector<SxStroke> strokes{strokeOf({{10, 10}, {30, 10}}, 1.0f, 12.0f, 0, red)};
    // The numbers are the left, top, right and bottom edges, not a corner and a size.
    const PixelBox region(5.0f, 5.0f, 19.0f, 25.0f);
    gpuRenderBrushStrokes(*target, strokes, false, &region);
    // The soft tip is not quite opaque a few pixels off its centre.
    EXPECT_GT(ColourWord::red(target->getPixel(10, 10)), 240) << "inside the region";
    EXPECT_LT(ColourWord::green(target->getPixel(10, 10)), 15) << "over the target: paintOver is not consulted";
    EXPECT_EQ(ColourWord::alpha(target->getPixel(10, 10)), 255);
    EXPECT_EQ(target->getPixel(19, 10), green) << "the dab at x 30 starts at 24, outside the region";
    EXPECT_EQ(target->getPixel(25, 10), green) << "outside the region nothing changes";
    // This pixel is inside the region but below the dab, so the region is drawn over and not
    // cleared first.
    EXPECT_EQ(target->getPixel(5, 20), green);

    auto clone = filledImage(40, 30, green);
    const auto source = filledImage(40, 30, ColourWord::make(255, 200, 10, 10));
    // A large dab is close to opaque a pixel off its centre.
    std::vector<SxStroke> copies{strokeOf({{10, 10}, {40, 10}}, 1.0f, 40.0f)};
    // The first dab reaches column 30, so the clean pixel at column 15 is the region's doing.
    const PixelBox outside(-20.0f, -20.0f, 14.0f, 80.0f); // clipped to the target
    gpuRenderSourceCopyStrokes(*clone, *source, copies, false, &outside);
    EXPECT_NEAR(ColourWord::red(clone->getPixel(10, 10)), 200, 2);
    EXPECT_NEAR(ColourWord::green(clone->getPixel(10, 10)), 10, 3) << "the source colour, not the green target";
    EXPECT_EQ(clone->getPixel(30, 10), green);
    EXPECT_EQ(clone->getPixel(15, 10), green) << "beyond the clipped region's right edge";
}

TEST_F(BrushRenderers, SpritePipelineShiftsByTheClippedCornerAndFollowsTheSheet)
{
    const auto white = flatSheet(0xffffffffu);
    const auto faint = flatSheet(ColourWord::make(64, 255, 255, 255));
    auto target = filledImage(20, 20, 0);
    std::vector<Sprite> sprites;
    sprites.push_back(dab(*white, 2, 2, 4, red));
    sprites.push_back(dab(*white, 14, 14, 4, blue));
    const PixelBox region(-10.0f, -10.0f, 9.0f, 9.0f); // only 0..9 lies inside
    // Drawing happens in a surface that begins at the region's corner, so sprites have to be
    // shifted by that corner after clipping. A shift by the unclipped corner would move the red
    // dab by 10 pixels.
    gpuRenderBrushSprites(*target, sprites, *white, &region);
    EXPECT_TRUE(sprites.empty());
    EXPECT_EQ(target->getPixel(3, 3), red) << "shifted by the clipped corner (0, 0), not by (-10, -10)";
    EXPECT_EQ(target->getPixel(15, 15), 0u) << "outside the region";

    sprites.push_back(dab(*faint, 14, 14, 4, blue));
    // Without a region the new dab is added to what the target already holds, so the red one from
    // the first call remains.
    gpuRenderBrushSprites(*target, sprites, *faint);
    EXPECT_NEAR(ColourWord::alpha(target->getPixel(15, 15)), 64, 1) << "the second sheet's own texture";
    EXPECT_EQ(target->getPixel(3, 3), red);
}

TEST_F(BrushRenderers, HandTintInTilesAndOnlyInModeZero)
{
    // Wider than one 2000-pixel tile.
    const auto original = makeRandomImageForTint(2100, 6);
    // A second seed keeps the overlay unrelated to the base.
    const auto tint = makeRandomImageForTint(2100, 6, 99);
    auto image = original->clone();
    // The refused call must leave the image untouched, because the same image goes into the mode 0
    // call below.
    EXPECT_FALSE(gpuApplyHandTint(*image, *tint, 1, 0.7f));
    EXPECT_EQ(std::memcmp(image->pixels, original->pixels, original->byteCount()), 0) << "mode 1 changes nothing";

    // The result overwrites the image, so the reference further down reads the base from the
    // original. The second tile is 100 pixels wide, and with a step of 7 each row has 14 samples
    // in it, from 2002 to 2093.
    ASSERT_TRUE(gpuApplyHandTint(*image, *tint, 0, 0.7f));
    int worst = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 2100; x += 7)
            worst = std::max(worst,
                             worstDifference(image->getPixel(x, y),
                                             handTintReference(original->getPixel(x, y), tint->getPixel(x, y), 0.7f)));
    EXPECT_LE(worst, 2);
}
