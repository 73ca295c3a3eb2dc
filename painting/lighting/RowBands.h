#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

// How the shading, warp and crease passes share an image's rows between
// worker threads and the calling thread, by processor count.

// Inclusive row range; empty when top > bottom.
struct RowBand
{
    int top = 0;
    int bottom = -1;
};

// The processor count the banded passes plan for: the system's, unless a
// test has set one (0 gives the system's back).
int lightingProcessorCount();
void setLightingProcessorCount(int count);

// Three or more processors: three worker bands 0..q-1, q..2q-2, 2q-1..3q-3
// and the caller's band 3q-2..H-1 (q = H / 4); a map of fewer than four rows
// gets one band per row. Two processors: 0..H/2-1 and H/2..H-1. One: the
// whole map. The caller's band is the last one; empty bands are left out.
std::vector<RowBand> planRowBands(int height, int processors);

// Runs the bands: every band but the last on a worker made by makeWorker
// (started in order), the last on the calling thread through runHere; then
// waits for each worker, without a time-out, and deletes it.
template <typename MakeWorker, typename RunHere> void runRowBands(int height, MakeWorker makeWorker, RunHere runHere)
{
    const std::vector<RowBand> bands = planRowBands(height, lightingProcessorCount());
    if (bands.empty())
        return;
    std::vector<std::unique_ptr<juce::Thread>> workers;
    for (size_t i = 0; i + 1 < bands.size(); ++i)
    {
        workers.push_back(makeWorker(bands[i]));
        workers.back()->startThread();
    }
    runHere(bands.back());
    for (auto& worker : workers)
        worker->waitForThreadToExit(-1);
}

struct PixelBox;
// Clips box to the image (0, 0, width - 1, height - 1); an empty box becomes
// the whole image. False, with the box unchanged, when it misses the image
// or the image has no pixels.
bool clipBoxToImage(PixelBox& box, int width, int height);
