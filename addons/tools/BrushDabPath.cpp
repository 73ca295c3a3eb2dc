/*
 * Stateless helpers that turn pointer positions and brush sizes into dab points and touched
 * squares.
 */
#include "addons/tools/BrushDabPath.h"

#include "effects/layers/SxPointer.h"
#include "painting/brushes/SxBrush.h"

#include <cmath>

namespace BrushDabPath
{
std::vector<SxPoint> dabsAlong(SxPoint from, SxPoint to, float spacing)
{
    if (spacing <= 0.0f)
        return {to};
    const float distance = from.getDistanceFrom(to);
    // This also catches a distance of 0, so the division below never divides by 0 and count is at
    // least 1.
    if (distance < spacing)
        return {};
    const SxPoint unit = (to - from) / distance;
    // Distance 10 with spacing 3 gives 3 dabs, at 3, 6 and 9 from the start; the remaining 1 is
    // left to the caller.
    const int count = int(std::trunc(distance / spacing));
    std::vector<SxPoint> dabs;
    dabs.reserve(size_t(count));
    for (int i = 1; i <= count; ++i)
        dabs.push_back(from + unit * (spacing * float(i)));
    return dabs;
}

PixelBox squareAround(SxPoint p, float half)
{
    return PixelBox(p.x - half, p.y - half, p.x + half, p.y + half);
}

float tipWidth(SxBrush& brush)
{
    const SxImageAlphaByte* tip = brush.scaledTip(1.0f);
    return tip != nullptr ? float(tip->width) : 0.0f;
}

SxPoint viewPoint(const SxPointer& pointer)
{
    return {float(pointer.getX()), float(pointer.getY())};
}
} // namespace BrushDabPath
