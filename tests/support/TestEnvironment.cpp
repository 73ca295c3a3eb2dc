#include "support/TestEnvironment.h"

namespace TestEnvironment
{
juce::File sourceDir()
{
    const juce::String fromEnvironment = juce::SystemStats::getEnvironmentVariable("ZOV_SOURCE_DIR", {});
    return juce::File(fromEnvironment.isNotEmpty() ? fromEnvironment : juce::String(ZOV_SOURCE_DIR));
}

juce::File makeTempFolder(const juce::String& name)
{
    const juce::File root(juce::SystemStats::getEnvironmentVariable("ZOV_TEST_ROOT", "/tmp"));
    juce::File folder = root.getChildFile(name).getNonexistentSibling(false);
    folder.createDirectory();
    return folder;
}
} // namespace TestEnvironment
