#pragma once

#include "imaging/SxImageRgbaBytes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The colours one thread converted last, for a conversion whose result
// depends on a pixel's red, green and blue only (an HSL round trip, say).
// Photos repeat colours a great deal, so a colour found here is looked up
// instead of converted again; the results are the conversion's own.
class ColourCache
{
public:
    ColourCache() : entries(size_t(1) << bits, ~uint64_t(0)) {}

    // The converted colour of a colour word (see ColourWord) as a colour word
    // with alpha 0: convert(word) gives it, in any alpha, when this colour is
    // not kept. The pixel before is checked first: neighbours repeat most.
    template <typename Convert> uint32_t colourOf(uint32_t word, Convert convert)
    {
        const uint32_t key = word >> 8; // red, green, blue
        if (key != lastKey)
        {
            uint64_t& entry = entries[slotOf(key)];
            if (uint32_t(entry >> 32) != key)
                entry = uint64_t(key) << 32 | (convert(word) & 0xFFFFFF00u);
            lastKey = key;
            lastColour = uint32_t(entry);
        }
        return lastColour;
    }

    // Asks for the entry of a colour word that colourOf will want soon: a
    // table lookup waits for memory far more often than it converts.
    void prefetch(uint32_t word) const { __builtin_prefetch(&entries[slotOf(word >> 8)]); }

    // Pixels ahead that a row walk asks for: far enough for the entry to
    // arrive, near enough for it to stay.
    static constexpr int32_t prefetchDistance = 16;

    // Asks for the entry of the pixel prefetchDistance ahead of pixel x (4
    // bytes at pixel) in a row of width pixels, when the row has one there.
    void prefetchAhead(const uint8_t* pixel, int32_t x, int32_t width) const
    {
        if (x + prefetchDistance < width)
            prefetch(ColourWord::load(pixel + 4 * prefetchDistance));
    }

private:
    static uint32_t slotOf(uint32_t key) { return (key * 2654435761u) >> (32 - bits); }

    static constexpr int bits = 17;
    // Key (red, green, blue) in the high half, the converted colour word in
    // the low half; all ones when empty (no key has the high byte set).
    std::vector<uint64_t> entries;
    uint32_t lastKey = 0xFFFFFFFFu;
    uint32_t lastColour = 0;
};
