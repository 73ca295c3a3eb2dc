/*
 * Checks palette stroke painting at two levels: the list of sprites computed for a canvas, and the
 * overlay painted onto a photo. The list is compared with a stroke grid worked out independently
 * in the test, then built again to show that it repeats. The overlay is painted through the shared
 * GL context onto copies of a plain grey photo, so colour shifts can be measured as an average.
 */
#include "effects/painting/LandscapePaletteStrokes.h"

#include "effects/layers/TensorBridge.h"
#include "effects/painting/ZovuviruStrokes.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "painting/sprites/Sprite.h"
#include "painting/sprites/SpriteSheet.h"

#include "StrokeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>

namespace
{
// Strokes across the field's rows: Txx = 0, Txy > 0 turns them by pi.
TensorField slantedField(int32_t w, int32_t h)
{
    return StrokeTestSupport::uniformField(w, h, 0.0f, 0.5f, 0.0f);
}

const std::vector<SxArgbColor> kPalette = {SxArgbColor(255, 200, 30, 30), SxArgbColor(255, 30, 60, 210)};
} // namespace

TEST(LandscapePaletteStrokes, OneTranslucentPaletteStrokePerGridPoint)
{
    auto sheet = StrokeTestSupport::makeTwoFrameSheet();
    const TensorField field = slantedField(10, 8);
    const std::vector<Sprite> list = buildPaletteStrokeList(*sheet, kPalette, 0.5f, 0.25f, 200, 160, &field);

    // 0.25 * 125 * 0.85 gives 26.5625, so the size limit checked below is about 29.23 pixels.
    const float s = 0.25f * 125.0f * 0.85f;
    const StrokeGrid grid = makeStrokeGrid(200, 160, sheet->smallestFittedExtent({s, s}), 3.06f);
    ASSERT_EQ(list.size(), grid.pointCount());

    std::set<uint32_t> colours;
    for (const Sprite& sprite : list)
    {
        EXPECT_FLOAT_EQ(sprite.opacity, 0.33f);
        EXPECT_FLOAT_EQ(sprite.textureStrength(), 0.0f);
        // atan2(0.5, 0) is pi/2 and the added constant is another pi/2, so about 3.14159 is
        // expected.
        EXPECT_NEAR(sprite.orientation, std::atan2(0.5, 0.0) + 1.5707963, 1e-5);
        EXPECT_LE(std::max(sprite.size[0], sprite.size[1]), s * 1.1f + 0.01f);
        colours.insert(sprite.colour);
    }
    // Comparing whole sets fails on a colour outside the palette and also on a palette entry that
    // no stroke picked.
    EXPECT_EQ(colours, (std::set<uint32_t>{kPalette[0].toWord(), kPalette[1].toWord()}));

    // The list reseeds itself: building it again lays the same strokes.
    const std::vector<Sprite> again = buildPaletteStrokeList(*sheet, kPalette, 0.5f, 0.25f, 200, 160, &field);
    ASSERT_EQ(again.size(), list.size());
    for (size_t i = 0; i < list.size(); ++i)
    {
        EXPECT_EQ(again[i].colour, list[i].colour);
        EXPECT_EQ(again[i].frameIndex, list[i].frameIndex);
        // Comparing bytes demands bit-identical positions, not merely close ones.
        EXPECT_EQ(std::memcmp(again[i].translation, list[i].translation, sizeof(float) * 2), 0);
    }

    // An empty palette or a zero width gives an empty list.
    EXPECT_TRUE(buildPaletteStrokeList(*sheet, {}, 0.5f, 0.25f, 200, 160, &field).empty());
    EXPECT_TRUE(buildPaletteStrokeList(*sheet, kPalette, 0.5f, 0.25f, 0, 160, &field).empty());
}

TEST(LandscapePaletteStrokes, OverlayCarriesThePaletteRepeatablyAndLimitedModeTwice)
{
    SxImageRgbaBytes photo(160, 120);
    // Red equals green in this grey, so redExcess starts at 0 and a positive value can only come
    // from the paint.
    fill(photo, ColourWord::make(255, 128, 128, 128));
    PaletteStrokeSettings settings;
    settings.palette = {SxArgbColor(255, 230, 20, 20)};
    settings.strength = 1.0f;
    settings.previewScale = 0.25f;

    auto paint = [&](int32_t style)
    {
        settings.effectStyle = style;
        // Painting works in place, so each run gets its own copy and the photo stays usable for
        // the last comparison.
        SxImageRgbaBytes working(photo);
        EXPECT_TRUE(applyPaletteStrokes(working, settings, nullptr));
        return working;
    };
    auto redExcess = [](const SxImageRgbaBytes& image)
    {
        double sum = 0.0;
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width; ++x)
            {
                const uint32_t p = image.getPixel(x, y);
                sum += double(ColourWord::red(p)) - double(ColourWord::green(p));
            }
        return sum / double(image.width * image.height);
    };

    const SxImageRgbaBytes full = paint(1);
    const SxImageRgbaBytes fullAgain = paint(1);
    const SxImageRgbaBytes limited = paint(0);
    forceReleaseSharedGLContext();

    EXPECT_EQ(std::memcmp(full.pixels, fullAgain.pixels, full.byteCount()), 0);
    EXPECT_GT(redExcess(full), 5.0);
    EXPECT_GT(redExcess(limited), redExcess(full));
    // Of the channel values put in, only alpha is 255, so the low byte must be alpha: the centre
    // pixel stays opaque.
    EXPECT_EQ(full.getPixel(80, 60) & 0xffu, 255u);

    settings.palette.clear();
    SxImageRgbaBytes untouched(photo);
    // With no colours the call still reports success and leaves the bytes alone.
    EXPECT_TRUE(applyPaletteStrokes(untouched, settings, nullptr));
    EXPECT_EQ(std::memcmp(untouched.pixels, photo.pixels, photo.byteCount()), 0);
}
