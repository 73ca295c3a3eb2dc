#include "platform/TypedPaths.h"
#include "platform/UserFolders.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string realPathOf(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// What the system says of a path: the file it reaches, or its error.
std::string systemAnswer(const std::string& path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return std::string("error ") + std::strerror(errno);
    return "file " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A folder of links laid out as in a user's home: "bl" leads into a/b,
// "tl" to t/deep by its full path, "loop" to itself.
struct Layout
{
    std::string root;

    Layout()
    {
        root = realPathOf(TestEnvironment::makeTempFolder("typed-paths").getFullPathName().toStdString());
        for (const char* folder : {"a", "a/b", "t", "t/deep"})
            ::mkdir(at(folder).c_str(), 0755);
        for (const char* file : {"p.jpg", "a/p.jpg", "t/p.jpg"})
            juce::File(at(file)).replaceWithText("x");
        ::symlink("a/b", at("bl").c_str());
        ::symlink(at("t/deep").c_str(), at("tl").c_str());
        ::symlink("loop", at("loop").c_str());
    }

    std::string at(const std::string& relative) const { return root + "/" + relative; }
};

// Runs the body with the working folder given, then puts the old one back.
template <typename Body> void inFolder(const std::string& folder, Body body)
{
    const juce::File before = juce::File::getCurrentWorkingDirectory();
    ASSERT_EQ(::chdir(folder.c_str()), 0);
    body();
    ASSERT_TRUE(before.setAsCurrentWorkingDirectory());
}
} // namespace

// A typed path leads where the system takes it: ".." after a link steps back
// from where the link led, a "/" or "/." at the end wants a folder, and a
// name that must be a folder but is missing, a file or a loop is refused at
// that name. The names after the last ".." are kept as typed (a link there
// is the system's to follow when the file is opened). Each answer is checked
// against the system's own for the path and for its folder.
TEST(TypedPaths, ReachWhereTheSystemReaches)
{
    const Layout layout;
    ASSERT_FALSE(layout.root.empty());
    struct Case
    {
        std::string typed;
        std::string reached; // relative to the root; empty when refused
        std::string refusedAt = {};
        int error = 0;
    };
    const Case cases[] = {
        {"p.jpg", "p.jpg"},
        {"./p.jpg", "p.jpg"},
        {"bl/../p.jpg", "a/p.jpg"},
        {"bl/./../p.jpg", "a/p.jpg"},
        {"bl//../p.jpg", "a/p.jpg"},
        {"bl/../out.png", "a/out.png"},
        {"bl/../b/../../p.jpg", "p.jpg"},
        {"tl/../c", "t/c"},
        {"tl/../p.jpg", "t/p.jpg"},
        {"bl/..", "a"},
        {"bl/../", "a"},
        {"bl/", "bl"},
        {"a/", "a"},
        {"a/.", "a"},
        {"bl/x.png", "bl/x.png"},
        {"missing/../out.png", "", "missing", ENOENT},
        {"bl/missing/../../p.jpg", "", "bl/missing", ENOENT},
        {"missing/", "", "missing", ENOENT},
        {"p.jpg/", "", "p.jpg", ENOTDIR},
        {"p.jpg/.", "", "p.jpg", ENOTDIR},
        {"p.jpg/..", "", "p.jpg", ENOTDIR},
        {"p.jpg/../out.png", "", "p.jpg", ENOTDIR},
        {"loop/../p.jpg", "", "loop", ELOOP},
    };
    inFolder(layout.root,
             [&]
             {
                 for (const Case& c : cases)
                 {
                     for (const std::string& typed : {c.typed, layout.at(c.typed)})
                     {
                         SCOPED_TRACE(typed);
                         TypedPaths::Refusal refusal;
                         const juce::File reached = TypedPaths::reach(typed, &refusal);
                         const std::string joined = layout.at(c.typed);
                         EXPECT_EQ(TypedPaths::joined(typed).toStdString(), joined);
                         if (c.reached.empty())
                         {
                             EXPECT_EQ(reached, juce::File());
                             EXPECT_EQ(refusal.path.toStdString(), layout.at(c.refusedAt));
                             EXPECT_EQ(refusal.error, c.error) << std::strerror(refusal.error);
                             EXPECT_EQ(systemAnswer(joined), std::string("error ") + std::strerror(c.error));
                             continue;
                         }
                         const std::string path = reached.getFullPathName().toStdString();
                         EXPECT_EQ(path, layout.at(c.reached));
                         EXPECT_EQ(systemAnswer(path), systemAnswer(joined));
                         if (c.typed.back() != '/' && c.typed.back() != '.')
                         {
                             EXPECT_EQ(systemAnswer(folderOf(path)), systemAnswer(folderOf(joined)));
                         }
                     }
                 }
             });
}

// A "~" at the start stays the home folder, as the framework read it: a
// shell leaves "~" after the job's comma as it is.
TEST(TypedPaths, ALeadingTildeIsTheHomeFolder)
{
    const juce::File home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    EXPECT_EQ(TypedPaths::joined("~/x.png"), home.getFullPathName() + "/x.png");
    EXPECT_EQ(TypedPaths::joined("~"), home.getFullPathName());
    EXPECT_EQ(TypedPaths::reach("~/x.png"), home.getChildFile("x.png"));
    const juce::String here = juce::File::getCurrentWorkingDirectory().getFullPathName();
    EXPECT_EQ(TypedPaths::joined("a~/x.png"), here + "/a~/x.png");
}

// The XDG folders lead where the system takes their paths, made where they
// are missing: the settings are read and written in the folder the system
// opens for them.
TEST(TypedPaths, XdgFoldersLeadWhereTheSystemTakesThem)
{
    const Layout layout;
    const juce::String savedConfig = juce::SystemStats::getEnvironmentVariable("XDG_CONFIG_HOME", {});
    const juce::String savedData = juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {});
    struct Case
    {
        std::string value;
        std::string folder; // relative to the root
        bool systemReachesIt = true;
    };
    const Case cases[] = {
        {"tl/../c", "t/c"},
        {"tl/../c/", "t/c"},
        {"bl/../data", "a/data"},
        {"bl/../b/../../plain", "plain"},
        // A folder on the way that is not there yet: as its text reads.
        {"tl/made/../c", "tl/c", false},
        {"bl", "bl"}, // a link with nothing after it keeps its name
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        const std::string value = layout.at(c.value);
        setenv("XDG_CONFIG_HOME", value.c_str(), 1);
        setenv("XDG_DATA_HOME", value.c_str(), 1);
        EXPECT_EQ(UserFolders::applicationData().getFullPathName().toStdString(), layout.at(c.folder));
        EXPECT_EQ(UserFolders::localApplicationData().getFullPathName().toStdString(), layout.at(c.folder));
        const juce::File made = UserFolders::applicationFolder();
        EXPECT_TRUE(made.isDirectory());
        if (c.systemReachesIt)
        {
            EXPECT_EQ(systemAnswer(value + "/" + made.getFileName().toStdString()),
                      systemAnswer(made.getFullPathName().toStdString()));
        }
    }
    setenv("XDG_CONFIG_HOME", savedConfig.toRawUTF8(), 1);
    setenv("XDG_DATA_HOME", savedData.toRawUTF8(), 1);
}
