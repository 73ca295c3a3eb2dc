/*
 * Checks the imaging code's random draws, noise fields and alpha adjustment against fixed numbers
 * and independently computed results. One generator state is shared by seededRandomFloat,
 * setRandomSeed and hashedRandomFloat, so tests that read it set a seed first. The expected draws
 * come from a second copy of the 48-bit step, or from the framework's own generator run beside the
 * code under test. The noise tests go from the hash, through the octave tables, to the fields
 * built on them. Many comparisons are exact because saved pictures must repeat bit for bit, while
 * tolerances appear where float rounding or continuity is the subject.
 */
#include "imaging/BrightnessContrastAlpha.h"
#include "imaging/CoherentNoise.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
// The 48-bit generator written out independently of the framework.
std::vector<float> lcgFloats(int64_t seed, int count)
{
    // A negative seed is sign-extended to 64 bits here. The first step then masks the state to 48
    // bits, so higher seed bits have no effect on the output.
    uint64_t s = uint64_t(seed);
    std::vector<float> out;
    for (int i = 0; i < count; ++i)
    {
        // The multiplication may wrap at 64 bits without harm, because the mask keeps just the low
        // 48 bits and those are still exact.
        s = (s * 0x5deece66dULL + 11) & 0xffffffffffffULL;
        // A draw is the top 32 bits of the state divided by 2^32. The cast to float rounds, so a
        // draw within 128 of 2^32 comes out as exactly 1.0.
        out.push_back(float(uint32_t(s >> 16)) / 4294967296.0f);
    }
    return out;
}
} // namespace

TEST(SxRandom, SeededSequencesFollowThe48BitGenerator)
{
    struct Case
    {
        int seed;
        float first, second, third;
    };
    // Seed 0 steps to state 11, and 11 >> 16 is 0, hence the first 0.0. Seed 1 steps to
    // 25214903928, whose upper bits are 384748, and 384748 / 2^32 is about 0.0000896.
    const Case cases[] = {
        {0, 0.0f, 0.0009853944648057222f, 0.041631001979112625f},
        {1, 8.958112448453903e-05f, 0.7319532036781311f, 0.8720865845680237f},
        {-1, 0.9999104142189026f, 0.2700176239013672f, 0.21117539703845978f}, // sign-extended
        {12345, 0.10588157176971436f, 0.7982597351074219f, 0.01605895720422268f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.seed);
        setRandomSeed(c.seed);
        EXPECT_EQ(seededRandomFloat(), c.first);
        EXPECT_EQ(seededRandomFloat(), c.second);
        EXPECT_EQ(seededRandomFloat(), c.third);

        // Seeding again must restart the sequence from its beginning, even though three draws have
        // already been taken.
        setRandomSeed(c.seed);
        for (float expected : lcgFloats(c.seed, 50))
            ASSERT_EQ(seededRandomFloat(), expected);
    }
}

TEST(SxRandom, SystemDrawsLeaveTheSharedGeneratorAlone)
{
    setRandomSeed(7);
    for (int i = 0; i < 100; ++i)
    {
        const float v = systemRandomFloat();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
    }
    // After 100 system draws the shared generator must still give the first number of seed 7. If
    // the two shared a state, this would be draw 101.
    EXPECT_EQ(seededRandomFloat(), lcgFloats(7, 1)[0]);
}

TEST(SxRandom, HashedDrawsRepeatAndReseedTheSharedGenerator)
{
    struct Case
    {
        int a, b;
        uint32_t seed;
    };
    const Case cases[] = {{0, 0, 2560317498u}, {3, 7, 2559561107u}, {-5, 100000, 1534075845u}};
    setRandomSeed(0); // a generator that was never seeded seeds itself from the clock on its first draw
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.a);
        // The hash is unsigned, so it widens with zeros. 2560317498 is above 2^31, and passing it
        // through a signed 32-bit int would sign-extend it and give another sequence.
        const auto expected = lcgFloats(int64_t(c.seed), 2);
        EXPECT_EQ(hashedRandomFloat(c.a, c.b), expected[0]);
        // The next shared draw continues from the hashed seed.
        EXPECT_EQ(seededRandomFloat(), expected[1]);
    }
    // Any order of calls gives the same value for the same pair.
    const float first = hashedRandomFloat(3, 7);
    // Another pair and a plain shared draw both move the shared state, so the repeat below can
    // match only if the result depends on the pair alone.
    hashedRandomFloat(11, 12);
    seededRandomFloat();
    EXPECT_EQ(hashedRandomFloat(3, 7), first);
}

