#include "app/RestartJob.h"

#include "app/WorkingImageFit.h"
#include "effects/painting/ZovuviruRender.h"
#include "imaging/FileReplacement.h"
#include "imaging/JpegExifReader.h"
#include "platform/TypedPaths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool hasSupportedEnding(const juce::String& path)
{
    const juce::String extension = juce::File::createFileWithoutCheckingPath(path).getFileExtension().toLowerCase();
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg" || extension == ".tif" ||
           extension == ".tiff";
}

// Why the system takes no file at the path for its length, empty when it
// does. The system's answer (ENAMETOOLONG) is the sign; the words say which
// limit was passed: the whole path's (PATH_MAX, counted from the root
// folder, as the job hands it over) or a name's in it (its file system's).
// The path is the typed one joined to the working folder, as the system
// gets it.
juce::String pathLengthProblem(const juce::String& path)
{
    struct stat info;
    if (::stat(path.toRawUTF8(), &info) == 0 || errno != ENAMETOOLONG)
        return {};
    const int pathBytes = int(path.getNumBytesAsUTF8());
    if (pathBytes >= PATH_MAX)
        return "the full path is " + juce::String(pathBytes) + " bytes long, longer than the system allows (" +
               juce::String(PATH_MAX - 1) + ")";
    const juce::StringArray names = juce::StringArray::fromTokens(path, "/", "");
    juce::File folder("/");
    for (int i = 0; i < names.size(); ++i)
    {
        if (names[i].isEmpty())
            continue;
        const long longestName = ::pathconf(folder.getFullPathName().toRawUTF8(), _PC_NAME_MAX);
        const int nameBytes = int(names[i].getNumBytesAsUTF8());
        if (longestName > 0 && nameBytes > longestName)
            return juce::String(i == names.size() - 1 ? "the name is " : "the name of a folder in it is ") +
                   juce::String(nameBytes) + " bytes long, longer than the file system allows (" +
                   juce::String(longestName) + ")";
        folder = folder.getChildFile(names[i]);
    }
    return "the path is too long for the system (" + juce::String(std::strerror(ENAMETOOLONG)) + ")";
}

// Why the system cannot follow a job's path, in the job's words: a missing
// file or folder as ever, and where a name that must be a folder is none
// (before a "/" or a ".."), which one.
juce::String unreachable(const TypedPaths::Refusal& refusal, const juce::String& missing)
{
    if (refusal.error == ENOENT)
        return missing;
    if (refusal.error == ENOTDIR)
        return refusal.path + " is not a folder";
    return refusal.path + " cannot be reached (" + juce::String(std::strerror(refusal.error)) + ")";
}
} // namespace

juce::String checkRestartSource(const juce::String& source)
{
    if (source.trim().isEmpty())
        return "no photo was named";
    if (const juce::String problem = pathLengthProblem(TypedPaths::joined(source)); problem.isNotEmpty())
        return problem;
    TypedPaths::Refusal refusal;
    const juce::File file = TypedPaths::reach(source, &refusal);
    if (file == juce::File())
        return unreachable(refusal, "the file does not exist");
    if (file.isDirectory())
        return "it is a folder, not a photo";
    if (!file.existsAsFile())
        return "the file does not exist";
    if (!file.hasReadAccess())
        return "the file cannot be read";
    // A FIFO or a device would block the read for ever.
    if (struct stat info; ::stat(file.getFullPathName().toRawUTF8(), &info) != 0 || !S_ISREG(info.st_mode))
        return "it is not a regular file";
    return {};
}

juce::String readRestartJobPhoto(const juce::String& source, const juce::String& destination, DecodedPhoto& photo)
{
    if (const juce::String reason = checkRestartSource(source); reason.isNotEmpty())
        return "-r " + source + ": " + reason;
    if (const juce::String reason = checkRestartDestination(destination); reason.isNotEmpty())
        return "-r " + destination + ": " + reason;
    const juce::File file = TypedPaths::reach(source);
    photo = decodePhotoFile(file);
    if (!photo.image)
        return "cannot read " + file.getFullPathName() + ": " + photo.failureReason;
    // As the window refuses it (GenericAppComponent::installDecodedPhoto), in
    // the same words: the job paints with this product's effect.
    if (const juce::String reason =
            paintableSizeProblem(photo.image->width, photo.image->height, kSmallestPaintableSide);
        reason.isNotEmpty())
    {
        photo = DecodedPhoto();
        return "cannot paint " + file.getFullPathName() + ": " + reason;
    }
    return {};
}

