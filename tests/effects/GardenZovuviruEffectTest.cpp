/*
 * Drives the effect the way an application does, with a callback supplying the photo, and checks
 * how its palette is chosen, kept, saved and applied. A palette comes either from the photo's
 * colours or from a numbered built-in style, and it then feeds the hue snapping in applyPalette
 * and the strokes in applyArtisticFinish. Those two steps work in place, so the tests give them
 * copies and compare the result with the untouched photo. The last test runs the whole render on a
 * sample picture.
 */
#include "effects/painting/GardenZovuviruEffect.h"

#include "effects/layers/EffectRegistry.h"
#include "effects/layers/LayerCallback.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImageSampling.h"
#include "imaging/SxPropertySet.h"
#include "support/TestEnvironment.h"

#include <cstring>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// The application frame as the effect sees it: a photo and an undo counter.
class PhotoCallback : public LayerCallback
{
public:
    // Working and original image are the same object here, and both are null until a test sets the
    // photo.
    SxImageRgbaBytes* getWorkingImage() override { return photo.get(); }
    SxImageRgbaBytes* getOriginalImage() override { return photo.get(); }
    void repaintDocument() override {}
    void pushUndoState() override { ++undoPushes; }
    bool activateTool(SxTool*, bool) override { return false; }

    SxRef<SxImageRgbaBytes> photo;
    int undoPushes = 0;
};

// Columns 0 to 59 take the left colour and 60 to 119 the right one, so x = 0 and x = 119 are sure
// samples of each.
SxRef<SxImageRgbaBytes> makePhoto(uint32_t left, uint32_t right)
{
    auto photo = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(120, 80));
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            photo->setPixel(x < 60 ? left : right, x, y);
    return photo;
}
} // namespace

TEST(GardenZovuviruEffect, NewEffectHasNoPaletteAndAStrengthInRange)
{
    // Repeated on fresh effects to give a strength outside the range more chances to show. The
    // range includes 0.25 and excludes 0.75.
    for (int i = 0; i < 20; ++i)
    {
        GardenZovuviruEffect effect;
        EXPECT_TRUE(effect.paletteSettings.palette.empty());
        EXPECT_EQ(effect.paletteSettings.colorPalette, 0);
        EXPECT_EQ(effect.paletteSettings.effectStyle, 0);
        EXPECT_GE(effect.settings.overlayStrength, 0.25f);
        EXPECT_LT(effect.settings.overlayStrength, 0.75f);
    }
    GardenZovuviruEffect effect;
    EXPECT_EQ(effect.getDisplayName(), "Di Razov Eve");
    EXPECT_EQ(effect.getPresetFolderName(), "Landscape");
    EXPECT_TRUE(effect.wantsScrollingPanel());
    auto copy = effect.createInstance();
    EXPECT_EQ(copy->getClassName(), "GardenZovuviruEffect");
}

TEST(GardenZovuviruEffect, FirstPhotoGivesAPaletteLaterPhotosKeepIt)
{
    PhotoCallback frame;
    GardenZovuviruEffect effect;
    effect.callback = &frame;

    effect.sourceImageChanged(nullptr, false); // no photo yet: nothing to pick from
    EXPECT_TRUE(effect.paletteSettings.palette.empty());

    frame.photo = makePhoto(ColourWord::make(255, 200, 40, 40), ColourWord::make(255, 40, 60, 200));
    effect.sourceImageChanged(frame.photo.get(), false);
    // The two colours, and perhaps their blend where the resampling meets them.
    ASSERT_GE(effect.paletteSettings.palette.size(), 2u);
    ASSERT_LE(effect.paletteSettings.palette.size(), 3u);
    const auto first = effect.paletteSettings.palette;

    frame.photo = makePhoto(ColourWord::make(255, 30, 200, 30), ColourWord::make(255, 220, 220, 30));
    effect.sourceImageChanged(frame.photo.get(), false);
    // The second photo shares no colour with the first, so an equal palette means that nothing was
    // picked again.
    EXPECT_EQ(effect.paletteSettings.palette, first);

    // Picking again (the "Randomize Colors" button) takes the new photo's colours.
    effect.pickPaletteFromImage();
    ASSERT_GE(effect.paletteSettings.palette.size(), 2u);
    EXPECT_NE(effect.paletteSettings.palette, first);
    // Green tells the photos apart: the first has 40 and 60, the second 200 and 220, and a blend
    // of the latter two stays between them.
    for (const SxArgbColor& c : effect.paletteSettings.palette)
        EXPECT_GT(c.green, 150);
}

