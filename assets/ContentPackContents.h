#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Everything the program's content pack holds, made from fixed seeds: the
// brush atlases with their frame descriptions, the canvases, the finishing
// textures with their thumbnails and the textures of the texture drivers.
// Entries are stored with a folder part and an extension, as the lookups
// accept both the stored name and the reduced one.

struct ContentPackEntry
{
    juce::String pack;
    juce::String storedName;
    juce::MemoryBlock data;
};

// Makes every entry, in pack order, using up to `threads` threads; the result
// does not depend on the number of threads.
std::vector<ContentPackEntry> makeContentPackEntries(int threads);

// The reduced name of a stored entry name (no folder, no extension).
juce::String reducedEntryName(const juce::String& storedName);
