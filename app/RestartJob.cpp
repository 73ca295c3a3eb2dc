#include "app/RestartJob.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{
bool hasSupportedEnding(const juce::String& path)
{
    const juce::String extension = juce::File::createFileWithoutCheckingPath(path).getFileExtension().toLowerCase();
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg" || extension == ".tif" ||
           extension == ".tiff";
}

juce::File absoluteFile(const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}
} // namespace

juce::String checkRestartSource(const juce::String& source)
{
    if (source.trim().isEmpty())
        return "no photo was named";
    const juce::File file = absoluteFile(source);
    if (file.isDirectory())
        return "it is a folder, not a photo";
    if (!file.existsAsFile())
        return "the file does not exist";
    if (!file.hasReadAccess())
        return "the file cannot be read";
    return {};
}

juce::String checkRestartDestination(const juce::String& destination)
{
    if (destination.isEmpty())
        return "no destination was named (expected -r photo,painting.png)";
    if (!hasSupportedEnding(destination))
        return "the destination must end in .png, .jpg, .jpeg, .tif or .tiff";
    const juce::File folder = absoluteFile(destination).getParentDirectory();
    if (!folder.isDirectory())
        return "the folder " + folder.getFullPathName() + " does not exist";
    if (::access(folder.getFullPathName().toRawUTF8(), W_OK | X_OK) != 0)
        return "the folder " + folder.getFullPathName() + " cannot be written";
    return {};
}

juce::File numberedDestination(const juce::File& destination, int number)
{
    if (number <= 0)
        return destination;
    return destination.getParentDirectory().getChildFile(destination.getFileNameWithoutExtension() + " (" +
                                                         juce::String(number) + ")" + destination.getFileExtension());
}

juce::File claimRestartDestination(const juce::File& destination, juce::String& failureReason)
{
    for (int number = 0; number < 100000; ++number)
    {
        const juce::File candidate = numberedDestination(destination, number);
        const int fd = ::open(candidate.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0)
        {
            ::close(fd);
            return candidate;
        }
        if (errno != EEXIST)
        {
            failureReason = "cannot create " + candidate.getFullPathName() + ": " + juce::String(std::strerror(errno));
            return {};
        }
    }
    failureReason = "every numbered name beside " + destination.getFullPathName() + " is taken";
    return {};
}
