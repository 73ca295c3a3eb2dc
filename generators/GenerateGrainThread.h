#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

class SxImageAlphaByte;

// Generates the grain of one band of rows on its own thread
// (generateGrainThreaded). The band is a view of the caller's rows; the
// worker owns neither the view nor its pixels, and the caller sets the fields
// before starting it and keeps the band alive until the thread has ended.
class GenerateGrainThread : public juce::Thread
{
public:
    explicit GenerateGrainThread(SxImageAlphaByte& bandToFill);
    ~GenerateGrainThread() override;

    void run() override;

    SxImageAlphaByte& band;
    float amount = 0.0f;
    float scale = 0.0f;
    int32_t seed = 0;
    // Position of the band's first pixel in the whole grain field.
    float originX = 0.0f;
    float originY = 0.0f;
};
