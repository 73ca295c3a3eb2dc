#include "platform/InterruptCleanup.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <limits.h>
#include <mutex>
#include <unistd.h>

namespace
{
// A few writes run at once at most (a save, an exchange file, a preset).
constexpr int kSlots = 16;
// SIGQUIT (Ctrl+\) ends a program as the others do, with a core dump as its
// default: the half-written file goes all the same.
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
constexpr int kSignalCount = int(sizeof(kSignals) / sizeof(kSignals[0]));

enum SlotState : int
{
    freeSlot = 0,
    filling = 1,
    inUse = 2,
};

struct Slot
{
    std::atomic<int> state{freeSlot};
    char path[PATH_MAX];
};

Slot slots[kSlots];
struct sigaction previousActions[kSignalCount];

void removeRemembered()
{
    for (Slot& slot : slots)
        if (slot.state.load() == inUse)
            ::unlink(slot.path);
}

void onInterrupt(int signal)
{
    bool anyFile = false;
    for (Slot& slot : slots)
        anyFile = anyFile || slot.state.load() == inUse;
    int index = 0;
    while (index < kSignalCount - 1 && kSignals[index] != signal)
        ++index;
    const struct sigaction& previous = previousActions[index];
    if (!anyFile && (previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler != SIG_DFL &&
        previous.sa_handler != SIG_IGN && previous.sa_handler != nullptr)
    {
        previous.sa_handler(signal);
        return;
    }
    removeRemembered();
    struct sigaction defaults;
    std::memset(&defaults, 0, sizeof(defaults));
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    ::sigaction(signal, &defaults, nullptr);
    ::raise(signal);
}

void installHandler()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       struct sigaction action;
                       std::memset(&action, 0, sizeof(action));
                       action.sa_handler = onInterrupt;
                       sigemptyset(&action.sa_mask);
                       for (int s : kSignals)
                           sigaddset(&action.sa_mask, s);
                       for (int i = 0; i < kSignalCount; ++i)
                       {
                           // A signal the program was started with ignored (nohup
                           // ignores SIGHUP, a shell SIGINT for a job it runs in the
                           // background) stays ignored: the job is meant to go on.
                           ::sigaction(kSignals[i], nullptr, &previousActions[i]);
                           if ((previousActions[i].sa_flags & SA_SIGINFO) == 0 &&
                               previousActions[i].sa_handler == SIG_IGN)
                               continue;
                           ::sigaction(kSignals[i], &action, nullptr);
                       }
                   });
}
} // namespace

int rememberInterruptedFile(const char* path)
{
    if (path == nullptr || std::strlen(path) >= PATH_MAX)
        return -1;
    installHandler();
    for (int i = 0; i < kSlots; ++i)
    {
        int expected = freeSlot;
        if (slots[i].state.compare_exchange_strong(expected, filling))
        {
            std::strcpy(slots[i].path, path);
            slots[i].state.store(inUse);
            return i;
        }
    }
    return -1;
}

void forgetInterruptedFile(int slot)
{
    if (slot >= 0 && slot < kSlots)
        slots[slot].state.store(freeSlot);
}
