/*
 * Places a turned rectangle in an image and draws images and masks through it, with a second class
 * for a free quadrilateral. Centre, size and orientation are the source; updateCorners derives the
 * four corners from them, and the corners yield the mapping from image to unit coordinates. The
 * draw methods refresh both through prepareDrawBox, visit the pixels of a clipped box and turn
 * each into unit coordinates to sample a source or compute coverage. The const queries read
 * corners and mapping as they stand, so updateCorners has to run after a change of centre, size or
 * orientation.
 */
#include "imaging/SxTransform.h"

#include "imaging/PixelBlend.h"
#include "imaging/PolygonClipper.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageSampling.h"
#include "imaging/SxPropertySet.h"
#include "imaging/SxSegment.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// Positions saved with mode 1 are expressed in an image of this size, which makes them independent
// of the real one; loading converts them back from it.
const SxSize kReferenceSize{1000.0f, 1000.0f};

// v runs from corner 0 to 1 and from 2 to 3, u from the first of these edges to the second: (1, 0)
// gives corner 2 and (0, 1) corner 1.
SxPoint bilinearCorners(const std::array<SxPoint, 4>& c, float u, float v)
{
    const SxPoint left = c[0] + (c[1] - c[0]) * v;
    const SxPoint right = c[2] + (c[3] - c[2]) * v;
    return left + (right - left) * u;
}

// The far edges are excluded, so t * extent stays within a source's pixels. NaN fails the
// comparisons and counts as outside.
bool insideUnit(SxPoint uv)
{
    return uv.x >= 0.0f && uv.x < 1.0f && uv.y >= 0.0f && uv.y < 1.0f;
}

// A size follows a fit mode like a position, except that it takes no
// centring offset.
void rescaleSize(SxPoint& size, const SxSize& target, const SxSize& source, FitMode mode)
{
    rescalePointBetweenSizes(size, target, source, mode == FitModes::containCentred ? FitModes::contain : mode);
}

// A clipper polygon of one closed quadrilateral, corners in ring order.
struct QuadPolygon
{
    // The polygon is released by the destructor; copying is deleted because two owners would free
    // the same contours twice.
    ClipPolygon polygon{0, nullptr, nullptr};
    explicit QuadPolygon(const std::array<SxPoint, 4>& c)
    {
        ClipVertex ring[5];
        // Corners 1 and 2 lie diagonally opposite, so taking them in stored order would give an
        // outline that crosses itself. The fifth entry repeats the first to close the ring.
        const int order[5] = {0, 1, 3, 2, 0};
        for (int i = 0; i < 5; ++i)
            ring[i] = {double(c[size_t(order[i])].x), double(c[size_t(order[i])].y)};
        const ClipContour contour{5, ring};
        clipAddContour(&polygon, &contour, 0);
    }
    ~QuadPolygon() { clipFreePolygon(&polygon); }
    QuadPolygon(const QuadPolygon&) = delete;
    QuadPolygon& operator=(const QuadPolygon&) = delete;
};

// Bounds of the area two quadrilaterals share: of the first contour of the
// intersection (two convex shapes share at most one), the empty marker when
// there is none.
PixelBox sharedBounds(const std::array<SxPoint, 4>& a, const std::array<SxPoint, 4>& b)
{
    QuadPolygon first(a);
    QuadPolygon second(b);
    ClipPolygon shared{0, nullptr, nullptr};
    PixelBox box = emptyPixelBox;
    if (clipPolygons(ClipOperation::intersection, &first.polygon, &second.polygon, &shared) && shared.contourCount > 0)
    {
        const ClipContour& contour = shared.contours[0];
        for (int i = 0; i < contour.vertexCount; ++i)
            box.includePoint({float(contour.vertices[i].x), float(contour.vertices[i].y)});
    }
    // Reached whether or not the clipping succeeded; box has its own copy of the bounds by now.
    clipFreePolygon(&shared);
    return box;
}

uint8_t scaledByte(uint32_t value, double factor)
{
    // The limits apply before the conversion, which would be undefined for a double outside the
    // byte's range. The fraction is dropped: 255 * 0.5 gives 127.
    return uint8_t(std::clamp(double(value) * factor, 0.0, 255.0));
}

