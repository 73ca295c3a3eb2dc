#pragma once

#include "imaging/EmbeddedResources.h"

#include <juce_core/juce_core.h>

#include <vector>

class Layer;

// The twenty built-in presets of each painting effect: their names and the
// settings files (".pre") the effects install into their preset folders.
// Values are kept as the text the files hold.

struct BuiltInEllipse
{
    const char* x;
    const char* y;
    const char* radiusX;
    const char* radiusY;
    const char* orientation;
};

struct BuiltInPortraitPreset
{
    const char* name;
    const char* mBrushSize;
    const char* brushStyle;
    const char* overlayStrength;
    const char* overlayTextureFileName;
    const char* mVariation;
    const char* canvasDepth;
    const char* saturation;
    const char* bristleDepth;
    const char* bristleStrength;
    const char* canvasStyle;
    const char* artisticEdge;
    const char* numberEllipses;
    std::vector<BuiltInEllipse> ellipses;
};

struct BuiltInLandscapePreset
{
    BuiltInPortraitPreset base; // one ellipse each
    const char* colorPalette;
    const char* effectStyle;
    int colours[5][3]; // red, green, blue; alpha is 255
};

// In alphabetical order of their names, the order they are installed in.
const std::vector<BuiltInPortraitPreset>& builtInPortraitPresets();
const std::vector<BuiltInLandscapePreset>& builtInLandscapePresets();

// The text of a ".pre" file: XML declaration, an empty line, a "plist" with one
// "dict" of "key" and "string" pairs, CRLF line ends, two spaces per level.
juce::String makePresetFileText(const BuiltInPortraitPreset& preset);
juce::String makePresetFileText(const BuiltInLandscapePreset& preset);

// One preset's thumbnail: a 200 x 200 JPEG of the preset's look. The
// thumbnails are rendered by the effects at build time, so they live in a
// generated library of their own, which installs its table at start-up.
struct BuiltInPresetThumbnail
{
    const char* folder; // the effect's preset folder name, "Portrait" or "Landscape"
    const char* name;   // the preset's name
    const unsigned char* data;
    size_t size;
};

// The table stays owned by the caller and must outlive its use; null clears it.
void setBuiltInPresetThumbnails(const BuiltInPresetThumbnail* table, size_t count);
// The installed thumbnail of a preset, or null.
const BuiltInPresetThumbnail* findBuiltInPresetThumbnail(const juce::String& folder, const juce::String& name);

// One file to install: its name ("<preset>.jpg" or "<preset>.pre") and contents.
struct BuiltInPresetFile
{
    juce::String fileName;
    juce::MemoryBlock data;
};

// The files of an effect's presets, in installation order: each preset's
// thumbnail (when one is installed) before its settings file.
std::vector<BuiltInPresetFile> builtInPortraitPresetFiles();
std::vector<BuiltInPresetFile> builtInLandscapePresetFiles();

// Writes the files of the effect's built-in preset table (each thumbnail,
// then its settings file, in table order) that the layer's preset folder
// lacks. A file the user already has under a built-in name is kept. The
// layer's install mark stands while it works. When the mark stood already (an
// install cut short), the hidden ".<file>.<16 hex digits>.part" files that
// install was writing are removed. Nothing else in the folder is, whatever
// its name: a painter's preset may well be called "Portrait Warm_temp2".
// Nothing is written while no table is installed.
void installBuiltInPresetTableFiles(Layer& layer, BuiltInPresetEffect effect);

// Whether a start installs the effect's built-in presets: there is no preset
// folder, or the install mark stands. No file in the folder makes it due, so
// a built-in preset the painter deleted after a finished install stays
// deleted.
bool builtInPresetTableDue(const Layer& layer, BuiltInPresetEffect effect);
