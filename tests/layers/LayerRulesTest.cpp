// The folders are layers: each library may include and link only the layers
// its row allows (and what those use), so that lower code never reaches up
// into code that is built on it. This test reads every #include of the
// sources and every library named in the CMake files, and fails on the first
// reach upward, naming the file.

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// From the bottom up: each layer and the layers it may use directly.
const std::vector<std::pair<std::string, std::vector<std::string>>> layerRows = {
    {"platform", {}},
    {"imaging", {"platform"}},
    {"gpu", {"imaging"}},
    {"algorithms", {"imaging"}},
    {"generators", {"algorithms"}},
    {"painting", {"gpu", "algorithms", "generators"}},
    {"widgets", {"imaging"}},
    {"effects", {"painting", "widgets"}},
    {"panels", {"effects", "widgets"}},
    {"addons", {"panels", "generators"}},
    // The program's own data is made by programs that paint with the engine.
    {"assets", {"imaging", "gpu", "effects"}},
    {"app", {"addons", "panels", "effects", "widgets", "assets", "platform"}},
};

// Each layer with everything it may use, directly or through another layer.
std::map<std::string, std::set<std::string>> allowedLayers()
{
    std::map<std::string, std::set<std::string>> allowed;
    for (const auto& [layer, uses] : layerRows)
    {
        std::set<std::string>& reach = allowed[layer];
        reach.insert(layer);
        for (const std::string& used : uses)
            reach.insert(allowed.at(used).begin(), allowed.at(used).end());
    }
    return allowed;
}

// The layer a library of ours belongs to; empty for outside libraries.
std::string layerOfLibrary(const std::string& library)
{
    static const std::map<std::string, std::string> assetLibraries = {
        {"zov_interface_images", "assets"}, {"zov_builtin_presets", "assets"}, {"zov_content_pack", "assets"}};
    if (const auto found = assetLibraries.find(library); found != assetLibraries.end())
        return found->second;
    if (library.rfind("zov_", 0) != 0)
        return {};
    const std::string name = library.substr(4);
    for (const auto& row : layerRows)
        if (row.first == name)
            return name;
    return {};
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Reach
{
    std::string file;
    std::string what;
};

// The first path component of every quoted include of our folders, with the file.
std::vector<Reach> includesOf(const fs::path& root, const std::string& layer)
{
    static const std::regex include(R"re(^\s*#\s*include\s*"([a-z]+)/)re");
    std::vector<Reach> found;
    for (const auto& entry : fs::recursive_directory_iterator(root / layer))
    {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp"))
            continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line))
        {
            std::smatch match;
            if (std::regex_search(line, match, include) && layerOfLibrary("zov_" + match[1].str()).size() > 0)
                found.push_back({fs::relative(entry.path(), root).string(), match[1].str()});
        }
    }
    return found;
}

// Every library of ours named in a CMake file of the layer, with the file.
std::vector<Reach> linksOf(const fs::path& root, const std::string& layer)
{
    static const std::regex library(R"(\bzov_[a-z_]+\b)");
    std::vector<Reach> found;
    for (const auto& entry : fs::recursive_directory_iterator(root / layer))
    {
        if (entry.path().filename() != "CMakeLists.txt")
            continue;
        const std::string text = readFile(entry.path());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), library); it != std::sregex_iterator(); ++it)
        {
            const std::string name = it->str();
            if (!layerOfLibrary(name).empty())
                found.push_back({fs::relative(entry.path(), root).string(), name});
        }
    }
    return found;
}
} // namespace

TEST(LayerRules, NoLayerIncludesOrLinksALayerAboveIt)
{
    const fs::path root = TestEnvironment::sourceDir().getFullPathName().toStdString();
    const std::map<std::string, std::set<std::string>> allowed = allowedLayers();
    int includesRead = 0;
    for (const auto& [layer, reach] : allowed)
    {
        if (!fs::exists(root / layer))
            continue;
        for (const Reach& include : includesOf(root, layer))
        {
            ++includesRead;
            EXPECT_TRUE(reach.count(include.what) > 0)
                << include.file << " includes from " << include.what << "/, which " << layer << "/ may not use";
        }
        for (const Reach& link : linksOf(root, layer))
            EXPECT_TRUE(reach.count(layerOfLibrary(link.what)) > 0)
                << link.file << " names " << link.what << ", which " << layer << "/ may not use";
    }
    EXPECT_GT(includesRead, 500) << "the sources were not found under " << root;
}

TEST(LayerRules, TheTableReachesWhatItShould)
{
    const std::map<std::string, std::set<std::string>> allowed = allowedLayers();
    struct Case
    {
        const char* layer;
        const char* other;
        bool allowed;
    };
    for (const Case& c :
         {Case{"painting", "imaging", true}, Case{"painting", "widgets", false}, Case{"widgets", "gpu", false},
          Case{"addons", "painting", true}, Case{"gpu", "algorithms", false}, Case{"imaging", "gpu", false},
          Case{"app", "generators", true}})
        EXPECT_EQ(allowed.at(c.layer).count(c.other) > 0, c.allowed) << c.layer << " -> " << c.other;
}
