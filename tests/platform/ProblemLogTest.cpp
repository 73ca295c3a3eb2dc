#include "platform/ProblemLog.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

// Every live capture sees every problem, from any thread, as "area: text";
// a capture that has ended sees nothing more, and one begun later sees only
// what came after it.
TEST(ProblemLog, CapturesSeeWhatIsLoggedWhileTheyLive)
{
    ProblemCapture outer;
    {
        ProblemCapture inner;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back(
                [t]
                {
                    for (int i = 0; i < 50; ++i)
                        logProblem("GPU", "thread " + juce::String(t) + " call " + juce::String(i));
                });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(inner.lines().size(), 200);
        EXPECT_TRUE(inner.lines().contains("GPU: thread 3 call 49"));
    }
    logProblem("Painting", "the canvas is missing");
    const juce::StringArray lines = outer.lines();
    ASSERT_EQ(lines.size(), 201);
    EXPECT_EQ(lines[200], "Painting: the canvas is missing");

    ProblemCapture later;
    EXPECT_TRUE(later.lines().isEmpty());
}
