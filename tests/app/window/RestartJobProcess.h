#pragma once

// Runs the program itself in a child process, as a painter, a script or a
// launcher does, and looks at what it leaves in its folders.

#include "imaging/SmallHelpers.h"
#include "support/PainterUser.h"

#include <juce_core/juce_core.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <initializer_list>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace AppTest
{
// xdotool with the arguments, ended after `seconds` at most; what it printed.
inline juce::String xdotoolWithin(int seconds, const juce::StringArray& arguments)
{
    juce::StringArray command{"timeout", juce::String(seconds), "xdotool"};
    command.addArray(arguments);
    juce::ChildProcess process;
    // Its standard output only: it warns on its standard error, for one, when
    // a window it looks at goes away meanwhile, and a warning is no window id.
    if (!process.start(command, juce::ChildProcess::wantStdOut))
        return {};
    return process.readAllProcessOutput().trim();
}

// A process's first visible window: its X id and its place on the screen.
struct ProcessWindow
{
    juce::String id;
    juce::Rectangle<int> area;
    bool isShown() const { return id.isNotEmpty() && !area.isEmpty(); }
};

// One look for the process's window; not shown while it has none, or while the
// one it had goes away before its place is read (a program opening and closing
// windows as it starts).
inline ProcessWindow lookForWindowOf(pid_t pid)
{
    ProcessWindow found;
    found.id = xdotoolWithin(10, {"search", "--onlyvisible", "--pid", juce::String(pid)})
                   .upToFirstOccurrenceOf("\n", false, false)
                   .trim();
    if (found.id.isEmpty() || !found.id.containsOnly("0123456789"))
        return {};
    juce::StringPairArray values;
    for (const juce::String& line :
         juce::StringArray::fromLines(xdotoolWithin(10, {"getwindowgeometry", "--shell", found.id})))
        values.set(line.upToFirstOccurrenceOf("=", false, false), line.fromFirstOccurrenceOf("=", false, false));
    found.area = {values["X"].getIntValue(), values["Y"].getIntValue(), values["WIDTH"].getIntValue(),
                  values["HEIGHT"].getIntValue()};
    return found;
}

// This process's environment with the program's settings, data (and crash
// dumps) and single-instance lock in the folders config, data and run below
// `home` (made when missing, run private to the user). The variables named in
// `leftOut` (each "NAME=") are left out.
inline std::vector<std::string> environmentIn(const juce::File& home, std::initializer_list<const char*> leftOut = {})
{
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry = *e;
        bool kept = !startsWith(entry, "XDG_CONFIG_HOME=") && !startsWith(entry, "XDG_DATA_HOME=") &&
                    !startsWith(entry, "XDG_RUNTIME_DIR=");
        for (const char* name : leftOut)
            kept = kept && !startsWith(entry, std::string_view(name));
        if (kept)
            environment.push_back(entry);
    }
    for (const auto& [variable, folder] : {std::pair{"XDG_CONFIG_HOME=", "config"}, std::pair{"XDG_DATA_HOME=", "data"},
                                           std::pair{"XDG_RUNTIME_DIR=", "run"}})
    {
        home.getChildFile(folder).createDirectory();
        environment.push_back(variable + home.getChildFile(folder).getFullPathName().toStdString());
    }
    ::chmod(home.getChildFile("run").getFullPathName().toRawUTF8(), 0700);
    return environment;
}

// The pointers exec takes for the texts: each one's own, then a null. The
// texts must outlive them.
inline std::vector<char*> execPointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The program's name and the arguments, as exec hands them over.
inline std::vector<std::string> programArguments(const juce::StringArray& arguments)
{
    std::vector<std::string> texts = {"Zovuviru"};
    for (const juce::String& argument : arguments)
        texts.push_back(argument.toStdString());
    return texts;
}

// Starts the program with the arguments as a painter starts it, with its
// folders below `home` (see environmentIn), its standard output on /dev/null
// and its standard error in home/err.txt, appended to or begun afresh, from
// the working folder given (this process's own where none is), with its
// settings folder given as its text where one is. -1 when it could not
// start.
inline pid_t startProgramIn(const juce::File& home, const juce::StringArray& arguments, bool appendErrors,
                            std::initializer_list<const char*> leftOut = {},
                            const juce::File& workingFolder = juce::File(), const std::string& configFolder = {})
{
    std::vector<std::string> environment = environmentIn(home, leftOut);
    for (std::string& entry : environment)
        if (!configFolder.empty() && entry.rfind("XDG_CONFIG_HOME=", 0) == 0)
            entry = "XDG_CONFIG_HOME=" + configFolder;
    std::vector<char*> envp = execPointers(environment);
    std::vector<std::string> texts = programArguments(arguments);
    std::vector<char*> argv = execPointers(texts);

    const std::string program = ZOV_PROGRAM;
    const std::string errors = home.getChildFile("err.txt").getFullPathName().toStdString();
    const std::string folder = workingFolder.getFullPathName().toStdString();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&files, folder.c_str());
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, errors.c_str(),
                                     O_WRONLY | O_CREAT | (appendErrors ? O_APPEND : O_TRUNC), 0644);
    pid_t started = -1;
    if (posix_spawn(&started, program.c_str(), &files, nullptr, argv.data(), envp.data()) != 0)
        started = -1;
    posix_spawn_file_actions_destroy(&files);
    return started;
}

