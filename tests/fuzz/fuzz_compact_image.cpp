// The property-set image forms. The first byte picks what the rest is: the
// zlib bytes of the compact form (wrapped into its base-64 text here, so the
// fuzzer works on the layout), the "_data" text itself, or the pairs of the
// plain form.
#include "imaging/MemoryBlockText.h"
#include "imaging/SxPropertySet.h"
#include "imaging/Utf8Text.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0] % 3;
    ++data;
    --size;

    SxPropertySet set;
    if (mode == 0)
        set.setStringValue("img_data", MemoryBlockText::encode(data, size));
    else if (mode == 1)
        set.setStringValue("img_data", Utf8Text::fromBytes(data, size));
    else
    {
        const auto text = Utf8Text::fromBytes(data, size);
        set.setStringValue("img_width", text.upToFirstOccurrenceOf(" ", false, false));
        set.setStringValue("img_height",
                           text.fromFirstOccurrenceOf(" ", false, false).upToFirstOccurrenceOf(" ", false, false));
        set.setStringValue("img_data",
                           text.fromFirstOccurrenceOf(" ", false, false).fromFirstOccurrenceOf(" ", false, false));
    }
    const bool plain = mode == 2;

    auto colour = SxImageRgbaBytes::loadFromPropertySet(set, "img", plain);
    if (colour && colour->pixels != nullptr)
    {
        // Touch every byte so a short buffer shows.
        uint32_t sum = 0;
        for (size_t i = 0; i < colour->byteCount(); ++i)
            sum += colour->pixels[i];
        SxPropertySet out;
        colour->saveToPropertySet(out, "again", plain);
        (void)sum;
    }
    auto alpha = SxImageAlphaByte::loadFromPropertySet(set, "img", plain);
    if (alpha && alpha->pixels != nullptr)
    {
        uint32_t sum = 0;
        for (size_t i = 0; i < alpha->byteCount(); ++i)
            sum += alpha->pixels[i];
        (void)sum;
    }
    return 0;
}
