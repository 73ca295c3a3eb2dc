#include "platform/SymbolicLinks.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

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
// not, the path a write through the link creates.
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
        std::string end;  // below the root; empty: a failure
    } cases[] = {
        {"real/file", "real/file"},
        {"absolute", "real/file"},
        {"relative", "real/file"},
        {"chain2", "real/file"},
        {"config/Zovuviru/Zovuviru.plist", "dotfiles/shared/Zovuviru.plist"},
        {"config/Zovuviru/new.plist", "dotfiles/shared/new.plist"},
        {"config/Zovuviru/../shared/Zovuviru.plist", "dotfiles/shared/Zovuviru.plist"},
        {"deep/er/up/file", "real/file"},
        {"config/Zovuviru/nothing/there.plist", "dotfiles/zov/nothing/there.plist"},
        {"dangling", "missing/folder/new.plist"},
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
        EXPECT_EQ(end.getFullPathName().toStdString(), at(c.end)) << failure;
        if (juce::File(at(c.end)).exists())
        {
            EXPECT_EQ(realPathOf(path), at(c.end)) << "the system agrees";
        }
    }

    juce::String failure;
    EXPECT_EQ(SymbolicLinks::resolve(juce::File(at("loop1")), &failure), juce::File());
    EXPECT_TRUE(failure.contains("loop")) << failure;
}
