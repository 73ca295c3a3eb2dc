#include "platform/SymbolicLinks.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string realPathOf(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}
} // namespace

// Paths through links as dotfile managers and users lay them out. Where the
// end exists, the answer must be the system's own (realpath); where it does
// not, the path a write through the link creates, which only the last name
// may be missing from; where the system cannot open the path, a failure.
TEST(SymbolicLinks, ResolveAsTheSystemFollowsThem)
{
    // The temporary root may itself lie behind a link (/tmp on some systems).
    const std::string root =
        realPathOf(TestEnvironment::makeTempFolder("symbolic-links").getFullPathName().toStdString());
    ASSERT_FALSE(root.empty());
    auto at = [&root](const std::string& relative) { return root + "/" + relative; };
    auto link = [&at](const std::string& text, const std::string& name)
    { return ::symlink(text.c_str(), at(name).c_str()) == 0; };
    for (const char* folder : {"real", "config", "dotfiles", "dotfiles/zov", "dotfiles/shared", "deep", "deep/er"})
        ASSERT_EQ(::mkdir(at(folder).c_str(), 0755), 0) << folder;
    ASSERT_TRUE(juce::File(at("real/file")).replaceWithText("x"));
    ASSERT_TRUE(juce::File(at("dotfiles/shared/Zovuviru.plist")).replaceWithText("x"));
    ASSERT_TRUE(link(at("real/file"), "absolute"));
    ASSERT_TRUE(link("real/file", "relative"));
    ASSERT_TRUE(link("relative", "chain1"));
    ASSERT_TRUE(link(at("chain1"), "chain2"));
    // The dotfile manager's layout: a linked folder holding a link whose
    // ".." leaves the folder it points to, not the one it is reached from.
    ASSERT_TRUE(link("../dotfiles/zov", "config/Zovuviru"));
    ASSERT_TRUE(link("../shared/Zovuviru.plist", "dotfiles/zov/Zovuviru.plist"));
    ASSERT_TRUE(link("../shared/new.plist", "dotfiles/zov/new.plist"));
    ASSERT_TRUE(link("../../real", "deep/er/up"));
    ASSERT_TRUE(link("missing/folder/new.plist", "dangling"));
    ASSERT_TRUE(link("real/new.plist", "danglingInAFolder"));
    // Texts the system cannot open as a file: a "/" after a file or after a
    // missing name, a ".." after a name that does not exist.
    ASSERT_TRUE(link("real/file/", "slashAfterFile"));
    ASSERT_TRUE(link("real/", "slashAfterFolder"));
    ASSERT_TRUE(link("real/new/", "slashAfterMissing"));
    ASSERT_TRUE(link("real/nothere/../file", "upFromMissing"));
    ASSERT_TRUE(link("gone/../real", "config/upFromMissingFolder"));
    ASSERT_TRUE(link("/dev/null", "device"));
    ASSERT_TRUE(link("loop2", "loop1"));
    ASSERT_TRUE(link("loop1", "loop2"));
    ASSERT_TRUE(link("self", "self"));
    // Chains of exactly the system's limit and one past it.
    for (int i = 0; i <= SymbolicLinks::maxLinks; ++i)
        ASSERT_TRUE(link(i == 0 ? "real/file" : "long" + std::to_string(i - 1), "long" + std::to_string(i)));

    const std::string limit = "long" + std::to_string(SymbolicLinks::maxLinks - 1);
    const std::string pastLimit = "long" + std::to_string(SymbolicLinks::maxLinks);
    const struct
    {
        std::string path; // below the root
        std::string end;  // below the root, or absolute; empty: a failure
    } cases[] = {
        {"real/file", "real/file"},
        {"absolute", "real/file"},
        {"relative", "real/file"},
        {"chain2", "real/file"},
        {"config/Zovuviru/Zovuviru.plist", "dotfiles/shared/Zovuviru.plist"},
        {"config/Zovuviru/new.plist", "dotfiles/shared/new.plist"},
        {"config/Zovuviru/../shared/Zovuviru.plist", "dotfiles/shared/Zovuviru.plist"},
        {"deep/er/up/file", "real/file"},
        {"real/new.plist", "real/new.plist"},
        {"danglingInAFolder", "real/new.plist"},
        {"config/Zovuviru/nothing/there.plist", ""},
        {"dangling", ""},
        {"slashAfterFile", ""},
        {"slashAfterFolder", "real"},
        {"slashAfterFolder/file", "real/file"},
        {"slashAfterMissing", ""},
        {"upFromMissing", ""},
        {"config/upFromMissingFolder/file", ""},
        {"real/nothere/../file", ""},
        {"real/file/", ""},
        {"real/file/..", ""},
        {"real/", "real"},
        {"device", "/dev/null"},
        {limit, "real/file"},
        {pastLimit, ""},
        {"loop1", ""},
        {"self", ""},
        {"loop1/x.plist", ""},
        {"real/file/x.plist", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        const std::string path = at(c.path);
        juce::String failure;
        const juce::File end = SymbolicLinks::resolve(juce::File::createFileWithoutCheckingPath(path), &failure);
        if (c.end.empty())
        {
            EXPECT_EQ(end, juce::File()) << end.getFullPathName();
            EXPECT_TRUE(failure.isNotEmpty());
            EXPECT_EQ(realPathOf(path), "") << "the system fails as well";
            continue;
        }
        const std::string expected = c.end[0] == '/' ? c.end : at(c.end);
        EXPECT_EQ(end.getFullPathName().toStdString(), expected) << failure;
        if (juce::File(expected).exists())
        {
            EXPECT_EQ(realPathOf(path), expected) << "the system agrees";
        }
    }

    juce::String failure;
    EXPECT_EQ(SymbolicLinks::resolve(juce::File(at("loop1")), &failure), juce::File());
    EXPECT_TRUE(failure.contains("loop")) << failure;
}

namespace
{
// What the system does with the path, asked of the kernel itself: the file
// open(2) reaches (O_PATH, for what exists, else O_WRONLY | O_CREAT, for the
// file a write makes, removed again), named by /proc/self/fd; empty where the
// system cannot reach it.
std::string systemEnd(const std::string& path)
{
    bool made = false;
    int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
    {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0600);
        made = fd >= 0;
    }
    if (fd < 0)
        return {};
    char named[PATH_MAX];
    const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), named, sizeof(named));
    ::close(fd);
    const std::string end = length > 0 ? std::string(named, size_t(length)) : std::string();
    if (made)
        ::unlink(end.c_str());
    return end;
}

