#include "imaging/ImageResolution.h"

#include <cmath>

namespace
{
constexpr double kMetresPerInch = 0.0254;

bool isWhole(double value)
{
    return std::abs(value - std::round(value)) < 1.0e-3;
}

int clampedJfifDensity(double value)
{
    return int(juce::jlimit(1.0, 65535.0, std::round(value)));
}

uint32_t clampedPngNumber(double value)
{
    // PNG numbers are at most 2^31 - 1.
    return uint32_t(juce::jlimit(1.0, 2147483647.0, std::round(value)));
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

ImageResolution::Jfif ImageResolution::toJfif() const
{
    if (!isStated())
        return {};
    if (unit == Unit::none)
        return {0, clampedJfifDensity(x), clampedJfifDensity(y)};
    if (unit == Unit::centimetre && isWhole(x) && isWhole(y))
        return {2, clampedJfifDensity(x), clampedJfifDensity(y)};
    return {1, clampedJfifDensity(dotsPerInchX()), clampedJfifDensity(dotsPerInchY())};
}

ImageResolution::PngPhys ImageResolution::toPngPhys() const
{
    if (unit == Unit::none)
        return {clampedPngNumber(x), clampedPngNumber(y), 0};
    const double perMetre = unit == Unit::centimetre ? 100.0 : 1.0 / kMetresPerInch;
    return {clampedPngNumber(x * perMetre), clampedPngNumber(y * perMetre), 1};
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
