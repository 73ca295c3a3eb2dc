// A portrait preset's settings as the effect reads them: ellipse counts and
// radii come from the file and must be bounded before anything uses them.
#include "effects/painting/ZovuviruEffect.h"
#include "imaging/SxPropertySet.h"
#include "imaging/Utf8Text.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto root = parsePlistText(Utf8Text::fromBytes(data, size));
    if (root == nullptr)
        return 0;
    SxPropertySet set;
    restoreFromPlistXml(set, *root);
    static ZovuviruEffect effect;
    effect.loadSettings(set, LayerSettingsOptions());
    const auto ellipses = copyDetailEllipses();
    if (ellipses.size() > size_t(ZovuviruEffect::maximumEllipses))
        __builtin_trap();
    for (const DetailEllipse& e : ellipses)
        if (!(e.radiusX > 0.0f) || !(e.radiusY > 0.0f))
            __builtin_trap();
    SxPropertySet again;
    effect.saveSettings(again, LayerSettingsOptions());
    return 0;
}
