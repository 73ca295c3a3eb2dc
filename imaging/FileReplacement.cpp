#include "imaging/FileReplacement.h"

#include "platform/InterruptCleanup.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace
{
juce::String quoted(const juce::File& file)
{
    return "\"" + file.getFullPathName() + "\"";
}

juce::String errorText(int error)
{
    return juce::String(std::strerror(error));
}

// An output stream over a file descriptor that remembers its first failure:
// the framework's file stream neither reports a failed close nor syncs, so a
// full disk could pass for a finished file.
class CheckedFileOutputStream : public juce::OutputStream
{
public:
    explicit CheckedFileOutputStream(int fileDescriptor) : fd(fileDescriptor) { buffer.reserve(kBufferSize); }
    ~CheckedFileOutputStream() override
    {
        if (fd >= 0)
            ::close(fd);
    }

    bool write(const void* data, size_t byteCount) override
    {
        if (error != 0)
            return false;
        const auto* bytes = static_cast<const char*>(data);
        if (buffer.size() + byteCount > kBufferSize)
        {
            if (!flushBuffer())
                return false;
            if (byteCount >= kBufferSize)
            {
                if (!writeAll(bytes, byteCount))
                    return false;
                advance(byteCount);
                return true;
            }
        }
        buffer.insert(buffer.end(), bytes, bytes + byteCount);
        advance(byteCount);
        return true;
    }

    void flush() override { flushBuffer(); }
    juce::int64 getPosition() override { return position; }
    // The encoders append, except that a TIFF goes back over what it wrote
    // to patch its header.
    bool setPosition(juce::int64 newPosition) override
    {
        if (newPosition == position)
            return true;
        if (newPosition < 0 || newPosition > length || !flushBuffer())
            return false;
        if (::lseek(fd, off_t(newPosition), SEEK_SET) < 0)
        {
            error = errno;
            return false;
        }
        position = newPosition;
        return true;
    }

    // Flushes, syncs to disk and closes; false with the error on any failure.
    bool finish()
    {
        if (!flushBuffer())
            return false;
        if (::fsync(fd) != 0)
            error = errno;
        const int closing = fd;
        fd = -1;
        if (::close(closing) != 0 && error == 0)
            error = errno;
        return error == 0;
    }

    int getError() const { return error; }

private:
    static constexpr size_t kBufferSize = 1 << 16;

    bool flushBuffer()
    {
        if (error != 0)
            return false;
        const bool ok = writeAll(buffer.data(), buffer.size());
        buffer.clear();
        return ok;
    }

    bool writeAll(const char* data, size_t byteCount)
    {
        while (byteCount > 0)
        {
            const ssize_t written = ::write(fd, data, byteCount);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
            {
                error = written < 0 ? errno : EIO;
                return false;
            }
            data += written;
            byteCount -= size_t(written);
        }
        return true;
    }

    void advance(size_t byteCount)
    {
        position += juce::int64(byteCount);
        length = std::max(length, position);
    }

    int fd;
    int error = 0;
    juce::int64 position = 0;
    juce::int64 length = 0;
    std::vector<char> buffer;
};

void setReason(juce::String* reason, const juce::String& text)
{
    if (reason != nullptr)
        *reason = text;
}
} // namespace

namespace
{
juce::String checkFolder(const juce::File& folder)
{
    if (!folder.isDirectory())
        return "The folder " + quoted(folder) + " does not exist.";
    if (::access(folder.getFullPathName().toRawUTF8(), W_OK | X_OK) != 0)
        return "The folder " + quoted(folder) + " cannot be written to.";
    return {};
}
} // namespace

