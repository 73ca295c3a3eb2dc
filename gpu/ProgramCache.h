#pragma once

#include "gpu/GLProgram.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

// Linked programs kept under a key (by default a filter's class name), so that
// the many filters built for the tiles of a render share one program. Programs
// are shared, not owned: a program replaced or removed here stays alive for as
// long as a filter still holds it.
class ProgramCache
{
public:
    ProgramCache() = default;
    virtual ~ProgramCache() = default;

    // The process-wide cache of the filter chain. Never destroyed: its
    // programs live until process exit, when GL must no longer be called.
    static ProgramCache& shared();

    std::shared_ptr<GLProgram> programForKey(const juce::String& key) const;
    // The fragment source stored under the key; empty when absent.
    juce::String sourceForKey(const juce::String& key) const;
    // Replaces an entry with the same key; the new one goes to the end.
    void addProgram(std::shared_ptr<GLProgram> program, const juce::String& key, const juce::String& source);
    // Removes the first entry with the key; the program lives on with its other
    // holders. An absent key is ignored.
    void removeKey(const juce::String& key);
    // True when some entry holds exactly this program.
    bool holds(const GLProgram* program) const;

    int size() const { return int(keys.size()); }

private:
    int indexOf(const juce::String& key) const;

    std::vector<juce::String> keys;
    std::vector<std::shared_ptr<GLProgram>> programs;
    std::vector<juce::String> sources;
};
