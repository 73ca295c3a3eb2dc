#pragma once

#include <juce_core/juce_core.h>

// The framework's memory-block base-64 text: the byte count in decimal, ".",
// then the bytes in six-bit groups from the lowest bits upwards, each written
// as one character of ".", "A"-"Z", "a"-"z", "0"-"9", "+". Images in property
// sets are stored this way.
namespace MemoryBlockText
{
juce::String encode(const void* data, size_t size);

// Decodes text of outside origin. The stated count is never trusted for an
// allocation: the block holds at most the bytes the characters carry (bytes
// the count promises beyond them are absent, as the framework leaves them 0).
// A text without "." or with a count that is not a non-negative number gives
// false and an empty block.
bool decode(const juce::String& text, juce::MemoryBlock& block);
} // namespace MemoryBlockText
