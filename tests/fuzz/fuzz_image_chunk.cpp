// The "IMAG" stream chunk reader, tagged and untagged.
#include "imaging/SxImagePersistence.h"
#include "imaging/SxImageRgbaBytes.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The stream uses the input in place (false: no copy), so a sanitizer build can see a read
    // past its end.
    juce::MemoryInputStream in(data, size, false);
    auto image = readSxImageFromStream(in);
    if (image && image->pixels != nullptr)
    {
        // Reading all byteCount() bytes exposes a pixel buffer shorter than the image claims; a
        // refused chunk skips this.
        uint32_t sum = 0;
        for (size_t i = 0; i < image->byteCount(); ++i)
            sum += image->pixels[i];
        (void)sum;
    }
    return 0;
}
