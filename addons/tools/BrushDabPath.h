#pragma once

#include "imaging/PixelBox.h"
#include "imaging/SxPoint.h"

#include <vector>

class SxBrush;
class SxToolView;
struct SxPointer;

// Steps the brush tools share: where the dabs of one pointer move go, the
// square a dab touches, and the pointer as a float view point.
namespace BrushDabPath
{
// Dabs for a move from the last dab to `to`, spacing apart along the line:
// none while the move is shorter than the spacing (the anchor stays), one at
// `to` when the spacing is 0 or less.
std::vector<SxPoint> dabsAlong(SxPoint from, SxPoint to, float spacing);

// The square of half side `half` around a point.
PixelBox squareAround(SxPoint p, float half);

// The width of the brush's tip as built.
float tipWidth(SxBrush& brush);

// The event's whole-pixel position as a float view point.
SxPoint viewPoint(const SxPointer& pointer);
} // namespace BrushDabPath
