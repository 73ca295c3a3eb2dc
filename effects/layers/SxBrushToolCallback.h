#pragma once

#include "imaging/SxPoint.h"

class SxImageAlphaByte;

// What a painting brush tool asks of the layer it paints for. The answers
// here are those of a layer without a brush mask: no mask, points unchanged,
// dabs an eighth of the brush size apart.
class SxBrushToolCallback
{
public:
    virtual ~SxBrushToolCallback() = default;
    virtual SxImageAlphaByte* getBrushMask() { return nullptr; }
    virtual SxPoint mapBrushPoint(const SxPoint& point) { return point; }
    virtual float getDabSpacing(float brushSize) { return brushSize * 0.125f; }
    virtual void brushStrokeEnded() {}
};
