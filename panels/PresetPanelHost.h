#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class Layer;

// What the preset panel and its thumbnail list need of the main component,
// which sits above the panels: its product switches, its current effects,
// its settings file, whether a photo is loaded and the save dialog. The
// application installs its main component here; tests install their own.
// Modal state, the main component as a parent and quitting come through
// WidgetHost.
class PresetPanelHost
{
public:
    virtual ~PresetPanelHost() = default;

    virtual bool isHostKind(int kind) const
    {
        (void)kind;
        return false;
    }
    virtual bool isLayerMode() const { return false; }
    virtual bool rendersPresetPreviews() const { return false; }
    // Names the application's folder under the data folder.
    virtual juce::String getApplicationName() const;
    virtual void showSavePresetDialog() {}
    // The effects of the current category, in order.
    virtual std::vector<Layer*> getCurrentCategoryEffects() { return {}; }
    // The stack's effect layer.
    virtual Layer* getEffectLayer() { return nullptr; }
    // The settings file; null when there is none (nothing is stored).
    virtual juce::PropertiesFile* getSettings() { return nullptr; }
    // A photo is loaded (the working image exists).
    virtual bool hasWorkingImage() { return false; }
    // The image view shows a picture.
    virtual bool viewShowsImage() { return false; }
    // The main window's look, for the category menu; null for the default.
    virtual juce::LookAndFeel* getMainWindowLookAndFeel() { return nullptr; }

    // Installs the host used from now on (not owned; it must outlive its use).
    // nullptr returns to the built-in default.
    static void install(PresetPanelHost* host);
    // The installed host, or the default; never null.
    static PresetPanelHost& current();
};
