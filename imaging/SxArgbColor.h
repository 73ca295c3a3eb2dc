#pragma once

#include <cstdint>

// A colour as the controls and settings hold it: four bytes in memory order
// alpha, red, green, blue, so that read as a little-endian 32-bit word it is
// the colour word of SxImageRgbaBytes (alpha + red * 256 + ...).
struct SxArgbColor
{
    uint8_t alpha = 0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    SxArgbColor() = default;
    constexpr SxArgbColor(uint8_t a, uint8_t r, uint8_t g, uint8_t b) : alpha(a), red(r), green(g), blue(b) {}

    static constexpr SxArgbColor fromWord(uint32_t word)
    {
        return SxArgbColor(uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24));
    }

    constexpr uint32_t toWord() const
    {
        return uint32_t(alpha) | (uint32_t(red) << 8) | (uint32_t(green) << 16) | (uint32_t(blue) << 24);
    }

    constexpr bool operator==(const SxArgbColor& o) const
    {
        return alpha == o.alpha && red == o.red && green == o.green && blue == o.blue;
    }
    constexpr bool operator!=(const SxArgbColor& o) const { return !(*this == o); }
};

static_assert(sizeof(SxArgbColor) == 4, "controls bind to the four bytes of a colour");
