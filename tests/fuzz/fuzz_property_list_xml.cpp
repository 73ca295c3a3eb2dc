// The XML property-list reader, with the images stored in it.
#include "imaging/SxPropertySet.h"
#include "imaging/Utf8Text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto root = parsePlistText(Utf8Text::fromBytes(data, size));
    if (root == nullptr)
        return 0;
    SxPropertySet set;
    restoreFromPlistXml(set, *root);
    // Whatever was read must write again.
    if (createPlistXml(set) == nullptr)
        std::abort();
    return 0;
}
