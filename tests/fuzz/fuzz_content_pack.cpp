// The content-pack reader on arbitrary files: the index, offsets and sizes
// come from the file and must never lead to a read outside it.

#include "imaging/ContentPack.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const juce::File folder = []
    {
        juce::File f = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("zov-fuzz-content-pack");
        f.createDirectory();
        return f;
    }();
    folder.getChildFile("PennaroZovuviru.bin").replaceWithData(data, size);
    setContentPackFolder(folder);
    const int32_t count = getContentPackImageCount("P");
    for (const juce::String& name : getContentPackImageNames("P", true))
    {
        juce::MemoryBlock block;
        loadContentPackData("P", name, block);
        loadContentPackImage("P", name);
    }
    getContentPackOptionData("P", "size");
    if (count < 0)
        std::abort();
    return 0;
}
