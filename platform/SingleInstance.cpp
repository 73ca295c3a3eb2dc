/*
 * Lets one process per folder be the primary and receive the command lines of later starts. start
 * tries a file lock in a private folder: the holder listens on a Unix socket there and serves it
 * from a background thread, while a process that finds the lock taken connects, sends its command
 * line and waits for a one-byte acknowledgement. A message is a four-byte length, lowest byte
 * first, followed by that many bytes of UTF-8. Both ends check that the other runs as the same
 * user before any data moves.
 */
#include "platform/SingleInstance.h"

#include "platform/UserFolders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
constexpr const char* lockName = "instance.lock";
constexpr const char* socketName = "instance.socket";

bool makeAddress(const juce::File& socketFile, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    const juce::String path = socketFile.getFullPathName();
    // A path that exactly fills sun_path is refused too, so that a zero from the memset remains
    // behind it as terminator.
    if (size_t(path.getNumBytesAsUTF8()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.toRawUTF8(), size_t(path.getNumBytesAsUTF8()));
    return true;
}

// The other end of a connected Unix socket runs as this user.
bool peerIsThisUser(int fd)
{
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == geteuid();
}

void setTimeouts(int fd, int milliseconds)
{
    // Splits into whole seconds and microseconds: 1500 ms becomes 1 s and 500000 us.
    timeval t{milliseconds / 1000, (milliseconds % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof(t));
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof(t));
}

// Moves every byte through the transfer (send or recv), resuming after
// interruptions; false when the other end stops or fails.
template <typename Transfer> bool transferAll(char* bytes, size_t size, Transfer transfer)
{
    while (size > 0)
    {
        const ssize_t n = transfer(bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero from recv means the other end closed. An expired timeout also ends here, because
        // its errno is EAGAIN and not EINTR.
        if (n <= 0)
            return false;
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

bool writeAll(int fd, const void* data, size_t size)
{
    // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE,
    // which would end the process. send only reads the bytes, so casting away const is harmless.
    return transferAll(const_cast<char*>(static_cast<const char*>(data)), size,
                       [fd](char* p, size_t n) { return send(fd, p, n, MSG_NOSIGNAL); });
}

bool readAll(int fd, void* data, size_t size)
{
    return transferAll(static_cast<char*>(data), size, [fd](char* p, size_t n) { return recv(fd, p, n, 0); });
}
} // namespace

SingleInstance::SingleInstance(const juce::File& lockFolder) : folder(lockFolder)
{
}

SingleInstance::~SingleInstance()
{
    // serve polls the other end of this pipe and returns when the byte arrives. The join must come
    // before the descriptors are closed, since the thread still uses them; a receiver call in
    // progress finishes first.
    if (listener.joinable())
    {
        const char wake = 1;
        (void)!write(wakePipe[1], &wake, 1);
        listener.join();
    }
    if (listenFd >= 0)
    {
        close(listenFd);
        // The lock is still held here, so no other process can have become primary and the socket
        // file removed is this instance's own.
        unlink(folder.getChildFile(socketName).getFullPathName().toRawUTF8());
    }
    for (int fd : wakePipe)
        if (fd >= 0)
            close(fd);
    if (lockFd >= 0)
        close(lockFd); // releases the lock
}

juce::File SingleInstance::defaultFolder(const juce::String& applicationName)
{
    const juce::String runtime = juce::SystemStats::getEnvironmentVariable("XDG_RUNTIME_DIR", {});
    if (runtime.isNotEmpty() && juce::File::isAbsolutePath(runtime) && juce::File(runtime).isDirectory())
        return juce::File(runtime).getChildFile(applicationName);
    return UserFolders::localApplicationData().getChildFile(applicationName).getChildFile("Instance");
}

bool SingleInstance::prepareFolder()
{
    folder.getParentDirectory().createDirectory();
    const juce::String path = folder.getFullPathName();
    // The result is not needed: mkdir fails when the folder already exists, and the checks below
    // decide in either case.
    mkdir(path.toRawUTF8(), 0700);
    // The folder must be ours and closed to everybody else; a link or another
    // user's folder in its place is not used.
    struct stat info
    {
    };
    if (lstat(path.toRawUTF8(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return false;
    // A folder with mode 0755 leaves 055 under this mask and is tightened to 0700.
    if ((info.st_mode & 077) != 0 && chmod(path.toRawUTF8(), 0700) != 0)
        return false;
    return true;
}

SingleInstance::Role SingleInstance::start(const juce::String& commandLine, Receiver newReceiver)
{
    if (!prepareFolder())
        return Role::unavailable;
    const juce::String lockPath = folder.getChildFile(lockName).getFullPathName();
    lockFd = open(lockPath.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0)
        return Role::unavailable;
    // The kernel drops the lock when its holder ends, even by a crash, so a leftover lock file
    // does not block the next start.
    if (flock(lockFd, LOCK_EX | LOCK_NB) == 0)
    {
        // Stored before listen starts the thread that reads it.
        receiver = std::move(newReceiver);
        return listen() ? Role::primary : Role::unavailable;
    }
    close(lockFd);
    lockFd = -1;
    return handOver(commandLine) ? Role::handedOver : Role::unavailable;
}

bool SingleInstance::listen()
{
    sockaddr_un address;
    const juce::File socketFile = folder.getChildFile(socketName);
    if (!makeAddress(socketFile, address))
        return false;
    // A socket left by an instance that ended without cleaning up: the lock
    // says nobody listens on it any more.
    unlink(address.sun_path);
    listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd < 0)
        return false;
    // The order matters: the mode is narrowed before listen, and until then connections are
    // refused. The thread starts only once the socket and the pipe both exist.
    if (bind(listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        chmod(address.sun_path, 0600) != 0 || ::listen(listenFd, 8) != 0 || pipe2(wakePipe, O_CLOEXEC) != 0)
    {
        close(listenFd);
        listenFd = -1;
        return false;
    }
    listener = std::thread([this] { serve(); });
    return true;
}

void SingleInstance::serve()
{
    for (;;)
    {
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        // The wake pipe is checked first, so shutdown wins over connections still waiting.
        if ((fds[1].revents & POLLIN) != 0)
            return;
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        const int connection = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // Connections are answered one after another on this thread, and the receiver runs here
        // too, so a slow receiver holds up the next caller.
        answer(connection);
        close(connection);
    }
}

void SingleInstance::answer(int connection)
{
    if (!peerIsThisUser(connection))
        return;
    setTimeouts(connection, 2000);
    uint8_t header[4];
    if (!readAll(connection, header, sizeof(header)))
        return;
    // Built byte by byte, so the host's byte order does not matter: 2C 01 00 00 is 44 + 256 = 300
    // bytes.
    const uint32_t size =
        uint32_t(header[0]) | (uint32_t(header[1]) << 8) | (uint32_t(header[2]) << 16) | (uint32_t(header[3]) << 24);
    // Checked before the allocation, so the length sent cannot demand more memory than the limit.
    if (size > uint32_t(maximumMessageBytes))
        return;
    // The extra zeroed byte keeps the text terminated and gives an empty message a valid buffer.
    juce::MemoryBlock text(size_t(size) + 1, true);
    if (size > 0 && !readAll(connection, text.getData(), size))
        return;
    const char ack = 1;
    // Sent before the receiver runs: it confirms that the bytes arrived, and the sender does not
    // wait for them to be acted on.
    writeAll(connection, &ack, 1);
    const char* bytes = static_cast<const char*>(text.getData());
    if (!juce::CharPointer_UTF8::isValidString(bytes, int(size)))
        return;
    if (receiver)
        receiver(juce::String::fromUTF8(bytes, int(size)));
}

bool SingleInstance::handOver(const juce::String& commandLine)
{
    sockaddr_un address;
    if (!makeAddress(folder.getChildFile(socketName), address))
        return false;
    // The running instance may hold the lock a moment before it listens.
    const juce::uint32 deadline = juce::Time::getMillisecondCounter() + 4000;
    for (;;)
    {
        // Every attempt uses a fresh socket, with 50 ms between attempts and about four seconds in
        // all.
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
        {
            bool delivered = false;
            if (peerIsThisUser(fd))
            {
                setTimeouts(fd, 3000);
                // A command line too long to hand over is not cut in the
                // middle of a character: the instance gets an empty one.
                const juce::String text =
                    commandLine.getNumBytesAsUTF8() <= size_t(maximumMessageBytes) ? commandLine : juce::String();
                const uint32_t size = uint32_t(text.getNumBytesAsUTF8());
                const uint8_t header[4] = {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)};
                char ack = 0;
                delivered =
                    writeAll(fd, header, 4) && writeAll(fd, text.toRawUTF8(), size) && readAll(fd, &ack, 1) && ack == 1;
            }
            close(fd);
            // Once connected there is no second try, whether or not the acknowledgement came, so
            // the same command line is not sent twice.
            return delivered;
        }
        close(fd);
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::Thread::sleep(50);
    }
}
