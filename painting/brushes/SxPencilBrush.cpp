/*
 * Supplies the edge profile alone; buildRoundTip does the rest.
 */
#include "painting/brushes/SxPencilBrush.h"

void SxPencilBrush::buildTip()
{
    // Halfway in, s = 0.5 gives 0.0625 where the smoothstep gives 0.5.
    buildRoundTip([](float s) { return s * s * s * s; });
}