// Screens j (0..255) into the byte.
void screen(uint8_t& d, uint32_t j)
{
    // The byte moves towards 255 by j / 255 of what is left: 100 screened with 128 adds 155 * 128
    // / 255 = 77 and gives 177. It can neither overflow nor get smaller; j = 0 leaves it alone and
    // j = 255 fills it.
    d = uint8_t(d + (255u - d) * j / 255u);
}
} // namespace

// ---- The unit-square mapping ---------------------------------------------------

void UnitSquareMapping::build(const std::array<SxPoint, 4>& c)
{
    // The edge from corner 0 to corner 2 becomes the u axis with length 1, and corners 1 and 3 are
    // expressed in its frame. Corners 0 and 2 must differ and corner 1 must lie off their line,
    // because the length and p1.y are divided by.
    origin = c[0];
    const SxPoint edge = c[2] - c[0];
    const double length = std::sqrt(double(edge.x) * edge.x + double(edge.y) * edge.y);
    const float inverse = float(1.0 / length);
    invLength = inverse;
    direction = edge * inverse;

    SxPoint p1 = c[1];
    SxPoint p3 = c[3];
    projectOntoSegmentFrame(p1, c[0], c[2]);
    projectOntoSegmentFrame(p3, c[0], c[2]);
    shearU = -p1.x;
    // How far corner 3 lies from the u axis compared with corner 1. In a rectangle or
    // parallelogram e is 1 and p3.x is p1.x + 1, so both warps are 0 and toUnit reduces to a plain
    // linear map.
    const float e = p3.y / p1.y;
    warpU = (p3.x - p1.x * e - 1.0f) / e;
    warpV = e - 1.0f;
    // For a rectangle 10 wide and 20 high, p1.y is 20 / 10 = 2 and this is 0.1 * 0.5 = 0.05, so a
    // point 10 below the top edge gets v = 0.5.
    invAcross = float((1.0 / length) * (1.0 / double(p1.y)));
}

SxPoint UnitSquareMapping::toUnit(SxPoint p) const
{
    const SxPoint d = p - origin;
    // v comes first because the shear in u1 depends on it. Both corrections in the result then use
    // the uncorrected u1 and v, so neither may be overwritten in between.
    const float v = (direction.x * d.y - direction.y * d.x) * invAcross;
    const float u0 = (direction.x * d.x + direction.y * d.y) * invLength;
    const float u1 = shearU * v + u0;
    // Nothing is limited to 0..1: coverageAt needs to know how far outside a point lies.
    return {float(double(u1) / (double(warpU) * v + 1.0)), float(double(v) / (double(u1) * warpV + 1.0))};
}

// A hook that does nothing by default. carryItem calls it last, when the item's size, position and
// angle already hold their new values.
void SxTransformItem::transformCarried(const SxTransform&, const SxTransform&, bool)
{
}

// ---- SxTransform ---------------------------------------------------------------

SxTransform::SxTransform(SxPoint centre, double orientationIn, SxPoint size)
    : center(centre), orientation(orientationIn), scale(size)
{
}

// Turns the four half-extent offsets about the centre, giving corners 0 and 1 at the local left
// (top, bottom) and 2 and 3 at the right. With y growing downwards a positive orientation turns
// anticlockwise: at a quarter turn the offset (5, 0) lands at (0, -5). The mapping is rebuilt last
// because it is derived from the corners. The constructor, rescale and dragHandle leave both
// untouched, so they are stale until this runs.
void SxTransform::updateCorners()
{
    const double c = std::cos(orientation);
    const double s = std::sin(orientation);
    const float w = scale.x * 0.5f;
    const float h = scale.y * 0.5f;
    const float local[4][2] = {{-w, -h}, {-w, h}, {w, -h}, {w, h}};
    for (size_t i = 0; i < 4; ++i)
    {
        const double lx = local[i][0];
        const double ly = local[i][1];
        corners[i] = {center.x + float(lx * c) + float(ly * s), center.y - float(lx * s) + float(ly * c)};
    }
    mapping.build(corners);
}

void SxTransform::rescale(const SxSize& target, const SxSize& source, FitMode mode)
{
    // Only centre and size change; the corners follow with the next updateCorners.
    rescalePointBetweenSizes(center, target, source, mode);
    rescaleSize(scale, target, source, mode);
}

