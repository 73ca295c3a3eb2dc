#pragma once

#include "imaging/SxImageAlphaByte.h"
#include "painting/brushes/SxBrush.h"
#include "painting/strokes/SxStroke.h"

#include <algorithm>
#include <vector>

// A brush whose tip is a flat w × h image of one value: weights are easy to read.
struct FlatBrush : SxBrush
{
    FlatBrush(int w, int h, uint8_t value) : SxBrush(float(w), 1.0f, 1.0f)
    {
        tip = SxRef<SxImageAlphaByte>::adopt(new SxImageAlphaByte(w, h));
        std::fill(tip->pixels, tip->pixels + tip->byteCount(), value);
        lastScaled = tip.get();
    }
};

inline SxStroke strokeOf(std::vector<SxPoint> points, float opacity, float diameter = 10.0f, int style = 0,
                         uint32_t colour = 0xffffffffu)
{
    SxPointList line;
    line.points = std::move(points);
    SxStroke s(line, colour, opacity);
    s.setDiameter(diameter);
    s.strokeStyle = style;
    return s;
}
