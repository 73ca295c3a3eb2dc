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

// The folder that holds the running program's file, as the kernel knows it
// (/proc/self/exe), whatever name and working directory the program was
// started with: a launcher or a script that finds it on the PATH passes a bare
// name, from which the framework's own answer would look in the working
// directory. The data shipped beside the program is found from here.
juce::File programFolder();
} // namespace UserFolders
