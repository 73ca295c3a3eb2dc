#pragma once

#include "imaging/ImageDecodeReport.h"

#include <cstddef>
#include <cstdint>

// One safe image format on its own: any bytes give an image whose last pixel
// can be read, or no image and a reason.
template <typename Format> int fuzzImageDecoder(const uint8_t* data, size_t size)
{
    static Format format;
    juce::MemoryInputStream input(data, size, false);
    ImageDecodeReport report;
    const juce::Image image = format.decodeReporting(input, report);
    if (image.isValid())
        (void)image.getPixelAt(image.getWidth() - 1, image.getHeight() - 1);
    else if (report.failure.isEmpty())
        __builtin_trap(); // every refusal says why
    return 0;
}
