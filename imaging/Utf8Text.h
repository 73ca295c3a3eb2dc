#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// Text from bytes of outside origin. The framework's strings assume valid
// UTF-8 and walk past the end of malformed text, so bytes read from files and
// streams pass through here: every malformed sequence becomes U+FFFD.
namespace Utf8Text
{
juce::String fromBytes(const void* data, size_t size);
} // namespace Utf8Text
