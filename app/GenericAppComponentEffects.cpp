// Effect categories and making an effect current.

#include "app/GenericAppComponent.h"
#include "app/GenericAppDocument.h"
#include "effects/layers/StaticImageLayer.h"
#include "effects/layers/SxTool.h"
#include "imaging/SxImageBridge.h"
#include "imaging/SxImageFiles.h"
#include "panels/PresetManager.h"
#include "widgets/core/SxColorComponent.h"
#include "widgets/core/SxLabel.h"
#include "widgets/core/SxMainTabComponent.h"
#include "widgets/core/SxMainTabController.h"
#include "widgets/core/SxTabSegmentController.h"
#include "widgets/core/SxToolTabController.h"

// Keeps the effect prototypes by category and puts one of them, or an instance of one, into the
// layer stack. A category lists a prototype twice at the same index: a raw pointer in effects,
// which stays as its identity, and the owning slot in heldEffects, which is null while the
// prototype sits in the stack. Outside layer mode the prototype itself moves into the stack and
// the replaced one returns to its slot; in layer mode a fresh instance is appended instead.
// showEffect then has the control panel and tool options built, and tools standing on old options
// are let go before those are deleted.
void GenericAppComponent::registerEffect(std::unique_ptr<Layer> effect)
{
    if (effect == nullptr)
        return;
    // getCurrentCategory needs at least one category, so an effect registered before any
    // addCategory call gets a default one named after the application.
    if (effectCategories.empty())
    {
        juce::Image icon;
        if (SxRef<SxImageRgbaBytes> image = loadSxImageByName("icon_png"))
            icon = toJuceImage(*image).rescaled(128, 128, juce::Graphics::mediumResamplingQuality);
        addCategory(getApplicationName(), icon);
    }
    effect->callback = this;
    EffectCategory& category = getCurrentCategory();
    // The raw pointer is stored before the move empties effect. Both lists grow together, which
    // keeps their indices equal for takeEffectPrototype and holdEffectPrototype.
    category.effects.push_back(effect.get());
    category.heldEffects.push_back(std::move(effect));
}

// The new category becomes current, so the effects registered next land in it. After a third
// category is added the index is 2.
void GenericAppComponent::addCategory(const juce::String& name, const juce::Image& icon)
{
    effectCategories.emplace_back();
    effectCategories.back().name = name;
    effectCategories.back().icon = icon;
    currentCategoryIndex = int(effectCategories.size()) - 1;
}

// The list must not be empty. The index is clamped into it: with three categories, 7 gives the
// last one and -1 the first.
EffectCategory& GenericAppComponent::getCurrentCategory()
{
    jassert(!effectCategories.empty());
    return effectCategories[size_t(juce::jlimit(0, int(effectCategories.size()) - 1, currentCategoryIndex))];
}

// Hands over ownership and leaves a null slot behind, while the raw pointer stays listed so that
// the prototype can find its way back. Returns null for an unknown layer and for a prototype that
// is already out.
std::unique_ptr<Layer> GenericAppComponent::takeEffectPrototype(Layer* effect)
{
    for (EffectCategory& category : effectCategories)
        for (size_t i = 0; i < category.effects.size(); ++i)
            if (category.effects[i] == effect)
                return std::move(category.heldEffects[i]);
    return nullptr;
}

// Finds the slot by the raw pointer that takeEffectPrototype left in place. Ownership ends here,
// so a layer that matches no slot is deleted on return.
void GenericAppComponent::holdEffectPrototype(std::unique_ptr<Layer> effect)
{
    for (EffectCategory& category : effectCategories)
        for (size_t i = 0; i < category.effects.size(); ++i)
            if (category.effects[i] == effect.get())
            {
                category.heldEffects[i] = std::move(effect);
                return;
            }
    // A layer that is no prototype of ours is not kept (layer mode instances).
}

// Puts an effect into the stack without building its panel or touching the active tool. The caller
// must go on with the returned pointer: in layer mode it is the new instance, not the prototype
// passed in.
Layer* GenericAppComponent::installEffectLayer(Layer* effect, bool notify)
{
    if (effect == nullptr)
        return nullptr;
    if (isLayerMode())
    {
        std::unique_ptr<Layer> instance = effect->createInstance();
        instance->randomize();
        instance->callback = this;
        instance->sourceImageChanged(workingImage.get(), false);
        // The raw pointer is taken before the move gives the instance to the layer manager.
        effect = instance.get();
        layerManager->appendLayer(std::move(instance));
    }
    else if (layerManager->getEffectLayer() != effect)
    {
        // The prototype itself goes into the stack; the one it replaces is
        // kept for later, not deleted.
        effect->owner = layerManager.get();
        effect->callback = this;
        std::unique_ptr<Layer> prototype = takeEffectPrototype(effect);
        if (prototype == nullptr)
            return nullptr;
        // setEffectLayer returns the layer it replaced, and that one goes straight back to its
        // slot. Dropping the result would delete a prototype that its category still lists.
        holdEffectPrototype(layerManager->setEffectLayer(std::move(prototype), false));
        layerManager->selectLayer(effect, true);
    }
    // This also runs when the effect was already current, so asking for the same effect again
    // still renders it anew.
    effect->setNeedsRender(true);
    layerManager->invalidateFrom(effect, notify);
    return effect;
}

