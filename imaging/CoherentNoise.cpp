/*
 * Builds noise by hashing whole-numbered lattice points with the seed and blending smoothly
 * between them. The setters for period, persistence, scale and octaves refresh the per-octave
 * tables through updateOctaves, and the two-dimensional evaluators add up octaves from those
 * tables. Code that writes the fields directly must call updateOctaves before evaluating, or the
 * tables still describe the old settings.
 */
#include "imaging/CoherentNoise.h"

#include "imaging/SxRandom.h"

#include <cmath>

namespace
{
// The slope is zero at 0 and 1, so neighbouring cells join without a crease; 0.25 gives about
// 0.156.
inline float smoothWeight(float t)
{
    return t * t * (3.0f - 2.0f * t);
}

// Integer cell of v, one lower for negative input so that the fraction
// stays in [0, 1].
inline int cellBelow(float v, bool negative)
{
    // For -0.25 the cell is -1 and the fraction 0.75. An exact -2 gives cell -3 and fraction 1,
    // which still lands on lattice point -2.
    return int(v) - (negative ? 1 : 0);
}

// Smoothly weighted mix of the four lattice values around (fx, fy), whose cell
// is (ix, iy): along x first, then along y.
template <typename Lattice> inline float smoothCell(float fx, float fy, int ix, int iy, Lattice lattice)
{
    const float wx = smoothWeight(fx - float(ix));
    const float wy = smoothWeight(fy - float(iy));
    const float l00 = lattice(ix, iy);
    const float l10 = lattice(ix + 1, iy);
    const float l01 = lattice(ix, iy + 1);
    const float l11 = lattice(ix + 1, iy + 1);
    const float a = l00 + (l10 - l00) * wx;
    const float b = l01 + (l11 - l01) * wx;
    return a + (b - a) * wy;
}
} // namespace

void CoherentNoise::init(int newSeed)
{
    seed = float(newSeed);
    persistence = 0.5f;
    period = 10.0f;
    scale = 1.0f;
    octaves = 4;
    updateOctaves();
}

void CoherentNoise::setSeed(int newSeed)
{
    seed = float(newSeed);
}

void CoherentNoise::setPeriod(float newPeriod)
{
    period = newPeriod;
    updateOctaves();
}

void CoherentNoise::setPersistence(float newPersistence)
{
    persistence = newPersistence;
    updateOctaves();
}

void CoherentNoise::setScale(float newScale)
{
    scale = newScale;
    updateOctaves();
}

void CoherentNoise::setOctaves(int newOctaves)
{
    octaves = newOctaves < 0 ? 0 : (newOctaves > maxOctaves ? maxOctaves : newOctaves);
    updateOctaves();
}

void CoherentNoise::updateOctaves()
{
    // The first octave's frequency comes out near 1 / scale, because period cancels apart from the
    // rounding of p.
    const float a = period / scale;
    int p = int(a) > 2 ? int(a) : 2;
    // Periods below 2 keep the lattice period 2 and slow the frequency down.
    const float r = float(p) > a ? a / float(p) : 1.0f;

    // The field is public and may have been set without setOctaves, so it is capped again to stay
    // inside the tables.
    const int count = octaves < maxOctaves ? octaves : maxOctaves;
    float c = 1.0f;
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        octavePeriods[i] = p;
        octaveAmplitudes[i] = c;
        sum += c;
        octaveFrequencies[i] = float(p) / period * r;
        // From the defaults the periods run 10, 19, 37, 72 and the frequencies 1, 1.9, 3.7, 7.2.
        const int next = int(float(p) * 1.97f);
        p = next > p ? next : p + 1;
        c *= persistence;
    }
    // Without octaves the sum is 0 and there is nothing to divide. Four octaves at persistence 0.5
    // sum to 1.875, so the first amplitude becomes about 0.533.
    if (sum != 0.0f)
        for (int i = 0; i < count; ++i)
            octaveAmplitudes[i] /= sum;
}

// Hashes the row first and mixes that result with the column, so that swapping i and j gives a
// different lookup.
float CoherentNoise::latticeValue(int i, int j) const
{
    const int s = int(seed);
    const int row = int(float(noiseHashValue(s ^ j)) + seed);
    return float(noiseHashValue(row ^ i));
}

