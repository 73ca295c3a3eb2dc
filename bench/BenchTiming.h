#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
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

// The photos named on the command line (relative to the working folder), or
// these photos of the samples folder when none is named.
inline juce::Array<juce::File> photoArguments(int argc, char** argv, const juce::File& samplesFolder,
                                              std::initializer_list<const char*> samples)
{
    juce::Array<juce::File> photos;
    for (int i = 1; i < argc; ++i)
        photos.add(juce::File::getCurrentWorkingDirectory().getChildFile(argv[i]));
    if (photos.isEmpty())
        for (const char* sample : samples)
            photos.add(samplesFolder.getChildFile(sample));
    return photos;
}
