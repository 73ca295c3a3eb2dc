#pragma once

#include <juce_core/juce_core.h>

// Test helpers shared by every test executable.
namespace TestEnvironment
{
// The repository's root, for sample photos and other checked-in files.
juce::File sourceDir();

// A fresh empty folder below the process's own temporary root, removed when
// the process ends.
juce::File makeTempFolder(const juce::String& name);
} // namespace TestEnvironment
