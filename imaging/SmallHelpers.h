#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Small helpers every layer uses: typed minimum and maximum, prefix tests, the
// processor count, elapsed-time logging, class-name cleaning and fixed
// platform traits.

inline int maxInt(int a, int b)
{
    return a > b ? a : b;
}
inline int minInt(int a, int b)
{
    return a > b ? b : a;
}
// The float and double forms give their second argument when either is NaN.
inline float minFloat(float a, float b)
{
    return a < b ? a : b;
}
inline float maxFloat(float a, float b)
{
    return a > b ? a : b;
}
inline double minDouble(double a, double b)
{
    return a < b ? a : b;
}
inline double maxDouble(double a, double b)
{
    return a > b ? a : b;
}

// True when the text or the bytes begin with the prefix. Of a literal prefix
// every byte written counts, a zero byte too, as segment signatures hold
// them: startsWith(payload, size, "Exif\0\0") tests six bytes.
inline bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}
inline bool startsWith(const uint8_t* bytes, size_t size, std::string_view prefix)
{
    return size >= prefix.size() && std::memcmp(bytes, prefix.data(), prefix.size()) == 0;
}
template <size_t N> bool startsWith(std::string_view text, const char (&literal)[N])
{
    return startsWith(text, std::string_view(literal, N - 1));
}
template <size_t N> bool startsWith(const uint8_t* bytes, size_t size, const char (&literal)[N])
{
    return startsWith(bytes, size, std::string_view(literal, N - 1));
}

// The number of processors, asked of the system once and then kept.
int getCachedCpuCount();
int getMemorySizeMegabytes();

// A process-wide start time and the seconds since it, written to the
// framework's log as label + "Total : " + seconds.
void markStartTime();
void logElapsedTotal(const juce::String& label);

// A timing log file of its own: label + ":" + seconds since it was opened.
// Without an open log, logging writes nothing.
void openTimingLog(const juce::String& filePath);
void logElapsedSinceOpen(const juce::String& label);
void closeTimingLog(const juce::String& label);
void logCheckpoint(const juce::String& label);

// The name with every "Class " removed, in any letter case.
juce::String stripClassPrefix(const juce::String& typeName);

// Traits of the platform the program runs on; all false here.
bool isSmallRenderPlatform();
bool isMediumRenderPlatform();
bool isRotatableDevice();
