/*
 * Converts Lab colours in two stages. The constructor folds the white adaptation and the step to
 * linear sRGB into one matrix and tabulates the sRGB curve; toSrgb then undoes Lab's companding,
 * applies the matrix and reads one byte per channel from the table. Conversion only reads the
 * members, so the power function runs once per table entry, not per pixel.
 */
#include "imaging/CieLabToSrgb.h"

#include <algorithm>
#include <cmath>

namespace
{
using Matrix = std::array<float, 9>;

// Matrices are stored row by row, and b is the one applied to a vector first.
Matrix times(const Matrix& a, const Matrix& b)
{
    Matrix product{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                product[size_t(r * 3 + c)] += a[size_t(r * 3 + k)] * b[size_t(k * 3 + c)];
    return product;
}

std::array<float, 3> times(const Matrix& m, const std::array<float, 3>& v)
{
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

// The Bradford cone responses and back.
constexpr Matrix kBradford = {0.8951f, 0.2664f, -0.1614f, -0.7502f, 1.7135f, 0.0367f, 0.0389f, -0.0685f, 1.0296f};
constexpr Matrix kFromBradford = {0.9869929f, -0.1470543f, 0.1599627f, 0.4323053f, 0.5183603f,
                                  0.0492912f, -0.0085287f, 0.0400428f, 0.9684867f};
// XYZ against D65 to linear sRGB (IEC 61966-2-1).
constexpr Matrix kSrgbFromXyz = {3.2404542f, -1.5371385f, -0.4985314f, -0.9692660f, 1.8760108f,
                                 0.0415560f, 0.0556434f,  -0.2040259f, 1.0572252f};
constexpr std::array<float, 3> kD65 = {0.95047f, 1.0f, 1.08883f};

constexpr int kCurveSteps = 16384;

std::array<float, 3> whiteOf(float x, float y)
{
    return {x / y, 1.0f, (1.0f - x - y) / y};
}

// Lab's companding undone.
float fromCompanded(float t)
{
    // Both branches give about 0.008856 at t = 6/29, so the curve has no jump there.
    constexpr float delta = 6.0f / 29.0f;
    return t > delta ? t * t * t : 3.0f * delta * delta * (t - 4.0f / 29.0f);
}
} // namespace

CieLabToSrgb::CieLabToSrgb(float whiteX, float whiteY)
{
    // A sum below 1 keeps Z positive, and y above 0 keeps whiteOf from dividing by zero.
    const bool real =
        std::isfinite(whiteX) && std::isfinite(whiteY) && whiteX > 0.0f && whiteY > 0.0f && whiteX + whiteY < 1.0f;
    white = real ? whiteOf(whiteX, whiteY) : whiteOf(d50X, d50Y);
    std::array<float, 3> from = times(kBradford, white);
    // Positive X, Y and Z can still give a cone response at or below zero, since the matrix has
    // negative terms; these responses are divisors below.
    if (!(from[0] > 1e-3f && from[1] > 1e-3f && from[2] > 1e-3f))
    {
        // A chromaticity no eye sees as white.
        white = whiteOf(d50X, d50Y);
        from = times(kBradford, white);
    }
    const std::array<float, 3> to = times(kBradford, kD65);
    Matrix scale{};
    for (size_t i = 0; i < 3; ++i)
        scale[i * 4] = to[i] / from[i];
    // Read from the right: XYZ to cone responses, scaling from the given white to D65, back to
    // XYZ, then to linear sRGB.
    toLinear = times(kSrgbFromXyz, times(kFromBradford, times(scale, kBradford)));

    encoded.resize(kCurveSteps);
    for (int i = 0; i < kCurveSteps; ++i)
    {
        const double v = double(i) / (kCurveSteps - 1);
        const double e = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
        encoded[size_t(i)] = uint8_t(std::lround(std::clamp(e, 0.0, 1.0) * 255.0));
    }
}

void CieLabToSrgb::toSrgb(float lightness, float a, float b, uint8_t* rgb) const
{
    // Lightness 100 gives fy = 1 and so Y = 1; lightness 0 gives 4/29 and so Y = 0.
    const float fy = (std::clamp(lightness, 0.0f, 100.0f) + 16.0f) / 116.0f;
    const std::array<float, 3> xyz = {white[0] * fromCompanded(fy + a / 500.0f), fromCompanded(fy),
                                      white[2] * fromCompanded(fy - b / 200.0f)};
    const std::array<float, 3> linear = times(toLinear, xyz);
    for (size_t c = 0; c < 3; ++c)
    {
        // NaN goes to black with the rest of what lies below it.
        const float v = linear[c] > 0.0f ? std::min(linear[c], 1.0f) : 0.0f;
        // Adding 0.5 rounds to the nearest step; v = 1 gives 16383.5, cut to 16383, the last
        // entry.
        rgb[c] = encoded[size_t(v * (kCurveSteps - 1) + 0.5f)];
    }
}
