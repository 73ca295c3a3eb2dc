#include "imaging/ImageResolution.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr double kMetresPerInch = 0.0254;

bool isWhole(double value)
{
    return std::abs(value - std::round(value)) < 1.0e-3;
}

constexpr double kJfifMost = 65535.0;      // 16 bits
constexpr double kPngMost = 2147483647.0;  // PNG numbers are at most 2^31 - 1
constexpr double kTiffMost = 4294967040.0; // the largest float below 2^32
constexpr double kTiffLeast = 1.0e-9;      // well above where libtiff writes 0/n

struct Whole
{
    uint32_t x = 1;
    uint32_t y = 1;
};

// Both numbers scaled alike so that the larger fits and the smaller does not
// round to nothing, then rounded: the pixels keep their shape.
Whole wholeAlike(double x, double y, double most)
{
    const double larger = std::max(x, y), smaller = std::min(x, y);
    double scale = 1.0;
    if (larger > most)
        scale = most / larger;
    else if (std::round(smaller) < 1.0)
        scale = std::min(1.0 / smaller, most / larger);
    const auto whole = [&](double value) { return uint32_t(juce::jlimit(1.0, most, std::round(value * scale))); };
    return {whole(x), whole(y)};
}

// The same for a field of reals between least and most.
std::pair<double, double> fittedAlike(double x, double y, double least, double most)
{
    const double larger = std::max(x, y), smaller = std::min(x, y);
    double scale = 1.0;
    if (larger > most)
        scale = most / larger;
    else if (smaller < least)
        scale = std::min(least / smaller, most / larger);
    return {juce::jlimit(least, most, x * scale), juce::jlimit(least, most, y * scale)};
}

// The fraction p/q nearest to ratio with p and q from 1 to most, the smallest
// one where several lie within a float's precision of it (the photo's numbers
// may have been floats): the convergents of its continued fraction, and past
// the field the best step towards the next one.
Whole nearestRatio(double ratio, uint64_t most)
{
    uint64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    double rest = ratio;
    for (int term = 0; term < 64; ++term)
    {
        const double a = std::floor(rest);
        const double p2 = a * double(p1) + double(p0), q2 = a * double(q1) + double(q0);
        if (p2 > double(most) || q2 > double(most))
        {
            const uint64_t k = std::min(p1 == 0 ? most : (most - p0) / p1, q1 == 0 ? most : (most - q0) / q1);
            const uint64_t p = k * p1 + p0, q = k * q1 + q0;
            const auto error = [ratio](uint64_t n, uint64_t d) { return std::abs(double(n) / double(d) - ratio); };
            if (p1 == 0 || q1 == 0 || (p >= 1 && q >= 1 && error(p, q) < error(p1, q1)))
                return {uint32_t(p), uint32_t(q)};
            break;
        }
        p0 = p1;
        q0 = q1;
        p1 = uint64_t(p2);
        q1 = uint64_t(q2);
        if (p1 >= 1 && std::abs(double(p1) / double(q1) - ratio) <= ratio * 1.0e-7)
            break;
        rest = 1.0 / (rest - a);
    }
    return {uint32_t(p1), uint32_t(q1)};
}

// An aspect ratio as whole numbers: the photo's own where they are whole and
// fit, else the nearest ratio that fits.
Whole wholeRatio(double x, double y, double most)
{
    if (isWhole(x) && isWhole(y) && std::round(std::min(x, y)) >= 1.0 && std::round(std::max(x, y)) <= most)
        return {uint32_t(std::round(x)), uint32_t(std::round(y))};
    return nearestRatio(x / y, uint64_t(most));
}

// The whole number of pixels per inch that these pixels per metre were
// rounded from, or 0 when no whole number gives them.
double wholeDotsPerInch(uint32_t perMetre)
{
    const double perInch = std::round(double(perMetre) * kMetresPerInch);
    return perInch >= 1.0 && std::round(perInch / kMetresPerInch) == double(perMetre) ? perInch : 0.0;
}
} // namespace

bool ImageResolution::isStated() const
{
    if (!(x > 0.0 && y > 0.0 && std::isfinite(x) && std::isfinite(y)))
        return false;
    if (unit == Unit::none)
        return x != y;
    return unit == Unit::inch || unit == Unit::centimetre;
}

