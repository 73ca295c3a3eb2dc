/*
 * Computes the geometry of a rotated ellipse and paints its soft-edged weight into masks and
 * colour images. A point is moved into the ellipse's frame, its distance is measured in radii, and
 * edgeFraction and smoothstep turn that distance into a weight. The mask and the tint share this
 * path, while outline and handles place points on the rim or the bounding rectangle and draw from
 * there. Rotation reads cached sines and cosines, so updateTrigCache must run after the
 * orientation changes and before a geometry query.
 */
#include "imaging/DetailEllipse.h"

#include "imaging/PixelBlend.h"
#include "imaging/PixelCoordinates.h"
#include "imaging/RowBands.h"
#include "imaging/SmallHelpers.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageAlphaOps.h"
#include "imaging/SxImageGeometry.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxRandom.h"

#include <cmath>

std::vector<DetailEllipse> detailEllipses;
juce::CriticalSection detailEllipsesLock;

std::vector<DetailEllipse> copyDetailEllipses()
{
    // The result is copied before the lock is released, so the caller works on its own list
    // without holding up edits.
    const juce::ScopedLock lock(detailEllipsesLock);
    return detailEllipses;
}

namespace
{
// The falling edge of the weight: 0 in the core (d <= h), 1 from the rim on,
// a smoothstep between. A NaN fraction counts as the core.
float edgeFraction(double d, double h)
{
    // With h = 0.5 a distance of 0.75 gives 0.5, halfway down the edge. With h = 1 the division by
    // zero gives minus or plus infinity, which the limits below turn into a hard step at the rim.
    float t = float((d - h) / (1.0 - h));
    t = maxFloat(t, 0.0f);
    return minFloat(1.0f, t);
}

float smoothstep(float t)
{
    // The slope is 0 at both ends, so the edge joins core and surroundings without a crease; t =
    // 0.25 gives 0.15625.
    return t * t * (3.0f - 2.0f * t);
}
} // namespace

void DetailEllipse::updateTrigCache()
{
    cosOrientation = std::cos(orientation);
    sinOrientation = std::sin(orientation);
    cosNegOrientation = std::cos(-orientation);
    sinNegOrientation = std::sin(-orientation);
    // A zero radius makes its inverse infinite. Only imageToUnit reads the inverses;
    // normalisedDistance divides by the radii itself.
    invRadiusX = 1.0 / double(radiusX);
    invRadiusY = 1.0 / double(radiusY);
}

void DetailEllipse::rotateToImage(double& x, double& y) const
{
    // At orientation 0 the cached values are not read, so an unrotated ellipse does not depend on
    // the cache here.
    if (orientation == 0.0)
        return;
    // Both results are computed before either is stored, as each needs the old x and y. At a
    // quarter turn (1, 0) becomes (0, 1), so the x axis turns towards +y.
    const double rx = x * cosNegOrientation + y * sinNegOrientation;
    const double ry = y * cosNegOrientation - x * sinNegOrientation;
    x = rx;
    y = ry;
}

void DetailEllipse::rotateToFrame(double& x, double& y) const
{
    if (orientation == 0.0)
        return;
    // The inverse of rotateToImage: at a quarter turn (0, 1) goes back to (1, 0).
    const double rx = x * cosOrientation + y * sinOrientation;
    const double ry = y * cosOrientation - x * sinOrientation;
    x = rx;
    y = ry;
}

void DetailEllipse::unitToImage(SxPoint& p) const
{
    // Scaling comes before rotation because the radii lie along the ellipse's own axes;
    // imageToUnit undoes the steps in the opposite order.
    double x = p.x * radiusX;
    double y = p.y * radiusY;
    rotateToImage(x, y);
    p.x = float(x) + centerX;
    p.y = float(y) + centerY;
}

void DetailEllipse::imageToUnit(SxPoint& p) const
{
    double x = p.x - centerX;
    double y = p.y - centerY;
    rotateToFrame(x, y);
    p.x = float(float(x) * invRadiusX);
    p.y = float(float(y) * invRadiusY);
}

