// The binary pair stream reader.
#include "imaging/SxPropertySet.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SxPropertySet set;
    juce::MemoryInputStream in(data, size, false);
    set.readFromStream(in);

    // What was read writes and reads back to the same pairs.
    const juce::MemoryBlock written = set.writeToMemory();
    juce::MemoryInputStream again(written, false);
    SxPropertySet back;
    back.readFromStream(again);
    if (back.getAllProperties() != set.getAllProperties())
        std::abort();
    return 0;
}
