#include "imaging/PixelMemory.h"
#include "imaging/RowBands.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
bool allZero(const uint8_t* bytes, size_t count)
{
    return std::all_of(bytes, bytes + count, [](uint8_t b) { return b == 0; });
}
} // namespace

// A kept buffer comes back zeroed, whatever the image before it left in it,
// for the same size and for a somewhat smaller one; small buffers are zeroed
// too. Freeing gives large buffers to the kept list, up to its limit.
TEST(PixelMemory, KeptBuffersComeBackZeroed)
{
    releaseKeptPixelMemory();
    const size_t large = size_t(4000) * 3000 * 4;
    for (const size_t second : {large, large - large / 3, size_t(100)})
    {
        uint8_t* first = allocatePixelMemory(large);
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(allZero(first, large));
        std::memset(first, 0xA5, large);
        releasePixelMemory(first);
        EXPECT_GE(keptPixelMemoryBytes(), large);

        uint8_t* next = allocatePixelMemory(second);
        ASSERT_NE(next, nullptr);
        EXPECT_TRUE(allZero(next, second)) << second;
        releasePixelMemory(next);
    }
    releaseKeptPixelMemory();
    EXPECT_EQ(keptPixelMemoryBytes(), 0u);
    releasePixelMemory(nullptr);
}

// Images made, freed and made again in the sizes of a render keep their
// contents apart, and the kept list stays within its limit.
TEST(PixelMemory, ImagesOfARenderInTurn)
{
    for (int round = 0; round < 12; ++round)
    {
        SxImageRgbaBytes a(3000 + round, 2000);
        SxImageRgbaBytes b(1500, 1000 + round);
        ASSERT_NE(a.pixels, nullptr);
        ASSERT_NE(b.pixels, nullptr);
        EXPECT_TRUE(allZero(a.pixels, a.byteCount()));
        EXPECT_TRUE(allZero(b.pixels, b.byteCount()));
        fill(a, 0xFFFFFFFFu);
        fill(b, 0x11223344u);
    }
    EXPECT_LE(keptPixelMemoryBytes(), size_t(192) << 20);
    releaseKeptPixelMemory();
}

// A buffer that cannot be had comes back null, except on a thread that holds
// a PixelShortageThrows, where it throws std::bad_alloc: in the thread's own
// images and in the bands of rows it hands out, which the workers run. Other
// threads, and the thread once the scope is gone, get null as before.
TEST(PixelMemory, RefusedBuffersThrowWhileAShortageScopeLives)
{
    const size_t impossible = size_t(1) << 50;
    EXPECT_EQ(allocatePixelMemory(impossible), nullptr);
    {
        const PixelShortageThrows scope;
        EXPECT_THROW(allocatePixelMemory(impossible), std::bad_alloc);
        EXPECT_THROW(SxImageRgbaBytes(1 << 24, 1 << 24), std::bad_alloc);

        bool otherThreadGotNull = false;
        std::thread([&] { otherThreadGotNull = allocatePixelMemory(impossible) == nullptr; }).join();
        EXPECT_TRUE(otherThreadGotNull);

        // Bands large enough to go to the workers; every band asks for a
        // buffer it cannot have, so the workers' bands throw too.
        std::atomic<int> refusedWithNull{0};
        EXPECT_THROW(forEachRowBand(
                         64, 1,
                         [&](int32_t, int32_t)
                         {
                             if (allocatePixelMemory(impossible) == nullptr)
                                 ++refusedWithNull;
                         },
                         16),
                     std::bad_alloc);
        EXPECT_EQ(refusedWithNull.load(), 0);

        SxImageRgbaBytes possible(64, 64);
        EXPECT_NE(possible.pixels, nullptr);
    }
    EXPECT_EQ(allocatePixelMemory(impossible), nullptr);
    std::atomic<int> refusedWithNull{0};
    forEachRowBand(
        64, 1,
        [&](int32_t, int32_t)
        {
            if (allocatePixelMemory(impossible) == nullptr)
                ++refusedWithNull;
        },
        16);
    EXPECT_EQ(refusedWithNull.load(), 16);
}

// Whether room can be had is asked of the system under a limit on the address
// space (in a child process, which alone takes the limit): room below the
// limit is there, room beyond it is not, and the buffers kept for reuse count
// as room, given back when asked for.
TEST(PixelMemory, RoomIsAskedOfTheSystemAndKeptBuffersCountAsRoom)
{
    EXPECT_TRUE(pixelMemoryCanBeHad(size_t(64) << 20));
    EXPECT_FALSE(pixelMemoryCanBeHad(size_t(1) << 62));

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r"))
        {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        const size_t mb = size_t(1) << 20;
        const size_t used = size_t(pages) * size_t(sysconf(_SC_PAGESIZE));
        const rlimit limit{used + 256 * mb, used + 256 * mb};
        if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(10);
        releasePixelMemory(allocatePixelMemory(120 * mb)); // kept for reuse
        if (keptPixelMemoryBytes() == 0)
            _exit(11);
        if (!pixelMemoryCanBeHad(200 * mb))
            _exit(12);
        if (keptPixelMemoryBytes() != 0)
            _exit(13);
        if (pixelMemoryCanBeHad(400 * mb))
            _exit(14);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no limit set, 11: nothing kept, 12: room refused, 13: kept buffers stay, "
                                         "14: room beyond the limit granted";
}