TEST(NoiseHash, UsesOnlyTheLow16BitsOfTheXor)
{
    // A table of 256 bytes with 256 distinct values holds each byte value exactly once, which
    // makes it a permutation.
    for (const auto& table : noisePermutationTables)
        EXPECT_EQ(std::set<uint8_t>(std::begin(table), std::end(table)).size(), 256u);

    std::set<int> values;
    for (int v = 0; v < 65536; ++v)
    {
        const int h = noiseHash16(v, 0);
        ASSERT_GE(h, 0);
        ASSERT_LE(h, 65535);
        values.insert(h);
        // Flipping bit 16, XORing both arguments with the same value, or subtracting a multiple of
        // 65536 leaves the low 16 bits of the XOR unchanged. The last form also covers negative
        // arguments.
        ASSERT_EQ(noiseHash16(v ^ 65536, 0), h);
        ASSERT_EQ(noiseHash16(v ^ 0x5a5a, 0x5a5a), h);
        ASSERT_EQ(noiseHash16(v - 65536 * 3, 0), h);
    }
    EXPECT_GT(values.size(), 30000u); // spread over the whole range
    EXPECT_LT(*values.begin(), 100);
    EXPECT_GT(*values.rbegin(), 65435);
}

TEST(NoiseHash, TablesNeverChange)
{
    // Saved looks depend on these fields: a change of the tables changes
    // every roughened mask and noise texture.
    uint64_t sum = 0;
    // The running sum wraps modulo 2^64, which is well defined for unsigned values. Multiplying by
    // 31 at each step makes it depend on order, so two swapped hash values are noticed as well as
    // a changed one.
    for (int v = 0; v < 65536; ++v)
        sum = sum * 31 + uint64_t(noiseHash16(v, 0));
    EXPECT_EQ(sum, 150134526314020864u) << "record the new checksum only if the change is intended";
}

