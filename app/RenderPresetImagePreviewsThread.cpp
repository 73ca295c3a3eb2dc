/*
 * Renders small previews of the current image, one per preset, on a background thread and hands
 * them to the preset list as they finish. create() gathers what the work needs from the interface:
 * a cut of the working image, a fresh instance of the effect layer, the preset files and the ones
 * already shown. run() then loads each remaining preset into a layer stack of its own, renders it,
 * stores the result under resultLock and posts a message. The message's callback collects the
 * stored results and passes them to the list, after comparing its raw pointers with the live
 * objects.
 */
#include "app/RenderPresetImagePreviewsThread.h"

#include "app/GenericAppComponent.h"
#include "app/MainComponentPresetHost.h"
#include "app/PresetFiles.h"
#include "effects/layers/RenderStopped.h"
#include "effects/layers/StaticImageLayer.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageSampling.h"
#include "imaging/SxPropertySet.h"

#include <algorithm>

namespace
{
constexpr int previewSide = 300;

// The top-left previewSide x previewSide pixels of the image (less when it is smaller).
SxRef<SxImageRgbaBytes> cutPreviewSource(const SxImageRgbaBytes& image)
{
    // The crop changes its image in place, so it works on a clone and the working image keeps its
    // size.
    SxRef<SxImageRgbaBytes> cut = image.clone();
    cropInPlace(*cut, PixelBox(0.0f, 0.0f, float(previewSide - 1), float(previewSide - 1)), ResampleMode::bilinear);
    return cut;
}
} // namespace

RenderPresetImagePreviewsCallbackMessage::RenderPresetImagePreviewsCallbackMessage(
    RenderPresetImagePreviewsThread* previewThread, GenericAppComponent* mainComponent)
    : thread(previewThread), owner(mainComponent)
{
}

void RenderPresetImagePreviewsCallbackMessage::messageCallback()
{
    // The thread or its owner may have gone since the message was posted.
    if (getMainComponent() != owner || owner->presetPreviewThread.get() != thread)
        return;
    PresetManager* panel = findPresetManager();
    // Takes whatever has finished so far, so one callback may deliver several previews and a later
    // one find none. Without a panel the results are still taken, and dropped.
    for (auto& [path, image] : thread->takeRenderedPreviews())
        if (panel != nullptr && image.get() != nullptr)
            if (PresetImageList* list = panel->getPresetImageList())
                list->setRenderedPreview(path, *image);
    if (panel != nullptr)
        panel->repaint();
}

// True for a .prel file in any letter case, or for a file directly inside a folder named exactly
// Layer_Presets; folders further up are not looked at.
bool RenderPresetImagePreviewsThread::isLayerPresetPath(const juce::File& preset)
{
    return preset.getFileExtension().equalsIgnoreCase(".prel") ||
           preset.getParentDirectory().getFileName() == "Layer_Presets";
}

// Returns null when there is no working image, effect layer, preset panel or image list. The layer
// mode and both file lists are read once here, so later changes in the interface do not reach a
// running thread.
std::unique_ptr<RenderPresetImagePreviewsThread> RenderPresetImagePreviewsThread::create(GenericAppComponent& owner)
{
    PresetManager* panel = findPresetManager();
    Layer* effect = owner.layerManager != nullptr ? owner.layerManager->getEffectLayer() : nullptr;
    if (owner.getWorkingImage() == nullptr || effect == nullptr || panel == nullptr ||
        panel->getPresetImageList() == nullptr)
        return nullptr;
    PresetImageList& list = *panel->getPresetImageList();
    return std::unique_ptr<RenderPresetImagePreviewsThread>(new RenderPresetImagePreviewsThread(
        owner, cutPreviewSource(*owner.getWorkingImage()), effect->createInstance(), list.collectPresetFiles(),
        list.getRenderedPreviewFiles(), owner.isLayerMode()));
}

RenderPresetImagePreviewsThread::RenderPresetImagePreviewsThread(GenericAppComponent& mainComponent,
                                                                 SxRef<SxImageRgbaBytes> sourceImage,
                                                                 std::unique_ptr<Layer> effectPrototype,
                                                                 juce::Array<juce::File> presets,
                                                                 std::vector<juce::File> alreadyShown, bool layers)
    : juce::Thread({}), owner(&mainComponent), source(std::move(sourceImage)), prototype(std::move(effectPrototype)),
      presetPaths(std::move(presets)), shownPaths(std::move(alreadyShown)), layerMode(layers)
{
}

RenderPresetImagePreviewsThread::~RenderPresetImagePreviewsThread()
{
    // Waits for the preview being rendered.
    stopThread(-1);
}