// Starts the program as startProgramIn does (its standard error begun afresh),
// as the painter who is not root (see PainterUser). What the program makes
// below `home` is given to the painter first: home itself, its folders
// config, data, run and cache, err.txt; whatever else lies below home is the
// caller's to give. The X server's cookie file, when there is one, is copied
// for the painter (root's is private). -1 when it could not start.
inline pid_t startProgramAsPainterIn(const juce::File& home, const juce::StringArray& arguments)
{
    const uid_t painter = PainterUser::painterId();
    std::vector<std::string> environment = environmentIn(home, {"HOME=", "XDG_CACHE_HOME=", "XAUTHORITY="});
    environment.push_back("HOME=" + home.getFullPathName().toStdString());
    environment.push_back("XDG_CACHE_HOME=" + home.getChildFile("cache").getFullPathName().toStdString());
    const juce::File cookies(juce::SystemStats::getEnvironmentVariable("XAUTHORITY", {}));
    if (cookies.existsAsFile() && cookies.copyFileTo(home.getChildFile("Xauthority")))
    {
        (void)!::chown(home.getChildFile("Xauthority").getFullPathName().toRawUTF8(), painter, painter);
        environment.push_back("XAUTHORITY=" + home.getChildFile("Xauthority").getFullPathName().toStdString());
    }
    const juce::File errors = home.getChildFile("err.txt");
    home.getChildFile("cache").createDirectory();
    errors.replaceWithText({});
    for (const char* own : {".", "config", "data", "run", "cache", "err.txt"})
        if (::chown(home.getChildFile(own).getFullPathName().toRawUTF8(), painter, painter) != 0)
            return -1;

    std::vector<char*> envp = execPointers(environment);
    std::vector<std::string> texts = programArguments(arguments);
    std::vector<char*> argv = execPointers(texts);
    const std::string program = ZOV_PROGRAM;
    const std::string errorPath = errors.getFullPathName().toStdString();
    const pid_t child = fork();
    if (child == 0)
    {
        const int errFd = ::open(errorPath.c_str(), O_WRONLY | O_TRUNC);
        const int nullFd = ::open("/dev/null", O_RDWR);
        if (errFd < 0 || nullFd < 0 || !PainterUser::become())
            _exit(126);
        ::dup2(nullFd, 0);
        ::dup2(nullFd, 1);
        ::dup2(errFd, 2);
        ::execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    return child;
}

// The command line "Zovuviru -r <job>" for execv, made before a fork: after
// it the child may only call async-signal-safe functions.
struct JobCommandLine
{
    explicit JobCommandLine(const juce::String& arguments) : job(arguments.toStdString()) {}
    JobCommandLine(const JobCommandLine&) = delete;
    JobCommandLine& operator=(const JobCommandLine&) = delete;

    const std::string program = ZOV_PROGRAM;
    std::string job;
    char name[9] = "Zovuviru";
    char option[3] = "-r";
    char* argv[4] = {name, option, job.data(), nullptr};
};

// Starts the program in a child process with the command line and the
// environment given, its standard input and output on /dev/null and its
// standard error in the file at `errorPath`, appended to or begun afresh.
// Everything is made before the call: after fork the child may only call
// async-signal-safe functions. The child's id; -1 when fork failed.
inline pid_t forkProgram(const char* program, char* const argv[], char* const envp[], const char* errorPath,
                         bool appendErrors)
{
    const pid_t child = fork();
    if (child == 0)
    {
        const int errFd = ::open(errorPath, O_WRONLY | O_CREAT | (appendErrors ? O_APPEND : O_TRUNC), 0644);
        const int nullFd = ::open("/dev/null", O_RDWR);
        if (errFd < 0 || nullFd < 0)
            _exit(126);
        ::dup2(nullFd, 0);
        ::dup2(nullFd, 1);
        ::dup2(errFd, 2);
        ::execve(program, argv, envp);
        _exit(127);
    }
    return child;
}

// Waits for the child to end, for at most the time given, looking every
// `intervalMilliseconds`; true with its status once it ended. A child still
// running then is killed and reaped, so no test hangs on it or leaves it
// behind; false comes back, with the status of the kill.
inline bool waitForChild(pid_t child, int timeoutMilliseconds, int& status, int intervalMilliseconds = 1)
{
    const juce::uint32 end = juce::Time::getMillisecondCounter() + juce::uint32(timeoutMilliseconds);
    for (;;)
    {
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child)
            return true;
        if (ended < 0 && errno != EINTR)
            return false; // not a child of ours (or reaped already): nothing to wait for
        if (juce::Time::getMillisecondCounter() > end)
            break;
        ::usleep(useconds_t(intervalMilliseconds) * 1000);
    }
    ::kill(child, SIGKILL);
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    return false;
}

