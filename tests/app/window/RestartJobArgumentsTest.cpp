#include "AppTestSupport.h"
#include "RestartJobProcess.h"

#include "imaging/SxImageFiles.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace AppTest;

namespace
{
juce::String describeStatus(int status)
{
    if (WIFSIGNALED(status))
        return "ended by signal " + juce::String(WTERMSIG(status));
    return "exited with status " + juce::String(WEXITSTATUS(status));
}

struct ByteRun
{
    int status = 0;
    bool ended = false;
    juce::StringArray errorLines;
};

// Runs "Zovuviru -r <argument>" with the argument's bytes as they are (a
// path need not be UTF-8), with the environment given (each "NAME=value").
ByteRun runWithBytes(const std::string& argument, const std::vector<std::string>& environment,
                     const juce::File& errorFile)
{
    // Everything the child needs is made before fork.
    std::string program = ZOV_PROGRAM;
    std::string name = "Zovuviru", option = "-r", job = argument;
    char* argv[] = {name.data(), option.data(), job.data(), nullptr};
    std::vector<std::string> env = environment;
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string err = errorFile.getFullPathName().toStdString();
    const pid_t child = forkProgram(program.c_str(), argv, envp.data(), err.c_str(), false);
    ByteRun run;
    if (child < 0)
        return run;
    run.ended = waitForChild(child, 120000, run.status);
    run.errorLines = linesOf(errorFile);
    return run;
}

// This process's environment, with the display and the user's folders as
// given: the job sees the same settings as the other tests' jobs.
std::vector<std::string> environmentWith(const char* display)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (std::strncmp(*entry, "DISPLAY=", 8) != 0)
            environment.emplace_back(*entry);
    if (display != nullptr)
        environment.push_back(std::string("DISPLAY=") + display);
    return environment;
}

juce::String bytesAsText(const std::string& bytes)
{
    return juce::String::fromUTF8(bytes.data(), int(bytes.size()));
}

// Writes a real photo under a file name of any bytes.
bool writePhotoNamed(const juce::File& folder, const std::string& name)
{
    const juce::File utf8Name = writePhoto(*gradientPhoto(96, 64), folder.getChildFile("written.jpg"));
    const std::string path = folder.getFullPathName().toStdString() + "/" + name;
    return ::rename(utf8Name.getFullPathName().toRawUTF8(), path.c_str()) == 0;
}

// Every name in the folder, as bytes, sorted.
std::vector<std::string> byteListing(const juce::File& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.getFullPathName().toRawUTF8()))
    {
        while (const dirent* entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

// A path whose bytes are not UTF-8 (a name from a Latin-1 system, or bytes
// that decode to nothing) cannot be reached through the framework's paths:
// the job says that, in one line that shows the path with those bytes
// escaped, instead of a false reason ("the file does not exist") with the
// comma and the destination swallowed; it ends with status 1 and writes
// nothing.
TEST(RestartJobRun, PathsThatAreNotUtf8AreRefusedAsSuch)
{
    const juce::File folder = TestEnvironment::makeTempFolder("job-not-utf8");
    const juce::File paintings = folder.getChildFile("paintings");
    ASSERT_TRUE(paintings.createDirectory());
    const std::string folderBytes = folder.getFullPathName().toStdString();
    const std::string paintingsBytes = paintings.getFullPathName().toStdString();
    ASSERT_TRUE(writePhotoNamed(folder, "\xff\xfe.jpg"));
    ASSERT_TRUE(writePhotoNamed(folder, "\xe9t\xe9.jpg")); // "été" in Latin-1
    ASSERT_TRUE(writePhotoNamed(folder, "été.jpg"));
    const juce::File err = folder.getChildFile("err.txt");
    ASSERT_TRUE(err.create());

    struct Case
    {
        const char* what;
        std::string source;
        std::string destination;
        juce::String shownPath; // as the line shows it
    };
    const Case cases[] = {
        {"a photo named with bytes that are not UTF-8", folderBytes + "/\xff\xfe.jpg", paintingsBytes + "/out.png",
         bytesAsText(folderBytes) + "/\\xff\\xfe.jpg"},
        {"a photo with a Latin-1 name", folderBytes + "/\xe9t\xe9.jpg", paintingsBytes + "/out.png",
         bytesAsText(folderBytes) + "/\\xe9t\\xe9.jpg"},
        {"a destination with a Latin-1 name", folderBytes + "/été.jpg", paintingsBytes + "/\xe9t\xe9.png",
         bytesAsText(paintingsBytes) + "/\\xe9t\\xe9.png"},
        {"a destination cut inside a character", folderBytes + "/été.jpg", paintingsBytes + "/out\xc3.png",
         bytesAsText(paintingsBytes) + "/out\\xc3.png"},
    };
    const std::vector<std::string> before = byteListing(folder);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ByteRun run = runWithBytes(c.source + "," + c.destination, environmentWith(std::getenv("DISPLAY")), err);
        ASSERT_TRUE(run.ended) << "the job never ended";
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1) << describeStatus(run.status);
        EXPECT_EQ(run.errorLines.joinIntoString("\n"),
                  "Zovuviru: -r " + c.shownPath +
                      ": the path is not valid UTF-8 (\\xHH marks a byte that is not); the job takes paths in UTF-8 "
                      "only");
        EXPECT_EQ(byteListing(paintings), std::vector<std::string>());
        EXPECT_EQ(byteListing(folder), before);
    }

    // The same photo under its UTF-8 name is painted: the refusal is of the
    // bytes, not of the name.
    const ByteRun run = runWithBytes(folderBytes + "/été.jpg," + paintingsBytes + "/été.png",
                                     environmentWith(std::getenv("DISPLAY")), err);
    ASSERT_TRUE(run.ended) << "the job never ended";
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)
        << describeStatus(run.status) << ": " << run.errorLines.joinIntoString("\n");
    EXPECT_EQ(byteListing(paintings), std::vector<std::string>{"été.png"});
}