// Random link trees below one folder: folders, files, a named pipe and links
// whose texts climb with "..", pass names that do not exist, end in "/", are
// absolute, point at /dev/null, at each other (chains, loops) and at folders.
class LinkTree
{
public:
    LinkTree(const std::string& root, unsigned seed) : root(root), random(seed) {}

    // Makes a tree of about `entries` names, and sometimes a chain of links
    // around the system's limit.
    void make(int entries)
    {
        folders = {""};
        made.clear();
        layout.clear();
        for (int i = 0; i < entries; ++i)
        {
            const std::string folder = pick(folders);
            if (depth(folder) >= 3)
                continue;
            const std::string path = join(folder, pick(names));
            if (standsAt(at(path)))
                continue;
            const int kind = chance(100);
            if (kind < 25 && ::mkdir(at(path).c_str(), 0755) == 0)
            {
                folders.push_back(path);
                note(path + "/");
            }
            else if (kind < 40 && juce::File(at(path)).replaceWithText("x"))
                note(path);
            else if (kind < 43 && ::mkfifo(at(path).c_str(), 0600) == 0)
                note(path + " (pipe)");
            else
                addLink(path, linkText());
            made.push_back(path);
        }
        if (chance(4) == 0)
        {
            // l0 -> an entry, l1 -> l0 (or by a detour), ... past the limit
            // or just within it.
            const int length = SymbolicLinks::maxLinks - 3 + chance(6);
            std::string previous = made.empty() ? "gone" : pick(made);
            for (int i = 0; i < length; ++i)
            {
                const std::string name = "l" + std::to_string(i);
                const int detour = chance(3);
                addLink(name, detour == 0 ? "./" + previous : detour == 1 ? root + "/" + previous : previous);
                previous = name;
                made.push_back(name);
            }
        }
    }

    // Paths into the tree: each entry as it is, with a "/" after it and with a
    // new name in it, and random walks.
    std::vector<std::string> paths()
    {
        std::vector<std::string> result;
        for (const std::string& path : made)
            for (const char* suffix : {"", "/", "/new", "/./new", "/../new"})
                result.push_back(at(path + suffix));
        for (int i = 0; i < 30; ++i)
            result.push_back(at(randomWalk(5)));
        return result;
    }