std::vector<std::pair<juce::File, SxRef<SxImageRgbaBytes>>> RenderPresetImagePreviewsThread::takeRenderedPreviews()
{
    const juce::ScopedLock lock(resultLock);
    std::vector<std::pair<juce::File, SxRef<SxImageRgbaBytes>>> taken;
    // The two vectors run in parallel, so a render that gave no image still has its entry and is
    // skipped here. Both are cleared together to keep the indexes matching.
    for (size_t i = 0; i < renderedPreviews.size(); ++i)
        if (renderedPreviews[i].get() != nullptr)
            taken.emplace_back(renderedPaths[i], std::move(renderedPreviews[i]));
    renderedPreviews.clear();
    renderedPaths.clear();
    return taken;
}

void RenderPresetImagePreviewsThread::loadEffectPreset(LayerManager& stack, PresetRenderingLayerCallback& frame,
                                                       SxPropertySet& settings)
{
    std::unique_ptr<Layer> effect = prototype->createInstance();
    // The raw pointer is taken first because the move into the stack below empties the unique_ptr.
    Layer* layer = effect.get();
    layer->owner = &stack;
    layer->callback = &frame;
    stack.setEffectLayer(std::move(effect), true);
    stack.selectLayer(layer, true);
    layer->setNeedsRender(true);
    // An empty set leaves the new layer with the settings it was created with.
    if (settings.getAllProperties().size() > 0)
    {
        layer->loadSettings(settings, LayerSettingsOptions());
        layer->setNeedsRender(true);
    }
}

void RenderPresetImagePreviewsThread::loadLayerPreset(LayerManager& stack, PresetRenderingLayerCallback& frame,
                                                      SxPropertySet& settings)
{
    // A randomised layer of the current style stands in for a preset that
    // holds no stack; one that does replaces it with its own layers.
    std::unique_ptr<Layer> effect = prototype->createInstance();
    Layer* layer = effect.get();
    layer->owner = &stack;
    layer->callback = &frame;
    layer->randomize();
    stack.appendLayer(std::move(effect));
    stack.selectLayer(layer, true);
    layer->setNeedsRender(true);
    if (settings.getAllProperties().size() > 0)
        stack.loadFromPropertySet(settings, &frame, LayerSettingsOptions());
}

void RenderPresetImagePreviewsThread::run()
{
    // The preview's scale against a 1024-pixel side: a source whose longer side is 300 gives 300 /
    // 1024, about 0.29.
    const float scale = float(std::max(source->width, source->height)) / 1024.0f;
    // Declared before the stack, so it is destroyed after it: the stack and its layers hold this
    // address.
    PresetRenderingLayerCallback frame(scale, source.get());
    // Reports go to the private frame: nothing here may reach the main
    // component from this thread.
    LayerManager stack;
    stack.callback = &frame;

    for (const juce::File& preset : presetPaths)
    {
        if (threadShouldExit())
            break;
        if (isLayerPresetPath(preset) || std::find(shownPaths.begin(), shownPaths.end(), preset) != shownPaths.end())
            continue;
        // The clean-up at the end of a pass stops at one layer, so the base is added when the
        // stack is still empty, as on the first preset rendered.
        if (stack.getLayerCount() == 0)
        {
            auto base = std::make_unique<StaticImageLayer>();
            base->sourceImage = source.get();
            base->owner = &stack;
            base->callback = &frame;
            stack.appendLayer(std::move(base));
        }
        // A preset that is unreadable or too large comes back as an empty set and is still
        // rendered, with the layer as the loader set it up.
        SxPropertySet settings = readPresetSettings(preset);
        if (layerMode)
            loadLayerPreset(stack, frame, settings);
        else
            loadEffectPreset(stack, frame, settings);

        LayerRenderRequest request;
        request.previewScale = scale;
        request.presetPreview = 1;
        stack.setNextRenderRequest(request);
        SxRef<SxImageRgbaBytes> preview;
        try
        {
            preview = stack.renderLayers(nullptr, false, true);
        }
        catch (const RenderStopped&)
        {
            // Stopped halfway through a preview: the strip no longer wants it.
            releaseGpuOfStoppedRender();
            // Leaves the loop, not the method, so the layers are still removed below. Nothing is
            // stored or posted for this preset.
            break;
        }
        // Removes from the top down and keeps the bottom layer for the next preset.
        while (stack.getLayerCount() > 1)
            stack.removeLayer(stack.getLayer(stack.getLayerCount() - 1));

        {
            // Both entries go in under one lock, so takeRenderedPreviews() cannot see an image
            // without its path. The block ends before the message is posted, which releases the
            // lock first.
            const juce::ScopedLock lock(resultLock);
            renderedPreviews.push_back(std::move(preview));
            renderedPaths.push_back(preset);
        }
        if (threadShouldExit())
            break;
        ++postedMessages;
        (new RenderPresetImagePreviewsCallbackMessage(this, owner))->post();
    }
    stack.removeLayers(true, true);
}
