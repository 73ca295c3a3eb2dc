#pragma once

#include "addons/colour/SxColorPaletteList.h"

// Whether the palette list has landed from its slide in. The slide starts when
// the list's timer fires and takes 300 ms of the clock, overshooting on the
// way: at x 0 at least that long after the start, it has landed. Asked again
// and again while waiting; `started` keeps when the slide was first seen
// under way (0 before).
inline bool paletteListLanded(SxColorPaletteList& list, juce::uint32& started)
{
    if (started == 0 && !list.isTimerRunning(SxColorPaletteList::slideInTimer))
        started = juce::Time::getMillisecondCounter();
    return started != 0 && juce::Time::getMillisecondCounter() - started > 320 && list.getX() == 0;
}
