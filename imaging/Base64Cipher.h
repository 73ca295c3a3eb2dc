#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

// Standard base64 (RFC 4648, with padding) on byte strings, and the routine
// that deciphers the stored shader texts: base64 of the plain text combined
// byte by byte with a repeating key.

// "A"-"Z", "a"-"z", "0"-"9", "+", "/".
extern const char* const base64Alphabet;

// Decodes the leading run of alphabet characters; the first "=" or any other
// character (a blank, a line break) ends the input. A left-over group of k
// characters gives k - 1 bytes. Never fails.
std::string base64Decode(const std::string& text);
std::string base64Encode(const uint8_t* bytes, uint32_t count);

// Deciphered character i = decoded byte i XOR key[i mod key length]; a 0
// result is dropped. The key must not be empty.
juce::String decipherText(juce::String key, juce::String text);
juce::String encipherText(juce::String key, juce::String text);

// The key of this build's stored shader texts (the ZOV_SHADER_KEY setting).
juce::String shaderCipherKey();
