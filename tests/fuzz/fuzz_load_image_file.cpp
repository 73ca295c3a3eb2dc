// The photo loader on any bytes under any name: the first byte picks the
// file name's ending (so sniffing, the TIFF path by name and the Exif
// orientation step are all reached), the rest is the file.
#include "imaging/SxImageFiles.h"
#include "imaging/SxImageRgbaBytes.h"

#include <tiffio.h>

#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const char* endings[] = {".jpg", ".JPEG", ".png", ".tif", ".TIFF", ".gif", ".jra", ""};
    static const juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                         .getChildFile("fuzz_load_image_file_" + juce::String(getpid()));
    static const bool ready = folder.createDirectory().wasOk();
    (void)ready;
    const juce::File file = folder.getChildFile(juce::String("photo") + endings[data[0] % 8]);
    if (!file.replaceWithData(data + 1, size - 1))
        return 0;
    juce::String reason, warning;
    SxRef<SxImageRgbaBytes> image = loadSxImageFromFile(file, &reason, &warning);
    if (image.get() != nullptr)
        (void)image->getPixel(image->width - 1, image->height - 1);
    else if (reason.isEmpty())
        __builtin_trap(); // every refusal says why
    file.deleteFile();
    return 0;
}
