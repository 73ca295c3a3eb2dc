// Saved hand-tint strokes, as presets and undo snapshots hold them: the
// nested property list with its mask colours and the diameter block. The
// first byte picks the form: the bytes as the property-list text itself, or
// as the raw diameter block of an otherwise valid stroke.
#include "addons/addons/SxHandTintStroke.h"
#include "imaging/MemoryBlockText.h"
#include "imaging/SxPropertySet.h"
#include "imaging/Utf8Text.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    SxPropertySet set;
    if ((data[0] & 1) != 0)
    {
        SxPropertySet nested;
        nested.setIntValue("count", int(data[0]) << 20);
        nested.setStringValue("colorMaskColor0.red", "7");
        nested.setStringValue("brushDiameterList", MemoryBlockText::encode(data + 1, size - 1));
        set.storeNestedSet("stroke", nested);
    }
    else
        set.setStringValue("stroke", Utf8Text::fromBytes(data + 1, size - 1));

    SxHandTintStroke stroke;
    stroke.loadFromPropertySet(set, "stroke");
    // Every colour costs stored keys and every diameter four block bytes, so
    // nothing the input claims can make the lists outgrow the input.
    if (stroke.maskColours.size() > size || stroke.diameters.size() > size + stroke.mLine.points.size())
        __builtin_trap();
    stroke.rescale(SxSize(200.0f, 100.0f), SxSize(100.0f, 50.0f));
    SxPropertySet again;
    stroke.saveToPropertySet(again, "stroke");
    SxHandTintStroke reloaded;
    reloaded.loadFromPropertySet(again, "stroke");
    if (reloaded.maskColours.size() != stroke.maskColours.size() ||
        reloaded.diameters.size() != stroke.diameters.size())
        __builtin_trap();
    return 0;
}
