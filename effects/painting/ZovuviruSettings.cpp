/*
 * Fills the settings with fixed starting values or random ones, and carries them to and from a
 * property set. save and load meet only through the key strings, so a key renamed in one must be
 * renamed in the other or the value falls back silently. Numbers are taken over as stored, apart
 * from the colour channels, which are clamped. The finish image is held as a bare name without
 * extension, the form used by the default name.
 */
#include "effects/painting/ZovuviruSettings.h"

#include "imaging/ContentPack.h"
#include "imaging/SxPropertySet.h"
#include "imaging/SxRandom.h"

#include <algorithm>

namespace
{
const char* const overlayPack = "Artistic_Overlay";
const char* const defaultOverlay = "Artistic_01";

// Clamps before narrowing: 300 becomes 255 and -5 becomes 0, where a plain cast would wrap 300
// round to 44.
uint8_t colourByte(int value)
{
    return uint8_t(std::clamp(value, 0, 255));
}
} // namespace

void ZovuviruSettings::setDefaults()
{
    artisticEdgeColor = SxArgbColor(255, 255, 255, 255);
    artisticEdge = 0.75f;
    mBrushSize = 0.25f;
    detailBrushSize = 0.15f;
    brushStyle = 1;
    mVariation = 0.125f;
    canvasDepth = 0.25f;
    overlayStyle = 0;
    overlayStrength = 0.0f;
    overlayTextureFileName = defaultOverlay;
    saturation = 0.0f;
    bristleStrength = 0.35f;
    bristleDepth = 0.35f;
    canvasStyle = 0;
}

void ZovuviruSettings::randomize()
{
    // Each line is draw * span + lowest value, so this one gives 0.25 up to 0.60.
    mBrushSize = systemRandomFloat() * 0.35f + 0.25f;
    detailBrushSize = systemRandomFloat() * 0.35f + 0.05f;
    mVariation = systemRandomFloat() * 0.35f + 0.25f;
    canvasDepth = systemRandomFloat() * 0.35f + 0.25f;
    saturation = systemRandomFloat() * 0.35f;
    bristleDepth = systemRandomFloat() * 0.5f + 0.25f;
    bristleStrength = systemRandomFloat() * 0.75f + 0.25f;
    canvasStyle = systemRandomFloat() <= 0.5f ? 1 : 0;
    artisticEdge = systemRandomFloat() * 0.25f + 0.15f;

    const int32_t count = getContentPackImageCount(overlayPack);
    const juce::StringArray names = getContentPackImageNames(overlayPack, false);
    // The smaller of the two counts, so that the index below always lies inside the name list.
    const int32_t usable = std::min(count, int32_t(names.size()));
    if (usable > 0)
    {
        // With 12 usable names a draw of 0.99 gives 11.88, hence index 11; the clamp catches a
        // product that rounds up to 12.
        const int32_t index = std::clamp(int32_t(systemRandomFloat() * float(usable)), 0, usable - 1);
        overlayTextureFileName = names[index];
    }

    // A strength of 0.2 to 0.5 is drawn first and a second draw then decides whether it survives.
    // The image name chosen above is kept even when the strength ends at 0.
    overlayStrength = systemRandomFloat() * 0.3f + 0.2f;
    if (systemRandomFloat() <= 0.7f)
        overlayStrength = 0.0f;
}

void ZovuviruSettings::save(SxPropertySet& set) const
{
    set.setFloatValue("mBrushSize", mBrushSize);
    set.setFloatValue("detailBrushSize", detailBrushSize);
    set.setIntValue("brushStyle", brushStyle);
    set.setIntValue("overlayStyle", overlayStyle);
    set.setFloatValue("overlayStrength", overlayStrength);
    set.setStringValue("overlayTextureFileName", overlayTextureFileName);
    set.setFloatValue("mVariation", mVariation);
    set.setFloatValue("canvasDepth", canvasDepth);
    set.setFloatValue("saturation", saturation);
    set.setFloatValue("bristleDepth", bristleDepth);
    set.setFloatValue("bristleStrength", bristleStrength);
    set.setIntValue("canvasStyle", canvasStyle);
    set.setIntValue("artisticEdgeColor.red", artisticEdgeColor.red);
    set.setIntValue("artisticEdgeColor.green", artisticEdgeColor.green);
    set.setIntValue("artisticEdgeColor.blue", artisticEdgeColor.blue);
    set.setIntValue("artisticEdgeColor.alpha", artisticEdgeColor.alpha);
    set.setFloatValue("artisticEdge", artisticEdge);
}

void ZovuviruSettings::load(const SxPropertySet& set)
{
    // The fallbacks here are not those of setDefaults: without its key the brush style becomes 0,
    // not 1.
    mBrushSize = set.getFloatValue("mBrushSize", 0.0f);
    detailBrushSize = set.getFloatValue("detailBrushSize", 0.15f);
    brushStyle = set.getIntValue("brushStyle", 0);
    overlayStyle = set.getIntValue("overlayStyle", 0);
    overlayStrength = set.getFloatValue("overlayStrength", 0.0f);
    overlayTextureFileName = set.getStringValue("overlayTextureFileName", defaultOverlay);
    mVariation = set.getFloatValue("mVariation", 0.0f);
    canvasDepth = set.getFloatValue("canvasDepth", 0.0f);
    saturation = set.getFloatValue("saturation", 0.0f);
    bristleDepth = set.getFloatValue("bristleDepth", 0.0f);
    bristleStrength = set.getFloatValue("bristleStrength", 0.0f);
    canvasStyle = set.getIntValue("canvasStyle", 0);
    artisticEdgeColor.red = colourByte(set.getIntValue("artisticEdgeColor.red", 0));
    artisticEdgeColor.green = colourByte(set.getIntValue("artisticEdgeColor.green", 0));
    artisticEdgeColor.blue = colourByte(set.getIntValue("artisticEdgeColor.blue", 0));
    artisticEdgeColor.alpha = colourByte(set.getIntValue("artisticEdgeColor.alpha", 0));
    artisticEdge = set.getFloatValue("artisticEdge", 0.0f);

    // Four characters are the dot and three letters, so "Artistic_03.JPG" becomes "Artistic_03"; a
    // name ending in ".jpeg" is kept whole.
    if (overlayTextureFileName.endsWithIgnoreCase(".jpg") || overlayTextureFileName.endsWithIgnoreCase(".png"))
        overlayTextureFileName = overlayTextureFileName.dropLastCharacters(4);
}
