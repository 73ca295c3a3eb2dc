#pragma once

#include "effects/layers/Layer.h"
#include "effects/painting/GardenZovuviruSettings.h"

// The landscape painting effect, shown as "Di Razov Eve": paints with an
// artist palette of five colours, picked from the photo or taken from one of
// eight built-in palettes. This class holds its settings, defaults, randomiser
// and saved keys; the palette strength is "overlayStrength".
class GardenZovuviruEffect : public Layer
{
public:
    GardenZovuviruEffect();
    ~GardenZovuviruEffect() override;

    juce::String getClassName() const override { return "GardenZovuviruEffect"; }
    std::unique_ptr<Layer> createInstance() const override;
    juce::String getDisplayName() const override { return "Di Razov Eve"; }
    juce::String getPresetFolderName() const override { return "Landscape"; }
    bool wantsScrollingPanel() const override { return true; }

    void setDefaults() override;
    void randomize() override;
    void saveSettings(SxPropertySet& set, const LayerSettingsOptions& options) override;
    void loadSettings(const SxPropertySet& set, const LayerSettingsOptions& options) override;
    void sourceImageChanged(SxImageRgbaBytes* image, bool flag) override;

    // A new palette from the full-size photo the application holds; without a
    // photo the palette stays as it is.
    void pickPaletteFromImage();

    // The palette step the render runs on its working copy before any stroke:
    // in "Full" palette mode with a palette, snapToPaletteHues; otherwise
    // nothing.
    void applyPalette(SxImageRgbaBytes& workingCopy, const LayerRenderRequest& request);
    // Pulls every pixel's hue to the nearest palette hue, mixed in by the
    // palette strength.
    void snapToPaletteHues(SxImageRgbaBytes& image);

    GardenZovuviruSettings settings;
    float overlayStrength = 0.0f; // the palette strength ("Strength")
};
