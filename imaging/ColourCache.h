#pragma once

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
    ColourCache() : keys(size_t(1) << bits, 0xFFFFFFFFu), colours(size_t(1) << bits, 0) {}

    // The converted colour as 0x00RRGGBB; convert(red, green, blue) gives it
    // in that form when this colour is not kept.
    template <typename Convert> uint32_t get(uint8_t red, uint8_t green, uint8_t blue, Convert convert)
    {
        const uint32_t key = uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
        const uint32_t slot = (key * 2654435761u) >> (32 - bits);
        if (keys[slot] != key)
        {
            colours[slot] = convert(red, green, blue);
            keys[slot] = key;
        }
        return colours[slot];
    }

private:
    static constexpr int bits = 15; // 256 KB: within a core's own cache
    std::vector<uint32_t> keys;     // 0xFFFFFFFF: empty (no colour has it)
    std::vector<uint32_t> colours;
};
