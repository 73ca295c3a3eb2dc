// The property-list document reader and its getters.
#include "imaging/PlistDocument.h"
#include "imaging/Utf8Text.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PlistDocument document;
    if (!document.parseText(Utf8Text::fromBytes(data, size)))
        return 0;
    // Starts one below the first index and runs to 7, so a short document is also asked for items
    // it does not have.
    for (int i = -1; i < 8; ++i)
    {
        (void)document.getStringAt(i);
        (void)document.getIntegerAt(i);
        (void)document.getFloatAt(i);
        (void)document.getBoolAt(i);
    }
    // The document's own first string becomes a key, so the keyed getters look up text from the
    // input.
    const juce::String first = document.getStringAt(0);
    (void)document.getInteger(first);
    (void)document.getFloat(first);
    (void)document.getBool(first);
    (void)document.getString("key");
    document.addBool("flag", true);
    (void)document.getBool("flag");
    return 0;
}
