#include "platform/SymbolicLinks.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A link met on the way: where it lies and its text.
struct Link
{
    std::string path, text;
};

struct Name
{
    std::string text;
    bool slashAfter = false;    // a "/" follows it: it must be a folder
    std::shared_ptr<Link> from; // the link whose text holds it; none: the path itself
};

// The names of the path in front of those still to be walked. The last one is
// followed by a "/" when the path ends in one, or when `slashAfterLast` (the
// link the path is the text of was followed by one).
void pushNamesInFront(const std::string& path, std::deque<Name>& pending, bool slashAfterLast = false,
                      const std::shared_ptr<Link>& from = {})
{
    std::vector<Name> names;
    size_t start = 0;
    while (start <= path.size())
    {
        const size_t end = std::min(path.find('/', start), path.size());
        if (end > start)
            names.push_back({path.substr(start, end - start), end < path.size(), from});
        start = end + 1;
    }
    if (!names.empty() && slashAfterLast)
        names.back().slashAfter = true;
    pending.insert(pending.begin(), names.begin(), names.end());
}

void say(juce::String* failure, const juce::String& text)
{
    if (failure != nullptr)
        *failure = text;
}

juce::String inQuotes(const std::string& path)
{
    return "\"" + juce::String::fromUTF8(path.data(), int(path.size())) + "\"";
}

// Where the name came from, for a sentence about it: the link that leads
// there, if any.
juce::String through(const Name& name)
{
    if (name.from == nullptr)
        return {};
    return " (the symbolic link " + inQuotes(name.from->path) + " leads to " + inQuotes(name.from->text) + ")";
}
} // namespace

namespace SymbolicLinks
{
juce::File resolve(const juce::File& path, juce::String* failure)
{
    const std::string given = path.getFullPathName().toStdString();
    std::deque<Name> pending;
    pushNamesInFront(given, pending);
    if (given.empty() || given[0] != '/')
    {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof(cwd)) == nullptr)
        {
            say(failure, "The working folder cannot be found (" + juce::String(std::strerror(errno)) + ").");
            return {};
        }
        pushNamesInFront(cwd, pending, !pending.empty());
    }

    // Always a real path: no link in it, so ".." is its parent. Empty for
    // the root.
    std::string reached;
    int links = 0;
    while (!pending.empty())
    {
        const Name name = pending.front();
        pending.pop_front();
        const bool last = pending.empty();
        // Each name walked so far is a folder: "." stays in it, ".." leaves it.
        if (name.text == ".")
            continue;
        if (name.text == "..")
        {
            reached.erase(std::min(reached.rfind('/'), reached.size()));
            continue;
        }
        const std::string next = reached + "/" + name.text;
        struct stat info;
        if (::lstat(next.c_str(), &info) != 0)
        {
            if (errno != ENOENT)
            {
                say(failure, inQuotes(next) + " cannot be looked at (" + juce::String(std::strerror(errno)) + ")" +
                                 through(name) + ".");
                return {};
            }
            // The system makes only the last name of a path, and only as a
            // file: it never steps back over a missing folder with "..".
            if (!last || name.slashAfter)
            {
                say(failure, "There is no folder " + inQuotes(next) + through(name) + ".");
                return {};
            }
        }
        else if (S_ISLNK(info.st_mode))
        {
            if (++links > maxLinks)
            {
                say(failure, inQuotes(given) + " leads through more than " + juce::String(maxLinks) +
                                 " symbolic links (they form a loop).");
                return {};
            }
            std::vector<char> text(size_t(PATH_MAX) + 1);
            const ssize_t length = ::readlink(next.c_str(), text.data(), text.size());
            if (length <= 0 || size_t(length) >= text.size())
            {
                say(failure, "The symbolic link " + inQuotes(next) + " cannot be read.");
                return {};
            }
            auto link = std::make_shared<Link>(Link{next, std::string(text.data(), size_t(length))});
            if (link->text[0] == '/')
                reached.clear();
            pushNamesInFront(link->text, pending, name.slashAfter, link);
            continue;
        }
        else if (!S_ISDIR(info.st_mode) && (!last || name.slashAfter))
        {
            say(failure, inQuotes(next) + " is not a folder" + through(name) + ".");
            return {};
        }
        reached = next;
    }
    if (reached.empty())
        return juce::File("/");
    return juce::File::createFileWithoutCheckingPath(juce::String::fromUTF8(reached.data(), int(reached.size())));
}
} // namespace SymbolicLinks
