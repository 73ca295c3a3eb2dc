// The layer stack saved and restored as one property set: the layer count, the
// selection, and per layer above the photo its class name and its settings.

#include "effects/layers/EffectRegistry.h"
#include "effects/layers/LayerHost.h"
#include "effects/layers/LayerManager.h"
#include "imaging/SxPropertySet.h"

#include <algorithm>

namespace
{
// A stored count is never followed further than the set could hold: every
// stored layer needs a key of its own, so a larger count is damage.
int boundedCount(const SxPropertySet& set, const juce::String& key)
{
    const int stored = set.getIntValue(key, 0);
    const int keyCount = const_cast<SxPropertySet&>(set).getAllProperties().size() + int(set.childSets.size());
    // With 12 keys and 3 child sets, a stored count of 1000000 becomes 15; a negative count
    // becomes 0.
    return std::clamp(stored, 0, keyCount);
}

// Layer 2 and sub-layer 0 give "2Sub0". The word between the numbers keeps pairs such as 1, 12 and
// 11, 2 apart, which would both read "112" without it.
juce::String subLayerSuffix(int index, int subIndex)
{
    return juce::String(index) + "Sub" + juce::String(subIndex);
}
} // namespace

// The index becomes part of every key, so the reader must count from the same start as the writer:
// whole stacks start at 1, saved selections at 0.
void LayerManager::saveLayerEntry(SxPropertySet& set, Layer& layer, int index, const LayerSettingsOptions& options)
{
    const juce::String number(index);
    set.setStringValue("ClassName" + number, layer.getClassName());

    SxPropertySet settings;
    layer.saveSettings(settings, options);
    // The two forms are read back by different calls, so loading needs the same useChildSets
    // choice as saving.
    if (options.useChildSets != 0)
        set.addChildSet(settings, "EffectDictionary" + number);
    else
        set.storeNestedSet("EffectDictionary" + number, settings);

    set.setIntValue("SubLayerCount" + number, int32_t(layer.subLayers.size()));
    // Goes one level deep: sub-layers of a sub-layer are not written by this loop.
    for (size_t j = 0; j < layer.subLayers.size(); ++j)
    {
        Layer& subLayer = *layer.subLayers[j];
        const juce::String suffix = subLayerSuffix(index, int(j));
        set.setStringValue("SubLayerClassName" + suffix, subLayer.getClassName());
        SxPropertySet subSettings;
        subLayer.saveSettings(subSettings, options);
        // Sub-layer settings are always XML text, also with child sets.
        set.storeNestedSet("SubLayerEffectDictionary" + suffix, subSettings);
    }
}

void LayerManager::readSubLayers(Layer& layer, const SxPropertySet& set, int index, LayerCallback* layerCallback,
                                 const LayerSettingsOptions& options)
{
    const int count = boundedCount(set, "SubLayerCount" + juce::String(index));
    for (int j = 0; j < count; ++j)
    {
        const juce::String suffix = subLayerSuffix(index, j);
        auto subLayer = createLayerByClassName(set.getStringValue("SubLayerClassName" + suffix));
        if (subLayer == nullptr)
            continue;
        subLayer->owner = this;
        subLayer->callback = layerCallback;
        // Owner, callback and parent are in place before loadSettings runs, so the sub-layer
        // already has its links while it loads.
        subLayer->parent = &layer;
        const juce::String key = "SubLayerEffectDictionary" + suffix;
        if (!set.containsKey(key))
            continue; // discarded
        subLayer->loadSettings(set.readNestedSet(key), options);
        subLayer->owner = this;
        // Skipped entries leave no gap; later sub-layers move down into the free position.
        layer.subLayers.push_back(std::move(subLayer));
    }
}

void LayerManager::saveToPropertySet(SxPropertySet& set, const LayerSettingsOptions& options)
{
    // Taking the maximum first keeps the unsigned subtraction from wrapping: an empty stack gives
    // 0, a stack of four gives 3.
    set.setIntValue("LayerCount", int32_t(std::max<size_t>(layers.size(), 1) - 1));
    // Counted with the photo as 0. A selected sub-layer is not recorded here, as getSelectedIndex
    // then gives 0 as well.
    set.setIntValue("SelectedLayer", getSelectedIndex());
    for (size_t i = 1; i < layers.size(); ++i)
        saveLayerEntry(set, *layers[i], int(i), options);
}

