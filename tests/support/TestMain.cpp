#include "platform/ApplicationIdentity.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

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

// Every test process gets its own XDG folders so that tests never touch the
// user's settings, and they are removed at the end.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);

    // Named after the process: test processes start in parallel, and a name
    // picked as "the next free one" could be picked by two of them.
    const juce::File root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                .getChildFile("zovuviru-tests")
                                .getChildFile("run-" + juce::String(int(getpid())));
    root.deleteRecursively();
    root.createDirectory();
    setenv("ZOV_TEST_ROOT", root.getFullPathName().toRawUTF8(), 1);
    setenv("XDG_CONFIG_HOME", root.getChildFile("config").getFullPathName().toRawUTF8(), 1);
    setenv("XDG_DATA_HOME", root.getChildFile("data").getFullPathName().toRawUTF8(), 1);

    static TestIdentity identity;
    ApplicationIdentity::install(&identity);

    const int result = RUN_ALL_TESTS();
    root.deleteRecursively();
    return result;
}
