// Feeds arbitrary bytes to the safe JPEG decoder (warnings counted) on its own.
#include "imaging/SafeJpegImageFormat.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SafeJpegImageFormat format;
    juce::MemoryInputStream input(data, size, false);
    ImageDecodeReport report;
    const juce::Image image = format.decodeReporting(input, report);
    if (image.isValid())
        (void)image.getPixelAt(image.getWidth() - 1, image.getHeight() - 1);
    else if (report.failure.isEmpty())
        __builtin_trap(); // every refusal says why
    return 0;
}
