/*
 * Answers system queries and writes elapsed times through the framework's logger. Two clocks run
 * apart: an atomic start time that logElapsedTotal reads, and a start taken when the timing log
 * opens. markStartTime has to come before logElapsedTotal, or the seconds count from 1970.
 */
#include "imaging/SmallHelpers.h"

#include <atomic>
#include <memory>

namespace
{
// -1 means not asked yet; threads racing on the first call may each query the system and store the
// answer.
std::atomic<int> cachedCpuCount{-1};
std::atomic<juce::int64> startTime{0};
std::unique_ptr<juce::FileLogger> timingLogger;
juce::int64 timingStartTime = 0;

juce::String secondsSince(juce::int64 start)
{
    return juce::String(double(juce::Time::currentTimeMillis() - start) / 1000.0);
}
} // namespace

int getCachedCpuCount()
{
    int count = cachedCpuCount.load();
    if (count == -1)
    {
        count = juce::SystemStats::getNumCpus();
        cachedCpuCount.store(count);
    }
    return count;
}

int getMemorySizeMegabytes()
{
    return juce::SystemStats::getMemorySizeInMegabytes();
}

void markStartTime()
{
    startTime.store(juce::Time::currentTimeMillis());
}

void logElapsedTotal(const juce::String& label)
{
    juce::Logger::writeToLog(label + "Total : " + secondsSince(startTime.load()));
}

void openTimingLog(const juce::String& filePath)
{
    // The framework keeps a bare pointer to its current logger, so it is detached before the
    // assignment below destroys the old one.
    if (timingLogger != nullptr && juce::Logger::getCurrentLogger() == timingLogger.get())
        juce::Logger::setCurrentLogger(nullptr);
    timingLogger = std::make_unique<juce::FileLogger>(juce::File(filePath), juce::String(), 131072);
    timingStartTime = juce::Time::currentTimeMillis();
}

void logElapsedSinceOpen(const juce::String& label)
{
    if (timingLogger == nullptr)
        return;
    // Other messages sent to the framework's log land in this file too while this logger stays
    // current.
    juce::Logger::setCurrentLogger(timingLogger.get());
    juce::Logger::writeToLog(label + ":" + secondsSince(timingStartTime));
}

void closeTimingLog(const juce::String& label)
{
    logElapsedSinceOpen(label);
    if (timingLogger == nullptr)
        return;
    juce::Logger::setCurrentLogger(nullptr);
    timingLogger.reset();
}

void logCheckpoint(const juce::String&)
{
    juce::Time::currentTimeMillis();
}

juce::String stripClassPrefix(const juce::String& typeName)
{
    return typeName.replace("Class ", "", true);
}

bool isSmallRenderPlatform()
{
    return false;
}

bool isMediumRenderPlatform()
{
    return false;
}

bool isRotatableDevice()
{
    return false;
}