namespace
{
// A folder that takes no new file, for root too: the immutable attribute
// (which root may set) or, for another user, no write permission. Given
// back as it was on the way out.
class FolderRefusingNewFiles
{
public:
    explicit FolderRefusingNewFiles(const juce::File& folder) : path(folder.getFullPathName().toStdString())
    {
        if (::geteuid() != 0)
        {
            ::chmod(path.c_str(), 0555);
            return;
        }
        fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0)
        {
            int immutable = flags | FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &immutable);
        }
    }
    ~FolderRefusingNewFiles()
    {
        if (fd >= 0)
        {
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            ::close(fd);
        }
        ::chmod(path.c_str(), 0755);
    }

    // The folder does refuse a new file, as the case needs.
    bool refuses() const
    {
        const std::string probe = path + "/probe";
        const int made = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (made < 0)
            return true;
        ::close(made);
        ::unlink(probe.c_str());
        return false;
    }

private:
    std::string path;
    int fd = -1;
    int flags = 0;
};
} // namespace

// A destination that the save could not write is named in one line before
// anything is painted: a name longer than the file system allows, a name
// whose hidden file beside it (where the painting is written first) would
// be, a folder that takes no new file (immutable, or without write
// permission for another user than root), and a file system that takes none
// at all although root passes its permission bits. The job is run without a
// display: a job refused only after the painting would have needed one,
// and says so instead.
TEST(RestartJobRun, ADestinationThatCannotTakeTheFileIsRefusedBeforePainting)
{
    const juce::File folder = TestEnvironment::makeTempFolder("job-unwritable");
    const juce::File photo = writePhoto(*gradientPhoto(96, 64), folder.getChildFile("photo.jpg"));
    const juce::File paintings = folder.getChildFile("paintings");
    const juce::File locked = folder.getChildFile("locked");
    ASSERT_TRUE(paintings.createDirectory() && locked.createDirectory());
    const juce::File err = folder.getChildFile("err.txt");
    ASSERT_TRUE(err.create());
    const juce::String longest(::pathconf(paintings.getFullPathName().toRawUTF8(), _PC_NAME_MAX));
    const juce::String name300 = juce::String::repeatedString("a", 296) + ".png";
    const juce::String name240 = juce::String::repeatedString("b", 236) + ".png";

    struct Case
    {
        const char* what;
        juce::String destination;
        juce::String reason; // the line after "Zovuviru: -r <destination>: "
    };
    const Case cases[] = {
        {"a name of 300 bytes", paintings.getChildFile(name300).getFullPathName(),
         "the name is 300 bytes long, longer than the file system allows (" + longest + ")"},
        {"a name of 240 bytes", paintings.getChildFile(name240).getFullPathName(),
         "the name is too long: the painting is written first into a hidden file beside it, whose name is 23 bytes "
         "longer, and the file system allows names of " +
             longest + " bytes"},
        {"a folder that takes no new file", locked.getChildFile("out.png").getFullPathName(),
         "the folder " + locked.getFullPathName() + " cannot be written"},
        {"a file system that takes no new file", "/sys/out.png", "the folder /sys cannot be written"},
    };
    FolderRefusingNewFiles refusing(locked);
    ASSERT_TRUE(refusing.refuses()) << "the locked folder still takes new files";
    const juce::StringArray before = folderListing(folder);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ByteRun run =
            runWithBytes((photo.getFullPathName() + "," + c.destination).toStdString(), environmentWith(nullptr), err);
        ASSERT_TRUE(run.ended) << "the job never ended";
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1) << describeStatus(run.status);
        ASSERT_EQ(run.errorLines.size(), 1) << run.errorLines.joinIntoString("\n");
        // The folder's own reason may follow in brackets (root meets the
        // refusal only when it tries the folder).
        EXPECT_TRUE(run.errorLines[0].startsWith("Zovuviru: -r " + c.destination + ": " + c.reason))
            << run.errorLines[0];
        EXPECT_EQ(folderListing(folder), before) << "a painting or a hidden file was left";
    }
}