PixelBox SxTransform::getCornerBounds() const
{
    // The start values also act as limits: the left and top edges never exceed 50000, and the
    // maxima never fall below 0.
    int minX = 50000, minY = 50000, maxX = 0, maxY = 0;
    // Converting a float beyond the int range would be undefined, so it is limited first.
    const auto whole = [](float v) { return int(std::clamp(v, -1.0e9f, 1.0e9f)); };
    for (const SxPoint& p : corners)
    {
        if (p.x < float(minX))
            minX = whole(p.x);
        if (p.y < float(minY))
            minY = whole(p.y);
        if (p.x > float(maxX))
            maxX = whole(p.x);
        if (p.y > float(maxY))
            maxY = whole(p.y);
    }
    // The right and bottom edges name the last pixel, not the one after it: corners from x = 10 to
    // 20 give 10..19.
    return PixelBox(float(minX), float(minY), float(maxX - 1), float(maxY - 1));
}

void SxTransform::unitToImage(SxPoint& point) const
{
    point = bilinearCorners(corners, point.x, point.y);
}

float SxTransform::coverageAt(float x, float y, bool soft) const
{
    // The mapping must match the current corners; nothing is refreshed here.
    const SxPoint uv = mapping.toUnit({x, y});
    const float inside = insideUnit(uv) ? 1.0f : 0.0f;
    if (!soft)
        return inside;
    // How many pixels t lies beyond the unit range, at most 1. With an extent of 200, t = 1.0025
    // is half a pixel outside and gives 0.5.
    const auto fallOff = [](float t, float extent)
    {
        if (t < 0.0f)
            return std::fmin(-t * extent, 1.0f);
        if (t > 1.0f)
            return std::fmin((t - 1.0f) * extent, 1.0f);
        return 0.0f;
    };
    // The two axes multiply, so half a pixel outside on both leaves 0.25. Within the rectangle
    // neither falls off, r is 1 and the hard result is returned.
    const double r = (1.0 - fallOff(uv.x, scale.x)) * (1.0 - fallOff(uv.y, scale.y));
    return r < 1.0 ? float(r) : inside;
}

bool SxTransform::intersectsBox(const PixelBox& box) const
{
    // A rectangle lying wholly inside the box has no side that crosses it, so the corners are
    // tested before the sides.
    for (size_t i : {0, 2, 1, 3})
    {
        if (box.contains(corners[i].x, corners[i].y))
            return true;
    }
    if (box.isEmpty())
        return false;
    // Any crossing of a side of the rectangle with a side of the box: the
    // outline touches the box, however many crossings there are.
    for (int side = 0; side < 4; ++side)
    {
        SxPoint crossing;
        if (box.intersectsSegment(SxSegment(*this, side), crossing))
            return true;
    }
    return false;
}

bool SxTransform::overlaps(const SxTransform& other) const
{
    // Soft coverage is used, so a corner less than a pixel outside still counts as in. Both
    // transforms need current corners and mappings.
    const auto allCornersIn = [](const SxTransform& inside, const SxTransform& outside)
    {
        for (size_t i : {0, 2, 1, 3})
        {
            if (outside.coverageAt(inside.corners[i].x, inside.corners[i].y, true) == 0.0f)
                return false;
        }
        return true;
    };
    // When one rectangle holds the other this answers without the clipper; partial overlaps are
    // left to the polygon intersection below.
    if (allCornersIn(other, *this) || allCornersIn(*this, other))
        return true;
    return sharedBounds(corners, other.corners) != emptyPixelBox;
}

PixelBox SxTransform::intersectionBounds(const SxTransform& other) const
{
    return sharedBounds(corners, other.corners);
}

// Handles 0 to 3 are the corners, 4 and 5 the middles of top and bottom, 6 and 7 those of left and
// right. dragHandle relies on this numbering: opposite corners add up to 3, and opposite edges are
// an even number and the next odd one.
SxPoint SxTransform::getHandlePosition(int handle) const
{
    switch (handle)
    {
    case 0:
    case 1:
    case 2:
    case 3:
        return corners[size_t(handle)];
    case 4:
        return pointMidpoint(corners[0], corners[2]);
    case 5:
        return pointMidpoint(corners[1], corners[3]);
    case 6:
        return pointMidpoint(corners[0], corners[1]);
    case 7:
        return pointMidpoint(corners[2], corners[3]);
    default:
        return {};
    }
}

