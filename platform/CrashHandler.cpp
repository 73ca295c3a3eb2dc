/*
 * Prepares for a crash in advance and reports it from a signal handler. install copies the dump
 * folder and the name/value pairs into static buffers, sets up an alternate stack and registers
 * onCrash for the handled signals. When one arrives, onCrash builds the file name and header in
 * fixed stack buffers, writes the dump with plain system calls, and raises the signal again under
 * its default action. The static buffers are the only data passed from install to the handler, so
 * they must be filled before it is registered.
 */
#include "platform/CrashHandler.h"

#include "platform/UserFolders.h"

#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// Everything the handler needs is prepared here at install time: inside a
// signal handler only async-signal-safe calls are allowed (no allocation, no
// stdio, no locks).
char folderPath[2048];
char pairsText[1024];
char alternateStack[64 * 1024];
constexpr int handledSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

const char* signalName(int signal)
{
    switch (signal)
    {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

// A bounded text builder over a fixed buffer.
struct Text
{
    char buffer[512];
    size_t length = 0;

    void add(const char* s)
    {
        // The + 1 reserves a byte for the terminator; text that does not fit is dropped.
        while (*s != 0 && length + 1 < sizeof(buffer))
            buffer[length++] = *s++;
        buffer[length] = 0;
    }
    void addNumber(unsigned long long value, unsigned base)
    {
        char digits[32];
        int n = 0;
        // Digits come out lowest first and are copied back in reverse: 26 in base 16 gives 'a',
        // then '1', and ends as "1a". The do loop makes zero print as "0".
        do
        {
            const unsigned d = unsigned(value % base);
            digits[n++] = char(d < 10 ? '0' + d : 'a' + d - 10);
            value /= base;
        } while (value != 0 && n < 32);
        while (n > 0 && length + 1 < sizeof(buffer))
            buffer[length++] = digits[--n];
        buffer[length] = 0;
    }
};

void writeText(int fd, const char* text, size_t length)
{
    while (length > 0)
    {
        const ssize_t n = write(fd, text, length);
        // write may accept only part of the text, so the loop goes on with the rest; an error
        // gives up, as the handler has nowhere to report it.
        if (n <= 0)
            return;
        text += n;
        length -= size_t(n);
    }
}

void writeText(int fd, const char* text)
{
    writeText(fd, text, std::strlen(text));
}

void onCrash(int signal, siginfo_t* info, void*)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);

    Text path;
    path.add(folderPath);
    path.add("/crash-");
    path.addNumber(static_cast<unsigned long long>(now.tv_sec), 10);
    path.add("-");
    path.addNumber(static_cast<unsigned long long>(getpid()), 10);
    path.add(".dump");
    // Time and process id make the name distinct, and O_EXCL refuses a file or link already there.
    // If the open fails, the dump is skipped but the notice and the final signal still follow.
    const int fd = open(path.buffer, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0)
    {
        Text head;
        head.add("signal ");
        head.addNumber(static_cast<unsigned long long>(signal), 10);
        head.add(" (");
        head.add(signalName(signal));
        head.add(")\naddress 0x");
        head.addNumber(reinterpret_cast<unsigned long long>(info != nullptr ? info->si_addr : nullptr), 16);
        head.add("\nprocess ");
        head.addNumber(static_cast<unsigned long long>(getpid()), 10);
        head.add("\n");
        writeText(fd, head.buffer, head.length);
        writeText(fd, pairsText);
        writeText(fd, "backtrace:\n");
        void* frames[64];
        const int count = backtrace(frames, 64);
        // Writes straight to the descriptor, whereas backtrace_symbols would allocate its result.
        backtrace_symbols_fd(frames, count, fd);
        close(fd);
    }
    writeText(STDERR_FILENO, CrashHandler::notice);
    writeText(STDERR_FILENO, "\n");

    // The signal's own default action ends the process, so whoever waits for
    // it sees how it ended.
    struct sigaction defaultAction
    {
    };
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(signal, &defaultAction, nullptr);
    // A signal is blocked while its own handler runs, so raise would only leave it pending.
    // Unblocking it lets the default action, restored just before, take effect at once.
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal);
}

void copyInto(char* destination, size_t capacity, const juce::String& text)
{
    std::strncpy(destination, text.toRawUTF8(), capacity - 1);
    // strncpy adds no terminator when the text fills the space it was given.
    destination[capacity - 1] = 0;
}
} // namespace

namespace CrashHandler
{
juce::File defaultDumpFolder()
{
    return UserFolders::localApplicationData().getChildFile("QvelTonCommon").getChildFile("CrashDumps");
}

void install(const juce::File& dumpFolder, const std::vector<std::pair<juce::String, juce::String>>& pairs)
{
    dumpFolder.createDirectory();
    copyInto(folderPath, sizeof(folderPath), dumpFolder.getFullPathName());
    juce::String text;
    for (const auto& pair : pairs)
        text << pair.first << " " << pair.second << "\n";
    copyInto(pairsText, sizeof(pairsText), text);

    // backtrace() loads its unwinder on first use, which allocates: do that
    // now rather than inside the handler.
    void* frames[4];
    backtrace(frames, 4);

    // Its own stack, so a stack overflow can still be reported.
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof(alternateStack);
    sigaltstack(&stack, nullptr);

    struct sigaction action
    {
    };
    action.sa_sigaction = onCrash;
    // SA_SIGINFO selects the three-argument handler, which supplies the faulting address; without
    // SA_ONSTACK the alternate stack would not be used.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : handledSignals)
        sigaction(signal, &action, nullptr);
}
} // namespace CrashHandler
