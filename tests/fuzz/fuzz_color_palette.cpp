// Colour palette files as a user's folder may hold them: any text, read as
// the palette's property list.
#include "addons/colour/ColorPaletteFiles.h"
#include "imaging/Utf8Text.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    bool readable = false;
    const std::vector<uint32_t> colours = ColorPalettes::readPaletteText(Utf8Text::fromBytes(data, size), &readable);
    // Whatever count the file claims, the list stays within the cap.
    if (colours.size() > size_t(ColorPalettes::maximumColours) || (!readable && !colours.empty()))
        __builtin_trap();
    return 0;
}