void SxTransform::dragHandle(int handle, SxPoint pointer, bool keepAspect, bool keepCentre, SxPoint minimum)
{
    if (handle < 0 || handle > 7)
        return;
    const float c = float(std::cos(orientation));
    const float s = float(std::sin(orientation));
    // The rectangle's own width and height directions, turned as in updateCorners. Projecting onto
    // them gives extents that do not depend on the rotation.
    const SxPoint xAxis{c, -s};
    const SxPoint yAxis{s, c};
    const auto along = [](SxPoint v, SxPoint axis) { return v.x * axis.x + v.y * axis.y; };
    const float w = scale.x;
    const float h = scale.y;
    float newW = w;
    float newH = h;
    // Which way each extent grows for this handle: -1 towards the local
    // negative side (left or top), +1 towards the positive side, 0 not at all.
    float sideX = 0.0f;
    float sideY = 0.0f;

    if (handle < 4)
    {
        sideX = handle < 2 ? -1.0f : 1.0f;
        sideY = handle % 2 == 0 ? -1.0f : 1.0f;
        // The opposite corner is the fixed point the new size is measured from. It comes from the
        // stored corners, which must therefore be current on entry.
        const SxPoint fromOpposite = pointer - corners[size_t(3 - handle)];
        // The sign makes the extent positive while the pointer is on the handle's own side. Once
        // it passes the opposite corner the value turns negative and the minimum takes over.
        newW = std::max(sideX * along(fromOpposite, xAxis), minimum.x);
        newH = std::max(sideY * along(fromOpposite, yAxis), minimum.y);
        if (keepAspect && h != 0.0f)
        {
            // The extent that grew more in proportion decides. From 100 x 50 the aspect is 2; a
            // pointer asking for 150 x 60 gives 150 > 120, so the height becomes 75.
            const float aspect = w / h;
            if (std::fabs(newW) > std::fabs(newH * aspect))
                newH = std::copysign(std::fabs(newW / aspect), newH);
            else
                newW = std::copysign(std::fabs(newH * aspect), newW);
        }
    }
    else
    {
        const bool vertical = handle < 6;
        const float sign = handle % 2 == 0 ? -1.0f : 1.0f; // top and left grow towards negative
        const SxPoint opposite = getHandlePosition(handle % 2 == 0 ? handle + 1 : handle - 1);
        const float measured =
            std::max(sign * along(pointer - opposite, vertical ? yAxis : xAxis), vertical ? minimum.y : minimum.x);
        float& extent = vertical ? newH : newW;
        const float old = vertical ? h : w;
        // For an edge handle this flag mirrors the movement: with an old extent of 100 and 110
        // measured, the result is 2 * 110 - 100 = 120, ten more on each side. The side factors
        // stay 0, so the centre is not shifted.
        if (keepAspect)
        {
            extent = 2.0f * measured - old; // both sides move; the centre stays
        }
        else
        {
            extent = measured;
            (vertical ? sideY : sideX) = sign;
        }
    }

    scale = {newW, newH};
    // The centre follows by half the growth, which keeps the opposite side in place: widening from
    // 100 to 120 with handle 7 moves it 10 along the width axis. With keepCentre the new size is
    // spread evenly about the old centre instead.
    if (!keepCentre)
        center += xAxis * (sideX * (newW - w) * 0.5f) + yAxis * (sideY * (newH - h) * 0.5f);
}

PixelBox SxTransform::prepareDrawBox(int width, int height, const PixelBox* clip)
{
    // Has to come first, since the bounds below and the mapping used by the callers depend on it.
    // This is also why the draw methods are not const.
    updateCorners();
    PixelBox box = getCornerBounds();
    // Soft edges reach up to a pixel beyond the outline and the bounds are cut to whole numbers,
    // so two pixels are added on each side. An empty box is left empty.
    if (!box.isEmpty())
        box = PixelBox(box.left - 2.0f, box.top - 2.0f, box.right + 2.0f, box.bottom + 2.0f);
    box.clipTo(PixelBox(0.0f, 0.0f, float(width - 1), float(height - 1)));
    if (clip != nullptr)
        box.clipTo(*clip);
    return box;
}

