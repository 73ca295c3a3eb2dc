#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

class SxImageRgbaBytes;

// Replaces every pixel of one band of rows by its nearest palette colour
// (replaceColorsThreaded). The band is a view of the caller's rows and the
// palette the caller's list: the worker owns neither, and the caller keeps
// both alive until the thread has ended.
class ReplaceColorsInImageThread : public juce::Thread
{
public:
    ReplaceColorsInImageThread(SxImageRgbaBytes& bandToReplace, const std::vector<uint32_t>& paletteToUse);
    ~ReplaceColorsInImageThread() override;

    void run() override;

private:
    SxImageRgbaBytes& band;
    const std::vector<uint32_t>& palette;
};