// Does nothing unless the bottom layer is a StaticImageLayer and the index lies in the current
// category.
void GenericAppComponent::showEffect(int index, bool notify)
{
    if (!dynamic_cast<StaticImageLayer*>(layerManager->getLayer(0)) || effectCategories.empty())
        return;
    EffectCategory& category = getCurrentCategory();
    if (index < 0 || index >= int(category.effects.size()))
        return;
    Layer* effect = category.effects[size_t(index)];
    // Outside layer mode a second request for the current effect changes nothing. In layer mode
    // each request appends another instance.
    if (!isLayerMode() && layerManager->getEffectLayer() == effect)
        return;

    // The outgoing layer gives up its controls while it is still in the stack, before the
    // selection or the effect layer changes.
    Layer* outgoing = isLayerMode() ? layerManager->getSelectedLayer() : layerManager->getEffectLayer();
    if (outgoing != nullptr)
        outgoing->deleteEffectUI();
    for (EffectCategory& each : effectCategories)
        for (Layer* prototype : each.effects)
            prototype->releaseBuffers();
    // activateTool asks the stack's current layer for permission, so this must come before the new
    // layer takes that place.
    activateTool(nullptr, false);

    Layer* shown = nullptr;
    if (isLayerMode())
    {
        std::unique_ptr<Layer> instance = effect->createInstance();
        instance->randomize();
        instance->callback = this;
        instance->sourceImageChanged(workingImage.get(), false);
        shown = instance.get();
        layerManager->appendLayer(std::move(instance));
    }
    else
    {
        effect->owner = layerManager.get();
        effect->callback = this;
        std::unique_ptr<Layer> prototype = takeEffectPrototype(effect);
        if (prototype == nullptr)
            return;
        holdEffectPrototype(layerManager->setEffectLayer(std::move(prototype), false));
        shown = effect;
    }
    layerManager->selectLayer(shown, true);
    shown->setNeedsRender(true);
    layerManager->invalidateFrom(shown, notify);
    // A nonzero size means that a stored action is being replayed, which needs the layer in the
    // stack but no panel.
    if (actionDataSize != 0)
        return;
    shown->layerActivated();
    buildEffectPanel(shown);
}

void GenericAppComponent::buildEffectPanel(Layer* layer)
{
    if (effectControlComponent == nullptr)
        return;
    if (mainTabController == nullptr)
    {
        mainTabController = new SxMainTabController();
        effectControlComponent->addAndMakeVisible(mainTabController);
        effectControlComponent->setComponentID("effectControlComponent");
        SxBounds::apply(*mainTabController, "0, 30, left + parent.width, top + parent.height");
        mainTabController->tabStrip = effectTabStrip;
        if (effectTabStrip != nullptr)
            effectTabStrip->owner = mainTabController;
    }
    // The cast gives null for a layer that is no SxTabLayer, which also clears the pointer to the
    // previous layer.
    mainTabController->currentLayer = dynamic_cast<SxTabLayer*>(layer);
    mainTabController->clearPages();
    if (effectTitleLabel != nullptr)
        effectTitleLabel->setText(isLayerMode() ? "ADJUST : " + layer->getDisplayName() : layer->getDisplayName(),
                                  juce::dontSendNotification);

    // The layer must build its panel before its tab components are read, and the pages must be in
    // before the tabs are laid out and one is selected.
    layer->buildControlPanel();
    for (juce::Component* page : layer->getTabComponents())
        if (auto* tabPage = dynamic_cast<SxMainTabComponent*>(page))
            mainTabController->addPage(tabPage);
    mainTabController->layoutTabs();
    mainTabController->selectPage(layer->getSelectedTab(), false);

    if (presetPanel != nullptr)
        presetPanel->selectEffectByName(layer->getDisplayName());

    // This top bar keeps the tool bar in view for its tool strip, so the options are renewed but
    // not placed here. Otherwise placeToolOptions shows the bar only for a layer that has options.
    if (usesAlternateTopBar())
    {
        (void)renewToolOptions(*layer);
        placeSubToolBar(true);
        if (toolTabController != nullptr)
            toolTabController->rebuildToolStrip(true, true);
    }
    else
        placeToolOptions(layer);

    if (isLayerMode() && layerPanel != nullptr)
        layerPanel->update();
    layer->controlPanelShown();
}

