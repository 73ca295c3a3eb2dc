// A preset file as the paint harness and the application read it: property
// list text first, a PROP/CPRP file otherwise, then both effects' settings.
#include "effects/painting/GardenZovuviruEffect.h"
#include "effects/painting/ZovuviruEffect.h"
#include "imaging/SxPropertySet.h"
#include "imaging/Utf8Text.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<SxPropertySet> set;
    if (const auto root = parsePlistText(Utf8Text::fromBytes(data, size)))
    {
        set = std::make_unique<SxPropertySet>();
        restoreFromPlistXml(*set, *root);
    }
    if (set == nullptr || set->getAllProperties().size() == 0)
    {
        juce::MemoryInputStream input(data, size, false);
        set = SxPropertySet::loadFromFileStream(input);
    }
    if (set == nullptr)
        return 0;
    static ZovuviruEffect portrait;
    static GardenZovuviruEffect landscape;
    portrait.loadSettings(*set, LayerSettingsOptions());
    landscape.loadSettings(*set, LayerSettingsOptions());
    return 0;
}
