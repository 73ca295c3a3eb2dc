#include "AppTestSupport.h"
#include "RestartJobProcess.h"

#include "imaging/SxImageFiles.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using namespace AppTest;

namespace
{
std::string realPathOf(const juce::File& folder)
{
    char resolved[PATH_MAX];
    return ::realpath(folder.getFullPathName().toRawUTF8(), resolved) != nullptr ? std::string(resolved)
                                                                                 : std::string();
}
} // namespace

// The job's paths lead where the system takes them, as a shell's own tools
// (cat, cp) do: ".." after a linked folder steps back from where the link
// led, and a "/" after a photo's name wants a folder. The photo behind the
// link (96 x 64) is painted, not the one beside the link (80 x 60); the
// painting is written where the system puts it; a path the system cannot
// follow is refused with the name where it stops, and nothing is written.
TEST(RestartJobRun, PathsLeadWhereTheSystemTakesThem)
{
    const juce::File folder(realPathOf(TestEnvironment::makeTempFolder("job-links")));
    const juce::File home = TestEnvironment::makeTempFolder("job-links-home");
    ASSERT_TRUE(folder.getChildFile("a/b").createDirectory() && folder.getChildFile("out").createDirectory());
    writePhoto(*gradientPhoto(96, 64), folder.getChildFile("a/p.jpg"));
    writePhoto(*gradientPhoto(80, 60), folder.getChildFile("p.jpg"));
    ASSERT_EQ(::symlink("a/b", folder.getChildFile("bl").getFullPathName().toRawUTF8()), 0);
    const juce::String at = folder.getFullPathName() + "/";

    struct Case
    {
        juce::String job;
        const char* painting; // written below the folder, or nullptr for a refusal
        int width;            // of the photo painted
        juce::String line;    // the one line on standard error
    };
    const Case cases[] = {
        {"bl/../p.jpg,out/one.png", "out/one.png", 96, ""},
        {at + "bl/../p.jpg," + at + "out/two.png", "out/two.png", 96, ""},
        {"p.jpg,bl/../three.png", "a/three.png", 80, ""},
        {"\"bl/../p.jpg,bl/../four.png\"", "a/four.png", 96, ""},
        {"bl/./../p.jpg,out/five.png", "out/five.png", 96, ""},
        {"p.jpg,missing/../six.png", nullptr, 0,
         "Zovuviru: -r missing/../six.png: the folder " + at + "missing does not exist"},
        {"p.jpg/,seven.png", nullptr, 0, "Zovuviru: -r p.jpg/: " + at + "p.jpg is not a folder"},
        {"p.jpg/../p.jpg,eight.png", nullptr, 0, "Zovuviru: -r p.jpg/../p.jpg: " + at + "p.jpg is not a folder"},
        {"p.jpg,p.jpg/../nine.png", nullptr, 0, "Zovuviru: -r p.jpg/../nine.png: " + at + "p.jpg is not a folder"},
        {"missing/../p.jpg,ten.png", nullptr, 0, "Zovuviru: -r missing/../p.jpg: the file does not exist"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.job);
        const juce::StringArray before = folderListing(folder);
        const int status = waitForEnd(startProgramIn(home, {"-r", c.job}, false, {}, folder), jobTimeLimitMilliseconds / 1000);
        EXPECT_EQ(linesOf(home.getChildFile("err.txt")).joinIntoString("\n"), c.line);
        if (c.painting == nullptr)
        {
            EXPECT_EQ(status, 1);
            EXPECT_EQ(folderListing(folder), before);
            continue;
        }
        EXPECT_EQ(status, 0);
        const SxRef<SxImageRgbaBytes> painting = loadSxImageFromFile(folder.getChildFile(c.painting));
        EXPECT_TRUE(painting && painting->width == c.width) << "no painting of the photo behind the path";
        juce::StringArray after = before;
        after.add(c.painting);
        after.sort(false);
        EXPECT_EQ(folderListing(folder), after) << "a painting written elsewhere too";
    }
}

// The settings folder leads where the system takes $XDG_CONFIG_HOME: with
// "tl" a link to t/deep, tl/../c is t/c, where the painter's file is; the job
// reads it there (the painter's own value stays) and writes it there (the
// program's version is added), and makes no folder c beside the link.
TEST(RestartJobRun, TheSettingsFolderLeadsWhereTheSystemTakesIt)
{
    const juce::File root(realPathOf(TestEnvironment::makeTempFolder("job-settings-link")));
    const juce::File home = TestEnvironment::makeTempFolder("job-settings-link-home");
    ASSERT_TRUE(root.getChildFile("t/deep").createDirectory());
    ASSERT_EQ(::symlink(root.getChildFile("t/deep").getFullPathName().toRawUTF8(),
                        root.getChildFile("tl").getFullPathName().toRawUTF8()),
              0);
    const juce::File settings = root.getChildFile("t/c/Zovuviru/Zovuviru.plist");
    ASSERT_TRUE(settings.getParentDirectory().createDirectory());
    ASSERT_TRUE(settings.replaceWithText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                         "  <VALUE name=\"backgroundColor.red\" val=\"17\"/>\n</PROPERTIES>\n"));
    writePhoto(*gradientPhoto(96, 64), root.getChildFile("photo.png"));

    const int status = waitForEnd(
        startProgramIn(home, {"-r", "photo.png,out.png"}, false, {}, root,
                       root.getFullPathName().toStdString() + "/tl/../c"),
        jobTimeLimitMilliseconds / 1000);
    EXPECT_EQ(linesOf(home.getChildFile("err.txt")).joinIntoString("\n"), juce::String());
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(root.getChildFile("out.png").existsAsFile());
    const std::unique_ptr<juce::XmlElement> written = juce::parseXML(settings);
    ASSERT_NE(written, nullptr);
    juce::StringPairArray values;
    for (const juce::XmlElement* value : written->getChildWithTagNameIterator("VALUE"))
        values.set(value->getStringAttribute("name"), value->getStringAttribute("val"));
    EXPECT_EQ(values["backgroundColor.red"], "17") << "the painter's file was not read";
    EXPECT_TRUE(values["lastVersionNumber"].isNotEmpty()) << "the painter's file was not written";
    EXPECT_FALSE(root.getChildFile("c").exists()) << "settings kept beside the link, by the path's text";
    EXPECT_FALSE(root.getChildFile("t/deep/c").exists());
}