double DetailEllipse::normalisedDistance(const SxPoint& p) const
{
    // For radii 10 and 5 without rotation, a point 6 right of and 4 below the centre gives ux =
    // 0.6 and uy = 0.8, so distance 1: it lies on the rim.
    double dx = p.x - centerX;
    double dy = p.y - centerY;
    rotateToFrame(dx, dy);
    // No offset along an axis counts as 0 even when that radius is 0: a
    // degenerate ellipse then weighs only its own centre or segment, instead
    // of 0 / 0 giving full weight along a whole row and column of the image.
    const double ux = dx == 0.0 ? 0.0 : dx / double(radiusX);
    const double uy = dy == 0.0 ? 0.0 : dy / double(radiusY);
    return std::sqrt(ux * ux + uy * uy);
}

bool DetailEllipse::columnsWithinDistance(double dy, double distance, double& left, double& right) const
{
    // In the ellipse's frame, ux = (dx cos + dy sin) / rx and
    // uy = (dy cos - dx sin) / ry; ux² + uy² = distance² is a quadratic in dx.
    const double ax = 1.0 / (double(radiusX) * double(radiusX));
    const double ay = 1.0 / (double(radiusY) * double(radiusY));
    // Follows the same orientation test as rotateToFrame, so the spans found here agree with
    // normalisedDistance.
    const double c = orientation == 0.0 ? 1.0 : cosOrientation;
    const double s = orientation == 0.0 ? 0.0 : sinOrientation;
    // The coefficients of a dx² + b dx + k = 0. For radii 10 and 5, no rotation, dy = 3 and
    // distance 1: a = 0.01, b = 0, k = -0.64, so the root is 0.16 and the columns run from centre
    // - 8 to centre + 8.
    const double a = c * c * ax + s * s * ay;
    const double b = 2.0 * c * s * dy * (ax - ay);
    const double k = s * s * dy * dy * ax + c * c * dy * dy * ay - distance * distance;
    const double discriminant = b * b - 4.0 * a * k;
    // A negative discriminant means that the row misses the ellipse of this size. The negated
    // comparisons turn away NaN as well.
    if (!(a > 0.0) || !(discriminant >= 0.0))
        return false;
    const double root = std::sqrt(discriminant);
    left = double(centerX) + (-b - root) / (2.0 * a);
    right = double(centerX) + (-b + root) / (2.0 * a);
    return std::isfinite(left) && std::isfinite(right);
}

double DetailEllipse::radiusAtAngle(double t) const
{
    // The angle is the ellipse's parameter, as in pointAtAngle, not the direction in which the rim
    // point is seen. Radii 10 and 5 at 45 degrees give about 7.9.
    const float x = float(double(radiusX) * std::cos(t));
    const float y = float(double(radiusY) * std::sin(t));
    return std::sqrt(x * x + y * y);
}

bool DetailEllipse::containsPoint(const SxPoint& p) const
{
    // The smoothstep is left out because it reaches 1 only where the fraction does. A point
    // exactly on the rim is outside.
    return 1.0f - edgeFraction(normalisedDistance(p), hardness) > 0.0f;
}

SxPoint DetailEllipse::boundingCorner(int corner) const
{
    // Bit 0 of the number picks the right side, and 2 and 3 pick the bottom, before rotation.
    const float sx = (corner & 1) != 0 ? 1.0f : -1.0f;
    const float sy = corner < 2 ? -1.0f : 1.0f;
    double x = sx * radiusX;
    double y = sy * radiusY;
    rotateToImage(x, y);
    return SxPoint(float(x) + centerX, float(y) + centerY);
}

PixelBox DetailEllipse::getBounds() const
{
    // The box encloses the rotated rectangle, which is wider than the ellipse itself at a slant.
    // As the maxima start at 0, an ellipse wholly to the left of the image ends with right = -1.
    int32_t minX = 50000;
    int32_t minY = 50000;
    int32_t maxX = 0;
    int32_t maxY = 0;
    for (int i = 0; i < 4; ++i)
    {
        const SxPoint c = boundingCorner(i);
        if (float(minX) > c.x)
            minX = truncCoord(c.x);
        if (float(minY) > c.y)
            minY = truncCoord(c.y);
        if (c.x > float(maxX))
            maxX = truncCoord(c.x);
        if (c.y > float(maxY))
            maxY = truncCoord(c.y);
    }
    return PixelBox(float(minX), float(minY), float(maxX - 1), float(maxY - 1));
}

