/*
 * Draws small sprite lists with the specialised sprite renderers and compares the pixels with a
 * plainer renderer, with another setting, or with the same renderer working through smaller
 * framebuffers. The helpers build a brush sheet, a canvas grain and a photo from formulas, and
 * most tests then pass a renderer and its strokes to render(), which returns a fresh image.
 * Renderers are given raw pointers to the sheet, canvas and photo, so each test keeps those as
 * locals declared ahead of the renderer. The last test draws nothing and only links the spill
 * shader to look up its uniforms.
 */
#include "SpriteTestSupport.h"
#include "gpu/GLProgram.h"
#include "gpu/SpriteShaderTexts.h"
#include "imaging/SxImageAlphaByte.h"
#include "painting/sprites/SpriteRendererVariants.h"

#include <functional>

namespace
{
class SpriteRendererVariants : public SpriteGpuTest
{
};

// A 32 x 32 single-frame sheet whose pixels the caller gives as a word.
std::unique_ptr<SpriteSheet> sheetOf(const std::function<uint32_t(int, int)>& pixel)
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(32, 32));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            image->setPixel(pixel(x, y), x, y);
    auto sheet = std::make_unique<SpriteSheet>();
    // The single frame covers the full 32 x 32 image and becomes frame 0, the index stroke() asks
    // for.
    sheet->loadDescription(image, frameDescription({{0, 0, 32, 32}}), 1.0f);
    return sheet;
}

// Builds a repeatable grain without random numbers. The modulo keeps values in 0 to 199, so the
// cast to a byte loses nothing: x = 3, y = 2 gives 111 + 182 = 293, stored as 93.
SxImageAlphaByte canvasOf(int w, int h)
{
    SxImageAlphaByte canvas(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            canvas.pixels[size_t(y) * size_t(w) + size_t(x)] = uint8_t((x * 37 + y * 91) % 200);
    return canvas;
}

SxRef<SxImageRgbaBytes> imageOf(int w, int h, const std::function<uint32_t(int, int)>& pixel)
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->setPixel(pixel(x, y), x, y);
    return image;
}

// Makes an unrotated square stroke from frame 0. x and y place its top left corner, not its
// centre: a stroke at 8 with size 24 spans 8 to 32. The texture strength of 0.6 applies unless a
// test overrides it.
Sprite stroke(const SpriteSheet& sheet, float x, float y, float size, uint32_t colour)
{
    Sprite s;
    s.setFrame(sheet, 0);
    s.setSize(size, size);
    s.setTranslation(x, y);
    s.setColour(colour);
    s.setTextureStrength(0.6f);
    return s;
}

SxRef<SxImageRgbaBytes> render(SpriteRendererVBOTextured& renderer, const std::vector<Sprite>& list, int w, int h)
{
    // The target starts fully transparent, so whatever alpha it holds afterwards came from the
    // sprites. The charcoal test relies on this when it expects a sum of exactly 0.
    auto out = imageOf(w, h, [](int, int) { return 0u; });
    renderer.renderSprites(*out, list, w, h, wholeRender(true));
    return out;
}
} // namespace

