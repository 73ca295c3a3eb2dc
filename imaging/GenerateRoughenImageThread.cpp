#include "imaging/GenerateRoughenImageThread.h"

#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxPoint.h"

GenerateRoughenImageThread::GenerateRoughenImageThread(SxImageAlphaByte* bandToFill)
    : juce::Thread("GenerateRoughenImageThread"), band(bandToFill)
{
}

void GenerateRoughenImageThread::run()
{
    if (band != nullptr)
        band->roughenBand(featureSize, featureScale, seed, SxPoint(offsetX, offsetY));
}
