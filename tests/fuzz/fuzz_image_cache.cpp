// The disk image cache and the spill files read back whatever lies in their
// folders: the first byte picks which reader gets the rest as its file.
#include "imaging/ImageCacheFile.h"
#include "imaging/SxImagePersistence.h"
#include "imaging/SxImageRgbaBytes.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static int counter = 0;
    const juce::String key = "fuzz-" + juce::String(++counter);
    if (data[0] & 1)
    {
        const juce::File file = juce::ImageCacheFile::getCacheFile(key);
        if (!file.replaceWithData(data + 1, size - 1))
            return 0;
        const juce::Image image = juce::ImageCacheFile::getFromKey(key);
        if (image.isValid())
            (void)image.getPixelAt(image.getWidth() - 1, image.getHeight() - 1);
        file.deleteFile();
        juce::ImageCacheFile::releaseUnusedImages();
    }
    else
    {
        const juce::File file = getTemporaryFolder().getChildFile(key);
        getTemporaryFolder().createDirectory();
        if (!file.replaceWithData(data + 1, size - 1))
            return 0;
        SxImageRgbaBytes image(2, 2);
        if (readTempFile(image, key, true) && image.width > 0 && image.pixels != nullptr)
            (void)image.getPixel(image.width - 1, image.height - 1);
        file.deleteFile();
    }
    return 0;
}
