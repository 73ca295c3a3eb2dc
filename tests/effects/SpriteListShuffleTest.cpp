/*
 * Holds the sprite list shuffle to an exact sequence of random draws, so that one seed gives one
 * order. The tests predict the result from draws recorded beforehand, then reseed and run the
 * shuffle on numbered entries. The generator's state is shared by the recording and the shuffle,
 * so each run must be preceded by its own setRandomSeed.
 */
#include "effects/painting/SpriteListShuffle.h"

#include "imaging/SxRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace
{
// Strokes told apart by their frame index, which the shuffle does not touch.
std::vector<Sprite> numberedList(size_t n)
{
    std::vector<Sprite> list(n);
    for (size_t i = 0; i < n; ++i)
        list[i].frameIndex = int(i);
    return list;
}

size_t numberOf(const Sprite& s)
{
    return size_t(s.frameIndex);
}

std::vector<size_t> numbersOf(const std::vector<Sprite>& list)
{
    std::vector<size_t> numbers;
    for (const Sprite& s : list)
        numbers.push_back(numberOf(s));
    return numbers;
}

// Leaves the generator advanced by count draws, so callers have to reseed before the shuffle they
// want to compare.
std::vector<float> drawsAfterSeed(int seed, size_t count)
{
    setRandomSeed(seed);
    std::vector<float> draws;
    for (size_t i = 0; i < count; ++i)
        draws.push_back(seededRandomFloat());
    return draws;
}
} // namespace

TEST(ShuffleSpriteList, DrawsOncePerEntry)
{
    const std::vector<float> draws = drawsAfterSeed(5, 3);

    std::vector<Sprite> empty;
    setRandomSeed(5);
    shuffleSpriteList(empty);
    EXPECT_EQ(seededRandomFloat(), draws[0]); // nothing drawn

    std::vector<Sprite> one = numberedList(1);
    setRandomSeed(5);
    shuffleSpriteList(one);
    EXPECT_EQ(numberOf(one[0]), 0u);
    // The next draw shows how many the shuffle used: getting draws[1] means that only draws[0] was
    // taken, even though one entry has nowhere to go.
    EXPECT_EQ(seededRandomFloat(), draws[1]); // exactly one drawn
}

TEST(ShuffleSpriteList, SwapsEachPositionWithTheDrawnOne)
{
    for (size_t n : {2u, 7u, 300u})
    {
        const std::vector<float> draws = drawsAfterSeed(0, n);
        std::vector<size_t> expected(n);
        for (size_t i = 0; i < n; ++i)
            expected[i] = i;
        // The partner comes from the whole list, earlier places included. With n = 2 and draws 0.7
        // and 0.2, place 0 swaps with 1, then place 1 swaps with int(0.4) = 0, which restores the
        // order.
        for (size_t i = 0; i < n; ++i)
            std::swap(expected[i], expected[size_t(draws[i] * float(n))]);

        std::vector<Sprite> list = numberedList(n);
        setRandomSeed(0);
        shuffleSpriteList(list);
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(numberOf(list[i]), expected[i]) << "n " << n << " at " << i;

        // A render that reseeds gets the same order again.
        std::vector<Sprite> again = numberedList(n);
        setRandomSeed(0);
        shuffleSpriteList(again);
        EXPECT_EQ(numbersOf(again), numbersOf(list));
    }
}

TEST(ShuffleSpriteList, EveryEntryCanMove)
{
    // Over a few seeds, each entry of a short list leaves its place at least
    // once, the last one included, and the list stays a permutation.
    const size_t n = 4;
    std::vector<bool> moved(n, false);
    for (int seed = 0; seed < 40; ++seed)
    {
        std::vector<Sprite> list = numberedList(n);
        setRandomSeed(seed);
        shuffleSpriteList(list);
        std::vector<size_t> numbers;
        for (size_t i = 0; i < n; ++i)
        {
            numbers.push_back(numberOf(list[i]));
            // Marks the entry, not the place: entry 0 found at place 2 sets moved[0].
            if (numberOf(list[i]) != i)
                moved[numberOf(list[i])] = true;
        }
        // Sorted numbers equal their indices only if no entry was lost or doubled; 0, 0, 2, 3
        // would fail at index 1.
        std::sort(numbers.begin(), numbers.end());
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(numbers[i], i);
    }
    for (size_t i = 0; i < n; ++i)
        EXPECT_TRUE(moved[i]) << i;
}
