#pragma once

#include "support/TestEnvironment.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// Reading and writing whole files for the tests of the photo readers and writers.
namespace SampleFiles
{
inline juce::File sample(const char* name)
{
    return TestEnvironment::sourceDir().getChildFile("samples").getChildFile(name);
}

inline std::vector<uint8_t> bytesOf(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    const auto* p = static_cast<const uint8_t*>(block.getData());
    return std::vector<uint8_t>(p, p + block.getSize());
}

inline juce::File writeBytes(const juce::File& file, const std::vector<uint8_t>& bytes)
{
    file.replaceWithData(bytes.data(), bytes.size());
    return file;
}
} // namespace SampleFiles