float CoherentNoise::noise2D(float x, float y) const
{
    if (octaves < 1)
        return 0.0f;
    int acc = 0;
    for (int k = 0; k < octaves && k < maxOctaves; ++k)
    {
        const float f = octaveFrequencies[k];
        const float fx = f * x;
        const float fy = f * y;
        const float n = smoothCell(fx, fy, cellBelow(fx, x < 0.0f), cellBelow(fy, y < 0.0f),
                                   [this](int i, int j) { return latticeValue(i, j); });
        // The running sum is cut to a whole number after each octave, so adding the octaves in
        // floating point would change the output slightly.
        acc = int(n * octaveAmplitudes[k] + float(acc));
    }
    return float(acc) * (1.0f / 65535.0f);
}

float CoherentNoise::tileableNoise2D(float x, float y) const
{
    float sum = 0.0f;
    for (int k = 0; k < octaves && k < maxOctaves; ++k)
    {
        const float f = octaveFrequencies[k];
        const int p = octavePeriods[k];
        const float fx = f * x;
        const float fy = f * y;
        const int ix = int(fx);
        const int iyRaw = int(fy);
        // Rows wrap at p: with p = 10, row 9 blends into row 0. Each octave repeats after p / f,
        // which is the same distance for all of them: 10 / 1 and 19 / 1.9 are both 10.
        const int j0 = iyRaw % p;
        const int j1 = (j0 + 1) % p;
        // The position is truncated without cellBelow's shift, so the fractions lie in 0 to 1 for
        // coordinates from zero up.
        const float wx = smoothWeight(fx - float(ix));
        const float wy = smoothWeight(fy - float(iyRaw));
        // Here the column enters the seed, so the rows can wrap freely.
        auto v = [this](int i, int j) { return float(noiseHashValue(int(float(i) + seed) ^ j)); };
        const float a = (v(ix, j0) + (v(ix, j1) - v(ix, j0)) * wy) * octaveAmplitudes[k];
        const float b = (v(ix + 1, j0) + (v(ix + 1, j1) - v(ix + 1, j0)) * wy) * octaveAmplitudes[k];
        sum += a + (b - a) * wx;
    }
    return sum * (1.0f / 65535.0f);
}

float CoherentNoise::turbulence2D(float x, float y) const
{
    if (octaves < 1)
        return 0.0f;
    float sum = 0.0f;
    for (int k = 0; k < octaves && k < maxOctaves; ++k)
    {
        const float f = octaveFrequencies[k];
        const float fx = f * x;
        const float fy = f * y;
        // Unlike noise2D, the cell follows the sign of the scaled position
        // and the lattice values are scaled to 0..1 first.
        const float n = smoothCell(fx, fy, cellBelow(fx, fx < 0.0f), cellBelow(fy, fy < 0.0f),
                                   [this](int i, int j) { return float(double(latticeValue(i, j)) / 65535.0); });
        // Folds the noise about its middle: 0.5 gives 0, 0.75 gives 0.5, and both 0 and 1 give 1.
        sum += octaveAmplitudes[k] * std::abs(2.0f * (n - 0.5f));
    }
    return sum;
}

float CoherentNoise::warpedNoise2D(float x, float y, int kind) const
{
    if (kind == 1 || kind == 5)
    {
        // The same displacement goes to both coordinates, so points move along the diagonal. Here
        // scale sets the strength of the shift, besides its part in the octave frequencies.
        const float d = noise2D(x, y) * scale;
        return noise2D(x + d, y + d);
    }
    if (kind == 2)
        return noise2D(x, 6.0f * y + noise2D(x, y) * scale);
    return 0.0f;
}

float CoherentNoise::noise1D(float x) const
{
    const int s = int(seed);
    // The cell is held in 16 bits; from 65536 on it would wrap to 0 while x does not, and t would
    // leave the range 0 to 1.
    const uint16_t i = uint16_t(int(x));
    const float t = x - float(i);
    const float p = float(noiseHashValue(s ^ int(i))) / 65535.0f;
    const float q = float(noiseHashValue(s ^ (int(i) + 1))) / 65535.0f;
    return p + (q - p) * smoothWeight(t);
}
