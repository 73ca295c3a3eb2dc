#pragma once

#include "panels/PresetManager.h"
#include "panels/PresetPanelHost.h"

// The preset panel's way to the main component: the host it asks about the
// product, the current effects and the settings, and the callback it reports
// to. Both forward to getMainComponent() while it exists.
class MainComponentPresetHost final : public PresetPanelHost, public PresetManagerCallback
{
public:
    bool isHostKind(int kind) const override;
    bool isLayerMode() const override;
    bool rendersPresetPreviews() const override;
    juce::String getApplicationName() const override;
    void showSavePresetDialog() override;
    std::vector<Layer*> getCurrentCategoryEffects() override;
    Layer* getEffectLayer() override;
    juce::PropertiesFile* getSettings() override;
    bool hasWorkingImage() override;
    bool viewShowsImage() override;
    juce::LookAndFeel* getMainWindowLookAndFeel() override;

    void presetChosen(const juce::File& preset) override;
    void presetListChanged(const juce::File& removed) override;
    void randomizeEffect() override;
    void effectChosen(int effectIndex) override;
    juce::Array<juce::Image> getCategoryIcons() override;
    juce::StringArray getCategoryNames() override;
    void categoryChosen(int categoryIndex, int effectIndex, bool flag) override;
    void categoryChosenByName(const juce::String& name) override;
    void presetCategoryShown(int folderIndex, int effectIndex, bool flag) override;
};

// The one instance; the main component installs it as the preset panel host
// and gives it to the panel as its callback.
MainComponentPresetHost& mainComponentPresetHost();
PresetManagerCallback& mainComponentPresetCallback();

// The main component's preset panel (the child with the ID
// "presetControlComponent"), or null.
PresetManager* findPresetManager();
