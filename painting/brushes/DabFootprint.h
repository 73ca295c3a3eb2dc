#pragma once

#include "imaging/SxPoint.h"

#include <algorithm>

// Where a tip of tw × th pixels centred on a point lands in an image of
// width × height: the tip's top-left corner (truncated towards zero) and the
// image columns and rows it covers, clipped to the image. Image pixel (c, r)
// reads tip pixel (c - left, r - top). Empty when the dab misses the image.
struct DabFootprint
{
    int left = 0;
    int top = 0;
    int firstColumn = 0;
    int endColumn = 0; // exclusive
    int firstRow = 0;
    int endRow = 0; // exclusive

    DabFootprint(SxPoint centre, int tw, int th, int width, int height)
    {
        // Points may come from saved strokes: a coordinate no image reaches
        // (or not a number) draws nothing instead of overflowing the corner.
        const auto reachable = [](float v) { return v > -1.0e9f && v < 1.0e9f; };
        if (!reachable(centre.x) || !reachable(centre.y))
            return;
        left = int(centre.x - float(tw) * 0.5f);
        top = int(centre.y - float(th) * 0.5f);
        firstColumn = std::max(left, 0);
        endColumn = std::min(left + tw, width);
        firstRow = std::max(top, 0);
        endRow = std::min(top + th, height);
    }

    bool isEmpty() const { return firstColumn >= endColumn || firstRow >= endRow; }
};

// The dab weight round(t × m / 255) of a tip value and a mask value, in the
// integer form every dab painter shares.
inline int dabWeight(int tipValue, int maskValue)
{
    const int p = tipValue * maskValue + 128;
    return (p + (p >> 8)) >> 8;
}
