/*
 * Sends each problem line to the JUCE logger and to a shared list of live captures, which join it
 * on construction and leave on destruction. One lock guards the list, another each capture's
 * lines.
 */
#include "platform/ProblemLog.h"

#include <algorithm>
#include <vector>

namespace
{
juce::CriticalSection& capturesLock()
{
    static juce::CriticalSection lock;
    return lock;
}

std::vector<ProblemCapture*>& captures()
{
    static std::vector<ProblemCapture*> list;
    return list;
}
} // namespace

void logProblem(const juce::String& area, const juce::String& text)
{
    const juce::String line = area + ": " + text;
    juce::Logger::writeToLog(line);
    const juce::ScopedLock listLock(capturesLock());
    for (ProblemCapture* capture : captures())
    {
        const juce::ScopedLock captureLock(capture->lock);
        capture->captured.add(line);
    }
}

ProblemCapture::ProblemCapture()
{
    const juce::ScopedLock listLock(capturesLock());
    captures().push_back(this);
}

ProblemCapture::~ProblemCapture()
{
    // logProblem holds this lock while it adds lines, so a capture cannot disappear under it.
    const juce::ScopedLock listLock(capturesLock());
    auto& list = captures();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

juce::StringArray ProblemCapture::lines() const
{
    const juce::ScopedLock captureLock(lock);
    return captured;
}