juce::String checkFileDestination(const juce::File& destination)
{
    if (destination.getFullPathName().isEmpty())
        return "No file was named to write to.";
    if (destination.isDirectory())
        return quoted(destination) + " is a folder, not a file.";
    if (const juce::String problem = checkFolder(destination.getParentDirectory()); problem.isNotEmpty())
        return problem;
    struct stat info;
    if (::lstat(destination.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG(info.st_mode))
    {
        // Nobody may write it: read-only even for a user who could (root).
        if ((info.st_mode & 0222) == 0 || ::access(destination.getFullPathName().toRawUTF8(), W_OK) != 0)
            return quoted(destination) + " is read-only.";
    }
    return {};
}

namespace
{
// Removes the registered half-written file unless it was renamed into place.
struct TemporaryFile
{
    juce::File file;
    int slot = -1;
    bool kept = false;

    ~TemporaryFile()
    {
        if (!kept && file != juce::File())
            ::unlink(file.getFullPathName().toRawUTF8());
        forgetInterruptedFile(slot);
    }
};

constexpr int kDigitBytes = 16;
constexpr int kHashBytes = 8;
const std::string kFittedMark = "~";

// FNV-1a of the name's bytes: the same for the same name in every process,
// so that a later start finds the leftovers of this one.
std::string hashDigits(const std::string& name)
{
    juce::uint32 hash = 2166136261u;
    for (const char c : name)
        hash = (hash ^ juce::uint8(c)) * 16777619u;
    return juce::String::toHexString(int(hash)).paddedLeft('0', kHashBytes).toStdString();
}

// The longest start of the name within `bytes`, cut between characters.
std::string startOf(const std::string& name, size_t bytes)
{
    if (name.size() <= bytes)
        return name;
    while (bytes > 0 && (juce::uint8(name[bytes]) & 0xc0) == 0x80)
        --bytes;
    return name.substr(0, bytes);
}

// The hidden name's part before its digits, fitted within the folder's
// longest name; empty when even the fitted form cannot fit.
std::string fittedStart(const juce::File& folder, const std::string& name)
{
    long longest = ::pathconf(folder.getFullPathName().toRawUTF8(), _PC_NAME_MAX);
    if (longest <= 0)
        longest = NAME_MAX;
    const long fixedBytes = 1 + long(kFittedMark.size()) + kHashBytes + 1 + kDigitBytes + 5;
    if (longest <= fixedBytes)
        return {};
    return "." + startOf(name, size_t(longest - fixedBytes)) + kFittedMark + hashDigits(name) + ".";
}

bool isHexDigits(const std::string& text, size_t from, size_t count)
{
    return text.size() >= from + count &&
           std::all_of(text.begin() + long(from), text.begin() + long(from + count),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}
} // namespace

bool isHiddenFileOf(const std::string& entry, const std::string& fileName)
{
    const std::string ending = ".part";
    const size_t tail = 1 + kDigitBytes + ending.size(); // "." digits ".part"
    if (entry.size() <= tail || entry[0] != '.' ||
        entry.compare(entry.size() - ending.size(), ending.size(), ending) != 0 ||
        !isHexDigits(entry, entry.size() - tail + 1, kDigitBytes) || entry[entry.size() - tail] != '.')
        return false;
    const std::string start = entry.substr(1, entry.size() - tail - 1);
    if (start == fileName)
        return true;
    // The fitted form: a start of the name, the mark and the name's hash.
    const size_t hashed = kFittedMark.size() + kHashBytes;
    if (start.size() <= hashed)
        return false;
    const std::string namePart = start.substr(0, start.size() - hashed);
    return start.compare(namePart.size(), kFittedMark.size(), kFittedMark) == 0 &&
           start.compare(start.size() - kHashBytes, kHashBytes, hashDigits(fileName)) == 0 &&
           namePart.size() <= fileName.size() && fileName.compare(0, namePart.size(), namePart) == 0;
}

namespace
{
// Creates the hidden file the bytes go to first, beside the destination: the
// rename stays on one file system, and nobody mistakes the half-written file
// for the result. It is registered before it exists, so that a signal ending
// the process meanwhile removes it. Gives the open descriptor, or -1 with
// the error. The ending is ".part", or another of the same length. A fitted
// name is taken only where the file system refuses the full one for its
// length.
int createTemporaryBeside(const juce::File& destination, const char* ending, TemporaryFile& temporary, int& error,
                          HiddenName hiddenName = HiddenName::full)
{
    const juce::File folder = destination.getParentDirectory();
    const std::string fileName = destination.getFileName().toStdString();
    std::string start = "." + fileName + ".";
    bool fitted = false;
    juce::Random random;
    int fd = -1;
    error = 0;
    for (int attempt = 0; attempt < 20 && fd < 0; ++attempt)
    {
        forgetInterruptedFile(temporary.slot);
        // Always 16 digits: a name that fits once fits every time.
        const juce::String digits = juce::String::toHexString(random.nextInt64()).paddedLeft('0', kDigitBytes);
        static_assert(kHiddenFileNameExtraBytes == 1 + 1 + kDigitBytes + 5);
        jassert(std::strlen(ending) == 5);
        temporary.file = folder.getChildFile(juce::String::fromUTF8(start.data(), int(start.size())) + digits + ending);
        temporary.slot = rememberInterruptedFile(temporary.file.getFullPathName().toRawUTF8());
        fd = ::open(temporary.file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        error = fd < 0 ? errno : 0;
        if (fd < 0 && error == ENAMETOOLONG && hiddenName == HiddenName::fitted && !fitted)
        {
            fitted = true;
            start = fittedStart(folder, fileName);
            if (!start.empty())
                continue;
        }
        if (fd < 0 && error != EEXIST)
            break;
    }
    if (fd < 0)
        temporary.file = juce::File();
    return fd;
}

// Puts the finished temporary file in place (renamed over the destination,
// or linked under a name nothing has); fills placed with the name used.
using Publish = std::function<bool(const juce::File& temporary, juce::File& placed, juce::String& reason)>;

// The bytes go to a hidden file beside destination; a failed write is said
// of writtenName(), the name they were for.
bool writeThroughTemporary(const juce::File& destination,
                           const std::function<bool(juce::OutputStream& out, juce::String& reason)>& writeBody,
                           const Publish& publish, juce::File& placed, juce::String* failureReason,
                           const juce::String& problem, bool keepsOldMode,
                           const std::function<juce::File()>& writtenName, HiddenName hiddenName = HiddenName::full)
{
    if (problem.isNotEmpty())
    {
        setReason(failureReason, problem);
        return false;
    }

    const juce::File folder = destination.getParentDirectory();
    struct stat old;
    const bool replacing =
        keepsOldMode && ::stat(destination.getFullPathName().toRawUTF8(), &old) == 0 && S_ISREG(old.st_mode);

    TemporaryFile temporary;
    int error = 0;
    const int fd = createTemporaryBeside(destination, ".part", temporary, error, hiddenName);
    if (fd < 0)
    {
        setReason(failureReason, "The folder " + quoted(folder) + " cannot be written to (" + errorText(error) + ").");
        return false;
    }
    if (replacing)
        ::fchmod(fd, old.st_mode & 07777);

    CheckedFileOutputStream out(fd);
    juce::String reason;
    bool ok = writeBody(out, reason);
    if (ok)
        ok = out.finish();
    else
        out.flush();
    if (ok)
    {
        ok = publish(temporary.file, placed, reason);
        temporary.kept = ok;
    }
    if (!ok)
    {
        if (out.getError() != 0)
            reason = errorText(out.getError());
        setReason(failureReason, "Writing " + quoted(writtenName()) + " failed" +
                                     (reason.isNotEmpty() ? ": " + reason + "." : juce::String(".")));
    }
    return ok;
}

// Links the finished file under a new name without ever replacing one: the
// kernel's no-replace rename, else a hard link and unlink of the old name.
int placeWithoutReplacing(const char* from, const char* to)
{
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    if (::link(from, to) != 0)
        return errno;
    ::unlink(from);
    return 0;
}
} // namespace

bool replaceFileContents(const juce::File& destination,
                         const std::function<bool(juce::OutputStream& out, juce::String& reason)>& writeBody,
                         juce::String* failureReason, HiddenName hiddenName)
{
    juce::File placed;
    return writeThroughTemporary(
        destination, writeBody,
        [&destination](const juce::File& temporary, juce::File& result, juce::String& reason)
        {
            if (::rename(temporary.getFullPathName().toRawUTF8(), destination.getFullPathName().toRawUTF8()) != 0)
            {
                reason = errorText(errno);
                return false;
            }
            result = destination;
            return true;
        },
        placed, failureReason, checkFileDestination(destination), true, [&destination] { return destination; },
        hiddenName);
}

int tryWritingBeside(const juce::File& destination)
{
    TemporaryFile temporary;
    int error = 0;
    // Named apart from a file being written (".test", as long as ".part"),
    // so that nobody takes the try for the write.
    const int fd = createTemporaryBeside(destination, ".test", temporary, error);
    if (fd >= 0)
        ::close(fd);
    return error; // the temporary file goes with its holder
}

namespace
{
// The first of candidate(0), candidate(1), ... that nothing stands under: the
// name a finished file would be linked under now.
juce::File firstFreeName(const std::function<juce::File(int number)>& candidate)
{
    struct stat info;
    for (int number = 0; number < 100000; ++number)
    {
        const juce::File name = candidate(number);
        if (::lstat(name.getFullPathName().toRawUTF8(), &info) != 0)
            return name;
    }
    return candidate(0);
}
} // namespace

juce::File writeNewFile(const std::function<juce::File(int number)>& candidate,
                        const std::function<bool(juce::OutputStream& out, juce::String& reason)>& writeBody,
                        juce::String* failureReason, juce::File* writtenFor)
{
    // The first name may exist, even as a folder (it is not replaced): only
    // its folder matters here.
    const juce::File first = candidate(0);
    juce::File placed;
    const bool ok = writeThroughTemporary(
        first, writeBody,
        [&candidate](const juce::File& temporary, juce::File& result, juce::String& reason)
        {
            for (int number = 0; number < 100000; ++number)
            {
                const juce::File name = candidate(number);
                const int error =
                    placeWithoutReplacing(temporary.getFullPathName().toRawUTF8(), name.getFullPathName().toRawUTF8());
                if (error == 0)
                {
                    result = name;
                    return true;
                }
                if (error != EEXIST)
                {
                    reason = "cannot create " + name.getFullPathName() + ": " + errorText(error);
                    return false;
                }
            }
            reason = "every numbered name beside " + candidate(0).getFullPathName() + " is taken";
            return false;
        },
        placed, failureReason, checkFolder(first.getParentDirectory()), false,
        [&candidate] { return firstFreeName(candidate); });
    if (writtenFor != nullptr)
        *writtenFor = ok ? placed : firstFreeName(candidate);
    return ok ? placed : juce::File();
}

juce::File moveToNewName(const juce::File& file, const std::function<juce::File(int number)>& candidate)
{
    for (int number = 0; number < 100000; ++number)
    {
        const juce::File name = candidate(number);
        const int error = placeWithoutReplacing(file.getFullPathName().toRawUTF8(), name.getFullPathName().toRawUTF8());
        if (error == 0)
            return name;
        if (error != EEXIST)
            return {};
    }
    return {};
}
