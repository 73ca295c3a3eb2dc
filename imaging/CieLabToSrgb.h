#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Turns CIE L*a*b* colours (a Lab TIFF's pixels) into sRGB bytes. Lab is
// stated against a white, D50 unless the file says otherwise; sRGB's white is
// D65: the white is adapted by the Bradford transform, as colour-managed
// software does, so that the file's white is painted white and its greys grey.
class CieLabToSrgb
{
public:
    // The white as chromaticity x and y (a TIFF's WhitePoint tag); D50 when
    // they are not those of a real colour.
    CieLabToSrgb(float whiteX, float whiteY);

    // Lightness from 0 to 100, a* and b* as stated; colours outside sRGB are
    // clipped.
    void toSrgb(float lightness, float a, float b, uint8_t* rgb) const;

    // The chromaticity of D50, the white of Lab when none is stated.
    static constexpr float d50X = 0.3457f, d50Y = 0.3585f;

private:
    std::array<float, 3> white;    // X, Y, Z of the white, Y = 1
    std::array<float, 9> toLinear; // XYZ against the white to linear sRGB
    std::vector<uint8_t> encoded;  // linear light to sRGB's curve, in even steps
};
