#pragma once

#include "imaging/SxPointList.h"

#include <vector>

// The strokes a stroke-list add-on draws for a render mode, taken while the
// add-on holds its stroke lock:
//   0  every finished stroke;
//   1  the points of the stroke in progress collected since the last call
//      (a stroke being drawn is painted piece by piece);
//   2  the whole stroke in progress;
//   3  every stroke, the one in progress included.
// Modes 1 and 2 start a new collection of points.
template <class Stroke>
std::vector<Stroke> strokesForRenderMode(int mode, const std::vector<Stroke>& strokes, bool strokeInProgress,
                                         const Stroke& currentStroke, SxPointList& collectedPoints)
{
    std::vector<Stroke> list;
    switch (mode)
    {
    case 0:
        list = strokes;
        break;
    case 1:
        if (strokeInProgress)
        {
            Stroke recent = currentStroke;
            recent.mLine = collectedPoints;
            list.push_back(std::move(recent));
        }
        collectedPoints.points.clear();
        break;
    case 2:
        if (strokeInProgress)
            list.push_back(currentStroke);
        collectedPoints.points.clear();
        break;
    case 3:
        list = strokes;
        if (strokeInProgress)
            list.push_back(currentStroke);
        break;
    default:
        break;
    }
    return list;
}
