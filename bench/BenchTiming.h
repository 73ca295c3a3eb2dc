#pragma once

#include <algorithm>
#include <chrono>
#include <type_traits>

// The best wall-clock time of a few runs of a piece of work, in seconds: the
// benchmarks compare such figures with a reference timed the same way in the
// same run. Work that returns bool can fail, which gives -1.
template <typename Work> double bestSeconds(int rounds, Work work)
{
    double best = 1.0e30;
    for (int i = 0; i < rounds; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        if constexpr (std::is_same_v<decltype(work()), bool>)
        {
            if (!work())
                return -1.0;
        }
        else
        {
            work();
        }
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}
