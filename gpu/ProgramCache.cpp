/*
 * Finds programs and their sources by a linear search over three parallel vectors, in which one
 * index names one entry, so adding and removing must change all three together. Nothing here
 * locks.
 */
#include "gpu/ProgramCache.h"

ProgramCache& ProgramCache::shared()
{
    static ProgramCache* cache = new ProgramCache();
    return *cache;
}

int ProgramCache::indexOf(const juce::String& key) const
{
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key)
            return int(i);
    return -1;
}

std::shared_ptr<GLProgram> ProgramCache::programForKey(const juce::String& key) const
{
    const int index = indexOf(key);
    return index < 0 ? nullptr : programs[size_t(index)];
}

juce::String ProgramCache::sourceForKey(const juce::String& key) const
{
    const int index = indexOf(key);
    return index < 0 ? juce::String() : sources[size_t(index)];
}

// Removing first keeps the keys unique, so a lookup by first match finds the newest program.
void ProgramCache::addProgram(std::shared_ptr<GLProgram> program, const juce::String& key, const juce::String& source)
{
    removeKey(key);
    keys.push_back(key);
    programs.push_back(std::move(program));
    sources.push_back(source);
}

void ProgramCache::removeKey(const juce::String& key)
{
    const int index = indexOf(key);
    if (index < 0)
        return;
    keys.erase(keys.begin() + index);
    programs.erase(programs.begin() + index);
    sources.erase(sources.begin() + index);
}

bool ProgramCache::holds(const GLProgram* program) const
{
    // Compares addresses, so an equal program built separately does not count.
    for (const auto& p : programs)
        if (p.get() == program)
            return true;
    return false;
}
