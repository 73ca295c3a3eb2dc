#include "app/CommandLine.h"

#include "app/GenericAppComponent.h"
#include "platform/TypedPaths.h"

#include <vector>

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

juce::String joinArguments(const juce::StringArray& arguments)
{
    juce::String text;
    for (const juce::String& argument : arguments)
        text << (argument.containsChar(' ') && !argument.isQuotedString() ? argument.quoted('"') : argument) << ' ';
    return text.trim();
}

namespace
{
// The job's line when more than one photo could be meant: each way of saying
// one of them, with the photo in double quotes, as a shell takes it.
juce::String ambiguousPhotoRefusal(const juce::String& paths, const juce::Array<int>& photoEnds)
{
    juce::StringArray photos;
    juce::StringArray ways;
    for (const int end : photoEnds)
    {
        photos.add(paths.substring(0, end).quoted('"'));
        const juce::String said = paths.substring(0, end).quoted('"') + paths.substring(end);
        ways.add("-r '" + said.replace("'", "'\\''") + "'");
    }
    return "-r " + paths + ": the photo could be " + photos.joinIntoString(" or ") +
           " (each names a file); put the photo in double quotes to say which: " + ways.joinIntoString(" or ");
}

// A part of the job's text without the double quotes around it: an opening
// quote goes only with its partner, the next quote, and only when that one
// ends the part. A quote with no partner is the name's.
juce::String withoutQuotesAround(const juce::String& part)
{
    if (part.length() >= 2 && part.startsWithChar('"') && part.indexOfChar(1, '"') == part.length() - 1)
        return part.substring(1, part.length() - 1);
    return part;
}

// The painting's path after the comma: the blanks the command line puts
// there go, then the quotes around it.
juce::String destinationAfter(const juce::String& text)
{
    return withoutQuotesAround(text.trimStart());
}

int quoteCount(const juce::String& text)
{
    int count = 0;
    for (const juce::juce_wchar c : text)
        count += c == '"' ? 1 : 0;
    return count;
}

// The painting's path after the comma when the text was read without the
// quote that ended it: that quote was the painting's own partner when the
// painting begins with a quote that has no other.
juce::String destinationBeforeClosingQuote(const juce::String& text)
{
    const juce::String painting = text.trimStart();
    if (painting.startsWithChar('"') && quoteCount(painting) == 1)
        return painting.substring(1);
    return withoutQuotesAround(painting);
}

// The photo and the painting of a job's text, the part after "-r". `typed`:
// the text is as the painter typed it (the program's own arguments);
// otherwise it is the framework's, the arguments joined, where a quote at
// its ends may have been put there by joining.
RestartJob splitJobPaths(const juce::String& text, const FileOfPath& fileOf, bool typed)
{
    RestartJob job;
    job.isRestartJob = true;
    // A quote at an end of the text with no partner is not the name's: one
    // at the start goes with the quotes and back-slashes behind it, one at
    // the end goes alone: "p.jpg,out.png and p.jpg,out.png" paint p.jpg. In the
    // framework's text, joining may have put quotes at the ends of a text
    // that holds a blank, so there it counts only without one.
    if ((typed || !text.containsChar(' ')) && quoteCount(text) % 2 == 1)
    {
        if (text.startsWithChar('"'))
            return splitJobPaths(text.trimCharactersAtStart("\"").trimCharactersAtStart("\\"), fileOf, typed);
        if (text.endsWithChar('"'))
            return splitJobPaths(text.dropLastCharacters(1), fileOf, typed);
    }
    juce::String paths = text;
    bool closingQuoteDropped = false;
    if (text.startsWithChar('"'))
    {
        // Further quotes and back-slashes at the start go with the first, as
        // stripQuotes takes them.
        const juce::String body = text.trimCharactersAtStart("\"").trimCharactersAtStart("\\");
        // The photo in quotes of its own ends at its closing quote, which may
        // be the opening quote's neighbour: "",out.png names no photo.
        if (const int quoteEnd = text.indexOf(1, "\","); quoteEnd >= 0)
        {
            job.source = text.substring(1, quoteEnd).trimCharactersAtStart("\"").trimCharactersAtStart("\\");
            job.destination = destinationAfter(text.substring(quoteEnd + 2));
            return job;
        }
        if (!typed && text.containsChar(' ') && body.endsWithChar('"'))
        {
            // Joining put these quotes around an argument that holds a blank,
            // the closing one only when the argument did not end in a quote
            // of its own ("x.jpg,\"my painting.png\"").
            paths = body.dropLastCharacters(1);
            closingQuoteDropped = true;
        }
        else if (body.endsWithChar('"') && quoteCount(body) % 2 == 1)
        {
            // The opening quote's partner ends the text (those inside pair
            // among themselves): quotes around the whole text, both paths in
            // them. They go, and the text is split as it is without them; it
            // is one photo only where no comma's left part names one.
            paths = body.dropLastCharacters(1);
        }
    }

    juce::Array<int> photoEnds;
    for (int comma = paths.indexOfChar(','); comma >= 0; comma = paths.indexOfChar(comma + 1, ','))
        if (fileOf(paths.substring(0, comma)).existsAsFile())
            photoEnds.add(comma);
    if (photoEnds.size() > 1)
    {
        job.refusal = ambiguousPhotoRefusal(paths, photoEnds);
        return job;
    }
    // With no left part a file, the first comma, as ever: the check of the
    // photo then says what is missing; a whole text that names one is a
    // photo given without a painting.
    int comma = photoEnds.isEmpty() ? paths.indexOfChar(',') : photoEnds.getFirst();
    if (photoEnds.isEmpty() && fileOf(paths).existsAsFile())
        comma = -1;
    if (comma < 0)
    {
        job.source = paths;
        return job;
    }
    job.source = paths.substring(0, comma);
    const juce::String painting = paths.substring(comma + 1);
    job.destination = closingQuoteDropped ? destinationBeforeClosingQuote(painting) : destinationAfter(painting);
    return job;
}
} // namespace

