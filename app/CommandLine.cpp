#include "app/CommandLine.h"

#include "app/GenericAppComponent.h"

namespace CommandLine
{
juce::String stripQuotes(const juce::String& text)
{
    juce::String s = text;
    if (s.startsWithChar('"'))
    {
        s = s.trimCharactersAtStart("\"");
        s = s.trimCharactersAtStart("\\");
    }
    if (s.endsWithChar('"'))
        s = s.dropLastCharacters(1);
    return s;
}

juce::StringArray programArguments(int argc, const char* const argv[])
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add(juce::String(juce::CharPointer_UTF8(argv[i])));
    return arguments;
}

juce::String joinArguments(const juce::StringArray& arguments)
{
    juce::String text;
    for (const juce::String& argument : arguments)
        text << (argument.containsChar(' ') && !argument.isQuotedString() ? argument.quoted('"') : argument) << ' ';
    return text.trim();
}

RestartJob parseRestartJob(const juce::String& commandLine)
{
    RestartJob job;
    if (!commandLine.startsWith("-r"))
        return job;
    job.isRestartJob = true;
    const juce::String paths = stripQuotes(commandLine.substring(2).trim());
    const int comma = paths.indexOfChar(',');
    if (comma < 0)
    {
        job.source = paths;
        return job;
    }
    job.source = paths.substring(0, comma);
    job.destination = paths.substring(comma + 1).trim();
    return job;
}

juce::File resolvePath(const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

void handleCommandLine(GenericAppComponent& main, const juce::String& commandLine)
{
    if (commandLine.isEmpty())
        return;
    const RestartJob job = parseRestartJob(commandLine);
    if (job.isRestartJob)
    {
        // Marked even when the source is missing: a "-r" start is a batch job
        // that must answer with a failing status, not open a window instead.
        main.restartJobPending = true;
        main.restartSourcePath = job.source;
        main.restartDestinationPath = job.destination;
        return;
    }
    const juce::String path = stripQuotes(commandLine);
    if (path.isNotEmpty() && resolvePath(path).exists())
        main.loadImageFile(resolvePath(path), false);
}

void openFileFromCommandLine(GenericAppComponent& main, const juce::String& commandLine)
{
    if (commandLine.isEmpty())
        return;
    const juce::String path = stripQuotes(commandLine);
    if (path.isEmpty())
        return;
    const juce::String lower = path.toLowerCase();
    if (lower.endsWith(".xqj") || lower.endsWith(".xqh") ||
        lower.endsWith("." + main.getProjectExtension().toLowerCase()))
    {
        main.openProjectFile(resolvePath(path));
        return;
    }
    const juce::File file = resolvePath(path);
    if (file.existsAsFile())
        main.openArrivedPhoto(file);
}

void openFileList(GenericAppComponent& main, const juce::StringArray& files)
{
    main.openFiles(juce::StringArray(files));
}
} // namespace CommandLine
