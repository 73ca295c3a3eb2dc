// Runs a program and writes the peak resident memory of that program alone
// (its own ru_maxrss, in kilobytes) into a file; the program's exit status
// passes through, 128 + the signal when a signal ended it.
//   zov_peak_memory <result file> <program> [arguments...]
// A test process that forks the program itself would have its own resident
// memory counted as the child's peak; this small process adds almost none.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc < 3)
        return 2;
    const pid_t child = fork();
    if (child == 0)
    {
        alarm(120); // a program that blocks ends here instead of hanging the test
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child)
        return 2;
    if (FILE* result = std::fopen(argv[1], "w"))
    {
        std::fprintf(result, "%ld\n", usage.ru_maxrss);
        std::fclose(result);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
