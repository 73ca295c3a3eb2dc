// An image exchange file as a host's plug-in leaves it in the user's data
// folder: header, action block, image record, pixel and mask blocks, then the
// conversions into the program's images and back.
#include "app/HostExchange.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const juce::String path = "/tmp/fuzz_host_exchange." + juce::String(int(getpid())) + ".dat";
    {
        FILE* out = std::fopen(path.toRawUTF8(), "wb");
        if (out == nullptr)
            return 0;
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    HostExchangeImage image;
    ExchangeFile file(path, "r+b");
    if (readHostExchangeImage(file, image, false).isNotEmpty())
        return 0;
    juce::String reason;
    SxRef<SxImageRgbaBytes> photo = hostPixelsToImage(image, reason);
    SxRef<SxImageAlphaByte> mask = photo ? hostSelectionToMask(image, reason) : SxRef<SxImageAlphaByte>();
    if (photo && mask)
    {
        const juce::MemoryBlock back = imageToHostPixels(*photo, image.record);
        if (back.getSize() != 0 && back.getSize() != size_t(image.record.height()) * size_t(image.record.rowBytes))
            __builtin_trap();
        SxRef<SxImageRgbaBytes> painting = photo->clone();
        blendHostSelection(*painting, *photo, *mask);
    }
    return 0;
}
