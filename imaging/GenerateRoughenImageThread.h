#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

class SxImageAlphaByte;

// Roughens one band of an alpha image on its own thread
// (SxImageAlphaByte::roughenBand). The band is a view of the caller's rows;
// the worker owns neither the view nor its pixels, and the caller sets the
// parameters before it starts the thread and waits for it to end.
class GenerateRoughenImageThread : public juce::Thread
{
public:
    explicit GenerateRoughenImageThread(SxImageAlphaByte* bandToFill);

    void run() override;

    SxImageAlphaByte* band = nullptr;
    float featureSize = 0.0f;
    float featureScale = 0.0f;
    int32_t seed = 0;
    // Position of the band's first pixel in the whole image.
    float offsetX = 0.0f;
    float offsetY = 0.0f;
};
