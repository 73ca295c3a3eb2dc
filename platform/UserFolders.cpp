#include "platform/UserFolders.h"

#include "platform/ApplicationIdentity.h"

namespace
{
juce::File xdgFolder(const char* variable, const char* fallbackBelowHome)
{
    const juce::String value = juce::SystemStats::getEnvironmentVariable(variable, {});
    if (value.isNotEmpty() && juce::File::isAbsolutePath(value))
        return juce::File(value);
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
} // namespace UserFolders
