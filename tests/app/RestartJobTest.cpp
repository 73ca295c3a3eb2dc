#include "app/RestartJob.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(RestartJob, BadSourcesAndDestinationsAreNamed)
{
    const juce::File folder = TestEnvironment::makeTempFolder("restart-checks");
    const juce::File photo = folder.getChildFile("photo.jpg");
    ASSERT_TRUE(photo.replaceWithText("not really a photo"));
    const juce::File readOnly = folder.getChildFile("locked");
    ASSERT_TRUE(readOnly.createDirectory());
    ::chmod(readOnly.getFullPathName().toRawUTF8(), 0555);

    EXPECT_EQ(checkRestartSource(photo.getFullPathName()), ""); // decoding is checked by loading
    EXPECT_NE(checkRestartSource(folder.getChildFile("missing.jpg").getFullPathName()), "");
    EXPECT_NE(checkRestartSource(folder.getFullPathName()), "");
    EXPECT_NE(checkRestartSource(""), "");

    struct Case
    {
        juce::String destination;
        bool ok;
    };
    const Case cases[] = {
        {folder.getChildFile("out.png").getFullPathName(), true},
        {folder.getChildFile("out.JPG").getFullPathName(), true},
        {folder.getChildFile("out.jpeg").getFullPathName(), true},
        {folder.getChildFile("out.tif").getFullPathName(), true},
        {folder.getChildFile("out.TIFF").getFullPathName(), true},
        {folder.getChildFile("out.bmp").getFullPathName(), false},
        {folder.getChildFile("out").getFullPathName(), false},
        {"", false},
        {folder.getChildFile("missing/out.png").getFullPathName(), false},
        {photo.getChildFile("out.png").getFullPathName(), false}, // a file is no folder
        {readOnly.getChildFile("out.png").getFullPathName(), ::geteuid() == 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkRestartDestination(c.destination).isEmpty(), c.ok) << c.destination;
    ::chmod(readOnly.getFullPathName().toRawUTF8(), 0755);
}

TEST(RestartJob, ClaimsTheFirstFreeNumberedName)
{
    const juce::File folder = TestEnvironment::makeTempFolder("restart-claims");
    const juce::File destination = folder.getChildFile("a.jpg");
    ASSERT_TRUE(destination.replaceWithText("first"));
    ASSERT_TRUE(folder.getChildFile("a (1).jpg").replaceWithText("second"));

    juce::String reason;
    const juce::File claimed = claimRestartDestination(destination, reason);
    EXPECT_EQ(claimed, folder.getChildFile("a (2).jpg")) << reason;
    EXPECT_TRUE(claimed.existsAsFile()) << "the name is held until the painting replaces it";
    EXPECT_EQ(destination.loadFileAsString(), "first");
    EXPECT_EQ(claimRestartDestination(destination, reason), folder.getChildFile("a (3).jpg"));

    // A folder whose name looks like a photo keeps the numbering inside it.
    const juce::File inner = folder.getChildFile("x.jpg");
    ASSERT_TRUE(inner.createDirectory());
    ASSERT_TRUE(inner.getChildFile("a.jpg").replaceWithText("taken"));
    EXPECT_EQ(claimRestartDestination(inner.getChildFile("a.jpg"), reason), inner.getChildFile("a (1).jpg"));

    // A folder under the destination's own name is never replaced either.
    ASSERT_TRUE(folder.getChildFile("out.png").createDirectory());
    EXPECT_EQ(claimRestartDestination(folder.getChildFile("out.png"), reason), folder.getChildFile("out (1).png"));

    EXPECT_EQ(claimRestartDestination(folder.getChildFile("missing/out.png"), reason), juce::File());
    EXPECT_NE(reason, "");
}
