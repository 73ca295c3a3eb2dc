#include "platform/SymbolicLinks.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
void pushNamesInFront(const std::string& path, std::deque<std::string>& pending)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= path.size())
    {
        const size_t end = std::min(path.find('/', start), path.size());
        if (end > start)
            names.emplace_back(path, start, end - start);
        start = end + 1;
    }
    pending.insert(pending.begin(), names.begin(), names.end());
}

void say(juce::String* failure, const juce::String& text)
{
    if (failure != nullptr)
        *failure = text;
}

juce::String quoted(const std::string& path)
{
    return "\"" + juce::String::fromUTF8(path.data(), int(path.size())) + "\"";
}
} // namespace

namespace SymbolicLinks
{
juce::File resolve(const juce::File& path, juce::String* failure)
{
    const std::string given = path.getFullPathName().toStdString();
    std::deque<std::string> pending;
    pushNamesInFront(given, pending);
    if (given.empty() || given[0] != '/')
    {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof(cwd)) == nullptr)
        {
            say(failure, "The working folder cannot be found (" + juce::String(std::strerror(errno)) + ").");
            return {};
        }
        pushNamesInFront(cwd, pending);
    }

    // Always a real path: no link in it, so ".." is its parent. Empty for
    // the root.
    std::string reached;
    bool missing = false; // from here on nothing exists: names are taken as written
    int links = 0;
    while (!pending.empty())
    {
        const std::string name = pending.front();
        pending.pop_front();
        if (name == ".")
            continue;
        if (name == "..")
        {
            reached.erase(std::min(reached.rfind('/'), reached.size()));
            continue;
        }
        const std::string next = reached + "/" + name;
        struct stat info;
        if (!missing && ::lstat(next.c_str(), &info) != 0)
        {
            if (errno != ENOENT)
            {
                say(failure, quoted(next) + " cannot be looked at (" + juce::String(std::strerror(errno)) + ").");
                return {};
            }
            missing = true;
        }
        else if (!missing && S_ISLNK(info.st_mode))
        {
            if (++links > maxLinks)
            {
                say(failure, quoted(given) + " leads through more than " + juce::String(maxLinks) +
                                 " symbolic links (they form a loop).");
                return {};
            }
            std::vector<char> text(size_t(PATH_MAX) + 1);
            const ssize_t length = ::readlink(next.c_str(), text.data(), text.size());
            if (length <= 0 || size_t(length) >= text.size())
            {
                say(failure, "The symbolic link " + quoted(next) + " cannot be read.");
                return {};
            }
            const std::string target(text.data(), size_t(length));
            if (target[0] == '/')
                reached.clear();
            pushNamesInFront(target, pending);
            continue;
        }
        else if (!missing && !S_ISDIR(info.st_mode) && !pending.empty())
        {
            say(failure, quoted(next) + " is not a folder.");
            return {};
        }
        reached = next;
    }
    if (reached.empty())
        return juce::File("/");
    return juce::File::createFileWithoutCheckingPath(juce::String::fromUTF8(reached.data(), int(reached.size())));
}
} // namespace SymbolicLinks
