/*
 * Passes the band and the parameters, read when run() starts, to roughenBand on the worker thread;
 * a null band does nothing.
 */
#include "imaging/GenerateRoughenImageThread.h"

#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageAlphaOps.h"
#include "imaging/SxPoint.h"

GenerateRoughenImageThread::GenerateRoughenImageThread(SxImageAlphaByte* bandToFill)
    : juce::Thread("GenerateRoughenImageThread"), band(bandToFill)
{
}

void GenerateRoughenImageThread::run()
{
    if (band != nullptr)
        roughenBand(*band, featureSize, featureScale, seed, SxPoint(offsetX, offsetY));
}