// SIGQUIT (Ctrl+\) while the painting is being written removes the hidden
// file as SIGTERM, SIGINT and SIGHUP do, and the job still ends by SIGQUIT.
// When the signal lands just after the painting was put in place, the job
// is done; a few tries then give the moment looked for.
TEST(RestartJobRun, SigquitWhileWritingLeavesNoHalfWrittenFile)
{
    const juce::File folder = TestEnvironment::makeTempFolder("job-sigquit");
    const SxRef<SxImageRgbaBytes> sample = landscapeSampleOfSize(2400, 1350);
    ASSERT_TRUE(sample);
    const juce::File photo = writePhoto(*sample, folder.getChildFile("photo.jpg"));
    const juce::File paintings = folder.getChildFile("paintings");
    ASSERT_TRUE(paintings.createDirectory());
    const juce::File out = paintings.getChildFile("out.png");
    const juce::File err = folder.getChildFile("err.txt");

    // The default action of SIGQUIT dumps core: none is wanted here.
    rlimit core{};
    ::getrlimit(RLIMIT_CORE, &core);
    const rlimit noCore{0, core.rlim_max};

    bool quitWhileWriting = false;
    for (int attempt = 0; attempt < 3 && !quitWhileWriting; ++attempt)
    {
        for (const juce::File& f : paintings.findChildFiles(juce::File::findFiles, false))
            f.deleteFile();
        ::setrlimit(RLIMIT_CORE, &noCore);
        const pid_t job = startJobAsLauncher(photo.getFullPathName() + "," + out.getFullPathName(), folder, err, {});
        ::setrlimit(RLIMIT_CORE, &core);
        ASSERT_GT(job, 0);
        int status = 0;
        bool ended = false;
        const juce::uint32 giveUp = juce::Time::getMillisecondCounter() + 120000;
        while (!ended && !holdsPartFile(paintings))
        {
            ended = ::waitpid(job, &status, WNOHANG) == job;
            if (!ended && juce::Time::getMillisecondCounter() > giveUp)
            {
                ::kill(job, SIGKILL);
                ::waitpid(job, &status, 0);
                FAIL() << "the hidden file never appeared";
            }
            ::usleep(500);
        }
        ASSERT_FALSE(ended) << "the job ended before it wrote, " << describeStatus(status) << ": "
                            << err.loadFileAsString();
        ASSERT_EQ(::kill(job, SIGQUIT), 0);
        if (!waitForChild(job, 30000, status))
            FAIL() << "the job went on after SIGQUIT";
        const juce::StringArray left = folderListing(paintings);
        if (left == juce::StringArray("out.png"))
            continue; // too late: the painting was in place before the signal
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGQUIT)
            << describeStatus(status) << ": " << err.loadFileAsString();
        EXPECT_EQ(left.joinIntoString(", "), juce::String()) << "a painting or a half-written file was left";
        quitWhileWriting = true;
    }
    EXPECT_TRUE(quitWhileWriting) << "SIGQUIT never came while the painting was written";
}

// A window test judges what the program itself says: the warnings of the
// graphics libraries it loads (as Mesa writes them when its driver loader
// struggles) are left out, and nothing else is, not even a line of the
// program's own that speaks of them.
TEST(ProgramStandardError, OnlyTheGraphicsLibrariesOwnLinesAreLeftOut)
{
    const juce::String standardError =
        "libEGL warning: MESA-LOADER: failed to open swrast: /x/swrast_dri.so: cannot open shared object file\n"
        "\n"
        "libEGL warning: egl: failed to create dri2 screen\n"
        "MESA-LOADER: failed to open swrast\n"
        "egl: failed to create dri2 screen\n"
        "GPU: eglInitialize failed (EGL error 0x3001)\n"
        "Zovuviru: libEGL warning: MESA-LOADER: quoted by the program\n"
        " egl: indented, so not the library's\n"
        "Zovuviru: no OpenGL ES 2.0 context could be created through EGL; the program cannot paint without one.\n";
    EXPECT_EQ(programLinesOf(standardError),
              juce::StringArray({"GPU: eglInitialize failed (EGL error 0x3001)",
                                 "Zovuviru: libEGL warning: MESA-LOADER: quoted by the program",
                                 " egl: indented, so not the library's",
                                 "Zovuviru: no OpenGL ES 2.0 context could be created through EGL; the program cannot "
                                 "paint without one."}));
    EXPECT_EQ(programLinesOf("\n\n"), juce::StringArray());
}
