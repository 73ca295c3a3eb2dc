/*
 * Runs one palette replacement on a thread of its own: the constructor only stores references,
 * run() does the work once, and the destructor waits for it.
 */
#include "generators/ReplaceColorsInImageThread.h"

#include "generators/ColourLists.h"

ReplaceColorsInImageThread::ReplaceColorsInImageThread(SxImageRgbaBytes& bandToReplace,
                                                       const std::vector<uint32_t>& paletteToUse)
    : juce::Thread("ReplaceColorsInImageThread"), band(bandToReplace), palette(paletteToUse)
{
}

ReplaceColorsInImageThread::~ReplaceColorsInImageThread()
{
    // A negative timeout waits without limit, so run() has returned before the members it uses go
    // away.
    stopThread(-1);
}

void ReplaceColorsInImageThread::run()
{
    replacePixelsByPalette(band, palette);
}
