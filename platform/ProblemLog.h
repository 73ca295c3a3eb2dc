#pragma once

#include <juce_core/juce_core.h>

// The one place where every part of the program reports a problem it worked
// around (a missing brush image, a GL call that failed, a damaged Exif block,
// a filter that gave up): "area: text" goes to the framework's logger and to
// every capture alive at the time. Safe from any thread.
void logProblem(const juce::String& area, const juce::String& text);

// Collects the problems logged while it lives, from every thread: tests read
// what a routine reported, a log window can show them.
class ProblemCapture
{
public:
    ProblemCapture();
    ~ProblemCapture();
    ProblemCapture(const ProblemCapture&) = delete;
    ProblemCapture& operator=(const ProblemCapture&) = delete;

    // The lines so far, "area: text" each, oldest first.
    juce::StringArray lines() const;

private:
    friend void logProblem(const juce::String& area, const juce::String& text);
    mutable juce::CriticalSection lock;
    juce::StringArray captured;
};
