/*
 * Provides the fixtures for layer tests: an effect that leaves its strength in the pixels, a
 * callback that logs what the manager asks for, a photo factory and a ready-made stack. TestStack
 * puts a photo layer at the bottom and the counting effects above it, then hands them to the
 * manager, keeping raw pointers for inspection. Those pointers are valid only as long as the
 * manager holds the layers. RegisteredTestClasses ties registration of the two effect classes to a
 * scope.
 */
#pragma once

#include "effects/layers/EffectRegistry.h"
#include "effects/layers/Layer.h"
#include "effects/layers/LayerManager.h"
#include "effects/layers/StaticImageLayer.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxPropertySet.h"

#include <memory>
#include <vector>

// A test effect that counts its renders. Its output is the input with the
// blue byte of every pixel replaced by its own strength setting, so a stack's
// result shows which layer made it.
class CountingEffect : public Layer
{
public:
    juce::String getClassName() const override { return "CountingEffect"; }
    juce::String getDisplayName() const override { return "Counting"; }
    std::unique_ptr<Layer> createInstance() const override
    {
        auto layer = std::make_unique<CountingEffect>();
        // The tag travels from prototype to instance so a test can see which prototype was used.
        // Strength is not carried over and starts at 7.
        layer->prototypeTag = prototypeTag;
        return layer;
    }

    void render(LayerRenderRequest& request) override
    {
        ++renderCount;
        seenRegions.push_back(request.dirtyRegion);
        seenScale = request.previewScale;
        seenFullResolution = request.fullResolution;
        seenCallerFlag = request.callerFlag;
        seenChangeMask = request.changeMask;
        seenBaseImage = request.baseImage;
        // The base call has to come before the check below, which looks at the output it leaves.
        // The request was recorded earlier, so a render without input or output still counts.
        Layer::render(request);
        if (!outputImage || request.inputImage == nullptr)
            return;
        outputImage->copyPixelsFrom(*request.inputImage);
        for (int y = 0; y < outputImage->height; ++y)
            for (int x = 0; x < outputImage->width; ++x)
            {
                const uint32_t p = outputImage->getPixel(x, y);
                // Blue is the top byte of the pixel word. With strength 1, the photo colour
                // 0x40302010 becomes 0x01302010. The cast comes before the shift to keep it
                // unsigned, and a strength above 255 would lose its upper bits.
                outputImage->setPixel((p & 0x00ffffffu) | (uint32_t(strength) << 24), x, y);
            }
    }

    void saveSettings(SxPropertySet& set, const LayerSettingsOptions& options) override
    {
        Layer::saveSettings(set, options);
        set.setIntValue("strength", strength);
    }

    void loadSettings(const SxPropertySet& set, const LayerSettingsOptions& options) override
    {
        Layer::loadSettings(set, options);
        // The fallback equals the field's initial value, so a set without the key resets the
        // strength.
        strength = set.getIntValue("strength", 7);
        ++loadCount;
    }

    int strength = 7;
    int renderCount = 0;
    int loadCount = 0;
    int prototypeTag = 0;
    std::vector<PixelBox> seenRegions;
    float seenScale = 0.0f;
    uint8_t seenFullResolution = 0;
    uint8_t seenCallerFlag = 0;
    // These two pointers are borrowed from the last request and kept for comparison; the images
    // may be gone by the time they are read.
    SxImageAlphaByte* seenChangeMask = nullptr;
    SxImageRgbaBytes* seenBaseImage = nullptr;
};

// A second class whose name begins like the first one's, to show that names
// are compared whole.
class GardenCountingEffect : public CountingEffect
{
public:
    juce::String getClassName() const override { return "GardenCountingEffect"; }
    std::unique_ptr<Layer> createInstance() const override { return std::make_unique<GardenCountingEffect>(); }
};

// Records what the manager asks of its owner.
class RecordingManagerCallback : public LayerManagerCallback
{
public:
    struct Request
    {
        bool showOverlay;
        bool wholeImage;
        PixelBox region;
    };

    void renderRequested(bool showOverlay, const PixelBox* region) override
    {
        // The box is copied because the pointer belongs to the caller. A null pointer is kept as
        // wholeImage with a default box, so the region means something only when that flag is
        // false.
        requests.push_back({showOverlay, region == nullptr, region != nullptr ? *region : PixelBox()});
    }
    float getPreviewScale() override { return previewScale; }
    void selectionChanged() override { ++selectionChanges; }

    std::vector<Request> requests;
    float previewScale = 2.5f;
    int selectionChanges = 0;
};

inline SxRef<SxImageRgbaBytes> makePhoto(int width, int height, uint32_t colour = 0x40302010u)
{
    auto photo = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(width, height));
    fill(*photo, colour);
    return photo;
}

// A manager with the photo layer and the given number of counting effects
// (strengths 1, 2, ...), its callback set.
struct TestStack
{
    explicit TestStack(int effectCount, int width = 6, int height = 4)
    {
        photo = makePhoto(width, height);
        manager.callback = &managerCallback;
        auto base = std::make_unique<StaticImageLayer>();
        base->sourceImage = photo.get();
        // The raw pointer must be taken before the move below, which leaves base empty. The loop
        // does the same for each effect.
        photoLayer = base.get();
        manager.appendLayer(std::move(base));
        for (int i = 0; i < effectCount; ++i)
        {
            auto effect = std::make_unique<CountingEffect>();
            effect->strength = i + 1;
            effects.push_back(effect.get());
            manager.appendLayer(std::move(effect));
        }
    }

    SxRef<SxImageRgbaBytes> photo;
    // Members are destroyed in reverse order, so the manager, declared later, goes while its
    // callback and the photo still exist. Keep it after both.
    RecordingManagerCallback managerCallback;
    LayerManager manager;
    StaticImageLayer* photoLayer = nullptr;
    std::vector<CountingEffect*> effects;
};

// Registers the test classes for one test and takes them out again.
struct RegisteredTestClasses
{
    RegisteredTestClasses()
    {
        registerEffectClass(&counting);
        registerEffectClass(&garden);
    }
    ~RegisteredTestClasses()
    {
        // The registry was given the addresses of the members. This body runs before they are
        // destroyed, so no registered pointer outlives its object.
        unregisterLayerClass(&counting);
        unregisterLayerClass(&garden);
    }

    CountingEffect counting;
    GardenCountingEffect garden;
};