// With the top bar 33 high, the shown bar spans 33 to 63. Hidden, it starts at 33 - 30 = 3 and
// ends at 33, level with the top bar.
void GenericAppComponent::placeSubToolBar(bool shown)
{
    if (subToolBarComp == nullptr || subToolInsideControlComponent == nullptr || topBar == nullptr)
        return;
    SxBounds::apply(*subToolBarComp,
                    shown ? "0, " + juce::String(topBar->getHeight()) + ", effectControlComponent.left, top+30"
                          : juce::String("0, topBar.bottom - 30, effectControlComponent.left, top+30"));
    subToolBarComp->setVisible(shown);
    subToolInsideControlComponent->setVisible(shown);
}

void GenericAppComponent::placeToolOptions(Layer* layer)
{
    if (subToolInsideControlComponent == nullptr)
        return;
    juce::Component* options = renewToolOptions(*layer);
    if (options == nullptr)
    {
        placeSubToolBar(false);
        return;
    }
    placeSubToolBar(true);
    subToolInsideControlComponent->addAndMakeVisible(options);
    const int width = options->getWidth();
    // Centres the options at their own width: 300 wide in a parent of 800, they start at 400 - 150
    // = 250.
    SxBounds::apply(*options, "((parent.width / 2) - " + juce::String(width / 2) + "), 0, left + " +
                                  juce::String(width) + ", top+parent.height");
}

// The returned pointer is owned by toolOptions and is valid only until the next renewal or drop.
juce::Component* GenericAppComponent::renewToolOptions(Layer& layer)
{
    dropToolOptions();
    toolOptions.reset(layer.createToolOptions());
    return toolOptions.get();
}

// Clears the pointers to tools on the options before deleting them, first the active tool, then
// those the layers remember.
void GenericAppComponent::dropToolOptions()
{
    if (toolOptions == nullptr)
        return;
    // The test walks up the tool's parents, so it finds tools nested at any depth, but it works
    // only while the options still exist.
    const auto onOptions = [this](const SxTool* tool) { return tool != nullptr && toolOptions->isParentOf(tool); };
    if (onOptions(activeTool))
    {
        activateTool(nullptr, false);
        // A layer that refuses the switch does not keep a pointer to a deleted tool.
        if (onOptions(activeTool))
        {
            if (imageView != nullptr && imageView->getCurrentTool() == activeTool)
                imageView->setCurrentTool(nullptr);
            activeTool = nullptr;
        }
    }
    if (layerManager != nullptr)
        for (int i = 0; i < layerManager->getLayerCount(); ++i)
            if (Layer* layer = layerManager->getLayer(i); layer != nullptr && onOptions(layer->activeTool))
                layer->activeTool = nullptr;
    toolOptions.reset();
}

juce::Array<juce::Image> GenericAppComponent::getCategoryIcons()
{
    juce::Array<juce::Image> icons;
    for (const EffectCategory& category : effectCategories)
        icons.add(category.icon);
    return icons;
}

// Names and icons come in the order of effectCategories, so a position in either list is the index
// that categoryChosen expects.
juce::StringArray GenericAppComponent::getCategoryNames()
{
    juce::StringArray names;
    for (const EffectCategory& category : effectCategories)
        names.add(category.name);
    return names;
}

// Choosing the category that is already current returns at once, so effectIndex is then ignored as
// well.
void GenericAppComponent::categoryChosen(int categoryIndex, int effectIndex, bool notify)
{
    // An index outside the list would make a category current that does not exist.
    if (categoryIndex == currentCategoryIndex || categoryIndex < 0 || categoryIndex >= int(effectCategories.size()))
        return;
    currentCategoryIndex = categoryIndex;
    if (settings != nullptr)
        settings->setValue("LastCategory", categoryIndex);
    if (presetPanel != nullptr)
    {
        // The panel gets the new category's effects before showEffect runs, because
        // buildEffectPanel selects the effect in it by name.
        presetPanel->setTitleText(getCurrentCategory().name);
        presetPanel->rebuildEffectSegments();
    }
    showEffect(effectIndex, notify);
}

// Case is ignored and the first match wins. An unknown name falls back to category 0.
void GenericAppComponent::categoryChosenByName(const juce::String& name, int effectIndex, bool notify)
{
    int index = 0;
    for (int i = 0; i < int(effectCategories.size()); ++i)
        if (effectCategories[size_t(i)].name.equalsIgnoreCase(name))
        {
            index = i;
            break;
        }
    categoryChosen(index, effectIndex, notify);
}

void GenericAppComponent::presetCategoryShown()
{
    stopPresetPreviewThread();
    // Starting the timer again begins its 500 ms afresh, so quick changes of category put its tick
    // off.
    startTimer(3005, 500);
}
