#pragma once

#include "imaging/SxPoint.h"

#include <vector>

// A polyline in image pixels together with the size of the image on which it
// was recorded (0 × 0 when unknown), so that it can be mapped to another size.
struct SxPointList
{
    std::vector<SxPoint> points;
    float referenceWidth = 0.0f;
    float referenceHeight = 0.0f;
};
