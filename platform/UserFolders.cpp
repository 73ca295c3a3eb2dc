#include "platform/UserFolders.h"

#include "platform/ApplicationIdentity.h"
#include "platform/TypedPaths.h"

#include <climits>
#include <unistd.h>

namespace
{
juce::File xdgFolder(const char* variable, const char* fallbackBelowHome)
{
    const juce::String value = juce::SystemStats::getEnvironmentVariable(variable, {});
    if (value.isNotEmpty() && juce::File::isAbsolutePath(value))
    {
        // Where the system reaches the folder: a ".." after a link steps back
        // from where the link led. A "/" at the end only says "a folder",
        // which it is or is made to be. Where the system cannot follow the
        // path yet (a folder on the way still to be made), as its text reads.
        juce::String folder = value;
        while (folder.length() > 1 && folder.endsWithChar('/'))
            folder = folder.dropLastCharacters(1);
        if (const juce::File reached = TypedPaths::reach(folder); reached != juce::File())
            return reached;
        return juce::File(value);
    }
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(fallbackBelowHome);
}

juce::File ensured(const juce::File& folder)
{
    folder.createDirectory();
    return folder;
}
} // namespace

namespace UserFolders
{
juce::File applicationData()
{
    return xdgFolder("XDG_CONFIG_HOME", ".config");
}

juce::File localApplicationData()
{
    return xdgFolder("XDG_DATA_HOME", ".local/share");
}

juce::File applicationFolder()
{
    return ensured(applicationData().getChildFile(ApplicationIdentity::current().getApplicationName()));
}

juce::File localApplicationFolder()
{
    return ensured(localApplicationData().getChildFile(ApplicationIdentity::current().getApplicationName()));
}

juce::File programFolder()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length > 0 && path[0] == '/')
    {
        path[length] = '\0';
        return juce::File(juce::String::fromUTF8(path, int(length))).getParentDirectory();
    }
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile).getParentDirectory();
}
} // namespace UserFolders
