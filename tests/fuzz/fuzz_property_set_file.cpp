// The "PROP" / "CPRP" property-set file reader.
#include "imaging/SxPropertySet.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    juce::MemoryInputStream in(data, size, false);
    // A refusal is a fine answer; only a crash or a sanitizer report is a fault.
    (void)SxPropertySet::loadFromFileStream(in);
    return 0;
}
