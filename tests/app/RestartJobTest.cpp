#include "app/RestartJob.h"
#include "imaging/FileReplacement.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <sys/resource.h>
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

namespace
{
// A path under the folder whose full path is exactly `bytes` long, through
// folders of 200-byte names, ending in a name with the ending given.
juce::String pathOfLength(const juce::File& folder, int bytes, const juce::String& ending)
{
    juce::String path = folder.getFullPathName();
    while (bytes - int(path.getNumBytesAsUTF8()) - 1 > 250)
        path << "/" << juce::String::repeatedString("d", 200);
    const int nameBytes = bytes - int(path.getNumBytesAsUTF8()) - 1;
    return path + "/" + juce::String::repeatedString("n", nameBytes - ending.length()) + ending;
}
} // namespace

// A path the system takes no file at for its length is said to be too long,
// for the photo and for the painting, before anything else is looked at (it
// was once a photo that "does not exist" and a painting whose folder did
// not): past PATH_MAX counted from the root folder, as the job hands it over
// (a relative one too), or with a name in it longer than its file system
// allows. A path one byte shorter than the limit is looked at as any other.
TEST(RestartJob, PathsTooLongForTheSystemAreSaidToBe)
{
    const juce::File folder = TestEnvironment::makeTempFolder("restart-long-paths");
    const juce::String longestName(::pathconf(folder.getFullPathName().toRawUTF8(), _PC_NAME_MAX));
    const juce::String longestPath(PATH_MAX - 1);
    const juce::String name300 = juce::String::repeatedString("a", 296);
    const juce::String relative =
        pathOfLength(folder, PATH_MAX, ".jpg").substring(folder.getFullPathName().length() + 1);
    struct Case
    {
        const char* what;
        juce::String path; // without its ending
        juce::String reason;
    };
    const Case cases[] = {
        {"a name of 300 bytes", folder.getChildFile(name300).getFullPathName(),
         "the name is 300 bytes long, longer than the file system allows (" + longestName + ")"},
        {"a folder's name of 300 bytes", folder.getChildFile(name300 + ".dir").getChildFile("x").getFullPathName(),
         "the name of a folder in it is 300 bytes long, longer than the file system allows (" + longestName + ")"},
        {"a full path of PATH_MAX bytes", pathOfLength(folder, PATH_MAX, ".xxx").dropLastCharacters(4),
         "the full path is " + juce::String(PATH_MAX) + " bytes long, longer than the system allows (" + longestPath +
             ")"},
        {"a full path of 6000 bytes", pathOfLength(folder, 6000, ".xxx").dropLastCharacters(4),
         "the full path is 6000 bytes long, longer than the system allows (" + longestPath + ")"},
        {"a relative path that passes PATH_MAX from the root", relative.dropLastCharacters(4),
         "the full path is " + juce::String(PATH_MAX) + " bytes long, longer than the system allows (" + longestPath +
             ")"},
    };
    const juce::File before = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE(folder.setAsCurrentWorkingDirectory());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(checkRestartSource(c.path + ".jpg"), c.reason);
        EXPECT_EQ(checkRestartDestination(c.path + ".png"), c.reason);
    }
    // One byte shorter, the path is taken to the checks that follow.
    const juce::String justShort = pathOfLength(folder, PATH_MAX - 1, ".xxx").dropLastCharacters(4);
    EXPECT_EQ(checkRestartSource(justShort + ".jpg"), "the file does not exist");
    EXPECT_TRUE(checkRestartDestination(justShort + ".png").endsWith(" does not exist"))
        << checkRestartDestination(justShort + ".png");
    ASSERT_TRUE(before.setAsCurrentWorkingDirectory());
}

// The painting goes under the first free numbered name, and only once it is
// complete: no empty file ever stands under a name.
TEST(RestartJob, WritesUnderTheFirstFreeNumberedName)
{
    const juce::File folder = TestEnvironment::makeTempFolder("restart-claims");
    const juce::File destination = folder.getChildFile("a.jpg");
    ASSERT_TRUE(destination.replaceWithText("first"));
    ASSERT_TRUE(folder.getChildFile("a (1).jpg").replaceWithText("second"));

    // Writes under the first free name; mid-write, the name it will take
    // (expected) is not there yet.
    auto writeNew = [](const juce::File& wanted, const juce::File& expected, juce::String& reason)
    {
        return writeNewFile([&wanted](int number) { return numberedDestination(wanted, number); },
                            [&expected](juce::OutputStream& out, juce::String&)
                            {
                                EXPECT_FALSE(expected.exists()) << expected.getFullPathName();
                                return out.writeText("painting", false, false, nullptr);
                            },
                            &reason);
    };
    juce::String reason;
    const juce::File second = folder.getChildFile("a (2).jpg");
    EXPECT_EQ(writeNew(destination, second, reason), second) << reason;
    EXPECT_EQ(second.loadFileAsString(), "painting");
    EXPECT_EQ(destination.loadFileAsString(), "first");
    const juce::File third = folder.getChildFile("a (3).jpg");
    EXPECT_EQ(writeNew(destination, third, reason), third);

    // A folder whose name looks like a photo keeps the numbering inside it.
    const juce::File inner = folder.getChildFile("x.jpg");
    ASSERT_TRUE(inner.createDirectory());
    ASSERT_TRUE(inner.getChildFile("a.jpg").replaceWithText("taken"));
    const juce::File innerFirst = inner.getChildFile("a (1).jpg");
    EXPECT_EQ(writeNew(inner.getChildFile("a.jpg"), innerFirst, reason), innerFirst);

    // A folder under the destination's own name is never replaced either.
    ASSERT_TRUE(folder.getChildFile("out.png").createDirectory());
    const juce::File outFirst = folder.getChildFile("out (1).png");
    EXPECT_EQ(writeNew(folder.getChildFile("out.png"), outFirst, reason), outFirst);

    const juce::File missing = folder.getChildFile("missing/out.png");
    EXPECT_EQ(writeNew(missing, missing, reason), juce::File());
    EXPECT_NE(reason, "");
    // Nothing half-written is left beside the names.
    for (const juce::File& f : folder.findChildFiles(juce::File::findFiles, true, "*.part"))
        ADD_FAILURE() << f.getFullPathName();
}

// A disk that fills up (here a file size limit: the same failed write) is
// only found while writing: the failure names the numbered name the painting
// was being written for, not the taken destination, and leaves nothing.
TEST(RestartJob, AFailedWriteNamesTheNumberedNameItWasFor)
{
    const juce::File folder = TestEnvironment::makeTempFolder("restart-full");
    const juce::File destination = folder.getChildFile("p.png");
    ASSERT_TRUE(destination.replaceWithText("taken"));
    const juce::File numbered = folder.getChildFile("p (1).png");

    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit small{4096, limit.rlim_max};
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    juce::String reason;
    juce::File writtenFor;
    const juce::File placed =
        writeNewFile([&destination](int number) { return numberedDestination(destination, number); },
                     [](juce::OutputStream& out, juce::String&) { return out.writeRepeatedByte('x', 100000); }, &reason,
                     &writtenFor);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(placed, juce::File());
    EXPECT_EQ(writtenFor, numbered);
    EXPECT_TRUE(reason.contains("\"" + numbered.getFullPathName() + "\"")) << reason;
    EXPECT_FALSE(reason.contains(destination.getFullPathName())) << reason;
    EXPECT_EQ(folder.findChildFiles(juce::File::findFiles, false, "*").size(), 1) << "only the taken file stays";
    EXPECT_EQ(destination.loadFileAsString(), "taken");
}
