#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// Writes a small dump when the program crashes (SIGSEGV, SIGBUS, SIGILL,
// SIGFPE, SIGABRT): the signal, the faulting address, a backtrace and the
// product's name/value pairs, into a file of its own in the dump folder. Then
// it prints a notice on stderr and lets the signal take its default action,
// so the process still ends by it. Nothing waits for a person.
namespace CrashHandler
{
// $XDG_DATA_HOME/QvelTonCommon/CrashDumps.
juce::File defaultDumpFolder();

// Creates the folder (a failure is ignored) and installs the handler for the
// rest of the process; a second call replaces folder and pairs.
void install(const juce::File& dumpFolder, const std::vector<std::pair<juce::String, juce::String>>& pairs);

// The line printed on stderr after a crash.
constexpr const char* notice = "The Application has encountered an error and will now close.";
} // namespace CrashHandler
