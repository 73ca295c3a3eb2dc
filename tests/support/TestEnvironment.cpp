/*
 * Isolates a test process on disk and finds the checked-in sources. setUpPrivateFolders has to run
 * first, since it puts the root path into the environment, where makeTempFolder looks it up on
 * each call. Without it, makeTempFolder falls back to /tmp.
 */
#include "support/TestEnvironment.h"

#include "platform/ApplicationIdentity.h"

#include <cstdlib>
#include <unistd.h>

namespace
{
class TestIdentity final : public ApplicationIdentity
{
public:
    juce::String getApplicationName() const override { return "ZovuviruTests"; }
    juce::String getDataFolderName() const override { return "PennaroZovuviru"; }
};
} // namespace

namespace TestEnvironment
{
juce::File setUpPrivateFolders()
{
    // Named after the process: test processes start in parallel, and a name
    // picked as "the next free one" could be picked by two of them.
    const juce::File root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                .getChildFile("zovuviru-tests")
                                .getChildFile("run-" + juce::String(int(getpid())));
    // Process ids get reused, so a run that ended without cleaning up may have left this folder
    // behind.
    root.deleteRecursively();
    root.createDirectory();
    setenv("ZOV_TEST_ROOT", root.getFullPathName().toRawUTF8(), 1);
    setenv("XDG_CONFIG_HOME", root.getChildFile("config").getFullPathName().toRawUTF8(), 1);
    setenv("XDG_DATA_HOME", root.getChildFile("data").getFullPathName().toRawUTF8(), 1);

    // Static, because install gets a pointer to it and the object must outlive this function.
    static TestIdentity identity;
    ApplicationIdentity::install(&identity);
    return root;
}

juce::File sourceDir()
{
    // A non-empty variable at run time wins over the path compiled in.
    const juce::String fromEnvironment = juce::SystemStats::getEnvironmentVariable("ZOV_SOURCE_DIR", {});
    return juce::File(fromEnvironment.isNotEmpty() ? fromEnvironment : juce::String(ZOV_SOURCE_DIR));
}

juce::File makeTempFolder(const juce::String& name)
{
    const juce::File root(juce::SystemStats::getEnvironmentVariable("ZOV_TEST_ROOT", "/tmp"));
    // A name already taken gets a number without brackets: "photos", then "photos2".
    juce::File folder = root.getChildFile(name).getNonexistentSibling(false);
    folder.createDirectory();
    return folder;
}
} // namespace TestEnvironment
