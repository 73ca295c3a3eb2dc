#pragma once

#include "effects/painting/GardenZovuviruSettings.h"
#include "effects/painting/ZovuviruEffect.h"

#include <array>
#include <memory>

class SxLabelFiveColorPickers;
class SxLabelSegmentController;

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
    bool builtInPresetsDue() const override;

    void randomize() override;
    void saveSettings(SxPropertySet& set, const LayerSettingsOptions& options) override;
    void loadSettings(const SxPropertySet& set, const LayerSettingsOptions& options) override;
    void sourceImageChanged(SxImageRgbaBytes* image, bool freshProject) override;

    // In "Full" palette mode with a palette: snapToPaletteHues; otherwise nothing.
    void applyPalette(SxImageRgbaBytes& workingImage, LayerRenderRequest& request) override;
    // Pulls every pixel's hue to the nearest palette hue, mixed in by the
    // palette strength.
    void snapToPaletteHues(SxImageRgbaBytes& image);
    // The landscape finish: palette-coloured strokes overlaid on the working
    // copy, along the directions of the tensor cache. Runs inside the render.
    void applyArtisticFinish(SxImageRgbaBytes& workingImage, LayerRenderRequest& request) override;
    // The palette strokes of the finish follow the stroke directions.
    bool stepsReadStrokeDirections() const override { return true; }

    // A new palette from the full-size photo the application holds; without a
    // photo the palette stays as it is.
    void pickPaletteFromImage();

    // The portrait page without its finish, then the palette controls
    // (GardenZovuviruEffectPanel.cpp).
    void buildControlPanel() override;
    // The palette controls are told apart by identity; every control ends in
    // the portrait handling (undo step, whole-image render).
    void controlChanged(juce::Component* control) override;
    // Also shows the palette in the chips and names the palette style row
    // after the palette mode.
    void updateControls() override;
    void deleteEffectUI() override;

    GardenZovuviruSettings paletteSettings;

    // What the five colour chips are bound to: palette entry k, or the empty
    // colour where the palette is shorter. They live as long as the effect
    // and never move, however the palette shrinks or grows; a colour chosen
    // in a chip goes back into the palette.
    std::array<SxArgbColor, GardenZovuviruSettings::paletteLength> chipColors{};

    // The palette controls of the page; each clears itself when the page goes.
    juce::Component::SafePointer<SxLabelSegmentController> paletteModeSegment;
    juce::Component::SafePointer<SxLabelSegmentController> paletteStyleSegment;
    juce::Component::SafePointer<SxLabelFiveColorPickers> colorPickers;
    juce::Component::SafePointer<juce::Component> randomButton;

private:
    void showPaletteInChips();
    void takePaletteFromChips();
    void namePaletteStyleRow();

    // Drawn over the chips of missing palette entries; they let clicks through.
    std::array<std::unique_ptr<juce::Component>, GardenZovuviruSettings::paletteLength> emptyChipMarks;
};
