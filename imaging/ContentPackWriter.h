#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// Writes content-pack files in the layout the catalogue reads (see
// ContentPack.h): the entries' bytes first, then the index of property sets.
// Version 0 stores the bytes as they are; any higher version stores them
// XORed with a scramble byte, which the reader undoes with the build's byte.
class ContentPackWriter
{
public:
    // Adds an entry to a pack; packs appear in the index in the order in
    // which their first entry was added, entries in the order added.
    void addEntry(const juce::String& pack, const juce::String& storedName, const juce::MemoryBlock& data);

    // A plain-text pair of the index (for example "<pack>_optionData").
    void addOptionText(const juce::String& key, const juce::String& text);

    // Writes the whole file, replacing the target only when every byte was
    // written. Offsets and sizes must stay below 2^31.
    bool writeTo(const juce::File& file, int32_t version, uint8_t scrambleByte) const;

private:
    struct Entry
    {
        juce::String name;
        juce::MemoryBlock data;
    };
    struct Pack
    {
        juce::String name;
        std::vector<Entry> entries;
    };
    std::vector<Pack> packs;
    juce::StringPairArray options;
};
