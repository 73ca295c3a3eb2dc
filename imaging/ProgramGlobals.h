#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The program's process-wide globals exist before the application object and
// are set up in one fixed order, each later one free to rely on the earlier;
// they are torn down in the reverse order. Globals of higher layers (the GPU
// program cache and shader texts, the effects' registries) cannot be named
// here, so each layer installs the set-up step of its globals into their slot
// before the application's start-up calls createAll().
namespace ProgramGlobals
{
enum class Slot
{
    base64Alphabet,           // constant data
    embeddedImageTable,       // installed by the artwork library
    embeddedResourceRegistry, // filled from the table
    detailEllipses,
    effectPixelBuffer,
    builtInPresetTables,
    programCache,
    shaderTexts,
    sharedRandom, // imaging/SxRandom.h: constructed with seed 0, not marked as seeded
    textureCatalogue,
    effectRegistry,
    subLayerEffectRegistry,
    count
};

// Replaces the set-up (and optional tear-down) step of a slot. Must be called
// before createAll(). Slots without a step of their own need no set-up.
void installStep(Slot slot, std::function<void()> create, std::function<void()> destroy = {});

// Runs every slot's set-up step in slot order, once; later calls do nothing.
void createAll();

// Runs the tear-down steps in reverse slot order, once after createAll().
void destroyAll();

bool isCreated();
} // namespace ProgramGlobals
