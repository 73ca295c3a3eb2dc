#include "platform/CrashHandler.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Below the lowest page a process may map, so the store faults; not null,
// where the undefined-behaviour checker would stop the child before the fault.
// Read through a volatile so the compiler cannot see the address and warn.
volatile uintptr_t nowhere = 0x100;

// Each way of crashing that the handler takes, done for real in a child.
void crashWith(int signal)
{
    switch (signal)
    {
    case SIGSEGV:
        *reinterpret_cast<volatile int*>(nowhere) = 1;
        break;
    case SIGABRT:
        std::abort();
    default:
        raise(signal);
    }
}
} // namespace

TEST(CrashHandler, DumpHoldsSignalBacktraceAndPairsAndTheSignalEndsTheProcess)
{
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
    {
        const juce::File folder = TestEnvironment::makeTempFolder("dumps").getChildFile("CrashDumps");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            CrashHandler::install(folder, {{"prod", "CrashTestApp"}, {"ver", "1.0"}});
            crashWith(signal);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << signal;
        EXPECT_EQ(WTERMSIG(status), signal);

        const juce::Array<juce::File> dumps = folder.findChildFiles(juce::File::findFiles, false, "crash-*.dump");
        ASSERT_EQ(dumps.size(), 1) << signal;
        const juce::String dump = dumps[0].loadFileAsString();
        EXPECT_TRUE(dump.startsWith("signal " + juce::String(signal) + " (")) << dump;
        EXPECT_TRUE(dump.contains("\nprod CrashTestApp\nver 1.0\n")) << dump;
        EXPECT_TRUE(dump.contains("backtrace:\n")) << dump;
        // Frames follow the heading, at least the handler's and the test's own.
        EXPECT_GE(juce::StringArray::fromLines(dump.fromFirstOccurrenceOf("backtrace:\n", false, false).trim()).size(),
                  2)
            << dump;
    }
}

TEST(CrashHandler, SegfaultAddressIsRecorded)
{
    const juce::File folder = TestEnvironment::makeTempFolder("dumps");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        CrashHandler::install(folder, {});
        *reinterpret_cast<volatile int*>(uintptr_t(0x1234)) = 1;
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    const juce::Array<juce::File> dumps = folder.findChildFiles(juce::File::findFiles, false, "crash-*.dump");
    ASSERT_EQ(dumps.size(), 1);
    EXPECT_TRUE(dumps[0].loadFileAsString().contains("\naddress 0x1234\n"));
}
