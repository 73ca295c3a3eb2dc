/*
 * Passes the preset panel's questions and reports to the main component, which is looked up again
 * on each call. While there is none, questions get a harmless answer (false, null, an empty list,
 * or the base class's application name) and reports are dropped. One static object serves as both
 * host and callback, so the two accessors at the end hand out the same instance under different
 * types.
 */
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
    // With no categories there is no current one to ask for, so that case ends here with an empty
    // list, just as when the main component is absent.
    if (main == nullptr || main->getEffectCategories().empty())
        return {};
    return main->getCurrentCategory().effects;
}

// Null has three causes: no main component, no layer manager in it yet, or a manager that has no
// effect layer to give. The caller must check before use.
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

// Asks the view for its image, not the main component for its working image, so this can differ
// from hasWorkingImage().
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

// The removed file is not passed on; the main component learns only that the list changed.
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

juce::Array<juce::Image> MainComponentPresetHost::getCategoryIcons()
{
    GenericAppComponent* main = getMainComponent();
    return main != nullptr ? main->getCategoryIcons() : juce::Array<juce::Image>();
}

juce::StringArray MainComponentPresetHost::getCategoryNames()
{
    GenericAppComponent* main = getMainComponent();
    return main != nullptr ? main->getCategoryNames() : juce::StringArray();
}

void MainComponentPresetHost::categoryChosen(int categoryIndex, int effectIndex, bool flag)
{
    if (GenericAppComponent* main = getMainComponent())
        main->categoryChosen(categoryIndex, effectIndex, flag);
}

void MainComponentPresetHost::categoryChosenByName(const juce::String& name)
{
    // A name carries no effect index or flag, so 0 and true stand in for the ones categoryChosen()
    // receives from its caller.
    if (GenericAppComponent* main = getMainComponent())
        main->categoryChosenByName(name, 0, true);
}

void MainComponentPresetHost::presetCategoryShown(int, int, bool)
{
    if (GenericAppComponent* main = getMainComponent())
        main->presetCategoryShown();
}

MainComponentPresetHost& mainComponentPresetHost()
{
    // Built on the first call and kept until the program ends, so references to it may be held
    // without owning it.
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
    // Only direct children are searched. The cast gives null both when no child has the ID and
    // when the child that has it is not a PresetManager.
    return main != nullptr ? dynamic_cast<PresetManager*>(main->findChildWithID("presetControlComponent")) : nullptr;
}
