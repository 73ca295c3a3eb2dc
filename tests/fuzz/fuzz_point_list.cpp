// Saved strokes and their point lists, as the add-ons' settings hold them: the
// block form (a count and float pairs written as memory-block text) and the
// XML form ("Count" and numbered items). The first byte picks how the rest is
// offered: as the block's raw bytes, or as the stored text itself.
#include "imaging/MemoryBlockText.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxPropertySet.h"
#include "imaging/Utf8Text.h"
#include "painting/brushes/BrushDabs.h"
#include "painting/strokes/SxStroke.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool rawBlock = (data[0] & 1) != 0;
    const juce::String text =
        rawBlock ? MemoryBlockText::encode(data + 1, size - 1) : Utf8Text::fromBytes(data + 1, size - 1);
    SxPropertySet set;
    set.setStringValue("mLine", text);
    set.setStringValue("stroke", text);

    SxPointList list;
    list.loadFromPropertySet(set, "mLine");
    // A point costs at least eight bytes of block or one stored pair: the
    // list can never outgrow the input that describes it.
    if (list.points.size() > size)
        __builtin_trap();
    SxPropertySet again;
    list.saveToPropertySet(again, "mLine");

    SxStroke stroke;
    stroke.loadFromPropertySet(set, "stroke");
    if (stroke.mLine.points.size() > size)
        __builtin_trap();
    // Drawing whatever was loaded must stay inside the mask; diameters are
    // kept small so that a run is not spent building huge tips.
    if (stroke.getDiameter() < 64.0f)
    {
        SxImageAlphaByte mask(16, 16);
        renderStrokes(mask, {stroke});
    }
    stroke.saveToPropertySet(again, "stroke");
    return 0;
}
