#pragma once

#include "imaging/ImageDecodeReport.h"

#include <juce_graphics/juce_graphics.h>

// The framework's PNG format with a decoder that survives damaged files: the
// framework's reader crashes inside libpng's error path on a corrupt chunk.
// Here libpng leaves through longjmp to a failure, the claimed size is
// checked against the limit and against what the remaining bytes could hold
// before the image is allocated, rows are decoded straight into the image,
// and pixel data that end early give no image. Writing is the framework's.
class SafePngImageFormat : public juce::PNGImageFormat, public ReportingImageDecoder
{
public:
    juce::Image decodeImage(juce::InputStream& input) override;
    juce::Image decodeReporting(juce::InputStream& input, ImageDecodeReport& report) override;
};