TEST_F(SpriteRendererVariants, ReliefOfAFlatBrushLeavesTheColour)
{
    auto sheet = sheetOf([](int, int) { return ColourWord::make(255, 255, 255, 255); });
    const SxImageAlphaByte canvas = canvasOf(16, 16);
    auto s = stroke(*sheet, 8.0f, 8.0f, 24.0f, ColourWord::make(255, 180, 90, 40));
    const std::vector<Sprite> list{s};

    SpriteRendererVBOTextured plain(sheet.get(), &canvas, 1.0f);
    auto reference = render(plain, list, 40, 40);
    // A flat brush has no slope for the light to catch, so two different light directions must
    // both give the reference colour.
    for (float azimuth : {0.0f, 135.0f})
    {
        SpriteRendererVBOTextured_Depth relief(sheet.get(), &canvas, 1.0f, azimuth, 40.0f, 2.0f,
                                               ColourWord::make(255, 255, 255, 255));
        auto lit = render(relief, list, 40, 40);
        // Inside the stroke (away from its edge, where the samples leave the flat
        // part of the sheet) the colour is the plain renderer's.
        for (int y = 14; y < 26; ++y)
            for (int x = 14; x < 26; ++x)
                for (int k = 0; k < 4; ++k)
                    EXPECT_NEAR(lit->pixels[(y * 40 + x) * 4 + k], reference->pixels[(y * 40 + x) * 4 + k], 1)
                        << x << "," << y;
    }

    // A sloped brush is lit on one side and shaded on the other.
    auto dome = sheetOf(
        [](int x, int y)
        {
            // Alpha serves as the height here, falling from the middle to the rim. Pixel (15, 15)
            // has d of about 0.044 and alpha 243; the corner (0, 0) has d of about 1.37, which
            // would give a negative alpha, so the clamp has to come before the cast to a byte.
            const float d = std::hypot(float(x) - 15.5f, float(y) - 15.5f) / 16.0f;
            return ColourWord::make(uint8_t(std::clamp(int((1.0f - d) * 255.0f), 0, 255)), 255, 255, 255);
        });
    auto d = stroke(*dome, 4.0f, 4.0f, 32.0f, ColourWord::make(255, 128, 128, 128));
    SpriteRendererVBOTextured_Depth relief(dome.get(), &canvas, 1.0f, 90.0f, 40.0f, 1.0f,
                                           ColourWord::make(255, 255, 255, 255));
    auto lit = render(relief, {d}, 40, 40);
    // The stroke spans 4 to 36, so its centre is at 20 and the two samples on row 20 sit about ten
    // pixels to either side. Byte 0 of a pixel is alpha, so offset 2 reads a colour channel. The
    // absolute difference leaves open which side is the lit one.
    EXPECT_GT(std::abs(int(lit->pixels[(20 * 40 + 10) * 4 + 2]) - int(lit->pixels[(20 * 40 + 30) * 4 + 2])), 5);
}

TEST_F(SpriteRendererVariants, CharcoalSpillFadesStrokesOfAnotherTone)
{
    auto sheet = sheetOf([](int, int) { return ColourWord::make(255, 255, 255, 255); });
    const SxImageAlphaByte canvas = canvasOf(8, 8);
    // Black photo: tone 0 everywhere.
    auto photo = imageOf(30, 30, [](int, int) { return ColourWord::make(255, 0, 0, 0); });
    auto near = stroke(*sheet, 5.0f, 5.0f, 20.0f, ColourWord::make(255, 200, 30, 30));
    auto far = stroke(*sheet, 5.0f, 5.0f, 20.0f, ColourWord::make(255, 200, 30, 30));
    // The first option is the tone that gets compared with the photo. At 0 it matches the black
    // photo, while the other stroke lies about 0.606 away; the two are otherwise identical, so any
    // difference in output comes from tone and spill.
    near.setOptions(0.0f, 0.0f, 0.0f);
    far.setOptions(1.0f / 1.65f, 0.0f, 0.0f);

    auto alphaSum = [](const SxImageRgbaBytes& image)
    {
        long sum = 0;
        for (size_t i = 0; i < image.byteCount(); i += 4)
            sum += image.pixels[i];
        return sum;
    };
    // With spill 0 the tone mismatch has no effect, so even the far stroke yields the grain-only
    // image used as the reference below.
    SpriteRendererCharcoal noSpill(sheet.get(), &canvas, 1.0f, {3.0f, 5.0f}, photo.get(), 0.0f);
    auto grainOnly = render(noSpill, {far}, 30, 30);
    // Guards the checks that follow: if nothing were drawn at all, two blank images would match
    // and the final sum would be 0 anyway.
    EXPECT_GT(alphaSum(*grainOnly), 0);
    SpriteRendererCharcoal sameTone(sheet.get(), &canvas, 1.0f, {3.0f, 5.0f}, photo.get(), 1.0f);
    auto kept = render(sameTone, {near}, 30, 30);
    EXPECT_LE(spriteMaxByteDifference(*kept, *grainOnly), 1) << "a stroke of the photo's tone keeps its alpha";
    SpriteRendererCharcoal fullSpill(sheet.get(), &canvas, 1.0f, {3.0f, 5.0f}, photo.get(), 1.0f);
    auto gone = render(fullSpill, {far}, 30, 30);
    EXPECT_EQ(alphaSum(*gone), 0);
}

