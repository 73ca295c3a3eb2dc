#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// Text from bytes of outside origin. The framework's strings assume valid
// UTF-8 and walk past the end of malformed text, so bytes read from files and
// streams pass through here: every malformed sequence becomes U+FFFD.
namespace Utf8Text
{
juce::String fromBytes(const void* data, size_t size);
// True when the bytes up to the first 0 byte are well-formed UTF-8 (the
// rules above): the framework's decoder then reads each character as written.
bool isWellFormed(const char* text);
} // namespace Utf8Text
