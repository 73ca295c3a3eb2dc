#pragma once

#include "panels/PresetManager.h"

// The preset folders under <data>/<application>/EffectPresets: every
// sub-folder (not recursive, files ignored), sorted by path ignoring case;
// nothing when the folder is missing.
juce::Array<juce::File> listPresetCategoryFolders();

// The thumbnail list of a preset folder chosen by name, in every mode.
class PresetImageListCategory : public PresetImageList
{
public:
    using PresetImageList::PresetImageList;
    juce::File presetFolderFor(const juce::String& name) override;
};

// The preset panel of products with preset categories: its segments are the
// preset folders on disk ("User Presets" when there is none), not effects.
class PresetManagerCategory : public PresetManager
{
public:
    void selectEffectByName(const juce::String&) override {}
    juce::File getEffectPresetsFolder() override;
    juce::StringArray getEffectNames() override;
    void buildPanel() override;
    void showEffectPresets(int folderIndex) override;
    void segmentSelected(int index, PresetSegmentController* bar, juce::Button* button) override;

    juce::Button* getChangeAppButton() const { return changeAppButton.get(); }
};
