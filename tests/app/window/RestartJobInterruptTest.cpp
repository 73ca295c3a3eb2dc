#include "AppTestSupport.h"
#include "RestartJobProcess.h"

#include "imaging/SxImageFiles.h"

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace AppTest;

namespace
{
std::string procPath(pid_t pid, const std::string& rest)
{
    return "/proc/" + std::to_string(pid) + "/" + rest;
}

// The child has become the program: its running image is the program's file.
bool runsTheProgram(pid_t pid)
{
    struct stat running;
    struct stat program;
    return ::stat(procPath(pid, "exe").c_str(), &running) == 0 && ::stat(ZOV_PROGRAM, &program) == 0 &&
           running.st_dev == program.st_dev && running.st_ino == program.st_ino;
}

// The process has mapped a window on the display: the framework is up and
// the job is about to start.
bool showsAWindow(pid_t pid)
{
    const juce::String command =
        "timeout 10 xdotool search --onlyvisible --pid " + juce::String(pid) + " >/dev/null 2>&1";
    return std::system(command.toRawUTF8()) == 0;
}

// One of the process's threads has the name.
bool hasThreadNamed(pid_t pid, const juce::String& name)
{
    const juce::File tasks(procPath(pid, "task"));
    for (const juce::File& task : tasks.findChildFiles(juce::File::findDirectories, false))
        if (task.getChildFile("comm").loadFileAsString().trim() == name)
            return true;
    return false;
}

// Ended as Ctrl+C ends a program: by SIGINT itself, or with status 130.
bool endedByInterrupt(int status)
{
    return (WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) || (WIFEXITED(status) && WEXITSTATUS(status) == 130);
}

juce::String describeStatus(int status)
{
    if (WIFSIGNALED(status))
        return "ended by signal " + juce::String(WTERMSIG(status));
    return "exited with status " + juce::String(WEXITSTATUS(status));
}
} // namespace

// Ctrl+C ends a -r job at every point of its run as it ends any command-line
// program: with status 130 (by SIGINT), nothing under the destination's name
// and no half-written file beside it; a script never sees success without a
// painting. The moments are found by watching the process: it has become the
// program (before the framework is up), its window is shown (the framework
// runs), its painting thread runs with nothing written yet, its hidden file
// is being written.
TEST(RestartJobRun, CtrlCEndsTheJobAtEveryPointWithoutAPainting)
{
    const juce::File folder = TestEnvironment::makeTempFolder("job-interrupted");
    // 12 megapixels: the painting takes seconds, so each moment lasts long
    // enough to be seen.
    SxRef<SxImageRgbaBytes> sample = landscapeSampleOfSize(4000, 3000);
    ASSERT_TRUE(sample);
    const juce::File photo = writePhoto(*sample, folder.getChildFile("photo.jpg"));
    sample = nullptr;
    const juce::File paintings = folder.getChildFile("paintings");
    ASSERT_TRUE(paintings.createDirectory());
    const juce::File out = paintings.getChildFile("out.png");
    const juce::File err = folder.getChildFile("err.txt");

    struct Case
    {
        const char* moment;
        std::function<bool(pid_t)> reached;
        bool mayFindTheJobDone; // the signal can land after the painting was put in place
        int pollMicroseconds;   // a look that starts a process is not made in a tight loop
    };
    const Case cases[] = {
        {"as it starts", runsTheProgram, false, 500},
        {"once its window shows", showsAWindow, false, 100000},
        {"while it paints",
         [&paintings](pid_t pid) { return hasThreadNamed(pid, "Activity Window") && !holdsPartFile(paintings); }, false,
         2000},
        {"while it writes", [&paintings](pid_t) { return holdsPartFile(paintings); }, true, 500},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.moment);
        // A signal that comes just after the painting was put in place finds
        // the job done; a few tries then give the moment looked for.
        bool interruptedInTime = false;
        for (int attempt = 0; attempt < 3 && !interruptedInTime; ++attempt)
        {
            for (const juce::File& f : paintings.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
                f.deleteRecursively();
            const pid_t job =
                startJobAsLauncher(photo.getFullPathName() + "," + out.getFullPathName(), folder, err, {});
            ASSERT_GT(job, 0);
            int status = 0;
            bool endedBefore = false;
            const juce::uint32 giveUp = juce::Time::getMillisecondCounter() + 120000;
            while (!c.reached(job))
            {
                if (::waitpid(job, &status, WNOHANG) == job)
                {
                    endedBefore = true;
                    break;
                }
                if (juce::Time::getMillisecondCounter() > giveUp)
                {
                    waitForChild(job, 0, status);
                    FAIL() << "the moment never came";
                }
                ::usleep(useconds_t(c.pollMicroseconds));
            }
            ASSERT_FALSE(endedBefore) << "the job ended before the moment came, " << describeStatus(status) << ": "
                                      << err.loadFileAsString();
            ASSERT_EQ(::kill(job, SIGINT), 0);
            if (!waitForChild(job, 30000, status))
                FAIL() << "the job went on after Ctrl+C";
            EXPECT_TRUE(endedByInterrupt(status)) << describeStatus(status) << ": " << err.loadFileAsString();
            const juce::StringArray left = folderListing(paintings);
            if (c.mayFindTheJobDone && left == juce::StringArray("out.png"))
                continue; // too late: the painting was already in place
            EXPECT_EQ(left, juce::StringArray()) << "a painting or a half-written file was left";
            interruptedInTime = true;
        }
        EXPECT_TRUE(interruptedInTime) << "Ctrl+C never came before the painting was in place";
    }
}