    std::string at(const std::string& relative) const { return relative.empty() ? root : root + "/" + relative; }
    std::string describe() const { return layout; }

private:
    std::string randomWalk(int most)
    {
        std::string text;
        const int count = 1 + chance(most);
        for (int i = 0; i < count; ++i)
        {
            const int kind = chance(20);
            const std::string name = kind < 3 ? ".." : kind < 4 ? "." : kind < 7 ? "gone" : pick(names);
            text += (i == 0 ? "" : "/") + name;
        }
        if (chance(5) == 0)
            text += "/";
        return text;
    }

    std::string linkText()
    {
        const int kind = chance(20);
        if (kind == 0)
            return "/dev/null";
        if (kind < 3)
            return at(randomWalk(3));
        if (kind < 5 && !made.empty())
            return pick(made);
        return randomWalk(4);
    }

    void addLink(const std::string& path, const std::string& text)
    {
        if (::symlink(text.c_str(), at(path).c_str()) == 0)
            note(path + " -> " + text);
    }

    void note(const std::string& line) { layout += "  " + line + "\n"; }

    static int depth(const std::string& path)
    {
        return path.empty() ? 0 : 1 + int(std::count(path.begin(), path.end(), '/'));
    }
    static std::string join(const std::string& folder, const std::string& name)
    {
        return folder.empty() ? name : folder + "/" + name;
    }
    static bool standsAt(const std::string& path)
    {
        struct stat info;
        return ::lstat(path.c_str(), &info) == 0;
    }

    int chance(int range) { return int(random() % unsigned(range)); }
    const std::string& pick(const std::vector<std::string>& from) { return from[size_t(chance(int(from.size())))]; }

    const std::string root;
    std::mt19937 random;
    const std::vector<std::string> names = {"a", "b", "c", "d"};
    std::vector<std::string> folders, made;
    std::string layout;
};
} // namespace

// Thousands of paths through random link trees, each answered by the
// resolver and by the system: the resolver reaches the file the system opens,
// or the one a write through the path makes, and fails exactly where the
// system cannot open the path (a missing folder before "..", a "/" after a
// file, a loop, a chain past the limit). Where realpath(3) answers, it agrees.
TEST(SymbolicLinks, ResolveAgreesWithTheSystemOnRandomLinkTrees)
{
    const std::string temp =
        realPathOf(TestEnvironment::makeTempFolder("symbolic-links-random").getFullPathName().toStdString());
    ASSERT_FALSE(temp.empty());
    // Texts climb a few folders out of the tree at most; the padding keeps
    // every file the system makes for a look inside the temporary folder.
    std::string root = temp;
    for (int i = 0; i < 8; ++i)
        root += "/p" + std::to_string(i);
    ASSERT_TRUE(juce::File(root).createDirectory());

    int compared = 0, failures = 0, reportedMismatches = 0;
    for (unsigned seed = 1; seed <= 120; ++seed)
    {
        const std::string tree = root + "/tree";
        juce::File(tree).deleteRecursively(false);
        ASSERT_EQ(::mkdir(tree.c_str(), 0755), 0);
        LinkTree maker(tree, seed);
        maker.make(14);
        for (const std::string& path : maker.paths())
        {
            juce::String failure;
            const juce::File resolved =
                SymbolicLinks::resolve(juce::File::createFileWithoutCheckingPath(path), &failure);
            const std::string ours =
                resolved == juce::File() ? std::string() : resolved.getFullPathName().toStdString();
            const std::string system = systemEnd(path);
            const std::string real = realPathOf(path);
            ++compared;
            failures += system.empty() ? 1 : 0;
            const bool agrees = ours == system && (real.empty() || real == system) && ours.empty() != failure.isEmpty();
            if (!agrees && reportedMismatches++ < 5)
                ADD_FAILURE() << "seed " << seed << ", path " << path << "\n resolved: " << ours
                              << (failure.isEmpty() ? "" : " (" + failure.toStdString() + ")")
                              << "\n system:   " << system << "\n realpath: " << real << "\n tree:\n"
                              << maker.describe();
            ASSERT_TRUE(system.empty() || system == "/dev/null" || system.compare(0, temp.size(), temp) == 0)
                << path << " -> " << system;
        }
    }
    EXPECT_EQ(reportedMismatches, 0);
    // Both kinds of answer were asked for often.
    EXPECT_GT(failures, compared / 10) << compared;
    EXPECT_LT(failures, compared * 9 / 10) << compared;
}
