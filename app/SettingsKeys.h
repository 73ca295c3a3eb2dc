#pragma once

#include <juce_core/juce_core.h>

// The keys the program reads or writes in its settings file, so that they
// outlast the keys of others when the file is trimmed to its bounds.
bool isProgramSettingsKey(const juce::String& key);
