#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// Opens the framework's properties files (settings, the crash-report choice,
// the colour history) without letting its XML parser or writer meet text
// they could hang on.
namespace PropertiesFiles
{
struct Damage
{
    bool found = false; // the file could not be read
    juce::File keptAs;  // where it was kept aside; no file when it could not be moved
};

// The properties file, read when its XML text passes the bounded reader, it
// loads, and every value in it would pass the framework's writer (which parses
// each value as XML when it saves). A file that fails is renamed to its name
// followed by ".damaged" (replacing an older one) and an empty set is opened
// in its place; when it cannot be moved the empty set is kept in memory only,
// so the damaged file is never read nor overwritten.
std::unique_ptr<juce::PropertiesFile> open(const juce::File& file, const juce::PropertiesFile::Options& options,
                                           Damage* damage = nullptr);
} // namespace PropertiesFiles