TEST_F(SpriteRendererVariants, ColourBrushSepiaMovesFromBrushToSpriteColour)
{
    // The ramps peak at 31 * 8 = 248, so they fit a byte, and red and green each identify a column
    // or a row.
    auto sheet = sheetOf([](int x, int y) { return ColourWord::make(255, uint8_t(x * 8), uint8_t(y * 8), 100); });
    auto s = stroke(*sheet, 0.0f, 0.0f, 32.0f, ColourWord::make(255, 20, 220, 120));
    for (float sepia : {0.0f, 1.0f})
    {
        SCOPED_TRACE(sepia);
        // No canvas is given, which goes with the check for a full alpha of 255 although stroke()
        // sets a texture strength.
        SpriteRendererColorBrush brush(sheet.get(), sepia, nullptr, 1.0f);
        auto out = render(brush, {s}, 32, 32);
        for (int y = 2; y < 30; y += 5)
            for (int x = 2; x < 30; x += 5)
            {
                const uint32_t p = out->getPixel(x, y);
                EXPECT_EQ(ColourWord::alpha(p), 255);
                // Sepia 0 expects the brush's own pixel and sepia 1 the sprite's colour: at x = 7
                // red goes from 56 to 20. The stroke maps the sheet one to one onto the output,
                // and the tolerance of 8 on red and green equals one step of the ramp.
                const int r = sepia == 0.0f ? x * 8 : 20, g = sepia == 0.0f ? y * 8 : 220, b = sepia == 0.0f ? 100 : 120;
                EXPECT_NEAR(ColourWord::red(p), r, 8) << x << "," << y;
                EXPECT_NEAR(ColourWord::green(p), g, 8) << x << "," << y;
                EXPECT_NEAR(ColourWord::blue(p), b, 2);
            }
    }
}

TEST_F(SpriteRendererVariants, TexturedRendererGrainsByEachSpritesStrength)
{
    auto sheet = makeTestSheet();
    const SxImageAlphaByte canvas = canvasOf(16, 16);
    auto sprites = makeRandomSprites(*sheet, 60, 60, 50, 7, false);
    for (auto& s : sprites)
        s.setTextureStrength(0.0f);
    // This is a reference, not a copy, so the strengths changed further down reach the last render
    // through the same name.
    const std::vector<Sprite>& list = sprites;

    SpriteRenderer base(sheet.get());
    auto reference = imageOf(60, 50, [](int, int) { return 0u; });
    base.renderSprites(*reference, list, 60, 50, wholeRender(true));
    SpriteRendererTextured textured(sheet.get(), &canvas, 1.0f);
    auto smooth = imageOf(60, 50, [](int, int) { return 0u; });
    textured.renderSprites(*smooth, list, 60, 50, wholeRender(true));
    EXPECT_LE(spriteMaxPremultipliedDifference(*reference, *smooth), 2.0) << "strength 0 leaves the alpha";

    for (auto& s : sprites)
        s.setTextureStrength(1.0f);
    auto grained = imageOf(60, 50, [](int, int) { return 0u; });
    // The same renderer draws the same sprites again; only their strength has changed, so the
    // larger difference must come from the grain.
    textured.renderSprites(*grained, list, 60, 50, wholeRender(true));
    EXPECT_GT(spriteMaxPremultipliedDifference(*reference, *grained), 20.0);
}

