#pragma once

#include <juce_core/juce_core.h>

// Test helpers shared by every test executable.
namespace TestEnvironment
{
// Gives the process its own temporary XDG folders and the tests' application
// identity; returns the root folder, for the caller to remove at the end.
juce::File setUpPrivateFolders();

// The repository's root, for sample photos and other checked-in files.
juce::File sourceDir();

// A fresh empty folder below the process's own temporary root, removed when
// the process ends.
juce::File makeTempFolder(const juce::String& name);
} // namespace TestEnvironment
