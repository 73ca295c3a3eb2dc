#pragma once

#include "effects/painting/GardenZovuviruSettings.h"
#include "effects/painting/ZovuviruEffect.h"

// The landscape painting effect ("Di Razov Eve"): the portrait effect painting
// with an artist palette of five colours, picked from the photo or taken from
// one of eight built-in palettes. The portrait's finish strength
// ("overlayStrength") is the palette strength here.
class GardenZovuviruEffect : public ZovuviruEffect
{
public:
    GardenZovuviruEffect();
    ~GardenZovuviruEffect() override;

    juce::String getClassName() const override { return "GardenZovuviruEffect"; }
    std::unique_ptr<Layer> createInstance() const override;
    juce::String getDisplayName() const override { return "Di Razov Eve"; }
    juce::String getPresetFolderName() const override { return "Landscape"; }
    bool wantsScrollingPanel() const override { return true; }
    // Writes the twenty built-in presets (thumbnail and settings file each)
    // into the "Landscape" folder, keeping files the user already has there.
    void installBuiltInPresets() override;

    void randomize() override;
    void saveSettings(SxPropertySet& set, const LayerSettingsOptions& options) override;
    void loadSettings(const SxPropertySet& set, const LayerSettingsOptions& options) override;
    void sourceImageChanged(SxImageRgbaBytes* image, bool flag) override;

    // In "Full" palette mode with a palette: snapToPaletteHues; otherwise nothing.
    void applyPalette(SxImageRgbaBytes& workingImage, LayerRenderRequest& request) override;
    // Pulls every pixel's hue to the nearest palette hue, mixed in by the
    // palette strength.
    void snapToPaletteHues(SxImageRgbaBytes& image);
    // The landscape finish: palette-coloured strokes overlaid on the working
    // copy, along the directions of the tensor cache. Runs inside the render.
    void applyArtisticFinish(SxImageRgbaBytes& workingImage, LayerRenderRequest& request) override;

    // A new palette from the full-size photo the application holds; without a
    // photo the palette stays as it is.
    void pickPaletteFromImage();

    GardenZovuviruSettings paletteSettings;
};
