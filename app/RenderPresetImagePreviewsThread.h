#pragma once

#include "effects/layers/Layer.h"
#include "effects/layers/LayerCallback.h"
#include "effects/layers/LayerManager.h"
#include "imaging/SxSmartPtr.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <vector>

class GenericAppComponent;
class RenderPresetImagePreviewsThread;

// The private layer stack's frame while previews render: it answers with the
// small source image and ignores every request to show or record anything.
class PresetRenderingLayerCallback : public LayerCallback, public LayerManagerCallback
{
public:
    PresetRenderingLayerCallback(float scale, SxImageRgbaBytes* source) : previewScale(scale), sourceImage(source) {}

    SxImageRgbaBytes* getWorkingImage() override { return sourceImage; }
    SxImageRgbaBytes* getOriginalImage() override { return sourceImage; }
    void repaintDocument() override {}
    void pushUndoState() override {}
    bool activateTool(SxTool*, bool) override { return false; }
    void renderRequested(bool, const PixelBox*) override {}
    void selectionChanged() override {}
    float getPreviewScale() override { return previewScale; }

    float previewScale;
    SxImageRgbaBytes* sourceImage; // not owned
};

// Hands the previews rendered so far to the preset panel, on the message thread.
class RenderPresetImagePreviewsCallbackMessage : public juce::CallbackMessage
{
public:
    RenderPresetImagePreviewsCallbackMessage(RenderPresetImagePreviewsThread* thread, GenericAppComponent* owner);
    void messageCallback() override;

    RenderPresetImagePreviewsThread* thread;
    GenericAppComponent* owner;
};

// Renders a preview of every effect preset the strip shows from a 300 x 300
// cut of the working image, through a private layer stack with a fresh
// instance of the current effect (in layer mode, the preset's stack), and posts the results to the message
// thread as they come. Everything it reads of the main component (the photo,
// the presets, the effect) is copied when it is made, on the message thread.
class RenderPresetImagePreviewsThread : public juce::Thread
{
public:
    // Null when there is nothing to render from (no photo, no effect).
    static std::unique_ptr<RenderPresetImagePreviewsThread> create(GenericAppComponent& owner);
    ~RenderPresetImagePreviewsThread() override;

    void run() override;

    // Takes the previews rendered since the last call with their paths (message thread).
    std::vector<std::pair<juce::File, SxRef<SxImageRgbaBytes>>> takeRenderedPreviews();
    int getPostedMessageCount() const { return postedMessages.get(); }

    // A preset the renderer never renders: a layer preset.
    static bool isLayerPresetPath(const juce::File& preset);

    GenericAppComponent* owner;

private:
    RenderPresetImagePreviewsThread(GenericAppComponent& owner, SxRef<SxImageRgbaBytes> source,
                                    std::unique_ptr<Layer> prototype, juce::Array<juce::File> presets,
                                    std::vector<juce::File> alreadyShown, bool layers);
    // The preset onto the private stack: one fresh instance of the effect with
    // the preset's settings, or (layer mode) the preset's whole stack.
    void loadEffectPreset(LayerManager& stack, PresetRenderingLayerCallback& frame, SxPropertySet& settings);
    void loadLayerPreset(LayerManager& stack, PresetRenderingLayerCallback& frame, SxPropertySet& settings);

    SxRef<SxImageRgbaBytes> source;
    std::unique_ptr<Layer> prototype;
    juce::Array<juce::File> presetPaths;
    std::vector<juce::File> shownPaths;
    bool layerMode = false;
    juce::CriticalSection resultLock;
    std::vector<SxRef<SxImageRgbaBytes>> renderedPreviews;
    std::vector<juce::File> renderedPaths;
    juce::Atomic<int> postedMessages{0};
};
