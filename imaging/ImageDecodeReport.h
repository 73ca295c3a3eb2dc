#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

// What a decoder of outside image bytes says besides the image: why there is
// none, or what it recovered from. The sentences are for the user.
struct ImageDecodeReport
{
    // Set when no image came back.
    juce::String failure;
    // Set when an image came back from a file with damage the decoder got
    // past (a few bad rows at the bottom of a JPEG); the caller shows it.
    juce::String warning;
};

// Empty for a size the decoders accept; otherwise the sentence saying the
// image is empty or too large, with its size.
juce::String imageSizeProblem(int64_t width, int64_t height);

// A decoder that can say what went wrong. The program's own formats in the
// default list (PNG, JPEG, GIF, JRA) are all of this kind.
class ReportingImageDecoder
{
public:
    virtual ~ReportingImageDecoder() = default;
    virtual juce::Image decodeReporting(juce::InputStream& input, ImageDecodeReport& report) = 0;
};

// Compressed pixel data can expand only so far: a file claiming more pixels
// than its remaining bytes could hold at the format's best ratio is damaged,
// and is refused before the image is allocated.
inline bool couldHoldPixelData(int64_t availableBytes, int64_t decodedBytes, int64_t bestRatio)
{
    return availableBytes > 0 && decodedBytes / bestRatio <= availableBytes;
}
