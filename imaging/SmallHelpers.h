#pragma once

#include <juce_core/juce_core.h>

// Small helpers every layer uses: typed minimum and maximum, the processor
// count, elapsed-time logging, class-name cleaning and fixed platform traits.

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
