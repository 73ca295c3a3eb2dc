/*
 * Keeps two process-wide generators apart: a repeatable one that callers can reseed, save and
 * restore, and one that starts from the clock. The repeatable generator is paired with a flag
 * recording whether a seed has been chosen, and seededRandom consults that flag before handing the
 * generator out. Work split into pieces can compute a later generator state arithmetically instead
 * of drawing up to it. The hashed draw borrows the repeatable generator and so overwrites its
 * state. The tables at the end are constant data for the inline hash functions in the header.
 */
#include "imaging/SxRandom.h"

juce::Random sharedRandom(0);

namespace
{
// The initial seed 0 does not count as seeded. Calling setSeed directly on sharedRandom leaves
// this flag alone, so while it is false the next seededRandom call still replaces the seed from
// the clock.
bool sharedRandomSeeded = false;
} // namespace

void setRandomSeed(int seed)
{
    // Widening keeps the sign, so -1 becomes a seed with all 64 bits set. The generator's step
    // masks to 48 bits, so the high bits do not affect the draws.
    sharedRandom.setSeed(juce::int64(seed));
    sharedRandomSeeded = true;
}

juce::Random& seededRandom()
{
    // Clock seeding happens at most once while the flag stays set; repeating it on each call would
    // break the sequence that setRandomSeed started.
    if (!sharedRandomSeeded)
    {
        sharedRandom.setSeedRandomly();
        sharedRandomSeeded = true;
    }
    return sharedRandom;
}

float seededRandomFloat()
{
    return seededRandom().nextFloat();
}

juce::Random& systemRandom()
{
    // Built on the first call and kept until exit, so later calls continue one sequence.
    static juce::Random random; // seeded from the clock
    return random;
}

float systemRandomFloat()
{
    return systemRandom().nextFloat();
}

void seedSystemRandom(juce::int64 seed)
{
    // Going through systemRandom constructs the generator first if needed, so its clock seeding
    // cannot come later and replace this seed.
    systemRandom().setSeed(seed);
}

// Reads the state directly rather than through seededRandom, which could seed the generator and so
// change the very state being saved.
ScopedSharedRandomState::ScopedSharedRandomState() : seed(sharedRandom.getSeed()), seeded(sharedRandomSeeded)
{
}

ScopedSharedRandomState::~ScopedSharedRandomState()
{
    sharedRandom.setSeed(seed);
    // The flag must go back with the seed. If it was false before and stayed true, later draws
    // would continue from the restored seed instead of being seeded from the clock.
    sharedRandomSeeded = seeded;
}

namespace
{
// The framework generator's step: seed' = (seed * 0x5DEECE66D + 11) mod 2^48.
constexpr uint64_t kRandomMultiplier = 0x5deece66dULL;
// The three constants repeat the literals in InlineRandom::nextInt and must stay equal to them, or
// jumped states would no longer match drawn ones.
constexpr uint64_t kRandomIncrement = 11;
constexpr uint64_t kRandomMask = 0xffffffffffffULL;
} // namespace

juce::int64 randomSeedAfter(juce::int64 seed, uint64_t draws)
{
    // Returns the seed untouched, including bits above the low 48, which the final mask would
    // clear.
    if (draws == 0)
        return seed;
    // n steps of x -> a x + c compose to x -> A x + C; squaring the step
    // doubles it. Everything is modulo 2^48, a divisor of 2^64.
    uint64_t totalMultiplier = 1, totalIncrement = 0;
    uint64_t stepMultiplier = kRandomMultiplier, stepIncrement = kRandomIncrement;
    // Takes one pass per binary digit of draws, lowest first. For 5 (binary 101) the first pass
    // adds one step, the second adds none and the third adds four.
    for (uint64_t n = draws; n != 0; n >>= 1)
    {
        if ((n & 1) != 0)
        {
            totalMultiplier = (totalMultiplier * stepMultiplier) & kRandomMask;
            // Applies the current block of steps after those gathered so far: a(Ax + C) + c = aAx
            // + (aC + c).
            totalIncrement = (totalIncrement * stepMultiplier + stepIncrement) & kRandomMask;
        }
        // Doubling gives a(ax + c) + c = a²x + (a + 1)c. This line needs the old multiplier, so it
        // must run before the squaring below.
        stepIncrement = ((stepMultiplier + 1) * stepIncrement) & kRandomMask;
        stepMultiplier = (stepMultiplier * stepMultiplier) & kRandomMask;
    }
    // For seed 0, one draw gives 11 and two give 11 * 25214903917 + 11 = 277363943098. The result
    // is never negative, even for a negative seed.
    return juce::int64((uint64_t(seed) * totalMultiplier + totalIncrement) & kRandomMask);
}

