#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <limits>

// The program's random sources. sharedRandom is reseeded by every effect
// render so that its draws repeat for the same photo and settings; the system
// generator is for variety (randomised settings, dithering); the hashed draw
// gives a repeatable value for an integer cell without keeping state of its
// own. None of them is guarded: renders use them under the render lock.

// The process-wide seeded generator; starts with seed 0.
extern juce::Random sharedRandom;

// Sets sharedRandom's seed (sign-extended) and marks it as seeded.
void setRandomSeed(int seed);

// The next float in [0, 1) of sharedRandom. Seeds it from the clock first when
// nothing has seeded it yet.
float seededRandomFloat();

// sharedRandom, seeded from the clock first when nothing has seeded it yet:
// for work that draws seededRandomFloat's numbers through a generator of its
// own (see randomSeedAfter) and moves sharedRandom on afterwards.
juce::Random& seededRandom();

// The process-wide generator for variety (randomised settings, dithering).
// It starts from the clock, so each run differs.
juce::Random& systemRandom();

// The next float in [0, 1) of systemRandom.
float systemRandomFloat();

// Restarts systemRandom from a fixed seed, for tools whose output must repeat
// from run to run (the benchmarks, the preset thumbnails). The framework's own
// system generator refuses a new seed, which is why this one is ours.
void seedSystemRandom(juce::int64 seed);

// Puts sharedRandom back as it was when it was made (its seed, and whether
// anything had seeded it): for render work done ahead of time, under the
// render lock, that must leave the program's draws as it found them.
class ScopedSharedRandomState
{
public:
    ScopedSharedRandomState();
    ~ScopedSharedRandomState();
    ScopedSharedRandomState(const ScopedSharedRandomState&) = delete;
    ScopedSharedRandomState& operator=(const ScopedSharedRandomState&) = delete;

private:
    juce::int64 seed;
    bool seeded;
};

// Jumping ahead in the framework generator's sequence, so that work split
// over several threads can draw exactly the numbers one thread drawing in
// order would. randomSeedAfter is the seed a generator holding `seed` has
// after `draws` calls of nextInt (or nextFloat); skipRandomDraws moves a
// generator on by that many draws at once.
juce::int64 randomSeedAfter(juce::int64 seed, uint64_t draws);
void skipRandomDraws(juce::Random& random, uint64_t draws);

// The framework generator's draws written out inline, for loops that draw
// once per pixel: from the same seed it gives the numbers juce::Random gives,
// without a call into the framework for each.
class InlineRandom
{
public:
    explicit InlineRandom(juce::int64 seed) : state(uint64_t(seed)) {}

    int nextInt()
    {
        state = (state * 0x5deece66dULL + 11) & 0xffffffffffffULL;
        return int(int32_t(uint32_t(state >> 16)));
    }
    // A float in [0, 1): the draw over 2^32, with 1 (from the largest draws)
    // moved just below.
    float nextFloat()
    {
        const float result = float(uint32_t(nextInt())) / 4294967296.0f;
        return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
    }
    juce::int64 getSeed() const { return juce::int64(state); }

private:
    uint64_t state;
};

// A float in [0, 1) that depends only on (a, b). It reseeds sharedRandom, so
// later seededRandomFloat draws continue from the hashed seed.
float hashedRandomFloat(int a, int b);

// Four fixed permutations of 0..255, identical in every run and build: noise
// and hashed values must repeat.
extern const uint8_t noisePermutationTables[4][256];

// A 16-bit hash of the low 16 bits of v.
inline int noiseHashValue(int v)
{
    const auto& t = noisePermutationTables;
    const int lo = v & 255;
    const int hi = (v >> 8) & 255;
    return int(t[3][t[2][lo] ^ hi]) * 256 + int(t[1][t[0][hi] ^ lo]);
}

// 0..65535 from the low 16 bits of a xor b.
inline int noiseHash16(int a, int b)
{
    return noiseHashValue(a ^ b);
}
