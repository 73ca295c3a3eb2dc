// The landscape effect's settings as a preset or saved document gives them:
// palettes, colour counts and ellipses come from the file.
#include "effects/painting/GardenZovuviruEffect.h"
#include "imaging/SxPropertySet.h"
#include "imaging/Utf8Text.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto root = parsePlistText(Utf8Text::fromBytes(data, size));
    if (root == nullptr)
        return 0;
    SxPropertySet set;
    restoreFromPlistXml(set, *root);
    static GardenZovuviruEffect effect;
    effect.loadSettings(set, LayerSettingsOptions());
    SxPropertySet again;
    effect.saveSettings(again, LayerSettingsOptions());
    return 0;
}
