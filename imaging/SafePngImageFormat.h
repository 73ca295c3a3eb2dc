#pragma once

#include "imaging/ImageDecodeReport.h"

#include <juce_graphics/juce_graphics.h>

// The framework's PNG format with a decoder that survives damaged files: the
// framework's reader crashes inside libpng's error path on a corrupt chunk.
// Here libpng leaves through longjmp to a failure, the claimed size is
// checked against the limit and against what the remaining bytes could hold
// before the image is allocated, rows are decoded straight into the image,
// and pixel data that end early give no image. The decoded image carries the
// photo's resolution ("resX", "resY" from a pHYs chunk) and colour profile
// ("iccProfile" from an iCCP chunk) in its properties, and writing goes
// through the program's one image writer with the resolution the properties
// give (see ImageCodecProperties.h).
class SafePngImageFormat : public juce::PNGImageFormat, public ReportingImageDecoder
{
public:
    juce::Image decodeImage(juce::InputStream& input) override;
    juce::Image decodeReporting(juce::InputStream& input, ImageDecodeReport& report) override;
    bool writeImageToStream(const juce::Image& image, juce::OutputStream& out) override;
};