void skipRandomDraws(juce::Random& random, uint64_t draws)
{
    if (draws == 0)
        return;
    // The cost grows with the number of binary digits in draws, not with draws itself.
    random.setSeed(randomSeedAfter(random.getSeed(), draws));
}

float hashedRandomFloat(int a, int b)
{
    // Products wrap in 32 bits; the seed is their xor read as unsigned.
    const uint32_t pa = (uint32_t(a) + 4660u) * (uint32_t(a) + 18862u);
    // Each argument has its own pair of offsets, so swapping a and b generally changes the seed.
    // Unsigned arithmetic keeps negative arguments and overflow well defined.
    const uint32_t pb = (uint32_t(b) + 60138u) * (uint32_t(b) + 43981u);
    // For a = 0 and b = 0 the products are 87896920 and 2644929378, and their xor gives seed
    // 2560317498. To keep a sequence in progress, hold a ScopedSharedRandomState around the call.
    sharedRandom.setSeed(juce::int64(pa ^ pb));
    return sharedRandom.nextFloat();
}

// Generated once with a fixed seed and kept as data; changing a byte changes
// every noise field and hashed value the program makes.
const uint8_t noisePermutationTables[4][256] = {
    {
        19,  238, 225, 148, 51,  33,  250, 107, 221, 115, 101, 183, 196, 75,  112, 159, 12,  68,  64,  197, 150, 251,
        109, 245, 199, 212, 179, 105, 90,  158, 232, 127, 27,  21,  237, 239, 41,  231, 166, 5,   202, 142, 187, 117,
        133, 129, 97,  2,   11,  63,  35,  82,  119, 204, 26,  249, 87,  200, 128, 137, 56,  165, 186, 102, 110, 176,
        210, 55,  8,   14,  130, 91,  125, 4,   144, 38,  209, 141, 98,  46,  132, 163, 9,   182, 24,  93,  40,  126,
        131, 50,  18,  94,  247, 118, 228, 192, 89,  234, 7,   205, 172, 167, 213, 253, 54,  67,  224, 31,  248, 30,
        184, 20,  60,  123, 233, 111, 10,  218, 83,  0,   108, 113, 34,  15,  207, 169, 244, 175, 134, 230, 191, 71,
        73,  208, 162, 25,  45,  37,  36,  13,  85,  153, 78,  74,  195, 44,  84,  81,  100, 124, 240, 168, 185, 252,
        22,  189, 120, 53,  216, 72,  246, 6,   193, 226, 70,  114, 174, 66,  43,  138, 242, 69,  161, 1,   178, 116,
        48,  16,  65,  217, 171, 80,  255, 222, 139, 173, 180, 86,  58,  156, 211, 17,  147, 104, 214, 206, 181, 241,
        92,  57,  121, 177, 32,  235, 77,  143, 39,  3,   136, 76,  215, 154, 170, 28,  188, 254, 145, 243, 140, 236,
        47,  103, 227, 59,  157, 149, 61,  99,  122, 52,  155, 201, 229, 79,  160, 29,  219, 23,  49,  164, 223, 106,
        62,  198, 194, 135, 95,  220, 146, 152, 203, 42,  151, 190, 88,  96,
    },
    {
        54,  56,  179, 215, 22,  148, 220, 185, 74,  160, 195, 248, 209, 80,  50,  154, 19,  213, 167, 95,  131, 138,
        231, 126, 233, 189, 30,  116, 147, 169, 139, 2,   55,  203, 163, 34,  93,  52,  161, 146, 125, 193, 49,  1,
        251, 7,   205, 201, 77,  194, 170, 241, 145, 222, 31,  151, 143, 104, 10,  132, 5,   229, 78,  117, 152, 103,
        81,  133, 68,  46,  63,  180, 98,  181, 218, 9,   105, 246, 15,  42,  29,  162, 175, 228, 150, 43,  83,  191,
        87,  120, 84,  136, 128, 188, 37,  153, 113, 76,  21,  75,  144, 51,  25,  109, 177, 149, 210, 99,  130, 119,
        92,  140, 73,  89,  100, 200, 11,  242, 129, 227, 41,  197, 82,  243, 33,  27,  47,  254, 28,  71,  157, 196,
        237, 14,  88,  91,  118, 106, 16,  171, 176, 53,  13,  90,  97,  202, 121, 67,  155, 72,  217, 48,  186, 221,
        64,  23,  36,  141, 184, 238, 190, 253, 208, 178, 164, 230, 199, 137, 79,  108, 192, 198, 102, 165, 173, 110,
        249, 94,  240, 6,   115, 142, 86,  245, 32,  17,  101, 174, 124, 206, 225, 223, 134, 85,  158, 183, 26,  187,
        252, 172, 123, 96,  166, 127, 235, 234, 70,  44,  111, 39,  58,  61,  232, 207, 59,  4,   244, 0,   211, 38,
        18,  212, 12,  250, 255, 204, 114, 8,   214, 112, 135, 226, 20,  168, 216, 62,  224, 182, 122, 159, 66,  60,
        45,  239, 35,  156, 219, 65,  3,   40,  236, 247, 57,  107, 24,  69,
    },
    {
        189, 146, 169, 69,  61,  30,  29,  22,  231, 200, 124, 57,  28,  125, 246, 20,  25,  194, 58,  165, 202, 95,
        229, 77,  89,  239, 87,  236, 159, 243, 9,   219, 207, 15,  186, 227, 241, 11,  8,   27,  253, 85,  38,  230,
        93,  192, 126, 233, 177, 212, 170, 43,  218, 60,  222, 59,  34,  214, 7,   162, 24,  32,  178, 150, 117, 179,
        112, 251, 181, 201, 65,  26,  75,  83,  90,  110, 171, 23,  183, 147, 152, 141, 109, 42,  36,  55,  143, 204,
        244, 149, 116, 96,  46,  133, 195, 145, 106, 64,  155, 191, 248, 228, 66,  13,  164, 51,  40,  139, 21,  5,
        88,  3,   137, 225, 175, 252, 237, 234, 158, 113, 10,  196, 161, 98,  81,  54,  153, 19,  205, 94,  211, 108,
        180, 49,  4,   67,  157, 92,  131, 154, 166, 73,  12,  188, 163, 128, 220, 197, 63,  78,  111, 213, 224, 37,
        232, 115, 114, 39,  68,  247, 0,   123, 31,  62,  48,  226, 148, 35,  168, 76,  245, 118, 217, 216, 242, 138,
        79,  84,  250, 134, 238, 160, 127, 240, 97,  53,  86,  80,  103, 130, 119, 44,  151, 198, 223, 1,   122, 254,
        144, 184, 142, 107, 182, 91,  140, 16,  50,  41,  47,  71,  82,  18,  70,  208, 176, 105, 102, 14,  52,  249,
        209, 72,  100, 255, 167, 203, 132, 199, 99,  17,  221, 129, 206, 235, 6,   2,   45,  215, 210, 190, 121, 135,
        104, 120, 101, 172, 174, 173, 33,  185, 56,  156, 136, 187, 193, 74,
    },
    {
        54,  36,  45,  81,  167, 82,  110, 241, 255, 179, 166, 139, 149, 143, 209, 55,  207, 191, 186, 17,  1,   200,
        156, 30,  60,  94,  23,  50,  152, 0,   144, 231, 3,   108, 41,  235, 246, 4,   201, 6,   42,  222, 98,  182,
        218, 174, 140, 217, 39,  158, 129, 128, 66,  162, 32,  95,  120, 112, 65,  251, 163, 224, 67,  80,  130, 136,
        173, 183, 141, 127, 132, 101, 31,  245, 86,  13,  69,  122, 203, 214, 176, 68,  170, 92,  227, 58,  52,  239,
        61,  53,  9,   84,  228, 181, 73,  93,  233, 44,  164, 157, 103, 38,  212, 180, 202, 190, 175, 2,   219, 223,
        104, 10,  87,  226, 147, 133, 5,   40,  113, 189, 243, 230, 96,  237, 247, 138, 21,  106, 211, 208, 49,  171,
        121, 11,  134, 154, 210, 107, 242, 64,  131, 74,  177, 43,  15,  198, 85,  97,  185, 229, 83,  197, 238, 168,
        19,  155, 51,  63,  59,  196, 79,  153, 16,  244, 135, 126, 37,  91,  193, 151, 105, 240, 159, 90,  165, 145,
        232, 12,  26,  33,  215, 146, 28,  119, 57,  125, 71,  29,  62,  192, 99,  46,  22,  137, 205, 216, 77,  220,
        148, 109, 142, 234, 89,  248, 100, 213, 169, 160, 20,  102, 161, 252, 56,  118, 123, 236, 115, 250, 7,   150,
        76,  206, 225, 172, 114, 204, 199, 221, 70,  188, 124, 249, 47,  254, 8,   25,  184, 253, 187, 88,  195, 34,
        14,  27,  18,  117, 24,  35,  78,  194, 75,  72,  116, 178, 111, 48,
    },
};
