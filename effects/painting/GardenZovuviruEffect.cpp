/*
 * Turns the portrait painting effect into the landscape one by overriding its hooks and adding a
 * palette. The colours, their mode and the chosen built-in style live in paletteSettings, while
 * the palette strength uses the inherited settings.overlayStrength. In a render the palette can
 * act twice: applyPalette shifts hues in full mode, and applyArtisticFinish hands the colours to
 * the stroke painter in either mode. A photo, a loaded preset or a random draw may fill the
 * palette, and both render steps read whatever it holds at that moment.
 */
#include "effects/painting/GardenZovuviruEffect.h"

#include "effects/layers/LayerCallback.h"
#include "effects/painting/BuiltInPresets.h"
#include "effects/painting/LandscapePaletteStrokes.h"
#include "effects/painting/PaletteHueSnap.h"
#include "imaging/SxPropertySet.h"

GardenZovuviruEffect::GardenZovuviruEffect()
{
    // The portrait constructor has set its defaults and random values; the
    // palette stays empty until the first photo, preset or undo state fills
    // it, and the palette strength always lies in 0.25..0.75.
    settings.overlayStrength = GardenZovuviruSettings::randomPaletteStrength();
}

GardenZovuviruEffect::~GardenZovuviruEffect() = default;

std::unique_ptr<Layer> GardenZovuviruEffect::createInstance() const
{
    return std::make_unique<GardenZovuviruEffect>();
}

void GardenZovuviruEffect::installBuiltInPresets()
{
    installBuiltInPresetTableFiles(*this, BuiltInPresetEffect::gardenZovuviru);
}

bool GardenZovuviruEffect::builtInPresetsDue() const
{
    return builtInPresetTableDue(*this, BuiltInPresetEffect::gardenZovuviru);
}

void GardenZovuviruEffect::randomize()
{
    // Without a photo the palette keeps its colours, but the palette mode is still drawn anew.
    paletteSettings.randomize(callback != nullptr ? callback->getOriginalImage() : nullptr);
    ZovuviruEffect::randomize();
    // Replaces the portrait's finish rule: the landscape effect always
    // carries some palette strength.
    settings.overlayStrength = GardenZovuviruSettings::randomPaletteStrength();
    if (!tabPages.empty())
        updateControls();
}

void GardenZovuviruEffect::pickPaletteFromImage()
{
    paletteSettings.pickPaletteFromImage(callback != nullptr ? callback->getOriginalImage() : nullptr);
}

void GardenZovuviruEffect::saveSettings(SxPropertySet& set, const LayerSettingsOptions& options)
{
    ZovuviruEffect::saveSettings(set, options);
    paletteSettings.saveSettings(set);
}

void GardenZovuviruEffect::loadSettings(const SxPropertySet& set, const LayerSettingsOptions& options)
{
    paletteSettings.loadSettings(set);
    ZovuviruEffect::loadSettings(set, options);
}

void GardenZovuviruEffect::sourceImageChanged(SxImageRgbaBytes* image, bool freshProject)
{
    ZovuviruEffect::sourceImageChanged(image, freshProject);
    // The first photo gives the effect a palette; later photos keep it.
    if (paletteSettings.palette.empty())
        pickPaletteFromImage();
}

void GardenZovuviruEffect::applyPalette(SxImageRgbaBytes& workingImage, LayerRenderRequest&)
{
    // Limited mode leaves the hues alone here, so its colours enter only through the strokes of
    // the finish. An empty palette has no hue to snap to.
    if (paletteSettings.effectStyle == GardenZovuviruSettings::fullPalette && !paletteSettings.palette.empty())
        snapToPaletteHues(workingImage);
}

void GardenZovuviruEffect::snapToPaletteHues(SxImageRgbaBytes& image)
{
    ::snapToPaletteHues(image, paletteSettings.palette, settings.overlayStrength);
}

void GardenZovuviruEffect::applyArtisticFinish(SxImageRgbaBytes& workingImage, LayerRenderRequest& request)
{
    PaletteStrokeSettings strokes;
    strokes.palette = paletteSettings.palette;
    strokes.strength = settings.overlayStrength;
    strokes.effectStyle = paletteSettings.effectStyle;
    strokes.variation = settings.mVariation;
    strokes.previewScale = request.previewScale;
    // A failure is recorded rather than returned, so the caller finds it in renderProblems and not
    // in a result value.
    if (!applyPaletteStrokes(workingImage, strokes, &zovuviruTensorCache))
        renderProblems.add("the palette strokes were not applied");
}
