#include "imaging/RowBands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Counts how often each row of [0, rows) is visited by forEachRowBand.
std::vector<int> visits(int32_t rows, int64_t valuesPerRow, int32_t bands)
{
    std::vector<std::atomic<int>> counts(size_t(rows > 0 ? rows : 0));
    forEachRowBand(
        rows, valuesPerRow,
        [&counts](int32_t first, int32_t end)
        {
            for (int32_t row = first; row < end; ++row)
                counts[size_t(row)].fetch_add(1);
        },
        bands);
    return std::vector<int>(counts.begin(), counts.end());
}
} // namespace

// Every row is visited once, however the rows are split: one band, as many
// bands as rows, more bands than cores, and the count chosen from the work.
TEST(RowBands, EveryRowOnce)
{
    struct Case
    {
        int32_t rows;
        int64_t valuesPerRow;
        int32_t bands;
    };
    const Case cases[] = {{1, 1, 0},    {7, 10, 1},      {5, 1, 5},  {1000, 100000, 0},
                          {37, 1, 200}, {4096, 4096, 0}, {3, 1, 64}, {1001, 1, 13}};
    for (const Case& c : cases)
        EXPECT_EQ(visits(c.rows, c.valuesPerRow, c.bands), std::vector<int>(size_t(c.rows), 1))
            << c.rows << " rows, " << c.bands << " bands";
    EXPECT_TRUE(visits(0, 100, 4).empty());
}

// Several threads split work at once, and bands split work of their own
// (as a band that makes a large image does): all of it is done, nothing
// waits for ever.
TEST(RowBands, CallersAtOnceAndBandsInsideBands)
{
    std::atomic<int64_t> rowsDone{0};
    auto nested = [&rowsDone]
    {
        forEachRowBand(
            64, 1,
            [&rowsDone](int32_t first, int32_t end)
            {
                forEachRowBand(
                    100, 1, [&rowsDone](int32_t innerFirst, int32_t innerEnd) { rowsDone += innerEnd - innerFirst; },
                    10);
                rowsDone += (end - first) * 1000;
            },
            16);
    };
    std::vector<std::thread> callers;
    for (int i = 0; i < 6; ++i)
        callers.emplace_back(
            [&nested]
            {
                for (int round = 0; round < 20; ++round)
                    nested();
            });
    for (std::thread& caller : callers)
        caller.join();
    // Each of 6 × 20 calls: 64 rows × 1000 plus 16 inner calls of 100 rows.
    EXPECT_EQ(rowsDone.load(), int64_t(6) * 20 * (64 * 1000 + 16 * 100));
}

// A band that throws, on a worker or on the caller, ends the call with its
// exception once every band already begun has ended; the bands not yet begun
// are skipped, and the workers serve the next call as before.
TEST(RowBands, AThrowingBandEndsTheCallAfterTheOthers)
{
    for (const int32_t throwing : {0, 7, 15})
    {
        std::atomic<int> running{0};
        std::atomic<int> begun{0};
        bool caught = false;
        try
        {
            forEachRowBand(
                16, 1,
                [&](int32_t first, int32_t)
                {
                    ++running;
                    ++begun;
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    --running;
                    if (first == throwing)
                        throw std::runtime_error("band " + std::to_string(first));
                },
                16);
        }
        catch (const std::runtime_error& e)
        {
            caught = true;
            EXPECT_EQ(std::string(e.what()), "band " + std::to_string(throwing));
        }
        EXPECT_TRUE(caught) << "band " << throwing;
        EXPECT_EQ(running.load(), 0) << "a band still running after the call returned";
        EXPECT_LE(begun.load(), 16);
        EXPECT_EQ(visits(1000, 100000, 0), std::vector<int>(1000, 1));
    }
}
