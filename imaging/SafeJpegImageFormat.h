#pragma once

#include <juce_graphics/juce_graphics.h>

// The framework's JPEG format with a decoder that survives damaged files.
// The framework's own error handler returns to libjpeg, which then goes on
// with a broken state (a header cut short ends in a division by zero); this
// decoder leaves libjpeg through longjmp on its first error and gives a null
// image. Sizes are checked before any pixel memory is allocated. Writing is
// the framework's.
class SafeJpegImageFormat : public juce::JPEGImageFormat
{
public:
    juce::Image decodeImage(juce::InputStream& input) override;
};
