#pragma once

#include "painting/brushes/SxBrush.h"

// The brush of the pencil drawings: a round tip whose edge falls off as s⁴
// instead of the smoothstep, a hard, graphite-like dab.
class SxPencilBrush : public SxBrush
{
public:
    using SxBrush::SxBrush;

    void buildTip() override;
};