TEST(GardenZovuviruEffect, SettingsTravelThroughTheRegistryByClassName)
{
    GardenZovuviruEffect prototype;
    // The registry is given the address of a local object, so the same pointer is unregistered
    // before the test ends.
    registerEffectClass(&prototype);

    GardenZovuviruEffect effect;
    effect.paletteSettings.choosePaletteStyle(2);
    effect.paletteSettings.effectStyle = 1;
    effect.settings.overlayStrength = 0.625f;
    effect.settings.brushStyle = 2;
    effect.name = "Evening";
    SxPropertySet set;
    effect.saveSettings(set, {});

    auto loaded = createLayerByClassName("GardenZovuviruEffect");
    ASSERT_NE(loaded, nullptr);
    loaded->loadSettings(set, {});
    // The registry hands back a general layer; the cast both proves the class and gives access to
    // the settings compared below.
    auto* garden = dynamic_cast<GardenZovuviruEffect*>(loaded.get());
    ASSERT_NE(garden, nullptr);
    EXPECT_EQ(garden->paletteSettings.palette, effect.paletteSettings.palette);
    EXPECT_EQ(garden->paletteSettings.colorPalette, 2);
    EXPECT_EQ(garden->paletteSettings.effectStyle, 1);
    EXPECT_FLOAT_EQ(garden->settings.overlayStrength, 0.625f);
    EXPECT_EQ(garden->settings.brushStyle, 2);
    EXPECT_EQ(garden->name, "Evening");
    EXPECT_TRUE(garden->needsRender());

    unregisterLayerClass(&prototype);
}

TEST(GardenZovuviruEffect, DefaultsAndRandomizeDrawAPaletteFromThePhoto)
{
    PhotoCallback frame;
    frame.photo = makePhoto(ColourWord::make(255, 200, 40, 40), ColourWord::make(255, 40, 60, 200));
    GardenZovuviruEffect effect;
    effect.callback = &frame;
    // Zero lies outside the accepted range, so the checks below pass only if setDefaults writes a
    // new strength.
    effect.settings.overlayStrength = 0.0f;
    effect.setDefaults();
    EXPECT_GE(effect.paletteSettings.palette.size(), 2u);
    EXPECT_LE(effect.paletteSettings.palette.size(), 3u);
    EXPECT_GE(effect.settings.overlayStrength, 0.25f);
    EXPECT_LT(effect.settings.overlayStrength, 0.75f);
    EXPECT_TRUE(effect.paletteSettings.effectStyle == 0 || effect.paletteSettings.effectStyle == 1);

    // Without a photo the randomiser keeps the palette it has.
    effect.paletteSettings.choosePaletteStyle(5);
    // Without a callback the effect has no way to reach a photo. The five colours of the built-in
    // style also stand out from a palette picked from this photo, which has three at most.
    effect.callback = nullptr;
    effect.randomize();
    EXPECT_EQ(effect.paletteSettings.palette.size(), 5u);
    EXPECT_EQ(effect.paletteSettings.palette[0], SxArgbColor(255, 202, 226, 204));
}

TEST(GardenZovuviruEffect, OnlyFullPaletteModeSnapsHues)
{
    GardenZovuviruEffect effect;
    // A pure red hue with green equal to blue, which is what makes the channel checks further down
    // possible.
    effect.paletteSettings.palette = {SxArgbColor(255, 220, 30, 30)};
    effect.settings.overlayStrength = 1.0f;
    // The right half has alpha 200, so a step that resets alpha to 255 would be noticed.
    const SxRef<SxImageRgbaBytes> photo =
        makePhoto(ColourWord::make(255, 40, 160, 90), ColourWord::make(200, 60, 90, 210));
    LayerRenderRequest request;

    // Both strengths must leave the pixels alone, which shows that the mode decides and not a low
    // strength.
    for (float strength : {0.3f, 1.0f})
    {
        SCOPED_TRACE(strength);
        effect.settings.overlayStrength = strength;
        effect.paletteSettings.effectStyle = GardenZovuviruSettings::limitedPalette;
        SxImageRgbaBytes limited(*photo);
        effect.applyPalette(limited, request);
        EXPECT_TRUE(std::equal(limited.pixels, limited.pixels + limited.byteCount(), photo->pixels));
    }

    // The strength is still 1.0 from the last pass of the loop, and the hue checks below depend on
    // that.
    effect.paletteSettings.effectStyle = GardenZovuviruSettings::fullPalette;
    SxImageRgbaBytes full(*photo);
    effect.applyPalette(full, request);
    // At strength 1 both colours take the red's hue: red becomes the largest
    // channel, green and blue equal; alpha stays.
    for (int x : {0, 119})
    {
        const uint32_t p = full.getPixel(x, 10);
        EXPECT_GT(ColourWord::red(p), ColourWord::green(p));
        // One step of difference is allowed for rounding to whole channel values.
        EXPECT_NEAR(ColourWord::green(p), ColourWord::blue(p), 1);
        EXPECT_EQ(ColourWord::alpha(p), ColourWord::alpha(photo->getPixel(x, 10)));
    }

    // Mode and strength still ask for full snapping, so an unchanged image here is due to the
    // empty palette alone.
    effect.paletteSettings.palette.clear();
    SxImageRgbaBytes empty(*photo);
    effect.applyPalette(empty, request);
    EXPECT_TRUE(std::equal(empty.pixels, empty.pixels + empty.byteCount(), photo->pixels));
}