// The exit status once the child has ended within the time; -1 when a
// signal ended it, -2 when it was still running (it is then killed).
inline int waitForEnd(pid_t pid, int seconds)
{
    int status = 0;
    if (!waitForChild(pid, seconds * 1000, status, 50))
        return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether a line of the program's standard error was written by the system's
// graphics libraries it loads, not by the program: Mesa's driver loader and
// EGL warn there (seen under memory pressure) while the program goes on and
// gets its context. What the program says is judged, not what they say.
inline bool isGraphicsLibraryLine(const juce::String& line)
{
    return line.startsWith("MESA-LOADER: ") || line.startsWith("libEGL warning: ") || line.startsWith("egl: ");
}

// The lines of standard error that the program itself wrote and that hold
// something.
inline juce::StringArray programLinesOf(const juce::String& standardError)
{
    juce::StringArray lines = juce::StringArray::fromLines(standardError.trimEnd());
    lines.removeEmptyStrings();
    for (int i = lines.size(); --i >= 0;)
        if (isGraphicsLibraryLine(lines[i]))
            lines.remove(i);
    return lines;
}

// The lines that the program itself wrote into its standard error file.
inline juce::StringArray linesOf(const juce::File& file)
{
    return programLinesOf(file.loadFileAsString());
}

// The longest a -r job of the tests may take on a busy machine.
constexpr int jobTimeLimitMilliseconds = 300000;

struct ProgramRun
{
    int exitCode = -1; // -1: ended by a signal or timed out
    juce::StringArray errorLines;
    long peakBytes = 0;
};

// Runs the program with "-r arguments" in a child process; its own peak
// memory (measured apart from this large process) comes back with its status.
// Given a home, the program's folders lie below it (see environmentIn).
inline ProgramRun runProgram(const juce::File& program, const juce::String& arguments, const juce::File& errorFile,
                             const juce::File& home = {})
{
    const juce::File peakFile = errorFile.getSiblingFile("peak.txt");
    peakFile.deleteFile();
    std::vector<std::string> environment = home != juce::File() ? environmentIn(home) : std::vector<std::string>();
    std::vector<char*> envp = execPointers(environment);
    const pid_t child = fork();
    if (child == 0)
    {
        const int err = ::open(errorFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(err, 2);
        ::dup2(null, 1);
        ::execle(ZOV_PEAK_MEMORY, "zov_peak_memory", peakFile.getFullPathName().toRawUTF8(),
                 program.getFullPathName().toRawUTF8(), "-r", arguments.toRawUTF8(), nullptr,
                 environment.empty() ? environ : envp.data());
        _exit(127);
    }
    int status = 0;
    const bool ended = waitForChild(child, jobTimeLimitMilliseconds, status, 5);
    ProgramRun run;
    run.exitCode = ended && WIFEXITED(status) && WEXITSTATUS(status) < 128 ? WEXITSTATUS(status) : -1;
    run.peakBytes = peakFile.loadFileAsString().trim().getLargeIntValue() * 1024L;
    run.errorLines = linesOf(errorFile);
    if (!ended)
        run.errorLines.add("(the job was still running after " + juce::String(jobTimeLimitMilliseconds / 1000) +
                           " s and was killed)");
    return run;
}

// A -r job started as a launcher or a script starts it: by its bare name
// (found on the PATH), from a working directory of its own, with the signal
// dispositions given (ignored ones stay ignored across exec, as nohup relies
// on). Standard error goes to errorFile.
inline pid_t startJobAsLauncher(const juce::String& arguments, const juce::File& workingDirectory,
                                const juce::File& errorFile, const std::vector<int>& ignoredSignals)
{
    // Everything the child needs is made before fork: it may only call
    // async-signal-safe functions.
    JobCommandLine command(arguments);
    const std::string folder = workingDirectory.getFullPathName().toStdString();
    const std::string err = errorFile.getFullPathName().toStdString();
    const pid_t child = fork();
    if (child == 0)
    {
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int s : {SIGTERM, SIGINT, SIGHUP})
            ::signal(s, SIG_DFL);
        for (int s : ignoredSignals)
            ::signal(s, SIG_IGN);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int nullFd = ::open("/dev/null", O_RDWR);
        if (errFd < 0 || nullFd < 0 || ::chdir(folder.c_str()) != 0)
            _exit(126);
        ::dup2(nullFd, 0);
        ::dup2(nullFd, 1);
        ::dup2(errFd, 2);
        ::execv(command.program.c_str(), command.argv);
        _exit(127);
    }
    return child;
}

// Whether the folder holds a hidden ".<name>.<hex>.part" file.
inline bool holdsPartFile(const juce::File& folder)
{
    DIR* dir = ::opendir(folder.getFullPathName().toRawUTF8());
    if (dir == nullptr)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir))
    {
        const size_t length = std::strlen(entry->d_name);
        found =
            found || (entry->d_name[0] == '.' && length > 5 && std::strcmp(entry->d_name + length - 5, ".part") == 0);
    }
    ::closedir(dir);
    return found;
}
} // namespace AppTest
