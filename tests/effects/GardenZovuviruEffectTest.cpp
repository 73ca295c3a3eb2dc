#include "effects/painting/GardenZovuviruEffect.h"

#include "effects/layers/EffectRegistry.h"
#include "effects/layers/LayerCallback.h"
#include "imaging/SxPropertySet.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// The application frame as the effect sees it: a photo and an undo counter.
class PhotoCallback : public LayerCallback
{
public:
    SxImageRgbaBytes* getWorkingImage() override { return photo.get(); }
    SxImageRgbaBytes* getOriginalImage() override { return photo.get(); }
    void repaintDocument() override {}
    void pushUndoState() override { ++undoPushes; }
    bool activateTool(SxTool*, bool) override { return false; }

    SxRef<SxImageRgbaBytes> photo;
    int undoPushes = 0;
};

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
    for (int i = 0; i < 20; ++i)
    {
        GardenZovuviruEffect effect;
        EXPECT_TRUE(effect.settings.palette.empty());
        EXPECT_EQ(effect.settings.colorPalette, 0);
        EXPECT_EQ(effect.settings.effectStyle, 0);
        EXPECT_GE(effect.overlayStrength, 0.25f);
        EXPECT_LT(effect.overlayStrength, 0.75f);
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
    EXPECT_TRUE(effect.settings.palette.empty());

    frame.photo = makePhoto(ColourWord::make(255, 200, 40, 40), ColourWord::make(255, 40, 60, 200));
    effect.sourceImageChanged(frame.photo.get(), false);
    // The two colours, and perhaps their blend where the resampling meets them.
    ASSERT_GE(effect.settings.palette.size(), 2u);
    ASSERT_LE(effect.settings.palette.size(), 3u);
    const auto first = effect.settings.palette;

    frame.photo = makePhoto(ColourWord::make(255, 30, 200, 30), ColourWord::make(255, 220, 220, 30));
    effect.sourceImageChanged(frame.photo.get(), false);
    EXPECT_EQ(effect.settings.palette, first);

    // Picking again (the "Randomize Colors" button) takes the new photo's colours.
    effect.pickPaletteFromImage();
    ASSERT_GE(effect.settings.palette.size(), 2u);
    EXPECT_NE(effect.settings.palette, first);
    for (const SxArgbColor& c : effect.settings.palette)
        EXPECT_GT(c.green, 150);
}

TEST(GardenZovuviruEffect, SettingsTravelThroughTheRegistryByClassName)
{
    GardenZovuviruEffect prototype;
    registerEffectClass(&prototype);

    GardenZovuviruEffect effect;
    effect.settings.choosePaletteStyle(2);
    effect.settings.effectStyle = 1;
    effect.overlayStrength = 0.625f;
    effect.name = "Evening";
    SxPropertySet set;
    effect.saveSettings(set, {});

    auto loaded = createLayerByClassName("GardenZovuviruEffect");
    ASSERT_NE(loaded, nullptr);
    loaded->loadSettings(set, {});
    auto* garden = dynamic_cast<GardenZovuviruEffect*>(loaded.get());
    ASSERT_NE(garden, nullptr);
    EXPECT_EQ(garden->settings.palette, effect.settings.palette);
    EXPECT_EQ(garden->settings.colorPalette, 2);
    EXPECT_EQ(garden->settings.effectStyle, 1);
    EXPECT_FLOAT_EQ(garden->overlayStrength, 0.625f);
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
    effect.overlayStrength = 0.0f;
    effect.setDefaults();
    EXPECT_GE(effect.settings.palette.size(), 2u);
    EXPECT_LE(effect.settings.palette.size(), 3u);
    EXPECT_GE(effect.overlayStrength, 0.25f);
    EXPECT_LT(effect.overlayStrength, 0.75f);
    EXPECT_TRUE(effect.settings.effectStyle == 0 || effect.settings.effectStyle == 1);

    // Without a photo the randomiser keeps the palette it has.
    effect.settings.choosePaletteStyle(5);
    effect.callback = nullptr;
    effect.randomize();
    EXPECT_EQ(effect.settings.palette.size(), 5u);
    EXPECT_EQ(effect.settings.palette[0], SxArgbColor(255, 202, 226, 204));
}

TEST(GardenZovuviruEffect, OnlyFullPaletteModeSnapsHues)
{
    GardenZovuviruEffect effect;
    effect.settings.palette = {SxArgbColor(255, 220, 30, 30)};
    effect.overlayStrength = 1.0f;
    const SxRef<SxImageRgbaBytes> photo =
        makePhoto(ColourWord::make(255, 40, 160, 90), ColourWord::make(200, 60, 90, 210));
    LayerRenderRequest request;

    for (float strength : {0.3f, 1.0f})
    {
        SCOPED_TRACE(strength);
        effect.overlayStrength = strength;
        effect.settings.effectStyle = GardenZovuviruSettings::limitedPalette;
        SxImageRgbaBytes limited(*photo);
        effect.applyPalette(limited, request);
        EXPECT_TRUE(std::equal(limited.pixels, limited.pixels + limited.byteCount(), photo->pixels));
    }

    effect.settings.effectStyle = GardenZovuviruSettings::fullPalette;
    SxImageRgbaBytes full(*photo);
    effect.applyPalette(full, request);
    // At strength 1 both colours take the red's hue: red becomes the largest
    // channel, green and blue equal; alpha stays.
    for (int x : {0, 119})
    {
        const uint32_t p = full.getPixel(x, 10);
        EXPECT_GT(ColourWord::red(p), ColourWord::green(p));
        EXPECT_NEAR(ColourWord::green(p), ColourWord::blue(p), 1);
        EXPECT_EQ(ColourWord::alpha(p), ColourWord::alpha(photo->getPixel(x, 10)));
    }

    effect.settings.palette.clear();
    SxImageRgbaBytes empty(*photo);
    effect.applyPalette(empty, request);
    EXPECT_TRUE(std::equal(empty.pixels, empty.pixels + empty.byteCount(), photo->pixels));
}
