#pragma once

#include <juce_core/juce_core.h>

// The keys the program reads or writes in its settings file, so that they
// outlast the keys of others when the file is trimmed to its bounds.
bool isProgramSettingsKey(const juce::String& key);

// A file's path as the settings hold it: the path itself when its bytes are
// UTF-8, and otherwise (a name from an old archive or a copying tool that is
// not UTF-8) a "file://" URI whose escapes keep every byte, since the file
// holds text only. Stored paths are absolute, so a stored path never starts
// with "file://" itself.
juce::String settingsTextOfPath(const juce::File& file);

// The file that settingsTextOfPath's text names, its bytes as they were; no
// file for text that is neither an absolute path nor such a URI.
juce::File pathFromSettingsText(const juce::String& text);
