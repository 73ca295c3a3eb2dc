/*
 * Looks an interface image up by name in the embedded data first and on disk last.
 */
#include "widgets/core/SxImages.h"

#include "imaging/EmbeddedResources.h"
#include "imaging/ImageCacheFile.h"

juce::Image loadInterfaceImage(const juce::String& name)
{
    if (name.isEmpty())
        return {};
    const uint8_t* data = nullptr;
    int32_t size = 0;
    if (findEmbeddedImage(name.toRawUTF8(), data, size) || (data = getNamedResource(name.toRawUTF8(), size)) != nullptr)
        return loadImageThroughFrameworkCache(data, size);
    // The path check comes first because juce::File expects an absolute path.
    if (juce::File::isAbsolutePath(name) && juce::File(name).existsAsFile())
        return loadImageThroughFrameworkCache(juce::File(name));
    return {};
}
