#include "imaging/ImageResolution.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace
{
constexpr double kMetresPerInch = 0.0254;

// A whole number of at least one: a count of pixels that a whole-number
// field can hold as it is.
bool isWholeCount(double value)
{
    return std::round(value) >= 1.0 && std::abs(value - std::round(value)) < 1.0e-3;
}

// The numbers a format's resolution field holds: from least to most, whole
// or not.
struct Field
{
    double least;
    double most;
    bool whole;
};

constexpr Field kJfifField{1.0, 65535.0, true};          // 16 bits
constexpr Field kPngField{1.0, 2147483647.0, true};      // PNG numbers are at most 2^31 - 1
constexpr Field kTiffField{1.0e-9, 4294967040.0, false}; // below 2^32 and well above where libtiff writes 0/n
constexpr Field kExifField{1.0 / 4294967295.0, 4294967295.0, false}; // a rational of 32-bit terms

// How closely whole numbers keep the pixels' shape: a size per unit may lose
// what rounding numbers of a few hundred loses; an aspect ratio is all that
// is stated, so it is kept to a float's precision (the photo's numbers may
// have been floats).
constexpr double kSizeShape = 5.0e-3;
constexpr double kRatioShape = 1.0e-7;

struct Whole
{
    uint64_t x = 1;
    uint64_t y = 1;
};

double shapeError(double x, double y, double ratio)
{
    return std::abs(x / y / ratio - 1.0);
}

// The simplest fraction p/q within tolerance of ratio, p and q from 1 to
// most: the convergents of its continued fraction, and past the field the
// best step towards the next one.
Whole simplestRatio(double ratio, uint64_t most, double tolerance)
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
            if (p1 == 0 || q1 == 0 ||
                (p >= 1 && q >= 1 &&
                 shapeError(double(p), double(q), ratio) < shapeError(double(p1), double(q1), ratio)))
                return {std::max<uint64_t>(p, 1), std::max<uint64_t>(q, 1)};
            break;
        }
        p0 = p1;
        q0 = q1;
        p1 = uint64_t(p2);
        q1 = uint64_t(q2);
        if (p1 >= 1 && shapeError(double(p1), double(q1), ratio) <= tolerance)
            break;
        rest = 1.0 / (rest - a);
    }
    return {std::max<uint64_t>(p1, 1), q1};
}

// How far whole numbers may lie from a size per unit that the field holds:
// a print 0.7 % off in shape is better than one of twice the size.
constexpr double kSizeReach = 0.015;
// How far in shape rounded numbers may lie where no whole number lies within
// kSizeReach of the size: as far as two numbers each that near could.
constexpr double kRoundedShapeReach = 2.0 * kSizeReach;

// The whole numbers within kSizeReach of x and y (which the field holds as
// they are) nearest to their shape, measured as the ratio's logarithm so
// that too wide and too narrow weigh alike, the nearer size among equal
// shapes; nothing where no whole number lies that near to either.
std::optional<std::pair<double, double>> nearestShapeOfSize(double x, double y, const Field& field)
{
    const auto window = [&field](double v)
    {
        return std::pair{std::max(field.least, std::ceil(v * (1.0 - kSizeReach))),
                         std::min(field.most, std::floor(v * (1.0 + kSizeReach)))};
    };
    const auto [lowX, highX] = window(x);
    const auto [lowY, highY] = window(y);
    if (lowX > highX || lowY > highY)
        return std::nullopt;
    // Walk the narrower window; the other number follows the shape. Rounding
    // keeps the shape of numbers past a few hundred, so this is short.
    const bool acrossFirst = highX - lowX <= highY - lowY;
    const double low = acrossFirst ? lowX : lowY, high = acrossFirst ? highX : highY;
    const double otherLow = acrossFirst ? lowY : lowX, otherHigh = acrossFirst ? highY : highX;
    const double shape = std::log(x / y), follow = acrossFirst ? y / x : x / y;
    std::optional<std::pair<double, double>> best;
    double bestShape = 0.0, bestSize = 0.0;
    for (double a = low; a <= high && a <= low + 1000.0; ++a)
        for (const double ideal : {std::floor(a * follow), std::ceil(a * follow)})
        {
            const double b = juce::jlimit(otherLow, otherHigh, ideal);
            const double px = acrossFirst ? a : b, py = acrossFirst ? b : a;
            const double shapeOff = std::abs(std::log(px / py) - shape);
            const double sizeOff = std::abs(std::log(px / x)) + std::abs(std::log(py / y));
            if (!best || shapeOff < bestShape - 1.0e-12 || (shapeOff <= bestShape + 1.0e-12 && sizeOff < bestSize))
            {
                best = std::pair{px, py};
                bestShape = shapeOff;
                bestSize = sizeOff;
            }
        }
    return best;
}

