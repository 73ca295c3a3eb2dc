#pragma once

// A painter who is not root, for what the system refuses for permission:
// root reads and writes past every mode, so a test run as root (CI) acts in
// a child process as the user 65534 ("nobody" on Debian; the kernel needs no
// account for an id), and the test process, root, plays the other user who
// owns what the painter may not reach. Run as another user already, the test
// is the painter itself, and nobody else is at hand.

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace PainterUser
{
constexpr uid_t kPainterId = 65534;

// Whether files of another user than the painter can be made here (root
// makes them, and gives the painter's its owner).
inline bool otherUserAvailable()
{
    return ::geteuid() == 0;
}

// The id the painter's files get.
inline uid_t painterId()
{
    return ::geteuid() == 0 ? kPainterId : ::geteuid();
}

// In a child process, before anything else: leaves root for the painter
// (groups too, so that root's group gives no access). Only async-signal-safe
// calls, for a child of a process with threads. False when it could not.
inline bool become()
{
    if (::geteuid() != 0)
        return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(kPainterId) == 0 && ::setuid(kPainterId) == 0 &&
           ::geteuid() == kPainterId;
}

// Whether a child process can become the painter here (a container may deny
// root the change of user).
inline bool canBecome()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(become() ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace PainterUser
