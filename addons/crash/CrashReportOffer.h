#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

// After a crash the crash layer leaves a dump in its folder. At start-up a
// product may call offerCrashReportUpload(): when a crash report server is
// set ("crashReportServer" in the settings, scheme and host, empty = off) and
// the folder holds dumps not seen before, it asks "Send Crash Report?" and, on
// OK, sends the first new dump on an SxEmailCrashesThread. Every new dump is
// remembered in the "Crashes" settings file, except one whose upload failed:
// that one is offered again next time.
void offerCrashReportUpload();

namespace CrashReports
{
// The settings key of the server, and the crash settings' key of the dumps seen.
constexpr const char* serverSettingKey = "crashReportServer";
constexpr const char* dumpNamesKey = "crashDumpNames";
// Dumps larger than this are never sent.
constexpr juce::int64 maxDumpBytes = 1024 * 1024;

// The crash layer's folder.
juce::File dumpFolder();
// "Crashes.plist" in the common folder beside the other settings.
juce::File settingsFile();
std::unique_ptr<juce::PropertiesFile> openSettings();

// Named as the crash layer names its dumps: "crash-<seconds>-<process>.dump".
bool isDumpName(const juce::String& name);

// The dumps that may be sent: regular files (not links) directly in the
// folder, named as dumps, not larger than maxDumpBytes; sorted by name.
std::vector<juce::File> listDumps(const juce::File& folder);

// Reads a dump with the same checks as listDumps, without following a link.
bool readDump(const juce::File& file, juce::MemoryBlock& bytes);

// The stored names are whole names joined by a separator.
juce::StringArray splitNames(const juce::String& stored);
juce::String joinNames(const juce::StringArray& names);

// While the question is open or an upload runs, a further offer does nothing.
bool isBusy();
} // namespace CrashReports