TEST_F(SpriteRendererVariants, OriginalImageFollowsTheQuadrants)
{
    auto sheet = makeTestSheet();
    // A flat canvas: the grain is the same in every framebuffer, so only the
    // photo's pieces can make the tiles differ.
    SxImageAlphaByte canvas(8, 8);
    std::fill(canvas.pixels, canvas.pixels + canvas.byteCount(), uint8_t(60));
    const int w = 90, h = 70;
    auto sprites = makeRandomSprites(*sheet, 300, w, h, 11, false);
    // Spreads the first option over 0.0 to 0.9 in steps of a tenth, sprite 13 getting 0.3, so the
    // strokes differ in how far they are from the photo's tone.
    for (size_t i = 0; i < sprites.size(); ++i)
        sprites[i].setOptions(float(i % 10) / 10.0f, 0.0f, 0.0f);
    const std::vector<Sprite>& list = sprites;
    // A photo whose tone changes across the quadrants, so a wrong piece shows.
    auto photo = imageOf(w, h, [](int x, int y) { return ColourWord::make(255, uint8_t(x * 2), uint8_t(y * 3), 60); });

    using Make = std::function<std::unique_ptr<SpriteRendererVBOTextured>()>;
    // Factories rather than instances, so each variant gets one untouched renderer for the
    // reference and another for the reduced limits. The lambdas capture by reference and depend on
    // the sheet, canvas and photo above. The last two variants take no photo and check the
    // splitting alone.
    const std::vector<std::pair<const char*, Make>> variants{
        {"spill",
         [&] {
             return std::make_unique<SpriteRendererVBOTextured_Spill>(sheet.get(), &canvas, 1.0f, photo.get(), 0.8f,
                                                                      45.0f, 40.0f, 1.0f,
                                                                      ColourWord::make(200, 255, 240, 200));
         }},
        {"charcoal",
         [&] {
             return std::make_unique<SpriteRendererCharcoal>(sheet.get(), &canvas, 1.0f, std::array<float, 2>{2, 3},
                                                             photo.get(), 0.8f);
         }},
        {"depth",
         [&] {
             return std::make_unique<SpriteRendererVBOTextured_Depth>(sheet.get(), &canvas, 1.0f, 45.0f, 40.0f, 1.0f,
                                                                      ColourWord::make(200, 255, 240, 200));
         }},
        {"colour brush",
         [&] { return std::make_unique<SpriteRendererColorBrush>(sheet.get(), 0.5f, &canvas, 1.0f); }},
    };
    for (const auto& [name, make] : variants)
    {
        SCOPED_TRACE(name);
        auto whole = make();
        auto one = render(*whole, list, w, h);
        long alpha = 0;
        for (size_t i = 0; i < one->byteCount(); i += 4)
            alpha += one->pixels[i];
        // Requires an average alpha above a quarter of full, a sum over 401625 for 90 x 70, so
        // that the tile comparisons cannot pass on nearly empty images.
        EXPECT_GT(alpha, 255L * w * h / 4);
        auto cut = make();
        cut->setFramebufferSideLimit(50); // 2 x 2 quadrants
        auto quartered = render(*cut, list, w, h);
        EXPECT_LE(spriteMaxPremultipliedDifference(*one, *quartered), 2.0);
        // Lowers the limit on a renderer that has already drawn, so the new grid must replace the
        // earlier one: 90 / 30 gives 3 columns, and 70 / 30 rounds up to 3 rows.
        cut->setFramebufferSideLimit(30); // a 3 x 3 grid
        auto ninths = render(*cut, list, w, h);
        EXPECT_LE(spriteMaxPremultipliedDifference(*one, *ninths), 2.0);
    }
}

TEST_F(SpriteRendererVariants, SpillTextTakesEveryUniformItIsGiven)
{
    // The context has to be current before the program is created. Being declared first, it is
    // also destroyed after the program.
    ScopedSharedGLContext scope;
    ASSERT_TRUE(scope.isActive());
    GLProgram program(kSpriteRendererVBOTexturedCanvasVertexShaderString, spillFragmentShaderSource());
    // Attribute names are registered before link() because OpenGL applies location bindings only
    // when a program is linked.
    for (const char* a : {"a_position", "a_pivot", "a_translation", "a_orientation", "a_texcoord", "a_color",
                          "a_opacity", "a_options", "a_TextureStrength"})
        program.addAttribute(a);
    ASSERT_TRUE(program.link()) << program.fragmentShaderLog() << program.programLog();
    // OpenGL reports -1 for a uniform that is absent or that the linked shader never uses, so an
    // index of 0 or more shows the name is really in effect.
    for (const char* u : {"lightNormal", "lightColor", "normalizedHeight", "lightAdjuster", "shadowAdjuster",
                          "u_origImage", "u_spill", "u_canvasTexture",
                          "u_canvasTextureResolution", "u_canvasTextureScale"})
        EXPECT_GE(program.uniformIndex(u), 0) << u;
}
