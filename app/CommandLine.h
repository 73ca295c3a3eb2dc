#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>

class GenericAppComponent;

// The command line of a start, and of a second start handed over by it.
namespace CommandLine
{
// Leading double quotes and then leading back-slashes go when the text
// begins with a quote; a closing quote at the end goes too.
juce::String stripQuotes(const juce::String& text);

// The arguments after the program's name as one text, as the framework hands
// it to initialise: joined by blanks, one that holds a blank in double quotes.
juce::String joinArguments(const juce::StringArray& arguments);

// A path from the command line: relative ones count from the working folder,
// and it leads where the system takes it (see TypedPaths::reach); an empty
// File where the system cannot follow it.
juce::File resolvePath(const juce::String& path);

// The file a path of the command line names; the job's paths are looked up
// through it to tell where one ends.
using FileOfPath = std::function<juce::File(const juce::String&)>;

// "-r source,destination": render the source with a random style into the
// destination and end. "-r" is the first argument, or glued to a first
// argument that holds a comma and names no file ("-rose.jpg" is a photo to
// open). The paths are as given, nothing resolved; double quotes are taken
// in pairs: around the whole text or around one path, an opening quote goes
// with its partner only; a quote with no partner goes at the text's ends
// (at the start with the back-slashes behind it) and is the name's elsewhere
// ("my painting".png keeps both). Without a comma the destination is empty.
// A photo's path may hold commas: the comma taken is the one whose left part
// names a file; the photo in double quotes ("a,b.jpg",c.png) says it
// outright. Quotes around the whole text go before it is split, as above:
// "/p/a.jpg,/q/b.png" paints /q/b.png, and "a,b.jpg" is a photo given
// without a painting only where "a" names no file. A pair with nothing
// between ("",out.png) names no photo. Where several commas would do, the
// paths stay empty and refusal says how to tell them apart. Blanks right after the comma are
// the command line's; the painting's other blanks, at its end or inside its
// quotes, are its name's. In the framework's text, quotes around a text that
// holds a blank are taken as those joining puts around such an argument
// (with no closing one when it ends in a quote of its own).
struct RestartJob
{
    bool isRestartJob = false;
    juce::String source;
    juce::String destination;
    juce::String refusal;
};
RestartJob parseRestartJob(const juce::String& commandLine, const FileOfPath& fileOf = resolvePath);

// The "-r" job of the program's own arguments. Whether there is one is told
// as parseRestartJob tells it from the framework's text (the arguments
// joined); the paths are read from the arguments as typed, whose quotes are
// all the painter's: in the joined text a quote at the ends may be one that
// joining put there, and a typed painting whose name holds a blank and
// begins with a quote of its own (my photo,"b c.png) loses that quote there.
// They are split at the comma as the bytes they are, before anything is
// decoded, and each path is then read as UTF-8, as the framework reads the
// arguments for the window: a path in any script reaches the checks as it
// was typed. The job reaches files through UTF-8 paths only, so a path that
// is not valid UTF-8 leaves the job's paths empty and is given, escaped, in
// undecodablePath (a refusal shows such bytes escaped too).
RestartJob restartJobFromArguments(int argc, const char* const argv[], juce::String& undecodablePath);

// Whether the bytes are well-formed UTF-8: no stray or missing continuation
// byte, overlong form, surrogate or code point past U+10FFFF.
bool isValidUtf8(const std::string& bytes);

// The bytes for a line of text: what is valid UTF-8 as it is, every other
// byte as \xHH.
juce::String escapeInvalidUtf8(const std::string& bytes);

// The start's own command line: marks a "-r" job on the main component,
// otherwise opens the named file or folder.
void handleCommandLine(GenericAppComponent& main, const juce::String& commandLine);

// A second start's command line: an existing file (not a folder) is opened;
// project files go to openProjectFile.
void openFileFromCommandLine(GenericAppComponent& main, const juce::String& commandLine);

// Files handed over by the desktop.
void openFileList(GenericAppComponent& main, const juce::StringArray& files);
} // namespace CommandLine
