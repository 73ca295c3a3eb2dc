#include "app/MainComponentPresetHost.h"

#include "app/GenericAppComponent.h"
#include "app/GenericAppDocument.h"

bool MainComponentPresetHost::isHostKind(int kind) const
{
    const GenericAppComponent* main = getMainComponent();
    return main != nullptr && main->isHostKind(kind);
}

bool MainComponentPresetHost::isLayerMode() const
{
    const GenericAppComponent* main = getMainComponent();
    return main != nullptr && main->isLayerMode();
}

bool MainComponentPresetHost::rendersPresetPreviews() const
{
    const GenericAppComponent* main = getMainComponent();
    return main != nullptr && main->rendersPresetPreviews();
}

juce::String MainComponentPresetHost::getApplicationName() const
{
    const GenericAppComponent* main = getMainComponent();
    return main != nullptr ? main->getApplicationName() : PresetPanelHost::getApplicationName();
}

void MainComponentPresetHost::showSavePresetDialog()
{
    if (GenericAppComponent* main = getMainComponent())
        main->showSavePresetDialog();
}

std::vector<Layer*> MainComponentPresetHost::getCurrentCategoryEffects()
{
    GenericAppComponent* main = getMainComponent();
    if (main == nullptr || main->getEffectCategories().empty())
        return {};
    return main->getCurrentCategory().effects;
}

Layer* MainComponentPresetHost::getEffectLayer()
{
    GenericAppComponent* main = getMainComponent();
    return main != nullptr && main->layerManager != nullptr ? main->layerManager->getEffectLayer() : nullptr;
}

juce::PropertiesFile* MainComponentPresetHost::getSettings()
{
    GenericAppComponent* main = getMainComponent();
    return main != nullptr ? main->getSettings() : nullptr;
}

bool MainComponentPresetHost::hasWorkingImage()
{
    GenericAppComponent* main = getMainComponent();
    return main != nullptr && main->getWorkingImage() != nullptr;
}

bool MainComponentPresetHost::viewShowsImage()
{
    GenericAppComponent* main = getMainComponent();
    return main != nullptr && main->imageView != nullptr && main->imageView->getImage() != nullptr;
}

juce::LookAndFeel* MainComponentPresetHost::getMainWindowLookAndFeel()
{
    GenericAppComponent* main = getMainComponent();
    return main != nullptr ? &main->getLookAndFeel() : nullptr;
}

void MainComponentPresetHost::presetChosen(const juce::File& preset)
{
    if (GenericAppComponent* main = getMainComponent())
        main->presetChosen(preset);
}

void MainComponentPresetHost::presetListChanged(const juce::File&)
{
    if (GenericAppComponent* main = getMainComponent())
        main->presetListChanged();
}

void MainComponentPresetHost::randomizeEffect()
{
    if (GenericAppComponent* main = getMainComponent())
        main->randomizeEffect();
}

void MainComponentPresetHost::effectChosen(int effectIndex)
{
    if (GenericAppComponent* main = getMainComponent())
        main->effectChosen(effectIndex);
}

juce::StringArray MainComponentPresetHost::getCategoryNames()
{
    juce::StringArray names;
    if (GenericAppComponent* main = getMainComponent())
        for (const EffectCategory& category : main->getEffectCategories())
            names.add(category.name);
    return names;
}

void MainComponentPresetHost::presetCategoryShown(int, int, bool)
{
    if (GenericAppComponent* main = getMainComponent())
    {
        main->stopPresetPreviewThread();
        main->startTimer(3005, 500);
    }
}

MainComponentPresetHost& mainComponentPresetHost()
{
    static MainComponentPresetHost host;
    return host;
}

PresetManagerCallback& mainComponentPresetCallback()
{
    return mainComponentPresetHost();
}

PresetManager* findPresetManager()
{
    GenericAppComponent* main = getMainComponent();
    return main != nullptr ? dynamic_cast<PresetManager*>(main->findChildWithID("presetControlComponent")) : nullptr;
}
