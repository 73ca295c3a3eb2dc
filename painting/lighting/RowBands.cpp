/*
 * Decides which rows each thread of a banded pass handles, and fits pixel boxes to an image. The
 * processor count comes from the system unless the shared override is above zero; it is atomic, so
 * it can be set and read from different threads.
 */
#include "painting/lighting/RowBands.h"

#include "imaging/PixelBox.h"
#include "imaging/SmallHelpers.h"

#include <atomic>

namespace
{
std::atomic<int> processorOverride{0};
}

int lightingProcessorCount()
{
    const int forced = processorOverride.load();
    return forced > 0 ? forced : getCachedCpuCount();
}

void setLightingProcessorCount(int count)
{
    processorOverride.store(count > 0 ? count : 0);
}

std::vector<RowBand> planRowBands(int height, int processors)
{
    std::vector<RowBand> bands;
    if (height <= 0)
        return bands;
    if (processors >= 3)
    {
        const int q = height / 4;
        if (q == 0)
        {
            // Too few rows for the quarter arithmetic (its last band would
            // start above the image): one row each.
            for (int row = 0; row < height; ++row)
                bands.push_back({row, row});
            return bands;
        }
        // The bands meet without gap or overlap: height 16 gives 0..3, 4..6, 7..9 and 10..15. For
        // height 4 the middle two come out as 1..0 and are dropped, leaving 0..0 and 1..3.
        const RowBand planned[4] = {{0, q - 1}, {q, 2 * q - 2}, {2 * q - 1, 3 * q - 3}, {3 * q - 2, height - 1}};
        for (const RowBand& band : planned)
            if (band.top <= band.bottom)
                bands.push_back(band);
        return bands;
    }
    if (processors == 2 && height >= 2)
    {
        bands.push_back({0, height / 2 - 1});
        bands.push_back({height / 2, height - 1});
        return bands;
    }
    bands.push_back({0, height - 1});
    return bands;
}

bool clipBoxToImage(PixelBox& box, int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    const PixelBox whole(0.0f, 0.0f, float(width - 1), float(height - 1));
    if (box.isEmpty())
    {
        box = whole;
        return true;
    }
    // Written as a negated test so that a NaN edge, which fails each comparison, is rejected along
    // with a reversed box.
    if (!(box.left <= box.right && box.top <= box.bottom) || box.right < 0.0f || box.bottom < 0.0f ||
        box.left > whole.right || box.top > whole.bottom)
        return false;
    box.clipTo(whole);
    return true;
}
