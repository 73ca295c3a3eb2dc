#include "effects/painting/GardenZovuviruEffect.h"

#include "effects/layers/LayerCallback.h"
#include "effects/painting/PaletteHueSnap.h"
#include "imaging/SxPropertySet.h"

GardenZovuviruEffect::GardenZovuviruEffect()
{
    // The palette stays empty until the first photo, preset or undo state
    // fills it; the strength is always set, so every new effect shows some
    // palette colour once it has one.
    overlayStrength = GardenZovuviruSettings::randomPaletteStrength();
}

GardenZovuviruEffect::~GardenZovuviruEffect() = default;

std::unique_ptr<Layer> GardenZovuviruEffect::createInstance() const
{
    return std::make_unique<GardenZovuviruEffect>();
}

void GardenZovuviruEffect::setDefaults()
{
    overlayStrength = 0.0f;
    randomize();
}

void GardenZovuviruEffect::randomize()
{
    settings.randomize(callback != nullptr ? callback->getOriginalImage() : nullptr);
    overlayStrength = GardenZovuviruSettings::randomPaletteStrength();
    if (getTabCount() > 0 || !tabPages.empty())
        updateControls();
}

void GardenZovuviruEffect::pickPaletteFromImage()
{
    settings.pickPaletteFromImage(callback != nullptr ? callback->getOriginalImage() : nullptr);
}

void GardenZovuviruEffect::saveSettings(SxPropertySet& set, const LayerSettingsOptions& options)
{
    Layer::saveSettings(set, options);
    set.setFloatValue("overlayStrength", overlayStrength);
    settings.saveSettings(set);
}

void GardenZovuviruEffect::loadSettings(const SxPropertySet& set, const LayerSettingsOptions& options)
{
    settings.loadSettings(set);
    overlayStrength = set.getFloatValue("overlayStrength", 0.0f);
    updateControls();
    Layer::loadSettings(set, options);
}

void GardenZovuviruEffect::sourceImageChanged(SxImageRgbaBytes* image, bool flag)
{
    Layer::sourceImageChanged(image, flag);
    // The first photo gives the effect a palette; later photos keep it.
    if (settings.palette.empty())
        pickPaletteFromImage();
}

void GardenZovuviruEffect::applyPalette(SxImageRgbaBytes& workingCopy, const LayerRenderRequest&)
{
    if (settings.effectStyle == GardenZovuviruSettings::fullPalette && !settings.palette.empty())
        snapToPaletteHues(workingCopy);
}

void GardenZovuviruEffect::snapToPaletteHues(SxImageRgbaBytes& image)
{
    ::snapToPaletteHues(image, settings.palette, overlayStrength);
}
