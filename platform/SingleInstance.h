#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <thread>

// One running instance per user. The first start holds a lock file and
// listens on a Unix socket beside it, in a folder only the user can enter; a
// later start finds the lock taken, hands its command line over the socket and
// ends. Both sides check that the other end belongs to the same user, so no
// other account can inject a command line or receive one.
class SingleInstance
{
public:
    enum class Role
    {
        primary,    // this process is the one instance and listens for others
        handedOver, // another instance holds the lock and took the command line
        unavailable // neither worked (folder unsafe, socket missing): run on alone
    };

    // Called on the listening thread with each handed-over command line.
    using Receiver = std::function<void(const juce::String& commandLine)>;

    // The lock and socket live in `folder` (created with mode 0700).
    explicit SingleInstance(const juce::File& folder);
    ~SingleInstance();

    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Becomes the one instance, or hands the command line to it.
    Role start(const juce::String& commandLine, Receiver receiver);

    // $XDG_RUNTIME_DIR/<name>, else the data folder's <name>/Instance.
    static juce::File defaultFolder(const juce::String& applicationName);

    // The most bytes of command line that are handed over.
    static constexpr int maximumMessageBytes = 64 * 1024;

private:
    bool prepareFolder();
    bool listen();
    bool handOver(const juce::String& commandLine);
    void serve();
    void answer(int connection);

    juce::File folder;
    int lockFd = -1;
    int listenFd = -1;
    int wakePipe[2] = {-1, -1};
    Receiver receiver;
    std::thread listener;
};