// Either reloads one layer in place, which keeps the existing layer objects, or deletes everything
// above the photo and rebuilds it from the set. In the second case, pointers to the old effect
// layers are dead afterwards.
void LayerManager::loadFromPropertySet(const SxPropertySet& set, LayerCallback* layerCallback,
                                       const LayerSettingsOptions& options)
{
    const int selectedLayer = set.getIntValue("SelectedLayer", -1);
    const int layerCount = set.getIntValue("LayerCount", 0);

    // Undo and redo of one layer: when the stored stack has the same shape as
    // the current one, only the layer named by "ActiveUndoLayer" reloads.
    const int undoLayer = set.getIntValue("ActiveUndoLayer", -1);
    // A different selection also counts as a different shape and leads to a full rebuild. The size
    // test comes before the class names are compared, so the loop below cannot index past the
    // stack.
    bool sameShape = options.useChildSets != 0 && layerCount >= 0 && int(layers.size()) == layerCount + 1 &&
                     selectedLayer == getSelectedIndex() && undoLayer >= 0 && undoLayer < int(layers.size());
    for (int i = 1; sameShape && i <= layerCount; ++i)
        sameShape = set.getStringValue("ClassName" + juce::String(i)) == layers[size_t(i)]->getClassName();
    if (sameShape)
    {
        layers[size_t(undoLayer)]->loadSettings(set.getChildSet("EffectDictionary" + juce::String(undoLayer)), options);
        // Here the host decides about the overlay, whereas requestRender, used after a full
        // rebuild, passes true.
        if (callback != nullptr)
            callback->renderRequested(LayerHost::current().showRenderOverlayAfterRestore(), nullptr);
        return;
    }

    removeLayers(false, true);

    const int count = boundedCount(set, "LayerCount");
    for (int i = 1; i <= count; ++i)
    {
        const juce::String number(i);
        auto layer = createLayerByClassName(set.getStringValue("ClassName" + number));
        // A skipped entry shifts the later ones down: if the second of three stored layers cannot
        // be made, the third ends up at index 2.
        if (layer == nullptr)
            continue;
        layer->owner = this;
        layer->callback = layerCallback;
        const SxPropertySet settings = options.useChildSets != 0 ? set.getChildSet("EffectDictionary" + number)
                                                                 : set.readNestedSet("EffectDictionary" + number);
        layer->loadSettings(settings, options);
        layer->owner = this;
        readSubLayers(*layer, set, i, layerCallback, options);
        appendLayer(std::move(layer));
    }

    // A stored selection that no rebuilt layer has (layers skipped, or a damaged
    // file) is not followed: the top layer is selected as for "none stored".
    if (getSelectedLayer() == nullptr && layers.size() >= 2)
    {
        // Reached only if no layer came back selected. With three stored layers, one skipped and 3
        // as the stored selection, the stack has indexes 0 to 2, so the top layer is chosen. A
        // stored 0 or -1 leads there too.
        const bool storedIndexExists = selectedLayer >= 1 && selectedLayer < int(layers.size());
        selectLayer(storedIndexExists ? layers[size_t(selectedLayer)].get() : layers.back().get(), true);
    }

    requestRender(nullptr);
}

// Writes the selected effect layers in the form that appendLayersFromPropertySet reads, without a
// SelectedLayer entry. The photo at index 0 is left out even when selected.
void LayerManager::saveSelectedLayersToPropertySet(SxPropertySet& set)
{
    int selectedAbovePhoto = 0;
    for (size_t i = 1; i < layers.size(); ++i)
        if (layers[i]->isSelected())
            ++selectedAbovePhoto;
    set.setIntValue("LayerCount", selectedAbovePhoto);

    const LayerSettingsOptions options;
    int n = 0;
    for (size_t i = 1; i < layers.size(); ++i)
    {
        Layer& layer = *layers[i];
        if (!layer.isSelected() || !layer.savable)
            continue;
        saveLayerEntry(set, layer, n, options);
        // Advances only for entries that were written, so their key numbers run from 0 without
        // gaps.
        ++n;
    }
}

bool LayerManager::appendLayersFromPropertySet(const SxPropertySet& set, LayerCallback* layerCallback)
{
    const int count = boundedCount(set, "LayerCount");
    const uint32_t above = uint32_t(std::max<size_t>(layers.size(), 1) - 1);
    // Checked before anything is touched. With a limit of 10 and 7 layers above the photo, 4
    // stored layers are refused and 3 are accepted. Stored entries count even if no layer can be
    // made from them later.
    if (LayerHost::current().getMaximumLayerCount() < above + uint32_t(count))
        return false;

    const LayerSettingsOptions options;
    for (int n = 0; n < count; ++n)
    {
        const juce::String number(n);
        auto layer = createLayerByClassName(set.getStringValue("ClassName" + number));
        if (layer == nullptr)
            continue;
        layer->owner = this;
        layer->callback = layerCallback;
        const juce::String key = "EffectDictionary" + number;
        // Without stored settings the layer is still appended as created, but its sub-layers are
        // not read. A sub-layer in the same situation is dropped by readSubLayers.
        if (set.containsKey(key))
        {
            layer->loadSettings(set.readNestedSet(key), options);
            layer->owner = this;
            readSubLayers(*layer, set, n, layerCallback, options);
        }
        appendLayer(std::move(layer));
    }

    if (layers.size() >= 2)
        selectLayer(layers.back().get(), true);
    requestRender(nullptr);
    return true;
}