namespace
{
// Calls visit(x, y) for every pixel of the box, which lies inside an image of
// the given size.
template <typename Visit> void forEachPixel(const PixelBox& box, int width, int height, Visit visit)
{
    // Both ends are inclusive, matching the box: a right edge of 9 still visits x = 9. The limits
    // keep the visited pixels inside the image.
    const int x0 = std::max(0, int(box.left));
    const int y0 = std::max(0, int(box.top));
    const int x1 = std::min(width - 1, int(box.right));
    const int y1 = std::min(height - 1, int(box.bottom));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            visit(x, y);
}

// Whole-pixel sample position of unit coordinate t over extent pixels, kept
// inside the image where float rounding reaches its far edge.
float samplePosition(float t, int extent)
{
    // Over 100 pixels the position stops at 99.999, which truncates to the last index, 99.
    return std::min(t * float(extent), float(extent) - 0.001f);
}
} // namespace

template <typename Visit> void SxTransform::forEachUnitPixel(int width, int height, const PixelBox* clip, Visit visit)
{
    // The box is only a coarse selection; the unit test below decides for each pixel, so the box
    // corners around a turned rectangle are skipped.
    const PixelBox box = prepareDrawBox(width, height, clip);
    forEachPixel(box, width, height,
                 [&](int x, int y)
                 {
                     const SxPoint uv = mapping.toUnit({float(x), float(y)});
                     if (insideUnit(uv))
                         visit(x, y, uv);
                 });
}

uint32_t SxTransform::fadedAlpha(uint32_t alpha, int x, int y, bool soft, float opacity) const
{
    // Coverage comes before opacity and each step truncates to a byte: 255 at coverage 0.5 and
    // opacity 0.5 goes to 127 and then 63. An opacity of exactly 1 skips its step.
    if (soft)
        alpha = scaledByte(alpha, coverageAt(float(x), float(y), true));
    if (opacity != 1.0f)
        alpha = scaledByte(alpha, opacity);
    return alpha;
}

void SxTransform::drawImage(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, const PixelBox* clip,
                            bool soft, bool bilinear, float opacity)
{
    // Returning here also leaves corners and mapping unrefreshed.
    if (destination.pixels == nullptr || source.pixels == nullptr || source.width <= 0 || source.height <= 0)
        return;
    forEachUnitPixel(destination.width, destination.height, clip,
                     [&](int x, int y, SxPoint uv)
                     {
                         const float sx = samplePosition(uv.x, source.width);
                         const float sy = samplePosition(uv.y, source.height);
                         const uint32_t colour = bilinear ? sampleAt(source, sx, sy, ResampleMode::bilinear)
                                                          : source.getPixel(int(sx), int(sy));
                         // Alpha sits in the lowest byte of the packed colour, so only that byte
                         // is replaced by the faded value and the other three pass through. A
                         // destination pixel takes 4 bytes.
                         blendColourOver(destination.getRow(y) + size_t(x) * 4,
                                         (colour & 0xFFFFFF00u) | fadedAlpha(colour & 0xFFu, x, y, soft, opacity));
                     });
}

void SxTransform::drawImageFromTransform(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                                         const SxTransform& placed, const PixelBox* clip, bool soft)
{
    if (destination.pixels == nullptr || source.pixels == nullptr || source.width <= 0 || source.height <= 0)
        return;
    forEachUnitPixel(destination.width, destination.height, clip,
                     [&](int x, int y, SxPoint)
                     {
                         // This transform selects the pixels to paint, while the other one decides
                         // which part of the source appears there. It is const and not refreshed
                         // here, so its updateCorners must have run before.
                         const SxPoint uv = placed.mapping.toUnit({float(x), float(y)});
                         if (!insideUnit(uv))
                             return;
                         const uint32_t colour = source.getPixel(int(samplePosition(uv.x, source.width)),
                                                                 int(samplePosition(uv.y, source.height)));
                         blendColourOver(destination.getRow(y) + size_t(x) * 4,
                                         (colour & 0xFFFFFF00u) | fadedAlpha(colour & 0xFFu, x, y, soft, 1.0f));
                     });
}

