#pragma once

#include <juce_graphics/juce_graphics.h>

// The framework's PNG format with a decoder that survives damaged files: the
// framework's reader crashes inside libpng's error path on a corrupt chunk,
// so decoding goes through libpng's own simplified reader, which reports
// errors as a result. Sizes are checked before any pixel memory is
// allocated. Writing is the framework's.
class SafePngImageFormat : public juce::PNGImageFormat
{
public:
    juce::Image decodeImage(juce::InputStream& input) override;
};