double ImageResolution::dotsPerInchX() const
{
    return !hasUnit() ? 0.0 : unit == Unit::centimetre ? x * 2.54 : x;
}

double ImageResolution::dotsPerInchY() const
{
    return !hasUnit() ? 0.0 : unit == Unit::centimetre ? y * 2.54 : y;
}

ImageResolution ImageResolution::fromTiffUnit(int unitCode, double x, double y)
{
    if (unitCode < int(Unit::none) || unitCode > int(Unit::centimetre))
        return {};
    return {Unit(unitCode), x, y};
}

ImageResolution ImageResolution::fromJfif(int units, int x, int y)
{
    if (units < 0 || units > 2)
        return {};
    // JFIF counts its units from 0, TIFF from 1.
    return {Unit(units + 1), double(x), double(y)};
}

ImageResolution ImageResolution::fromPngPhys(uint32_t x, uint32_t y, int unit)
{
    if (unit == 0)
        return {Unit::none, double(x), double(y)};
    if (unit != 1 || x == 0 || y == 0)
        return {};
    const double inchX = wholeDotsPerInch(x), inchY = wholeDotsPerInch(y);
    if (inchX > 0.0 && inchY > 0.0)
        return {Unit::inch, inchX, inchY};
    return {Unit::centimetre, double(x) / 100.0, double(y) / 100.0};
}

ImageResolution ImageResolution::uprightFor(int orientation) const
{
    if (orientation < 5 || orientation > 8)
        return *this;
    return {unit, y, x};
}

ImageResolution::Jfif ImageResolution::toJfif() const
{
    if (!isStated())
        return {};
    if (unit == Unit::none)
    {
        const Whole ratio = wholeRatio(x, y, kJfifMost);
        return {0, int(ratio.x), int(ratio.y)};
    }
    if (unit == Unit::centimetre && isWhole(x) && isWhole(y) && std::round(std::max(x, y)) <= kJfifMost)
        return {2, int(std::round(x)), int(std::round(y))};
    if (std::round(std::max(dotsPerInchX(), dotsPerInchY())) <= kJfifMost)
    {
        const Whole inch = wholeAlike(dotsPerInchX(), dotsPerInchY(), kJfifMost);
        return {1, int(inch.x), int(inch.y)};
    }
    const double perCentimetre = unit == Unit::centimetre ? 1.0 : 1.0 / 2.54;
    const Whole centimetre = wholeAlike(x * perCentimetre, y * perCentimetre, kJfifMost);
    return {2, int(centimetre.x), int(centimetre.y)};
}

ImageResolution::PngPhys ImageResolution::toPngPhys() const
{
    if (unit == Unit::none)
    {
        const Whole ratio = wholeRatio(x, y, kPngMost);
        return {ratio.x, ratio.y, 0};
    }
    const double perMetre = unit == Unit::centimetre ? 100.0 : 1.0 / kMetresPerInch;
    const Whole metre = wholeAlike(x * perMetre, y * perMetre, kPngMost);
    return {metre.x, metre.y, 1};
}

ImageResolution::Tiff ImageResolution::toTiff() const
{
    const auto [fittedX, fittedY] = fittedAlike(x, y, kTiffLeast, kTiffMost);
    return {int(unit), float(fittedX), float(fittedY)};
}

ImageResolution ImageResolution::fromProperties(const juce::NamedValueSet& properties)
{
    const juce::var* resX = properties.getVarPointer("resX");
    if (resX == nullptr)
        return {};
    const double x = double(*resX);
    return fromTiffUnit(properties.getWithDefault("resUnit", int(Unit::inch)), x,
                        double(properties.getWithDefault("resY", x)));
}

void ImageResolution::storeIn(juce::NamedValueSet& properties) const
{
    if (!isStated())
    {
        properties.remove("resX");
        properties.remove("resY");
        properties.remove("resUnit");
        return;
    }
    properties.set("resX", x);
    properties.set("resY", y);
    properties.set("resUnit", int(unit));
}

bool ImageResolution::operator==(const ImageResolution& other) const
{
    return unit == other.unit && x == other.x && y == other.y;
}
