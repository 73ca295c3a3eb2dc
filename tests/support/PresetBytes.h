#pragma once

#include "imaging/SxPropertySet.h"

#include <juce_core/juce_core.h>

#include <optional>

// A "VER3" preset file's bytes: its header, the settings and the JPEG as its
// thumbnail; storedOffset, when given, is written as the thumbnail's offset
// instead of the true one.
inline juce::MemoryBlock ver3PresetBytes(const SxPropertySet& settings, const juce::MemoryBlock& jpeg,
                                         std::optional<int> storedOffset = {})
{
    juce::MemoryOutputStream out;
    out.write("VER3", 4);
    out.writeInt(0);
    out.writeInt(0);
    settings.writeToStream(out);
    const int offset = int(out.getPosition());
    out.write(jpeg.getData(), jpeg.getSize());
    juce::MemoryBlock bytes = out.getMemoryBlock();
    const int stored = storedOffset.value_or(offset), length = int(jpeg.getSize());
    bytes.copyFrom(&stored, 4, 4);
    bytes.copyFrom(&length, 8, 4);
    return bytes;
}