SxPoint DetailEllipse::getSideMidpoint(int side) const
{
    // Pairs of boundingCorner numbers. The sides belong to the ellipse's own frame, so after a
    // half turn the top handle lies at the bottom in the image.
    static constexpr int sideCorners[4][2] = {{0, 1}, {1, 3}, {2, 3}, {0, 2}};
    if (side < 0 || side > 3)
        return SxPoint(0.0f, 0.0f);
    return pointMidpoint(boundingCorner(sideCorners[side][0]), boundingCorner(sideCorners[side][1]));
}

SxPoint DetailEllipse::getCorner(int corner) const
{
    // Gives the same point as boundingCorner, reached through the unit frame.
    SxPoint p((corner & 1) != 0 ? 1.0f : -1.0f, corner < 2 ? -1.0f : 1.0f);
    unitToImage(p);
    return p;
}

SxPoint DetailEllipse::pointAtAngle(double t) const
{
    SxPoint p(float(std::cos(t)), float(std::sin(t)));
    unitToImage(p);
    return p;
}

void DetailEllipse::rescale(const SxSize& target, const SxSize& source, FitMode mode)
{
    // Orientation and hardness stay as they are; hardness is a fraction of the radius and so holds
    // at any size.
    SxPoint centre(centerX, centerY);
    rescalePointBetweenSizes(centre, target, source, mode);
    // Radii are lengths: the centred mode scales them like contain, without
    // the offset that places positions.
    SxPoint radii(radiusX, radiusY);
    rescalePointBetweenSizes(radii, target, source, mode == FitModes::containCentred ? FitModes::contain : mode);
    centerX = centre.x;
    centerY = centre.y;
    radiusX = radii.x;
    radiusY = radii.y;
}

void DetailEllipse::renderMask(SxImageAlphaByte& image, bool invert, bool boundedOnly, int32_t bands)
{
    // Every pixel draws one number of the system generator, in row order; the
    // system generator ends where that single pass would end.
    juce::Random& system = systemRandom();
    // The seed is read before rendering and the generator is moved on afterwards by the number of
    // draws made. A region of 100 by 50 pixels moves it by 5000, and an empty one leaves it in
    // place.
    skipRandomDraws(system, renderMaskFrom(image, invert, boundedOnly, system.getSeed(), bands));
}

void DetailEllipse::renderMaskWithDitherSeed(SxImageAlphaByte& image, bool invert, bool boundedOnly,
                                             juce::int64 ditherSeed, int32_t bands)
{
    renderMaskFrom(image, invert, boundedOnly, ditherSeed, bands);
}

