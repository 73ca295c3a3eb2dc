// Feeds arbitrary bytes to the JRA raw image reader, directly and through the
// content-based search of the default image formats.
#include "imaging/RAWJuceImageFormat.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        juce::MemoryInputStream input(data, size, false);
        juce::RAWJuceImageFormat format;
        if (format.canUnderstand(input))
        {
            input.setPosition(0);
            const juce::Image image = format.decodeImage(input);
            if (image.isValid())
                (void)image.getPixelAt(image.getWidth() - 1, image.getHeight() - 1);
        }
    }
    {
        juce::MemoryInputStream input(data, size, false);
        (void)loadImageWithDefaultFormats(input);
    }
    return 0;
}
