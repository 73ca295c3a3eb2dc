#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// The photo's colour profile (ICC), carried into its painting so that the
// painting's RGB numbers mean the same colours as the photo's. Only a
// profile that describes RGB numbers is carried: the painting is always RGB,
// and a CMYK or grey profile on it would make colour-managed software refuse
// or misread it. No colour is converted.
namespace IccProfile
{
// The property of a decoded photo that holds the profile of a PNG (iCCP) or
// TIFF (tag 34675) photo, as a juce::MemoryBlock. A JPEG photo's profile
// stays in its kept APP2 segments.
extern const char* const propertyName;

// True when the bytes hold a whole, sound ICC profile whose data colour
// space is RGB: its stated size is the size given, its header carries the
// profile signature, it is a kind of profile that can be embedded in an
// image (input, display, output or colour space), and its tag table lies
// inside it.
bool describesRgb(const uint8_t* data, size_t size);

// True for an APP2 segment payload that holds a chunk of an ICC profile
// ("ICC_PROFILE\0", its sequence number and the number of chunks).
bool isJpegChunk(int marker, const uint8_t* payload, size_t size);

// The profile that the APP2 chunks among a JPEG's kept segments (as the JPEG
// reader keeps them, see ImageCodecProperties.h) make up, joined by their
// sequence numbers; empty when there are none, or when a chunk is missing,
// repeated, or disagrees with the others on their number.
std::vector<uint8_t> joinJpegChunks(const juce::NamedValueSet& properties);

// The profile of a decoded photo that a painting of it carries: the property
// above, or the JPEG chunks joined; empty unless it describes RGB.
std::vector<uint8_t> rgbProfileOfPhoto(const juce::NamedValueSet& properties);
} // namespace IccProfile