void SxTransform::drawAlphaImage(SxImageAlphaByte& destination, const SxImageAlphaByte& source, const PixelBox* clip,
                                 bool soft, bool bilinear, float opacity)
{
    if (destination.pixels == nullptr || source.pixels == nullptr || source.width <= 0 || source.height <= 0)
        return;
    forEachUnitPixel(destination.width, destination.height, clip,
                     [&](int x, int y, SxPoint uv)
                     {
                         const float sx = samplePosition(uv.x, source.width);
                         const float sy = samplePosition(uv.y, source.height);
                         const uint32_t j = bilinear ? sampleAt(source, sx, sy, ResampleMode::bilinear)
                                                     : source.getRow(int(sy))[int(sx)];
                         // Screening lets several images accumulate in one mask without overflow;
                         // an existing value is never lowered.
                         screen(destination.getRow(y)[x], fadedAlpha(j, x, y, soft, opacity));
                     });
}

void SxTransform::drawCoverageMask(SxImageAlphaByte& mask, const PixelBox* clip, bool soft)
{
    if (mask.pixels == nullptr)
        return;
    // Goes over the whole box instead of using forEachUnitPixel, because soft coverage is also
    // non-zero just outside the unit square.
    const PixelBox box = prepareDrawBox(mask.width, mask.height, clip);
    forEachPixel(box, mask.width, mask.height,
                 [&](int x, int y)
                 {
                     const float k = coverageAt(float(x), float(y), soft);
                     // Screening with 0 would change nothing, so such pixels are skipped.
                     if (k != 0.0f)
                         screen(mask.getRow(y)[x], uint32_t(k * 255.0f));
                 });
}

void SxTransform::drawBorderMask(SxImageAlphaByte& mask, float widthFactor, const PixelBox* clip)
{
    if (mask.pixels == nullptr)
        return;
    const PixelBox box = prepareDrawBox(mask.width, mask.height, clip);
    const float w = scale.x;
    const float h = scale.y;
    // The border's thickness in pixels, taken from the longer extent so that it is equal on all
    // sides: 200 x 100 with a factor of 1 gives 16.
    const float band = std::max(w, h) * 20.0f * 0.004f * widthFactor;
    const bool drawn = widthFactor > 0.05f;
    forEachPixel(box, mask.width, mask.height,
                 [&](int x, int y)
                 {
                     const float k = coverageAt(float(x), float(y), true);
                     const SxPoint uv = mapping.toUnit({float(x), float(y)});
                     // The distance in pixels from the nearer edge on this axis, less the band:
                     // negative within the border and also outside the rectangle, where k does the
                     // fading.
                     const float du = std::min(uv.x, 1.0f - uv.x) * w - band;
                     const float dv = std::min(uv.y, 1.0f - uv.y) * h - band;
                     float j = 0.0f;
                     // Full strength in the band, then a ramp over one pixel towards the inside:
                     // du = 0.25 with a larger dv gives 0.75 * 255, cut to 191. Further in j stays
                     // 0.
                     if (drawn && (du < 0.0f || dv < 0.0f))
                         j = 255.0f;
                     else if (drawn && ((du >= 0.0f && du < 1.0f) || (dv >= 0.0f && dv < 1.0f)))
                         j = float(int((1.0f - std::min(du, dv)) * 255.0f));
                     // Overwrites rather than screens, so the interior and the rest of the box
                     // become 0. With a factor of 0.05 or less the whole box is cleared.
                     mask.getRow(y)[x] = uint8_t(std::clamp(j * k, 0.0f, 255.0f));
                 });
}

void SxTransform::carryItem(SxTransformItem& item, const SxTransform& newTransform, const SxTransform& oldTransform,
                            bool flag)
{
    // The item grows with the rectangle: a width going from 100 to 200 doubles it. The old extents
    // must not be 0.
    item.size.x *= newTransform.scale.x / oldTransform.scale.x;
    item.size.y *= newTransform.scale.y / oldTransform.scale.y;
    SxPoint position = item.position;
    // Passing through unit coordinates keeps the item at the same relative place. The old
    // transform has to be unchanged and both must have current corners, or the position is taken
    // from the wrong rectangle.
    oldTransform.imageToUnit(position);
    newTransform.unitToImage(position);
    item.position = position;
    item.angle += newTransform.orientation - oldTransform.orientation;
    item.transformCarried(newTransform, oldTransform, flag);
}

