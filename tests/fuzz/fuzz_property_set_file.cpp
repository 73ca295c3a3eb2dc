// The "PROP" / "CPRP" property-set file reader.
#include "imaging/SxPropertySet.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    juce::MemoryInputStream in(data, size, false);
    const auto set = SxPropertySet::loadFromFileStream(in);
    return set != nullptr ? 0 : 1;
}