TEST(GardenZovuviruEffect, FinishLaysPaletteStrokesOnlyWithAPalette)
{
    GardenZovuviruEffect effect;
    effect.settings.overlayStrength = 0.75f;
    effect.paletteSettings.effectStyle = GardenZovuviruSettings::fullPalette;
    const SxRef<SxImageRgbaBytes> photo =
        makePhoto(ColourWord::make(255, 128, 128, 128), ColourWord::make(255, 100, 110, 120));
    LayerRenderRequest request;
    request.previewScale = 0.25f;

    SxImageRgbaBytes noPalette(*photo);
    effect.applyArtisticFinish(noPalette, request);
    // Strength and mode are already set for painting, so the missing palette is the one thing that
    // holds the strokes back.
    EXPECT_TRUE(std::equal(noPalette.pixels, noPalette.pixels + noPalette.byteCount(), photo->pixels));

    effect.paletteSettings.choosePaletteStyle(6);
    SxImageRgbaBytes painted(*photo);
    effect.applyArtisticFinish(painted, request);
    // The comparison that follows reads ordinary memory, so it no longer needs the shared context.
    forceReleaseSharedGLContext();
    EXPECT_FALSE(std::equal(painted.pixels, painted.pixels + painted.byteCount(), photo->pixels));
}

TEST(GardenZovuviruEffect, PaintsWithItsPaletteTheSameWayTwice)
{
    auto photo = loadSxImageFromFile(TestEnvironment::sourceDir().getChildFile("samples/astronaut.png"));
    // Stops here if the sample can't be loaded, since the next lines dereference it.
    ASSERT_TRUE(photo);
    SxImageRgbaBytes input(192, 192);
    // The boxes name first and last pixel positions, hence width - 1 and 191: the whole photo is
    // squeezed into the square, whatever its proportions.
    resampleFrom(input, *photo, PixelBox(0.0f, 0.0f, float(photo->width - 1), float(photo->height - 1)),
                 PixelBox(0.0f, 0.0f, 191.0f, 191.0f), ResampleMode::bilinear);

    GardenZovuviruEffect effect;
    // Defaults come first, because they could otherwise overwrite the strength and palette this
    // test relies on.
    effect.settings.setDefaults();
    effect.settings.overlayStrength = 1.0f;
    effect.paletteSettings.choosePaletteStyle(6);
    effect.paletteSettings.effectStyle = GardenZovuviruSettings::fullPalette;
    LayerRenderRequest request;
    request.inputImage = &input;
    // The scale is the input's size relative to 1024 pixels: 192 / 1024 = 0.1875.
    request.previewScale = 192.0f / 1024.0f;

    auto paint = [&]
    {
        effect.render(request);
        EXPECT_TRUE(effect.renderProblems.isEmpty()) << effect.renderProblems.joinIntoString("; ");
        // Returns a copy of the output, so a later render can't change a result that is still to
        // be compared.
        return SxImageRgbaBytes(*effect.getOutputImage());
    };
    const SxImageRgbaBytes first = paint();
    const SxImageRgbaBytes second = paint();
    // Compares the bytes exactly, so any randomness in the painting has to repeat from one render
    // to the next.
    EXPECT_EQ(std::memcmp(first.pixels, second.pixels, first.byteCount()), 0);

    // The palette reaches the painting: without one the same settings paint
    // another picture.
    effect.paletteSettings.palette.clear();
    const SxImageRgbaBytes plain = paint();
    EXPECT_NE(std::memcmp(first.pixels, plain.pixels, first.byteCount()), 0);
}
