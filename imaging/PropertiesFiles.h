#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// Opens the framework's properties files (settings, the crash-report choice,
// the colour history) without letting its XML parser or writer meet text
// they could hang on.
namespace PropertiesFiles
{
// What is read of a properties file at most: a file past a bound is damaged.
// The framework finds each key it reads among all the keys before it, so its
// reading time grows with the number of pairs times the length of their keys
// (100,000 pairs took over a minute); within these bounds it takes a few
// milliseconds, and they lie far above what the program writes (the settings
// hold a few dozen keys in a few kilobytes, the colour history 108 short ones).
constexpr int maxEntries = 2000;
constexpr juce::int64 maxKeyBytes = 16 * 1024; // all keys together
constexpr juce::int64 maxBytes = 512 * 1024;   // the file, and a compressed one inflated

struct Damage
{
    bool found = false; // the file could not be read
    juce::File keptAs;  // where it was kept aside; no file when it could not be moved
};

// The properties file, read when it is within the bounds of what is read
// (pairs and bytes), its XML text passes the bounded reader or its binary
// form decodes whole, it loads, and every value in it would pass the
// framework's writer (which parses each value as XML when it saves). A file
// that fails is renamed to its name followed by ".damaged" (".damaged-2",
// ... when that name is taken: an earlier copy is never replaced) and an
// empty set is opened in its place; when it cannot be moved the empty set is
// kept in memory only, so the damaged file is never read nor overwritten.
// What the set saves stays within the same bounds: a change that would take
// it past one drops pairs carried over from the file (and only then ones
// set since), so the next open reads what was saved.
std::unique_ptr<juce::PropertiesFile> open(const juce::File& file, const juce::PropertiesFile::Options& options,
                                           Damage* damage = nullptr);
} // namespace PropertiesFiles