void SxTransform::saveToPropertySet(SxPropertySet& parent, const juce::String& key, const SxSize& imageSize,
                                    int mode) const
{
    // Copies are converted, so saving leaves the transform itself as it is.
    SxPoint savedCentre = center;
    SxPoint savedSize = scale;
    if (mode == 1)
    {
        rescalePointBetweenSizes(savedCentre, kReferenceSize, imageSize, FitModes::stretch);
        rescalePointBetweenSizes(savedSize, kReferenceSize, imageSize, FitModes::stretch);
    }
    SxPropertySet set;
    // The image size goes along in either mode, since loading with another mode needs it to fit
    // the values to a different image.
    set.setFloatValue("origImageSize.x", imageSize.width);
    set.setFloatValue("origImageSize.y", imageSize.height);
    set.setFloatValue("transform.center.x", savedCentre.x);
    set.setFloatValue("transform.center.y", savedCentre.y);
    set.setFloatValue("transform.scale.x", savedSize.x);
    set.setFloatValue("transform.scale.y", savedSize.y);
    set.setFloatValue("transform.orientation", float(orientation));
    set.setBoolValue("isSelected", isSelected);
    parent.storeNestedSet(key, set);
}

void SxTransform::loadFromPropertySet(const SxPropertySet& parent, const juce::String& key, const SxSize& imageSize,
                                      int mode)
{
    const SxPropertySet set = parent.readNestedSet(key);
    const SxSize original{set.getFloatValue("origImageSize.x"), set.getFloatValue("origImageSize.y")};
    SxPoint loadedCentre{set.getFloatValue("transform.center.x"), set.getFloatValue("transform.center.y")};
    SxPoint loadedSize{set.getFloatValue("transform.scale.x"), set.getFloatValue("transform.scale.y")};
    // A stored size of 0 also takes this branch; the ratios in the other one would divide by it.
    if (mode == 1 || original.width == 0.0f || original.height == 0.0f)
    {
        rescalePointBetweenSizes(loadedCentre, imageSize, kReferenceSize, mode);
        rescaleSize(loadedSize, imageSize, kReferenceSize, mode);
    }
    else
    {
        // Fitted from the stored image size with the smaller ratio, centred.
        const float s = std::min(imageSize.width / original.width, imageSize.height / original.height);
        // The size only scales, while the centre also takes the margin. From 1000 x 500 to 500 x
        // 500 s is 0.5, and a centre of (500, 250) becomes (0 + 250, 125 + 125) = (250, 250).
        loadedSize = loadedSize * s;
        loadedCentre = {(imageSize.width - original.width * s) * 0.5f + loadedCentre.x * s,
                        (imageSize.height - original.height * s) * 0.5f + loadedCentre.y * s};
    }
    center = loadedCentre;
    scale = loadedSize;
    orientation = set.getDoubleValue("transform.orientation");
    isSelected = set.getBoolValue("isSelected");
    // Centre, size and orientation are all set by now, so the transform can be queried straight
    // after loading.
    updateCorners();
}

// ---- SxQuadTransform -------------------------------------------------------------

SxQuadTransform::SxQuadTransform(SxPoint c0, SxPoint c1, SxPoint c2, SxPoint c3) : corners{c0, c1, c2, c3}
{
    updateCoefficients();
}

// Has to be called again after any change to the corners; the constructor does so for the initial
// ones.
void SxQuadTransform::updateCoefficients()
{
    mapping.build(corners);
}

SxPoint SxQuadTransform::getCentre() const
{
    // The mean of the corners, which in an irregular quadrilateral need not be where the diagonals
    // meet.
    return (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
}

void SxQuadTransform::unitToImage(SxPoint& point) const
{
    // Incoming coordinates run from 0 to unitSize instead of 0 to 1, so neither component of
    // unitSize may be 0. imageToUnit multiplies by the same size on the way back.
    point = bilinearCorners(corners, point.x / unitSize.x, point.y / unitSize.y);
}

void SxQuadTransform::imageToUnit(SxPoint& point) const
{
    const SxPoint uv = mapping.toUnit(point);
    point = {uv.x * unitSize.x, uv.y * unitSize.y};
}

bool SxQuadTransform::boundsContain(SxPoint p) const
{
    // Takes left and right from corners 0 and 2 and top and bottom from 0 and 3, edges included.
    // This describes the shape only while it is upright and unmirrored.
    return corners[0].x <= p.x && p.x <= corners[2].x && corners[0].y <= p.y && p.y <= corners[3].y;
}
