#pragma once

// Work run in a child process of its own, for work that, when it goes wrong,
// loops for ever or overflows the stack (the framework's XML parser): neither
// may take the test down with it.

#include <chrono>
#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// What the work did.
enum class Outcome
{
    no,
    yes,
    hung,
    crashed
};

inline const char* describe(Outcome outcome)
{
    switch (outcome)
    {
    case Outcome::no:
        return "no";
    case Outcome::yes:
        return "yes";
    case Outcome::hung:
        return "hung";
    case Outcome::crashed:
        return "crashed";
    }
    return "?";
}

// The work's answer, or how it failed to give one within the time.
inline Outcome inChild(const std::function<bool()>& work, int seconds = 10)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(work() ? 1 : 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return Outcome::hung;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!WIFEXITED(status))
        return Outcome::crashed;
    return WEXITSTATUS(status) == 1 ? Outcome::yes : Outcome::no;
}
