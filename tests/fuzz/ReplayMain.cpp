// The main of the fuzz targets in the normal build: it runs the target once
// over every file it is given, or every file of every folder it is given, so
// the seeds and the reproducers found by the long clang runs are replayed by
// every test run without libFuzzer. Each input gets a heap buffer of exactly
// its size, so a sanitizer build also sees a read one byte past its end.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace
{
bool readWholeFile(const std::filesystem::path& path, std::vector<char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

void runOne(const std::vector<char>& bytes)
{
    // malloc(0) may give nullptr; libFuzzer hands over a valid pointer even
    // for the empty input.
    std::unique_ptr<uint8_t, decltype(&std::free)> copy(
        static_cast<uint8_t*>(std::malloc(std::max<size_t>(bytes.size(), 1))), &std::free);
    if (copy == nullptr)
    {
        std::fprintf(stderr, "out of memory for a %zu-byte input\n", bytes.size());
        std::exit(2);
    }
    if (!bytes.empty())
        std::memcpy(copy.get(), bytes.data(), bytes.size());
    // Like libFuzzer, the result is not a verdict: targets report a fault by
    // crashing or aborting.
    (void)LLVMFuzzerTestOneInput(copy.get(), bytes.size());
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <input file or folder>...\n", argv[0]);
        return 2;
    }
    size_t inputs = 0;
    for (int i = 1; i < argc; ++i)
    {
        // libFuzzer's flags may be passed along by habit: skip them.
        if (argv[i][0] == '-')
            continue;
        const std::filesystem::path argument(argv[i]);
        std::error_code error;
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(argument, error))
        {
            for (const auto& entry : std::filesystem::directory_iterator(argument, error))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            // Always the same order, so a failure repeats the same way.
            std::sort(files.begin(), files.end());
            if (files.empty())
            {
                std::fprintf(stderr, "%s holds no inputs\n", argv[i]);
                return 2;
            }
        }
        else
            files.push_back(argument);

        for (const auto& file : files)
        {
            std::vector<char> bytes;
            if (!readWholeFile(file, bytes))
            {
                std::fprintf(stderr, "cannot read %s\n", file.c_str());
                return 2;
            }
            std::fprintf(stderr, "running %s (%zu bytes)\n", file.c_str(), bytes.size());
            runOne(bytes);
            ++inputs;
        }
    }
    if (inputs == 0)
    {
        std::fprintf(stderr, "no inputs given\n");
        return 2;
    }
    std::fprintf(stderr, "ran %zu inputs\n", inputs);
    return 0;
}
