// Effect categories and making an effect current.

#include "app/GenericAppComponent.h"
#include "effects/layers/StaticImageLayer.h"
#include "imaging/SxImageFiles.h"

void GenericAppComponent::registerEffect(std::unique_ptr<Layer> effect)
{
    if (effect == nullptr)
        return;
    if (effectCategories.empty())
    {
        juce::Image icon;
        if (SxRef<SxImageRgbaBytes> image = SxRef<SxImageRgbaBytes>::adopt(loadSxImageByName("icon_png")))
            icon = image->toJuceImage().rescaled(128, 128, juce::Graphics::mediumResamplingQuality);
        addCategory(getApplicationName(), icon);
    }
    effect->callback = this;
    EffectCategory& category = getCurrentCategory();
    category.effects.push_back(effect.get());
    category.heldEffects.push_back(std::move(effect));
}

void GenericAppComponent::addCategory(const juce::String& name, const juce::Image& icon)
{
    effectCategories.emplace_back();
    effectCategories.back().name = name;
    effectCategories.back().icon = icon;
    currentCategoryIndex = int(effectCategories.size()) - 1;
}

EffectCategory& GenericAppComponent::getCurrentCategory()
{
    jassert(!effectCategories.empty());
    return effectCategories[size_t(juce::jlimit(0, int(effectCategories.size()) - 1, currentCategoryIndex))];
}

std::unique_ptr<Layer> GenericAppComponent::takeEffectPrototype(Layer* effect)
{
    for (EffectCategory& category : effectCategories)
        for (size_t i = 0; i < category.effects.size(); ++i)
            if (category.effects[i] == effect)
                return std::move(category.heldEffects[i]);
    return nullptr;
}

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
        holdEffectPrototype(layerManager->setEffectLayer(std::move(prototype), false));
        layerManager->selectLayer(effect, true);
    }
    effect->setNeedsRender(true);
    layerManager->invalidateFrom(effect, notify);
    return effect;
}

void GenericAppComponent::showEffect(int index, bool notify)
{
    if (!dynamic_cast<StaticImageLayer*>(layerManager->getLayer(0)) || effectCategories.empty())
        return;
    EffectCategory& category = getCurrentCategory();
    if (index < 0 || index >= int(category.effects.size()))
        return;
    Layer* effect = category.effects[size_t(index)];
    if (!isLayerMode() && layerManager->getEffectLayer() == effect)
        return;

    Layer* outgoing = isLayerMode() ? layerManager->getSelectedLayer() : layerManager->getEffectLayer();
    if (outgoing != nullptr)
        outgoing->deleteEffectUI();
    for (EffectCategory& each : effectCategories)
        for (Layer* prototype : each.effects)
            prototype->releaseBuffers();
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
    if (actionDataSize != 0)
        return;
    shown->layerActivated();
    // From here the main interface builds the effect's control panel.
}
