#pragma once

#include "imaging/ImageDecodeReport.h"

#include <juce_graphics/juce_graphics.h>

// The framework's GIF format with a decoder of our own for its first frame:
// the framework's decoder indexes its 256-entry palette with codes of up to
// 12 bits from the file and reads far outside it on a damaged GIF. Here every
// code and index is checked, and sizes are checked (against the limit and
// against what the codes could hold) before allocating.
class SafeGifImageFormat : public juce::GIFImageFormat, public ReportingImageDecoder
{
public:
    juce::Image decodeImage(juce::InputStream& input) override;
    juce::Image decodeReporting(juce::InputStream& input, ImageDecodeReport& report) override;
};
