// What a painting states about itself, for every photo of the corpus in
// tests/corpus/photos/: small files that exiftool, exiv2, ImageMagick,
// libtiff's tools and PIL wrote (made by make-corpus.py, which also writes the
// table rows.txt). Each row is painted by the program itself (`Zovuviru -r
// photo,painting.<format>`) and what the painting states, read back by
// exiftool, is held against the row's block in painted.txt: its size,
// orientation, resolution and unit, its profile's checksum, and the Exif,
// XMP, IPTC and Photoshop properties it kept. A change to any of it fails
// here with the lines that differ, until painted.txt is changed with it, in
// the same commit, saying why. The text of a run is left in the build folder;
// to write it again for the program as built:
//   cmake --build build --target Zovuviru &&
//   xvfb-run -a tests/corpus/state-of-paintings.sh build/app/Zovuviru build/corpus > tests/corpus/painted.txt
// The same script run with an older build's program shows what that one
// stated (diff the two texts).

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace
{
struct Row
{
    juce::String photo;
    juce::String format;
    juce::String holds;
    juce::String heading() const { return "## " + photo + " as " + format; }
};

// gtest names a row by its heading.
void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.heading();
}

juce::File corpusFolder()
{
    return TestEnvironment::sourceDir().getChildFile("tests/corpus");
}

std::vector<Row> corpusRows()
{
    std::vector<Row> rows;
    for (const juce::String& line :
         juce::StringArray::fromLines(corpusFolder().getChildFile("rows.txt").loadFileAsString()))
    {
        if (line.isEmpty() || line.startsWithChar('#'))
            continue;
        juce::StringArray fields = juce::StringArray::fromTokens(line, "\t", "");
        if (fields.size() >= 3)
            rows.push_back({fields[0], fields[1], fields[2]});
    }
    return rows;
}

// The blocks of a text the script printed, by their heading line.
std::map<juce::String, juce::StringArray> blocksOf(const juce::String& text, juce::StringArray* order = nullptr)
{
    std::map<juce::String, juce::StringArray> blocks;
    juce::String heading;
    for (const juce::String& line : juce::StringArray::fromLines(text))
    {
        if (line.startsWith("## "))
        {
            heading = line;
            if (order != nullptr)
                order->add(line);
            continue;
        }
        if (heading.isNotEmpty() && line.isNotEmpty())
            blocks[heading].add(line);
    }
    return blocks;
}

// The lines of `expected` and `actual` as a diff reads: lines only expected
// with "-", lines only in the painting with "+", and two common lines around
// each change (farther ones shown as "...").
juce::String lineDiff(const juce::StringArray& expected, const juce::StringArray& actual)
{
    const int n = expected.size(), m = actual.size();
    std::vector<std::vector<int>> common(size_t(n + 1), std::vector<int>(size_t(m + 1), 0));
    for (int i = n - 1; i >= 0; --i)
        for (int j = m - 1; j >= 0; --j)
            common[size_t(i)][size_t(j)] =
                expected[i] == actual[j] ? common[size_t(i + 1)][size_t(j + 1)] + 1
                                         : std::max(common[size_t(i + 1)][size_t(j)], common[size_t(i)][size_t(j + 1)]);
    juce::StringArray lines;
    int i = 0, j = 0;
    while (i < n || j < m)
    {
        if (i < n && j < m && expected[i] == actual[j])
        {
            lines.add("  " + expected[i]);
            ++i, ++j;
        }
        else if (i < n && (j == m || common[size_t(i + 1)][size_t(j)] >= common[size_t(i)][size_t(j + 1)]))
            lines.add("- " + expected[i++]);
        else
            lines.add("+ " + actual[j++]);
    }
    const auto changed = [&lines](int k) { return k >= 0 && k < lines.size() && !lines[k].startsWith("  "); };
    juce::String diff;
    bool elided = false;
    for (int k = 0; k < lines.size(); ++k)
    {
        if (changed(k - 2) || changed(k - 1) || changed(k) || changed(k + 1) || changed(k + 2))
        {
            diff << lines[k] << "\n";
            elided = false;
        }
        else if (!elided)
        {
            diff << "  ...\n";
            elided = true;
        }
    }
    return diff;
}

bool exiftoolInstalled()
{
    return std::system("perl -MImage::ExifTool -e 1 >/dev/null 2>&1") == 0;
}

class CorpusPaintings : public ::testing::TestWithParam<Row>
{
protected:
    static void SetUpTestSuite()
    {
        if (std::getenv("DISPLAY") == nullptr || !exiftoolInstalled())
            return;
        // Every row at once, as the script paints them for the expectation.
        const juce::File outFolder = TestEnvironment::makeTempFolder("corpus-paintings");
        juce::ChildProcess script;
        ASSERT_TRUE(script.start(
            juce::StringArray{"bash", corpusFolder().getChildFile("state-of-paintings.sh").getFullPathName(),
                              ZOV_PROGRAM, outFolder.getFullPathName()},
            juce::ChildProcess::wantStdOut));
        painted = script.readAllProcessOutput();
        // For a look, or to take as the new expectation.
        runText().replaceWithText(*painted, false, false, "\n");
    }

    static juce::File runText() { return juce::File(ZOV_CORPUS_RUN_TEXT); }

    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display: the program opens a window";
        if (!exiftoolInstalled())
            GTEST_SKIP() << "exiftool is not installed (Debian's libimage-exiftool-perl): nothing reads the paintings";
        ASSERT_TRUE(painted.has_value()) << "the script did not run";
    }

    // What the script printed for every row.
    static inline std::optional<juce::String> painted;
};

TEST_P(CorpusPaintings, StateWhatTheExpectationSays)
{
    const Row& row = GetParam();
    const auto expected = blocksOf(corpusFolder().getChildFile("painted.txt").loadFileAsString());
    const auto actual = blocksOf(*painted);
    const auto wanted = expected.find(row.heading());
    const auto found = actual.find(row.heading());
    ASSERT_TRUE(found != actual.end()) << "the script printed no block for " << row.heading();
    ASSERT_TRUE(wanted != expected.end()) << "painted.txt holds no block for " << row.heading() << " (" << row.holds
                                          << "); this run's text is " << runText().getFullPathName();
    EXPECT_TRUE(wanted->second == found->second)
        << row.heading() << ": " << row.holds << "\n"
        << lineDiff(wanted->second, found->second) << "(- painted.txt, + this painting.) If the change is meant, "
        << "take this run's text " << runText().getFullPathName() << " as tests/corpus/painted.txt and say why.";
}

// A row taken out or renamed leaves no block behind that nothing checks.
TEST(CorpusPaintingsTable, ExpectationHoldsTheRowsInOrder)
{
    juce::StringArray headings;
    blocksOf(corpusFolder().getChildFile("painted.txt").loadFileAsString(), &headings);
    juce::StringArray rows;
    for (const Row& row : corpusRows())
    {
        rows.add(row.heading());
        EXPECT_TRUE(corpusFolder().getChildFile("photos").getChildFile(row.photo).existsAsFile()) << row.photo;
    }
    EXPECT_GT(rows.size(), 0);
    EXPECT_TRUE(rows == headings) << lineDiff(headings, rows) << "(- painted.txt, + rows.txt)";
}

std::string rowName(const ::testing::TestParamInfo<Row>& info)
{
    std::string name = (info.param.photo + "_" + info.param.format).toStdString();
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum((unsigned char)c); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Rows, CorpusPaintings, ::testing::ValuesIn(corpusRows()), rowName);
} // namespace