// Two numbers put into a field, scaled alike so that the pixels keep their
// shape before their size: as they are where they fit, else scaled as little
// as needed for the larger to fit or the smaller to reach the least. Where
// rounding to whole numbers would change the shape, a size per unit takes the
// whole numbers within 1.5 % of its size nearest to its shape (72.5 x 72 as
// 73 x 72, not 145 x 144); where none lie that near (0.4 x 0.6, which
// rounds to 1 x 2), and for an aspect ratio, the simplest ratio that keeps
// the shape is taken (2 x 3), as near the size as it goes for a size per
// unit, as it is for an aspect ratio. Only a shape beyond the field's range
// is clamped.
std::pair<double, double> fitAlike(double x, double y, const Field& field, bool sized)
{
    const double larger = std::max(x, y), smaller = std::min(x, y);
    const double scale = std::min(std::max(1.0, field.least / smaller), field.most / larger);
    const auto put = [&field](double v)
    { return juce::jlimit(field.least, field.most, field.whole ? std::round(v) : v); };
    const double fittedX = put(x * scale), fittedY = put(y * scale);
    const double tolerance = sized ? kSizeShape : kRatioShape;
    if (!field.whole || shapeError(fittedX, fittedY, x / y) <= tolerance)
        return {fittedX, fittedY};
    if (sized)
    {
        if (const auto near = nearestShapeOfSize(x * scale, y * scale, field))
            return *near;
        // Numbers too small for any whole one to lie that near (30.5 x 30):
        // the rounded size where its shape is still about right, rather than
        // an exact ratio of twice the size.
        if (scale == 1.0 && shapeError(fittedX, fittedY, x / y) <= kRoundedShapeReach)
            return {fittedX, fittedY};
    }
    const Whole ratio = simplestRatio(x / y, uint64_t(field.most), tolerance);
    const double most = std::floor(field.most / double(std::max(ratio.x, ratio.y)));
    const double times =
        sized ? juce::jlimit(1.0, std::max(1.0, most), std::round(smaller * scale / double(std::min(ratio.x, ratio.y))))
              : 1.0;
    return {double(ratio.x) * times, double(ratio.y) * times};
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
    const auto jfif = [](int units, std::pair<double, double> fitted) {
        return Jfif{units, int(fitted.first), int(fitted.second)};
    };
    if (unit == Unit::none)
        return jfif(0, fitAlike(x, y, kJfifField, false));
    if (unit == Unit::centimetre && isWholeCount(x) && isWholeCount(y) && std::round(std::max(x, y)) <= kJfifField.most)
        return {2, int(std::round(x)), int(std::round(y))};
    if (std::round(std::max(dotsPerInchX(), dotsPerInchY())) <= kJfifField.most)
        return jfif(1, fitAlike(dotsPerInchX(), dotsPerInchY(), kJfifField, true));
    const double perCentimetre = unit == Unit::centimetre ? 1.0 : 1.0 / 2.54;
    return jfif(2, fitAlike(x * perCentimetre, y * perCentimetre, kJfifField, true));
}

ImageResolution ImageResolution::asJfifStatesIt() const
{
    const Jfif jfif = toJfif();
    return fromJfif(jfif.units, jfif.x, jfif.y);
}

ImageResolution::PngPhys ImageResolution::toPngPhys() const
{
    const bool sized = unit != Unit::none;
    const double perMetre = !sized ? 1.0 : unit == Unit::centimetre ? 100.0 : 1.0 / kMetresPerInch;
    const auto [fittedX, fittedY] = fitAlike(x * perMetre, y * perMetre, kPngField, sized);
    return {uint32_t(fittedX), uint32_t(fittedY), sized ? 1 : 0};
}

ImageResolution::Tiff ImageResolution::toTiff() const
{
    const auto [fittedX, fittedY] = fitAlike(x, y, kTiffField, true);
    return {int(unit), float(fittedX), float(fittedY)};
}

ImageResolution::ExifRationals ImageResolution::toExif() const
{
    const auto [fittedX, fittedY] = fitAlike(x, y, kExifField, unit != Unit::none);
    // As exact as a double holds a rational of 32-bit terms.
    constexpr double exact = 1.0e-13;
    const Whole rationalX = simplestRatio(fittedX, uint64_t(kExifField.most), exact);
    const Whole rationalY = simplestRatio(fittedY, uint64_t(kExifField.most), exact);
    return {int(unit), uint32_t(rationalX.x), uint32_t(rationalX.y), uint32_t(rationalY.x), uint32_t(rationalY.y)};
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