TEST(CoherentNoise, OctaveTables)
{
    struct Case
    {
        const char* name;
        float period, scale, persistence;
        int octaves;
        std::vector<int> periods;
        std::vector<float> frequencies;
    };
    // The first period is period / scale, so 20 / 5 = 4. The later ones fit multiplying by 1.97
    // and dropping the fraction: 4 gives 7.88, kept as 7, then 13 and 25. Each frequency is its
    // octave's period over the base period, such as 7 / 20 = 0.35. When period / scale is not
    // whole, as with 3 / 2 = 1.5, the first period is rounded and the frequencies are multiplied
    // by 1.5 / 2 to make up for it.
    const Case cases[] = {
        {"defaults", 10.0f, 1.0f, 0.5f, 4, {10, 19, 37, 72}, {1.0f, 1.9f, 3.7f, 7.2f}},
        {"roughen set-up", 20.0f, 5.0f, 0.75f, 4, {4, 7, 13, 25}, {0.2f, 0.35f, 0.65f, 1.25f}},
        // a = 1.5: the first period is 2 and the frequency correction 0.75.
        {"short period", 3.0f, 2.0f, 0.5f, 2, {2, 3}, {2.0f / 3.0f * 0.75f, 3.0f / 3.0f * 0.75f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CoherentNoise noise;
        noise.init(17);
        noise.setScale(c.scale);
        noise.setPeriod(c.period);
        noise.setOctaves(c.octaves);
        noise.setPersistence(c.persistence);
        EXPECT_EQ(noise.seed, 17.0f);
        ASSERT_EQ(noise.octaves, c.octaves);
        // Amplitudes are powers of the persistence divided by their total, so they add up to 1.
        // With 0.5 and four octaves the total is 1.875 and the first amplitude is about 0.533.
        float weight = 1.0f;
        float total = 0.0f;
        for (int i = 0; i < c.octaves; ++i, weight *= c.persistence)
            total += weight;
        weight = 1.0f;
        for (int i = 0; i < c.octaves; ++i, weight *= c.persistence)
        {
            EXPECT_EQ(noise.octavePeriods[i], c.periods[size_t(i)]);
            EXPECT_NEAR(noise.octaveFrequencies[i], c.frequencies[size_t(i)], 1e-6f);
            EXPECT_NEAR(noise.octaveAmplitudes[i], weight / total, 1e-6f);
        }
    }

    CoherentNoise many;
    many.init(1);
    // The count is clamped to the table size, and the amplitudes are normalised over the eight
    // octaves kept, not the twelve requested.
    many.setOctaves(12); // the tables hold 8
    EXPECT_EQ(many.octaves, 8);
    float sum = 0.0f;
    for (int i = 0; i < 8; ++i)
        sum += many.octaveAmplitudes[i];
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    EXPECT_EQ(many.octavePeriods[7], 1073); // 10, 19, 37, 72, 141, 277, 545, 1073
}

TEST(CoherentNoise, Noise2DIsBoundedAndContinuousAcrossLatticeLines)
{
    CoherentNoise noise;
    noise.init(42);
    // Steps of 0.37 and 0.41 land at varying places inside the lattice cells, on both sides of
    // zero.
    for (float x = -6.0f; x <= 6.0f; x += 0.37f)
        for (float y = -6.0f; y <= 6.0f; y += 0.41f)
        {
            const float v = noise.noise2D(x, y);
            ASSERT_GE(v, 0.0f);
            ASSERT_LE(v, 1.0f);
            const float t = noise.turbulence2D(x, y);
            ASSERT_GE(t, 0.0f);
            ASSERT_LE(t, 1.0f);
        }
    // Across the lines of the first octave, negative coordinates included.
    const float eps = 1e-4f;
    for (float line = -5.0f; line <= 5.0f; line += 1.0f)
        for (float other = -3.3f; other < 3.3f; other += 0.7f)
        {
            SCOPED_TRACE(line);
            // The two samples lie 0.0002 apart, so the tolerance of 0.002 allows a slope of about
            // 10 but catches a jump between neighbouring cells. Negative lines would expose
            // rounding toward zero where rounding down is needed.
            EXPECT_NEAR(noise.noise2D(line - eps, other), noise.noise2D(line + eps, other), 0.002f);
            EXPECT_NEAR(noise.noise2D(other, line - eps), noise.noise2D(other, line + eps), 0.002f);
        }
    // Not a constant field.
    std::set<float> distinct;
    for (int i = 0; i < 20; ++i)
        distinct.insert(noise.noise2D(float(i) * 1.3f, 0.5f));
    EXPECT_GT(distinct.size(), 15u);

    CoherentNoise silent;
    silent.init(42);
    // With no octaves the weights add up to zero. The result must still be exactly 0, and a NaN
    // from dividing by that total would fail these comparisons.
    silent.setOctaves(0);
    EXPECT_EQ(silent.noise2D(1.5f, 2.5f), 0.0f);
    EXPECT_EQ(silent.turbulence2D(1.5f, 2.5f), 0.0f);
}

TEST(CoherentNoise, SameSeedSameFieldOtherSeedOtherField)
{
    CoherentNoise a, b, c;
    a.init(5);
    b.init(5);
    c.init(6);
    int differing = 0;
    for (int i = 0; i < 50; ++i)
    {
        const float x = float(i) * 0.77f, y = float(i) * 0.31f;
        EXPECT_EQ(a.noise2D(x, y), b.noise2D(x, y));
        differing += a.noise2D(x, y) != c.noise2D(x, y) ? 1 : 0;
    }
    // Two seeds may agree at a few points by chance, so this asks for a difference at more than 40
    // of the 50.
    EXPECT_GT(differing, 40);
}

TEST(CoherentNoise, TileableNoiseRepeatsAlongYOnly)
{
    CoherentNoise noise;
    noise.init(9);
    int unrelated = 0;
    for (float x = 0.0f; x < 8.0f; x += 0.9f)
        for (float y = 0.0f; y < 8.0f; y += 0.65f)
        {
            const float v = noise.tileableNoise2D(x, y);
            ASSERT_GE(v, 0.0f);
            ASSERT_LE(v, 1.0f);
            // The field repeats every 10 units along y, which is the default period. The tolerance
            // absorbs the rounding of y + 10 in float.
            EXPECT_NEAR(noise.tileableNoise2D(x, y + 10.0f), v, 1e-3f);
            // Counts the samples that do not repeat along x. A few may match by coincidence, so
            // just over 50 of them are required.
            unrelated += std::abs(noise.tileableNoise2D(x + 10.0f, y) - v) > 1e-3f ? 1 : 0;
        }
    EXPECT_GT(unrelated, 50);
}

TEST(CoherentNoise, WarpedKindsAndOneDimensionalNoise)
{
    CoherentNoise noise;
    noise.init(3);
    noise.setScale(2.0f);
    const float x = 1.7f, y = 2.2f;
    // The warp distance is the plain noise at the point times the scale, so the 2.0 here must stay
    // equal to the value given to setScale.
    const float d = noise.noise2D(x, y) * 2.0f;
    // Kind 1 moves both coordinates by the same distance, and kind 5 gives the same result. Kind 2
    // stretches y sixfold and shifts y alone, while kind 3 yields 0.
    EXPECT_EQ(noise.warpedNoise2D(x, y, 1), noise.noise2D(x + d, y + d));
    EXPECT_EQ(noise.warpedNoise2D(x, y, 5), noise.warpedNoise2D(x, y, 1));
    EXPECT_EQ(noise.warpedNoise2D(x, y, 2), noise.noise2D(x, 6.0f * y + d));
    EXPECT_EQ(noise.warpedNoise2D(x, y, 3), 0.0f);

    // Lattice values at whole numbers, smooth between them.
    EXPECT_FLOAT_EQ(noise.noise1D(4.0f), float(noiseHash16(3, 4)) / 65535.0f);
    EXPECT_NEAR(noise.noise1D(4.9999f), noise.noise1D(5.0f), 1e-4f);
    for (float t = 0.0f; t < 20.0f; t += 0.3f)
    {
        ASSERT_GE(noise.noise1D(t), 0.0f);
        ASSERT_LE(noise.noise1D(t), 1.0f);
    }
}

TEST(BrightnessContrastAlpha, TableCases)
{
    struct Case
    {
        float brightness, contrast;
        uint8_t in, out;
    };
    // Negative brightness scales toward 0 and positive toward 255: 100 + 155 * 0.5 = 177.5, stored
    // as 177. Contrast then bends each half around 127.5 by a power: 64 with exponent 2 gives (64
    // / 127.5)² * 127.5 = 32.1, stored as 32. The upper half mirrors this, so 192 becomes 255 -
    // 31.1, stored as 223.
    const Case cases[] = {
        {0.0f, 0.0f, 0, 0},      {0.0f, 0.0f, 77, 77},   {0.0f, 0.0f, 255, 255},
        {0.0f, 0.5f, 64, 32},    {0.0f, 0.5f, 192, 223}, // exponent 2
        {-0.5f, 0.0f, 200, 100}, {0.5f, 0.0f, 100, 177}, {1.0f, 0.0f, 3, 255},
        {0.0f, 1.0f, 127, 86},   {0.0f, 1.0f, 200, 255}, // contrast 1 works as 0.99 (exponent 100)
        {0.0f, -1.0f, 64, 126},  {0.0f, -0.5f, 32, 63},  // exponent 0.01 and 0.5
        {-0.5f, 0.5f, 200, 78},                          // brightness first: 100, then 100 → 78
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.brightness << " " << c.contrast << " " << int(c.in));
        SxImageAlphaByte source(2, 1);
        source.pixels[0] = c.in;
        source.pixels[1] = c.in;
        SxImageAlphaByte destination(2, 1);
        brightnessContrastAlpha(destination, source, c.brightness, c.contrast);
        // Reads the second pixel, so that processing just the first one would not pass.
        EXPECT_EQ(int(destination.pixels[1]), int(c.out));
        EXPECT_EQ(int(source.pixels[0]), int(c.in));
        // In place gives the same.
        brightnessContrastAlpha(source, source, c.brightness, c.contrast);
        EXPECT_EQ(int(source.pixels[0]), int(c.out));
    }

    SxImageAlphaByte source(3, 3);
    SxImageAlphaByte other(2, 3);
    other.pixels[0] = 9;
    source.pixels[0] = 200;
    brightnessContrastAlpha(other, source, 0.5f, 0.5f);
    EXPECT_EQ(other.pixels[0], 9); // another size is left alone
}

TEST(RandomJump, SkippingDrawsMatchesDrawingThemOneByOne)
{
    struct Case
    {
        juce::int64 seed;
        uint64_t draws;
    };
    // Seeds of more than 48 bits and negative ones only count by their low
    // 48 bits once a draw has been made.
    for (const Case& c : {Case{0, 0}, Case{0, 1}, Case{7, 2}, Case{-5, 3}, Case{123456789, 1000},
                          Case{juce::int64(0x7edcba9876543210LL), 4097}, Case{42, 12000000}})
    {
        juce::Random stepped(c.seed);
        for (uint64_t i = 0; i < c.draws; ++i)
            stepped.nextInt();
        EXPECT_EQ(randomSeedAfter(c.seed, c.draws), stepped.getSeed()) << c.seed << " after " << c.draws;

        juce::Random skipped(c.seed);
        skipRandomDraws(skipped, c.draws);
        // Equal next draws show that skipRandomDraws moved the generator itself, not merely that
        // the computed seed is right.
        EXPECT_EQ(skipped.nextFloat(), stepped.nextFloat()) << c.seed << " after " << c.draws;
    }
}

// The inline generator draws the framework generator's numbers: from small,
// negative and wider-than-48-bit seeds, and where the largest draws round to
// 1 as floats and are moved just below it.
TEST(InlineRandom, DrawsTheFrameworkGeneratorsNumbers)
{
    // The seed whose next state has every high bit set: the step inverted.
    uint64_t inverse = 0x5deece66dULL;
    // Newton's iteration for the inverse of an odd number modulo 2^64. The multiplier is its own
    // inverse in the lowest 3 bits, and each round doubles the correct bits: 6, 12, 24, 48, then
    // all 64. Six rounds are therefore enough.
    for (int i = 0; i < 6; ++i)
        inverse *= 2 - 0x5deece66dULL * inverse;
    const uint64_t largest = 0xFFFFFFFF1234ULL;
    // Undoes one step by subtracting 11, multiplying by the inverse and masking to 48 bits. The
    // first draw from this seed then has all 32 bits set.
    const juce::int64 beforeLargest = juce::int64(((largest - 11) * inverse) & 0xffffffffffffULL);
    for (const juce::int64 seed : {juce::int64(0), juce::int64(1), juce::int64(-5), juce::int64(20261214),
                                   juce::int64(0x7edcba9876543210LL), beforeLargest})
    {
        juce::Random framework(seed);
        InlineRandom inlined(seed);
        for (int i = 0; i < 100000; ++i)
        {
            // Float and integer draws alternate on one state, so each kind must advance it by
            // exactly one step or the next comparison fails.
            ASSERT_EQ(inlined.nextFloat(), framework.nextFloat()) << seed << " draw " << i;
            ASSERT_EQ(inlined.nextInt(), framework.nextInt()) << seed << " draw " << i;
        }
        // The low 16 bits of the state never show in a single draw, so the final states are
        // compared as well.
        EXPECT_EQ(inlined.getSeed(), framework.getSeed());
    }
    InlineRandom atTheTop(beforeLargest);
    // 4294967295 rounds up to 2^32 as a float, which would give 1.0. The expected value is 1 -
    // 2^-23, two float steps below 1, so the exact amount of the adjustment matters.
    EXPECT_EQ(atTheTop.nextFloat(), 1.0f - std::numeric_limits<float>::epsilon());
}

// The benchmarks and the preset thumbnails seed the variety generator so that
// their pictures repeat; the framework's own system generator ignores a seed.
TEST(SystemRandom, ASeedMakesTheDrawsRepeat)
{
    seedSystemRandom(20261214);
    // A braced list is evaluated from left to right, so the array holds the draws in the order
    // they were made.
    const float first[3] = {systemRandomFloat(), systemRandomFloat(), systemRandomFloat()};
    seedSystemRandom(20261214);
    for (float expected : first)
        EXPECT_EQ(systemRandomFloat(), expected);
}
