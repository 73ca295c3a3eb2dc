#pragma once

#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxPropertySet.h"
#include "imaging/SxSmartPtr.h"

#include <juce_core/juce_core.h>

// User preset files. The program writes the "VER3" form: the magic, the
// thumbnail's offset and length (int32, little-endian), the settings as binary
// pairs, then a 400 x 400 JPEG thumbnail to the end of the file. Readers also
// take "VER2" (pairs straight after the magic) and XML property lists (the
// built-in presets); PresetFileHeader.h checks the header against the file.

// The thumbnail of a painting: 400 x 400, the painting scaled (area average)
// to cover the square, centred and cropped, over opaque grey 127. A missing
// or empty painting gives the plain grey square.
SxRef<SxImageRgbaBytes> makePresetThumbnail(const SxImageRgbaBytes* painting);

// What a preset file holds: the settings and the thumbnail of the painting
// they made.
struct PresetContents
{
    SxPropertySet settings;
    SxRef<SxImageRgbaBytes> thumbnail;
};

// The whole "VER3" file: pairs, then the thumbnail as JPEG at quality 0.85.
// False (with a reason) when the thumbnail cannot be encoded.
bool encodePresetFile(const SxPropertySet& settings, const SxImageRgbaBytes& thumbnail, juce::MemoryBlock& file,
                      juce::String& reason);

// How a preset file was read.
enum class PresetReading
{
    whole,    // every pair it announced
    damaged,  // cut short or broken; what was read before is in the set
    tooLarge, // past what a preset may hold; nothing is read
};

// A preset may hold no more pairs, nor bytes of keys, than a settings file
// (PropertiesFiles::maxEntries and maxKeyBytes), and neither may any set
// stored as the text of one of its values (a layer's settings). Presets are
// shared between painters, and the framework finds each pair among all those
// read before it: a preset of 100,000 pairs held the window for over a
// minute. The program's own presets hold a few dozen pairs.
//
// The settings of a preset file of any of the three forms, put in place of
// `settings` (which stay as they are when the file is too large or cannot be
// opened).
PresetReading readPresetFile(const juce::File& file, SxPropertySet& settings);

// The same, for the readers that take what can be read: an empty set when the
// file cannot be read, holds none or is too large.
SxPropertySet readPresetSettings(const juce::File& file);

// A preset name is a file name the user typed: it must not be empty, name a
// folder ("." or ".."), or hold a path separator.
bool isUsablePresetName(const juce::String& name);
