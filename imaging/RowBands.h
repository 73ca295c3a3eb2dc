#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <thread>

// Runs band(index) for every index 0 ≤ index < bands, on the process's band
// workers and on the calling thread, and returns when all have run. The
// workers start on first use and wait between calls: starting threads for
// every pass cost as much as a pass over a small picture. Called from a
// band (on a worker), it runs every band on that thread. When a band throws,
// the bands not yet begun are skipped and the first exception is thrown here
// once the others have ended.
void runRowBands(int32_t bands, const std::function<void(int32_t)>& band);

// Runs work(firstRow, endRow) over bands of rows [0, rows) on all cores and
// returns when all are done. For work whose rows do not depend on each other:
// the result is the same as one call over all rows. Work of fewer than about
// a quarter of a million values per band stays on the calling thread; `bands`
// (when above 0) fixes the count.
template <typename Work> void forEachRowBand(int32_t rows, int64_t valuesPerRow, Work work, int32_t bands = 0)
{
    if (rows <= 0)
        return;
    if (bands <= 0)
    {
        const int64_t valuesPerBand = 256 * 1024;
        bands = int32_t(std::clamp<int64_t>(int64_t(rows) * std::max<int64_t>(valuesPerRow, 1) / valuesPerBand, 1,
                                            std::max(1u, std::thread::hardware_concurrency())));
    }
    bands = std::min(bands, rows);
    if (bands <= 1)
    {
        work(int32_t(0), rows);
        return;
    }
    runRowBands(bands, [&work, rows, bands](int32_t band)
                { work(int32_t(int64_t(rows) * band / bands), int32_t(int64_t(rows) * (band + 1) / bands)); });
}