juce::String checkRestartDestination(const juce::String& destination)
{
    if (destination.isEmpty())
        return "no destination was named (expected -r photo,painting.png)";
    if (!hasSupportedEnding(destination))
        return "the destination must end in .png, .jpg, .jpeg, .tif or .tiff";
    if (const juce::String problem = pathLengthProblem(TypedPaths::joined(destination)); problem.isNotEmpty())
        return problem;
    TypedPaths::Refusal refusal;
    const juce::File file = TypedPaths::reach(destination, &refusal);
    if (file == juce::File())
        return unreachable(refusal, "the folder " + refusal.path + " does not exist");
    const juce::File folder = file.getParentDirectory();
    if (!folder.isDirectory())
        return "the folder " + folder.getFullPathName() + " does not exist";
    if (::access(folder.getFullPathName().toRawUTF8(), W_OK | X_OK) != 0)
        return "the folder " + folder.getFullPathName() + " cannot be written";
    // The permission bits do not tell everything (root passes them, a file
    // system may refuse new files whatever they say) and say nothing of the
    // name's length: the folder is tried as the save will use it.
    const int error = tryWritingBeside(file);
    if (error == 0)
        return {};
    if (error == ENAMETOOLONG)
    {
        const long longestName = ::pathconf(folder.getFullPathName().toRawUTF8(), _PC_NAME_MAX);
        const int nameBytes = int(file.getFileName().getNumBytesAsUTF8());
        if (longestName > 0 && nameBytes > longestName)
            return "the name is " + juce::String(nameBytes) + " bytes long, longer than the file system allows (" +
                   juce::String(longestName) + ")";
        // The name fits, the hidden one beside it does not: the save could
        // never write it.
        const juce::String hidden = "the painting is written first into a hidden file beside it, whose name is " +
                                    juce::String(kHiddenFileNameExtraBytes) + " bytes longer";
        const int pathBytes = int(file.getFullPathName().getNumBytesAsUTF8());
        if (pathBytes + kHiddenFileNameExtraBytes >= PATH_MAX)
            return "the path is too long: " + hidden + ", and the system allows paths of " +
                   juce::String(PATH_MAX - 1) + " bytes";
        return "the name is too long: " + hidden + ", and the file system allows names of " +
               juce::String(longestName) + " bytes";
    }
    // A folder that exists but whose file system makes no files in it
    // (/proc) answers "no such file": say what it means.
    const juce::String why = error == ENOENT && folder.isDirectory()
                                 ? juce::String("its file system makes no new files")
                                 : juce::String(std::strerror(error));
    return "the folder " + folder.getFullPathName() + " cannot be written (" + why + ")";
}

juce::File numberedDestination(const juce::File& destination, int number)
{
    if (number <= 0)
        return destination;
    return destination.getParentDirectory().getChildFile(destination.getFileNameWithoutExtension() + " (" +
                                                         juce::String(number) + ")" + destination.getFileExtension());
}

RestartJobLog& RestartJobLog::instance()
{
    static RestartJobLog log;
    return log;
}

void RestartJobLog::start()
{
    {
        // A second start keeps what the first held.
        const juce::ScopedLock hold(lock);
        if (!active || quiet)
            held.clear();
        active = true;
        quiet = false;
    }
    juce::Logger::setCurrentLogger(this);
    // The Exif reader's warnings about a photo it still reads (an odd but
    // legal directory offset) are no concern of a script: the job's standard
    // error holds its own line or nothing.
    setExifMessagesSuppressed(true);
}

void RestartJobLog::finish(bool printHeld)
{
    juce::StringArray lines;
    {
        const juce::ScopedLock hold(lock);
        if (!active)
            return;
        lines.swapWith(held);
        // A failed job has said its one line: what threads still log on the
        // way out (the warm-up, a render) stays unsaid.
        if (!printHeld)
        {
            quiet = true;
            return;
        }
        active = false;
    }
    if (juce::Logger::getCurrentLogger() == this)
        juce::Logger::setCurrentLogger(nullptr);
    setExifMessagesSuppressed(false);
    for (const juce::String& line : lines)
        std::fprintf(stderr, "%s\n", line.toRawUTF8());
}

juce::StringArray RestartJobLog::heldLines() const
{
    const juce::ScopedLock hold(lock);
    return held;
}

void RestartJobLog::logMessage(const juce::String& message)
{
    const juce::ScopedLock hold(lock);
    if (quiet)
        return;
    if (active)
        held.add(message);
    else
        std::fprintf(stderr, "%s\n", message.toRawUTF8());
}
