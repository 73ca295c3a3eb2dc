// A shared preset file as the preset strip reads its embedded thumbnail and the
// application finds its settings: header, offsets, thumbnail bytes, decode.
#include "imaging/PresetFileHeader.h"
#include "imaging/SxPropertySet.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    juce::MemoryInputStream input(data, size, false);
    const PresetFileHeader header = readPresetFileHeader(input);
    if (header.hasThumbnail() && (header.thumbnailOffset < kPresetVer3HeaderBytes ||
                                  header.thumbnailOffset + header.thumbnailLength != juce::int64(size)))
        __builtin_trap();
    if (header.isBinary() && input.setPosition(header.settingsOffset))
    {
        SxPropertySet set;
        set.readFromStream(input);
    }
    // At the size the strip's hover preview shows it: libjpeg decodes scaled.
    const juce::Image thumbnail = loadPresetThumbnail(input, 300);
    (void)thumbnail;
    return 0;
}