RestartJob parseRestartJob(const juce::String& commandLine, const FileOfPath& fileOf)
{
    RestartJob job;
    if (!commandLine.startsWith("-r"))
        return job;
    // Glued to more, "-r" starts a job only where the argument could be one:
    // a photo and a painting, and no file of that name to open instead.
    const juce::String rest = commandLine.substring(2);
    if (rest.isNotEmpty() && !juce::CharacterFunctions::isWhitespace(rest[0]) &&
        (!rest.containsChar(',') || fileOf(stripQuotes(commandLine)).exists()))
        return job;
    return splitJobPaths(rest.trim(), fileOf, false);
}

namespace
{
// The length of the well-formed UTF-8 sequence at the start of the bytes, 0
// when they do not start with one.
size_t utf8SequenceLength(const unsigned char* bytes, size_t available)
{
    const unsigned char lead = bytes[0];
    if (lead < 0x80)
        return 1;
    // The bounds of the second byte rule out overlong forms, surrogates and
    // code points past U+10FFFF.
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2;
    else if (lead >= 0xe0 && lead <= 0xef)
    {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    }
    else if (lead >= 0xf0 && lead <= 0xf4)
    {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    }
    if (length == 0 || available < length || bytes[1] < low || bytes[1] > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if ((bytes[i] & 0xc0) != 0x80)
            return 0;
    return length;
}

// Each byte one character (U+0000 .. U+00FF) and back: the text of the
// arguments can be split by the job's own rules, which look only at ASCII
// (quotes, blanks, the comma), while every byte stays as it was.
juce::String bytesAsCharacters(const char* bytes)
{
    std::vector<juce::juce_wchar> characters;
    for (const char* b = bytes; *b != 0; ++b)
        characters.push_back(juce::juce_wchar(static_cast<unsigned char>(*b)));
    characters.push_back(0);
    return juce::String(juce::CharPointer_UTF32(characters.data()));
}

std::string charactersAsBytes(const juce::String& text)
{
    std::string bytes;
    for (const juce::juce_wchar c : text)
        bytes.push_back(char(static_cast<unsigned char>(c)));
    return bytes;
}
} // namespace

RestartJob restartJobFromArguments(int argc, const char* const argv[], juce::String& undecodablePath)
{
    undecodablePath.clear();
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add(bytesAsCharacters(argv[i]));
    // Paths are looked up as the job will read them: in UTF-8, or not at all.
    const auto fileOfBytes = [](const juce::String& characters)
    {
        const std::string bytes = charactersAsBytes(characters);
        if (!isValidUtf8(bytes))
            return juce::File();
        return resolvePath(juce::String::fromUTF8(bytes.data(), int(bytes.size())));
    };
    // Whether it is a job is told as the framework tells it from its text;
    // the paths are read from the arguments as typed, where a quote is the
    // painter's, which the joined text cannot always tell.
    RestartJob job = parseRestartJob(joinArguments(arguments), fileOfBytes);
    if (job.isRestartJob)
    {
        juce::StringArray typed(arguments);
        typed.set(0, typed[0].substring(2));
        if (typed[0].isEmpty())
            typed.remove(0);
        job = splitJobPaths(typed.joinIntoString(" "), fileOfBytes, true);
    }
    job.refusal = escapeInvalidUtf8(charactersAsBytes(job.refusal));
    for (juce::String* path : {&job.source, &job.destination})
    {
        const std::string bytes = charactersAsBytes(*path);
        if (!isValidUtf8(bytes))
        {
            undecodablePath = escapeInvalidUtf8(bytes);
            job.source.clear();
            job.destination.clear();
            return job;
        }
        *path = juce::String::fromUTF8(bytes.data(), int(bytes.size()));
    }
    return job;
}

bool isValidUtf8(const std::string& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t i = 0; i < bytes.size();)
    {
        const size_t length = utf8SequenceLength(data + i, bytes.size() - i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

juce::String escapeInvalidUtf8(const std::string& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::string shown;
    for (size_t i = 0; i < bytes.size();)
    {
        const size_t length = utf8SequenceLength(data + i, bytes.size() - i);
        if (length > 0)
        {
            shown.append(bytes, i, length);
            i += length;
            continue;
        }
        static const char digits[] = "0123456789abcdef";
        shown += "\\x";
        shown += digits[data[i] >> 4];
        shown += digits[data[i] & 15];
        ++i;
    }
    return juce::String::fromUTF8(shown.data(), int(shown.size()));
}

juce::File resolvePath(const juce::String& path)
{
    return TypedPaths::reach(path);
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
