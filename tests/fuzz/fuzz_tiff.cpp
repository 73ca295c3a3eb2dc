// Feeds arbitrary bytes, as a .tif file, to the photo loader's TIFF path,
// with images under 16 pixels a side giving way as they do for a painting.
#include "imaging/SxImageFiles.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/TiffHandles.h"

#include <tiffio.h>

#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const juce::File file = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                       .getChildFile("fuzz_tiff_" + juce::String(getpid()) + ".tif");
    static const bool quiet = []
    {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)quiet;
    if (!file.replaceWithData(data, size))
        return 0;
    juce::String reason;
    TiffHandles::Image painted;
    SxRef<SxImageRgbaBytes> image = loadSxImageFromTiffFile(file, &reason, &painted, 16);
    if (image.get() != nullptr && image->width > 0)
        (void)image->getPixel(image->width - 1, image->height - 1);
    return 0;
}
