/*
 * Finds the file the system would open for a path as typed. The text is first made absolute
 * without dropping anything, then realpath resolves it up to its last ".." and the remaining names
 * are put back as typed. A path that ends as a folder is also checked with stat. When a call
 * fails, the path is walked again from its start to find the leading part to report.
 */
#include "platform/TypedPaths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

namespace
{
juce::String fromBytes(const std::string& bytes)
{
    return juce::String::fromUTF8(bytes.data(), int(bytes.size()));
}

// Where the last ".." of the path ends, npos without one.
size_t endOfLastParentName(const std::string& path)
{
    // In "/a/../b/../c" the result is 10, just past the second "..", so the caller splits it into
    // "/a/../b/.." and "/c".
    size_t end = std::string::npos;
    for (size_t start = 0; start <= path.size();)
    {
        const size_t slash = std::min(path.find('/', start), path.size());
        if (path.compare(start, slash - start, "..") == 0 && slash - start == 2)
            end = slash;
        start = slash + 1;
    }
    return end;
}

// A "/" or "." as the last name: the system takes only a folder there.
bool namesAFolder(const std::string& path)
{
    return !path.empty() &&
           (path.back() == '/' || path == "." || (path.size() >= 2 && path.compare(path.size() - 2, 2, "/.") == 0));
}
} // namespace

namespace TypedPaths
{
juce::String joined(const juce::String& typed)
{
    if (typed.startsWithChar('/'))
        return typed;
    // Only the text before the first "/" goes through juce::File, which would drop a ".." in the
    // rest.
    if (typed.startsWithChar('~'))
    {
        const int slash = typed.indexOfChar('/');
        const juce::String home = juce::File(slash < 0 ? typed : typed.substring(0, slash)).getFullPathName();
        if (home.startsWithChar('/'))
            return home + (slash < 0 ? juce::String() : typed.substring(slash));
    }
    const juce::String folder = juce::File::getCurrentWorkingDirectory().getFullPathName();
    return folder.endsWithChar('/') ? folder + typed : folder + "/" + typed;
}

Refusal firstRefusal(const juce::String& absolutePath)
{
    const std::string path = absolutePath.toStdString();
    struct stat info;
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    {
        // The "/" is kept in the question so that a plain file fails here too: "/a/b/c" asks for
        // "/a/", "/a/b/", then the whole path.
        if (::stat(path.substr(0, slash + 1).c_str(), &info) != 0)
        {
            const size_t end = path.find_last_not_of('/', slash);
            return {fromBytes(path.substr(0, end == std::string::npos ? 1 : end + 1)), errno};
        }
    }
    if (::stat(path.c_str(), &info) != 0)
        return {absolutePath, errno};
    return {};
}

juce::File reach(const juce::String& typed, Refusal* refusal)
{
    const juce::String path = joined(typed);
    const std::string bytes = path.toStdString();
    auto refuse = [&](int error)
    {
        if (refusal != nullptr)
        {
            *refusal = firstRefusal(path);
            // The second walk may find nothing to refuse; the whole path is then reported with the
            // error of the call that failed, passed by value because the walk can overwrite errno.
            if (refusal->error == 0)
                *refusal = {path, error};
        }
        return juce::File();
    };
    juce::String reached = path;
    if (const size_t headEnd = endOfLastParentName(bytes); headEnd != std::string::npos)
    {
        char resolved[PATH_MAX];
        if (::realpath(bytes.substr(0, headEnd).c_str(), resolved) == nullptr)
            return refuse(errno);
        const std::string head = resolved;
        // The root is "/": the names after it follow without a second one,
        // which the framework would take for a network path.
        reached = fromBytes((head == "/" ? std::string() : head) + bytes.substr(headEnd));
        // "/a/.." directly below the root leaves an empty head and no names after it.
        if (reached.isEmpty())
            reached = "/";
    }
    if (namesAFolder(bytes))
    {
        // stat follows links, so a link to a folder passes.
        struct stat info;
        if (::stat(bytes.c_str(), &info) != 0)
            return refuse(errno);
        if (!S_ISDIR(info.st_mode))
            return refuse(ENOTDIR);
        // Said of a folder, the "/" and "." at the end say nothing more (the
        // framework keeps a last ".").
        while (reached.length() > 1 && (reached.endsWithChar('/') || reached.endsWith("/.")))
            reached = reached.dropLastCharacters(1);
    }
    return juce::File(reached);
}
} // namespace TypedPaths
