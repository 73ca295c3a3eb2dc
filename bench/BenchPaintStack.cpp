/*
 * Builds a two-layer stack, photo below and painting effect above, renders it, and supplies the
 * presets and file output that go with it. prepare must succeed before render is called, since it
 * creates the effect, gives it its settings and hands both layers to the manager. Settings are
 * applied in layers: starting values, then the preset, then single overrides, so the later source
 * wins. Presets are read from property-list text, and built-in ones are turned into that text
 * first.
 */
#include "bench/BenchPaintStack.h"

#include "effects/layers/EffectRegistry.h"
#include "effects/layers/StaticImageLayer.h"
#include "effects/painting/BuiltInPresets.h"
#include "effects/painting/GardenZovuviruEffect.h"
#include "effects/painting/ZovuviruEffect.h"
#include "imaging/DetailEllipse.h"
#include "imaging/ImageFileWriter.h"
#include "imaging/SxImagePixelOps.h"

// Both failure returns come before any member is changed, so a false result leaves host, manager
// and effect as they were.
bool BenchPaintStack::prepare(const Setup& setup, juce::String& reason)
{
    if (setup.input == nullptr)
    {
        reason = "there is no photo";
        return false;
    }
    // The prototypes are locals, registered just for the lookup by class name. They are
    // unregistered before either return, so the registry is not left with them once they go out of
    // scope.
    ZovuviruEffect portraitPrototype;
    GardenZovuviruEffect landscapePrototype;
    registerEffectClass(&portraitPrototype);
    registerEffectClass(&landscapePrototype);
    std::unique_ptr<Layer> effectLayer = createLayerByClassName(setup.effectName);
    unregisterLayerClass(&portraitPrototype);
    unregisterLayerClass(&landscapePrototype);
    if (effectLayer == nullptr)
    {
        reason = "there is no effect " + setup.effectName;
        return false;
    }

    host.workingImage = setup.input;
    host.originalImage = setup.photo != nullptr ? setup.photo : setup.input;
    // The plain pointer is taken while effectLayer still owns the object; moving the unique_ptr
    // into the manager later does not move the object itself.
    effect = effectLayer.get();
    effect->callback = &host;
    // As on opening a photo: the detail ellipse, and the landscape palette
    // picked from the photo as loaded.
    effect->sourceImageChanged(setup.input, false);
    if (auto* portrait = dynamic_cast<ZovuviruEffect*>(effect))
        portrait->settings.setDefaults();
    // The portrait's starting values leave no finish, which for the landscape
    // effect is its palette strength: the program always gives it one between
    // 0.25 and 0.75 at random, so the harness starts in the middle of that.
    if (auto* landscape = dynamic_cast<GardenZovuviruEffect*>(effect))
        landscape->settings.overlayStrength = 0.5f;
    const LayerSettingsOptions options;
    if (setup.preset != nullptr)
        effect->loadSettings(*setup.preset, options);
    // The current settings are saved, the named keys replaced as text, and the whole set loaded
    // back. One override thus changes one key and keeps what the preset gave the others.
    if (setup.overrides != nullptr)
    {
        SxPropertySet current;
        effect->saveSettings(current, options);
        const juce::StringPairArray& pairs = setup.overrides->getAllProperties();
        for (int i = 0; i < pairs.size(); ++i)
            current.setStringValue(pairs.getAllKeys()[i], pairs.getAllValues()[i]);
        effect->loadSettings(current, options);
    }
    // After the preset, which may bring ellipses of its own.
    if (!setup.withEllipse)
    {
        const juce::ScopedLock lock(detailEllipsesLock);
        detailEllipses.clear();
    }

    manager.callback = &host;
    manager.fullResolution = setup.fullResolution;
    auto base = std::make_unique<StaticImageLayer>();
    base->sourceImage = setup.input;
    manager.appendLayer(std::move(base));
    manager.appendLayer(std::move(effectLayer));
    return true;
}

SxRef<SxImageRgbaBytes> BenchPaintStack::render()
{
    manager.invalidateAll();
    return manager.renderLayers(nullptr, false, false);
}

std::unique_ptr<SxPropertySet> readPresetText(const juce::String& text)
{
    std::unique_ptr<juce::XmlElement> xml = parsePlistText(text);
    if (xml == nullptr)
        return nullptr;
    auto set = std::make_unique<SxPropertySet>();
    restoreFromPlistXml(*set, *xml);
    return set;
}

// Portrait presets are searched first, so a name present in both tables gives the portrait one.
std::unique_ptr<SxPropertySet> builtInPresetSettings(const juce::String& name)
{
    for (const BuiltInPortraitPreset& p : builtInPortraitPresets())
        if (name == p.name)
            return readPresetText(makePresetFileText(p));
    for (const BuiltInLandscapePreset& p : builtInLandscapePresets())
        if (name == p.base.name)
            return readPresetText(makePresetFileText(p));
    return nullptr;
}

bool writePaintingFile(const SxImageRgbaBytes& image, const juce::File& file, juce::String& reason)
{
    ImageWriteOptions options;
    options.pngCompressionLevel = paintingPngCompressionLevel;
    // An opaque painting is written without a copy. Otherwise a clone is flattened, which leaves
    // the caller's image with its transparency.
    if (!anyPixelTransparent(image))
        return writeImageFile(image, file, options, &reason);
    SxRef<SxImageRgbaBytes> flat = image.clone();
    flattenOntoColour(*flat, ColourWord::make(255, 255, 255, 255));
    return writeImageFile(*flat, file, options, &reason);
}