uint64_t DetailEllipse::renderMaskFrom(SxImageAlphaByte& image, bool invert, bool boundedOnly, juce::int64 start,
                                       int32_t bands)
{
    updateTrigCache();
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0)
        return 0;

    int32_t firstRow = 0;
    int32_t firstColumn = 0;
    float lastRow = float(image.height - 1);
    float lastColumn = float(image.width - 1);
    if (boundedOnly)
    {
        // Right and bottom are inclusive, here as in the whole-image case above, so the clip ends
        // at width - 1 and height - 1.
        PixelBox box = getBounds();
        box.clipTo(PixelBox(0.0f, 0.0f, float(image.width - 1), float(image.height - 1)));
        firstRow = truncCoord(box.top);
        firstColumn = truncCoord(box.left);
        lastRow = box.bottom;
        lastColumn = box.right;
    }
    int32_t rows = 0;
    // Counts the last row too: from row 10 to a last row of 12 there are 3 rows. A last row above
    // the first gives none, and nothing is drawn.
    while (float(firstRow + rows) <= lastRow)
        ++rows;
    int32_t columns = 0;
    while (float(firstColumn + columns) <= lastColumn)
        ++columns;
    if (rows == 0 || columns == 0)
        return 0;

    // Every pixel draws one number, in row order. Each band starts its own
    // generator where the single pass would be at its first row.
    const double h = double(float(hardness));
    // Away from the soft edge the weight is exactly 1 (from the rim out) or 0
    // (in the core), so only the columns near the edge need the distance.
    // The spans are found with a margin of a thousandth of the distance and
    // two columns, far beyond the rounding of the distance itself.
    const bool spans = std::isfinite(centerX) && std::isfinite(centerY) && std::isfinite(radiusX) &&
                       std::isfinite(radiusY) && radiusX > 0.0f && radiusY > 0.0f && std::isfinite(h) && h < 1.0 &&
                       std::isfinite(cosOrientation) && std::isfinite(sinOrientation);
    forEachRowBand(
        rows, columns,
        [&](int32_t first, int32_t end)
        {
            // A band starting at row 10 of a region 200 columns wide starts 2000 draws in. This
            // makes the bytes independent of how the rows are divided.
            InlineRandom random(randomSeedAfter(start, uint64_t(first) * uint64_t(columns)));
            const int32_t endColumn = firstColumn + columns;
            // Each call draws one number even when the weight is exactly 0 or 1. Skipping a draw
            // there would shift the dither of all later pixels and break the count returned at the
            // end.
            auto put = [&random, invert](uint8_t* pixel, float s)
            {
                const float u = invert ? 1.0f - s : s;
                // A dither of ±1.5 levels keeps soft edges from banding.
                const float v = u * 255.0f + (random.nextFloat() - 0.5f) * 3.0f;
                // The dither can leave the byte range at both ends, hence the limits: s = 1 with a
                // draw of 0.9 gives 256.2 and is stored as 255.
                const int32_t b = int32_t(v);
                *pixel = uint8_t(b < 0 ? 0 : (b > 255 ? 255 : b));
            };
            for (int32_t i = first; i < end; ++i)
            {
                // Bands count rows from the top of the region, not of the image.
                const int32_t r = firstRow + i;
                uint8_t* row = image.getRow(r);
                // Columns [edgeFrom, edgeTo) may lie on the soft edge;
                // [coreFrom, coreTo) lie in the core.
                int32_t edgeFrom = firstColumn;
                int32_t edgeTo = endColumn;
                int32_t coreFrom = endColumn;
                int32_t coreTo = endColumn;
                // Without usable spans the edge run covers the whole row and the core stays empty,
                // so the distance is computed for each pixel.
                if (spans)
                {
                    double left = 0.0;
                    double right = 0.0;
                    const double dy = double(float(r) - centerY);
                    // A row farther from the centre than the rim everywhere gets weight 1
                    // throughout.
                    if (!columnsWithinDistance(dy, 1.001, left, right))
                    {
                        edgeFrom = edgeTo = endColumn;
                    }
                    else
                    {
                        // Rounded outwards: left = 20.4 and right = 60.2 give columns 18 to 63, as
                        // edgeTo is exclusive. The clamp comes before the cast because a real
                        // beyond the int32_t range has no defined conversion, and its lower limit
                        // keeps edgeTo from falling before edgeFrom.
                        edgeFrom = int32_t(std::clamp(std::floor(left) - 2.0, double(firstColumn), double(endColumn)));
                        edgeTo = int32_t(std::clamp(std::ceil(right) + 3.0, double(edgeFrom), double(endColumn)));
                        if (h > 0.0 && columnsWithinDistance(dy, h * 0.999, left, right))
                        {
                            // Rounded inwards, since a column may skip the distance only when it
                            // surely lies in the core: left = 30.4 and right = 50.6 give columns
                            // 32 to 49.
                            coreFrom = int32_t(std::clamp(std::ceil(left) + 1.0, double(edgeFrom), double(edgeTo)));
                            coreTo = int32_t(std::clamp(std::floor(right), double(coreFrom), double(edgeTo)));
                        }
                        else
                        {
                            // An empty core at edgeTo lets the first edge run cover the whole span
                            // and leaves the second one empty.
                            coreFrom = coreTo = edgeTo;
                        }
                    }
                }
                auto edgeColumns = [&](int32_t from, int32_t to)
                {
                    for (int32_t c = from; c < to; ++c)
                        put(row + c, smoothstep(edgeFraction(normalisedDistance(SxPoint(float(c), float(r))), h)));
                };
                // The five runs join without gap or overlap from left to right, so each pixel
                // takes its draw in column order.
                for (int32_t c = firstColumn; c < edgeFrom; ++c)
                    put(row + c, 1.0f);
                edgeColumns(edgeFrom, coreFrom);
                for (int32_t c = coreFrom; c < coreTo; ++c)
                    put(row + c, 0.0f);
                edgeColumns(coreTo, edgeTo);
                for (int32_t c = edgeTo; c < endColumn; ++c)
                    put(row + c, 1.0f);
            }
        },
        bands);
    return uint64_t(rows) * uint64_t(columns);
}

