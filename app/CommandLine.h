#pragma once

#include <juce_core/juce_core.h>

class GenericAppComponent;

// The command line of a start, and of a second start handed over by it.
namespace CommandLine
{
// Leading double quotes and then leading back-slashes go when the text
// begins with a quote; a closing quote at the end goes too.
juce::String stripQuotes(const juce::String& text);

// The arguments after the program's name, read as UTF-8 as the framework
// reads them for the window: a path in any script reaches the checks as it
// was typed.
juce::StringArray programArguments(int argc, const char* const argv[]);

// The arguments after the program's name as one text, as the framework hands
// it to initialise: joined by blanks, one that holds a blank in double quotes.
juce::String joinArguments(const juce::StringArray& arguments);

// "-r source,destination": render the source with a random style into the
// destination and end. The paths are as given (quotes stripped, nothing
// resolved); without a comma the destination is empty.
struct RestartJob
{
    bool isRestartJob = false;
    juce::String source;
    juce::String destination;
};
RestartJob parseRestartJob(const juce::String& commandLine);

// A path from the command line: relative ones count from the working folder.
juce::File resolvePath(const juce::String& path);

// The start's own command line: marks a "-r" job on the main component,
// otherwise opens the named file or folder.
void handleCommandLine(GenericAppComponent& main, const juce::String& commandLine);

// A second start's command line: an existing file (not a folder) is opened;
// project files go to openProjectFile.
void openFileFromCommandLine(GenericAppComponent& main, const juce::String& commandLine);

// Files handed over by the desktop.
void openFileList(GenericAppComponent& main, const juce::StringArray& files);
} // namespace CommandLine
