// The layer stack's saved set (nested sets, class names, effect settings,
// layer and sub-layer counts), as property-list text or as a PROP/CPRP file
// (the first byte picks which).
#include "effects/layers/EffectRegistry.h"
#include "effects/layers/HeadlessLayerHost.h"
#include "effects/layers/LayerManager.h"
#include "effects/painting/GardenZovuviruEffect.h"
#include "effects/painting/ZovuviruEffect.h"
#include "imaging/SxPropertySet.h"
#include "imaging/Utf8Text.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The registry keeps the prototypes without owning them.
    static ZovuviruEffect portrait;
    static GardenZovuviruEffect landscape;
    static const bool registered = []
    {
        registerEffectClass(&portrait);
        registerEffectClass(&landscape);
        return true;
    }();
    (void)registered;
    std::unique_ptr<SxPropertySet> set;
    if (data[0] & 1)
    {
        juce::MemoryInputStream input(data + 1, size - 1, false);
        set = SxPropertySet::loadFromFileStream(input);
    }
    else if (const auto root = parsePlistText(Utf8Text::fromBytes(data + 1, size - 1)))
    {
        set = std::make_unique<SxPropertySet>();
        restoreFromPlistXml(*set, *root);
    }
    if (set == nullptr)
        return 0;
    static SxRef<SxImageRgbaBytes> photo = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(8, 6));
    HeadlessLayerHost host;
    host.workingImage = photo.get();
    LayerManager stack;
    stack.callback = &host;
    stack.loadFromPropertySet(*set, &host, LayerSettingsOptions());
    SxPropertySet again;
    stack.saveToPropertySet(again, LayerSettingsOptions());
    return 0;
}
