#pragma once

#include <juce_core/juce_core.h>

// Where the program keeps its files on Linux, standing in for the Windows
// known folders: settings live under $XDG_CONFIG_HOME, everything the program
// makes for itself (presets, caches, exchange files, crash dumps, spill files)
// under $XDG_DATA_HOME. Both fall back to the XDG defaults under $HOME.
namespace UserFolders
{
// The roaming "application data" folder: $XDG_CONFIG_HOME or ~/.config.
juce::File applicationData();

// The "local application data" folder: $XDG_DATA_HOME or ~/.local/share.
juce::File localApplicationData();

// The application's own folder inside applicationData(), named after the
// installed ApplicationIdentity; created on demand.
juce::File applicationFolder();

// The application's own folder inside localApplicationData(); created on demand.
juce::File localApplicationFolder();
} // namespace UserFolders
