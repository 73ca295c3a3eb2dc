/*
 * Runs several SingleInstance objects on one temporary folder and checks the role each start
 * returns and the text that reaches the primary's receiver. The receiver fills an Inbox from the
 * listening thread, while the test thread blocks in waitFor until enough messages have come.
 * Further cases cover a restart after the first instance ends, folders that must be turned down,
 * and a forked child that connects under another user id.
 */
#include "platform/SingleInstance.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Collects what the listening thread receives.
struct Inbox
{
    std::mutex mutex;
    std::condition_variable arrived;
    juce::StringArray messages;

    // The lambda keeps a pointer to this Inbox, so the Inbox must outlive the instance using it;
    // the tests declare it first, so it is destroyed last.
    SingleInstance::Receiver receiver()
    {
        return [this](const juce::String& text)
        {
            std::lock_guard<std::mutex> lock(mutex);
            messages.add(text);
            arrived.notify_all();
        };
    }

    // The count is the total since the Inbox was made, not the number of new arrivals. The
    // predicate is tested before sleeping, so messages that came earlier count too; false means
    // the time ran out.
    bool waitFor(int count, int seconds = 5)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return arrived.wait_for(lock, std::chrono::seconds(seconds), [&] { return messages.size() >= count; });
    }
};

// Uses lstat, so a link would report its own mode, and the mask drops the file type bits.
mode_t modeOf(const juce::File& file)
{
    struct stat info
    {
    };
    lstat(file.getFullPathName().toRawUTF8(), &info);
    return info.st_mode & 0777;
}
} // namespace

TEST(SingleInstance, SecondStartHandsItsCommandLineToTheFirst)
{
    // Only names the folder; nothing here creates it, so the 0700 checked below comes from start.
    const juce::File folder = TestEnvironment::makeTempFolder("instance").getChildFile("Zovuviru");
    Inbox inbox;
    SingleInstance first(folder);
    ASSERT_EQ(first.start("", inbox.receiver()), SingleInstance::Role::primary);
    EXPECT_EQ(modeOf(folder), 0700u);

    const juce::String texts[] = {"/photos/a b/x.jpg", juce::String::fromUTF8("\"/f\xc3\xb6to/\xe2\x82\xac.png\""), ""};
    for (const juce::String& text : texts)
    {
        // Each sender is gone before the next begins, which fixes the order of arrival compared
        // below.
        SingleInstance second(folder);
        EXPECT_EQ(second.start(text, {}), SingleInstance::Role::handedOver) << text;
    }
    ASSERT_TRUE(inbox.waitFor(3));
    EXPECT_EQ(inbox.messages, juce::StringArray(texts, 3));

    // Too long to hand over: the instance is still told, with nothing to open.
    SingleInstance third(folder);
    // One byte over the limit, as "x" takes a single byte. It arrives as the fourth message,
    // empty.
    EXPECT_EQ(third.start(juce::String::repeatedString("x", SingleInstance::maximumMessageBytes + 1), {}),
              SingleInstance::Role::handedOver);
    ASSERT_TRUE(inbox.waitFor(4));
    EXPECT_EQ(inbox.messages[3], "");
}

TEST(SingleInstance, NextStartAfterTheFirstEndedBecomesTheInstance)
{
    const juce::File folder = TestEnvironment::makeTempFolder("instance").getChildFile("Zovuviru");
    Inbox inbox;
    {
        SingleInstance first(folder);
        ASSERT_EQ(first.start("", {}), SingleInstance::Role::primary);
    }
    // A socket file left behind (a crashed instance) does not stand in the way.
    folder.getChildFile("instance.socket").create();
    // An ordinary empty file at the socket's path, where a plain bind would fail because the name
    // is taken.
    SingleInstance next(folder);
    EXPECT_EQ(next.start("", inbox.receiver()), SingleInstance::Role::primary);
    SingleInstance later(folder);
    EXPECT_EQ(later.start("x.jpg", {}), SingleInstance::Role::handedOver);
    // Only next was given this inbox, so an arrival shows that later reached it.
    ASSERT_TRUE(inbox.waitFor(1));
}

TEST(SingleInstance, FolderOfAnotherUserOrALinkIsNotUsed)
{
    const juce::File base = TestEnvironment::makeTempFolder("instance");
    const juce::File target = base.getChildFile("elsewhere");
    target.createDirectory();
    const juce::File link = base.getChildFile("Zovuviru");
    // The target is an ordinary folder made by this same user, so the refusal has to come from the
    // link itself.
    ASSERT_TRUE(target.createSymbolicLink(link, true));
    SingleInstance linked(link);
    EXPECT_EQ(linked.start("", {}), SingleInstance::Role::unavailable);

    // Giving a folder to another user takes root. A plain return fits here because the link half
    // has already been checked.
    if (geteuid() != 0)
        return;
    const juce::File foreign = base.getChildFile("foreign");
    foreign.createDirectory();
    ASSERT_EQ(chown(foreign.getFullPathName().toRawUTF8(), 65534, 65534), 0);
    SingleInstance other(foreign);
    EXPECT_EQ(other.start("", {}), SingleInstance::Role::unavailable);
}

// A process of another user that reaches the socket (the folder opened up on
// purpose here) gets nothing delivered.
TEST(SingleInstance, PeersOfAnotherUserAreRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second user";
    const juce::File folder = TestEnvironment::makeTempFolder("instance").getChildFile("Zovuviru");
    Inbox inbox;
    SingleInstance first(folder);
    ASSERT_EQ(first.start("", inbox.receiver()), SingleInstance::Role::primary);
    const juce::String socketPath = folder.getChildFile("instance.socket").getFullPathName();
    // Both folders and the socket are opened up so that file permissions no longer keep the child
    // out, and a refusal must come from the instance.
    chmod(folder.getParentDirectory().getFullPathName().toRawUTF8(), 0755);
    chmod(folder.getFullPathName().toRawUTF8(), 0755);
    chmod(socketPath.toRawUTF8(), 0666);

    // The child gets a copy of the calling thread only; the listening thread goes on in the parent
    // and answers it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The group goes first, since after setuid the process may no longer change it. The exit
        // codes tell the outcomes apart: 10 for ids not changed, 11 for no connection, 12 for an
        // acknowledged message and 0 for a refusal.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(10);
        // Straight to the socket, past the client's own check.
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.toRawUTF8(), sizeof(address.sun_path) - 1);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            _exit(11);
        const char message[] = {5, 0, 0, 0, 'e', 'v', 'i', 'l', '!'};
        // The instance may hang up before reading: no SIGPIPE for that.
        (void)!send(fd, message, sizeof(message), MSG_NOSIGNAL);
        char ack = 0;
        // A closed connection makes read return 0 and a reset makes it return -1, so only a real
        // byte counts as an acknowledgement.
        const bool acknowledged = read(fd, &ack, 1) == 1;
        close(fd);
        _exit(acknowledged ? 12 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Waits out the full second, because a delivery would come from another thread and could
    // arrive after the child has exited.
    EXPECT_FALSE(inbox.waitFor(1, 1)) << "nothing from another user is delivered";

    // The instance still serves its own user.
    SingleInstance second(folder);
    EXPECT_EQ(second.start("mine.jpg", {}), SingleInstance::Role::handedOver);
    ASSERT_TRUE(inbox.waitFor(1));
    // Index 0 also shows that nothing from the child slipped in ahead of this message.
    EXPECT_EQ(inbox.messages[0], "mine.jpg");
}
