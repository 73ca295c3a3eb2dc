#pragma once

#include "imaging/SxArgbColor.h"

#include <juce_core/juce_core.h>

#include <vector>

// Told which palette the user chose in the palette list: its name (the file
// name without extension) and its colours. The default ignores the choice.
class SxColorPaletteListCallback
{
public:
    virtual ~SxColorPaletteListCallback() = default;
    virtual void paletteChosen(juce::String /*name*/, std::vector<SxArgbColor> /*colors*/) {}
};
