/*
 * Fills one band of grain on a worker thread; the destructor waits without limit until run has
 * ended.
 */
#include "generators/GenerateGrainThread.h"

#include "generators/NoiseGrain.h"

GenerateGrainThread::GenerateGrainThread(SxImageAlphaByte& bandToFill)
    : juce::Thread("GenerateGrainThread"), band(bandToFill)
{
}

GenerateGrainThread::~GenerateGrainThread()
{
    stopThread(-1);
}

void GenerateGrainThread::run()
{
    generateGrain(band, amount, scale, seed, originX, originY);
}