SxPoint DetailEllipse::rimPoint(double angle) const
{
    double x = radiusX * float(std::cos(angle));
    double y = radiusY * float(std::sin(angle));
    rotateToImage(x, y);
    return SxPoint(float(x) + centerX, float(y) + centerY);
}

// Joins rim points at equal steps of the parameter angle with straight lines.
template <typename Image, typename Value> void DetailEllipse::drawRim(Image& image, float step, Value value) const
{
    // A step of 0 (an infinite radius) would never get round the rim; an
    // infinite or undefined one (a zero radius) has no rim to draw.
    if (!(step > 0.0f) || !std::isfinite(step))
        return;
    // Starting one step before angle 0 closes the rim with the first line. With a step of 0.5 that
    // line runs from about 5.78 to 0 and the last one ends at 6.0, so they overlap instead of
    // leaving a gap.
    SxPoint previous = rimPoint(juce::MathConstants<double>::twoPi - double(step));
    for (double a = 0.0; a < juce::MathConstants<double>::twoPi; a += double(step))
    {
        const SxPoint next = rimPoint(a);
        drawLine(image, previous, next, value);
        previous = next;
    }
}

void DetailEllipse::drawOutline(SxImageAlphaByte& image, bool erase)
{
    updateTrigCache();
    // No rim point moves faster than r per radian, so a step of 30 / r keeps lines within 30
    // pixels. Radii 300 and 400 give r = 500 and a step of 0.06; the cap of 0.5 keeps small
    // ellipses at 13 lines.
    const float r = std::sqrt(radiusX * radiusX + radiusY * radiusY);
    drawRim(image, minFloat(float(30.0 / double(r)), 0.5f), uint8_t(erase ? 0 : 255));
}

void DetailEllipse::drawOutlineRgba(SxImageRgbaBytes& image, bool erase)
{
    updateTrigCache();
    // Finer than drawOutline, with lines of at most 5 pixels and no cap on the step.
    const float r = std::sqrt(radiusX * radiusX + radiusY * radiusY);
    drawRim(image, 5.0f / r, erase ? 0u : 0xFFFFFFFFu);
}

void DetailEllipse::drawHandles(SxImageRgbaBytes& image, bool erase, int dotRadius, int crossHalfLength, bool centreDot)
{
    updateTrigCache();
    const uint32_t colour = erase ? 0u : 0xFFFFFFFFu;
    const float cx = centerX;
    const float cy = centerY;
    if (crossHalfLength > 0)
    {
        // The cross follows the image axes and does not turn with the ellipse.
        const float l = float(crossHalfLength);
        drawLine(image, SxPoint(cx, cy - l), SxPoint(cx, cy + l), colour);
        drawLine(image, SxPoint(cx - l, cy), SxPoint(cx + l, cy), colour);
    }
    if (centreDot)
    {
        // The larger disc must come first; the dot drawn over it leaves a ring one pixel wide.
        fillCircle(image, SxPoint(cx, cy), float(dotRadius + 1), erase ? 0u : ColourWord::make(255, 0, 0, 0));
        fillCircle(image, SxPoint(cx, cy), float(dotRadius), colour);
    }
    for (int side = 0; side < 4; ++side)
        fillCircle(image, getSideMidpoint(side), float(dotRadius), colour);
}

void DetailEllipse::tintImage(SxImageRgbaBytes& image, uint32_t colour, bool invert)
{
    updateTrigCache();
    if (image.pixels == nullptr)
        return;
    const float alpha = float(ColourWord::alpha(colour));
    for (int32_t y = 0; y < image.height; ++y)
    {
        uint8_t* row = image.getRow(y);
        for (int32_t x = 0; x < image.width; ++x)
        {
            const float s = smoothstep(edgeFraction(normalisedDistance(SxPoint(float(x), float(y))), hardness));
            // Without invert the core gets alpha 0 and the surroundings the full alpha. A colour
            // alpha of 200 at u = 0.25 becomes 50, stored in the low byte of the word.
            const float u = invert ? 1.0f - s : s;
            const uint32_t word = (colour & 0xFFFFFF00u) | uint32_t(uint8_t(int32_t(alpha * u)));
            blendColourOver(row + size_t(x) * 4, word);
        }
    }
}
