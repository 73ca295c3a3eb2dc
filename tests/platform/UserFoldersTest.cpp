/*
 * Checks that the per-user folders follow the XDG variables and that the application's folder
 * takes its name from the installed identity. The environment and the identity are shared by the
 * whole process, so a test that changes either puts it back at the end.
 */
#include "platform/UserFolders.h"
#include "platform/ApplicationIdentity.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(UserFolders, FollowXdgVariablesAndTheInstalledIdentity)
{
    const juce::String config = juce::SystemStats::getEnvironmentVariable("XDG_CONFIG_HOME", {});
    const juce::String data = juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {});
    // Stops the test here when the variable is unset or empty, as the comparison below needs a
    // value to match.
    ASSERT_TRUE(config.isNotEmpty());

    EXPECT_EQ(UserFolders::applicationData().getFullPathName(), config);
    EXPECT_EQ(UserFolders::localApplicationData().getFullPathName(), data);

    const juce::File app = UserFolders::applicationFolder();
    EXPECT_TRUE(app.isDirectory());
    EXPECT_EQ(app.getFileName(), ApplicationIdentity::current().getApplicationName());
    EXPECT_TRUE(UserFolders::localApplicationFolder().isDirectory());
}

TEST(UserFolders, RelativeXdgValueFallsBackToHome)
{
    const juce::String saved = juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {});
    setenv("XDG_DATA_HOME", "relative/path", 1);
    const juce::File expected =
        juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".local/share");
    // EXPECT rather than ASSERT, so that a mismatch still reaches the line that restores the
    // variable.
    EXPECT_EQ(UserFolders::localApplicationData(), expected);
    setenv("XDG_DATA_HOME", saved.toRawUTF8(), 1);
}

TEST(ApplicationIdentity, DefaultIdentityWhenNoneInstalled)
{
    // Taken before the install below, because afterwards current() gives the default identity and
    // the installed one could not be put back.
    const ApplicationIdentity* installed = &ApplicationIdentity::current();
    ApplicationIdentity::install(nullptr);
    EXPECT_EQ(ApplicationIdentity::current().getApplicationName(), "Zovuviru");
    EXPECT_EQ(ApplicationIdentity::current().getDataFolderName(), "PennaroZovuviru");
    ApplicationIdentity::install(installed);
}
