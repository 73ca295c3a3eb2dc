#pragma once

#include <cstdint>

class SxImageAlphaByte;
namespace juce
{
template <typename ValueType> class Point;
} // namespace juce

// Multi-octave value noise over the plane, built on the fixed permutation
// tables of SxRandom.h, so a field repeats exactly for the same seed and
// settings. A plain record kept by value; init() serves as its constructor.
// Evaluation only reads the record and may run on several threads at once.
struct CoherentNoise
{
    static constexpr int maxOctaves = 8;

    float seed = 0.0f;
    float persistence = 0.5f;
    float period = 10.0f;
    float scale = 1.0f;
    int32_t octavePeriods[maxOctaves] = {};
    float octaveAmplitudes[maxOctaves] = {};
    float octaveFrequencies[maxOctaves] = {};
    int32_t octaves = 4;

    // Seed, persistence 0.5, period 10, scale 1 and 4 octaves.
    void init(int newSeed);

    // Stores the seed only; the octave tables do not depend on it.
    void setSeed(int newSeed);

    void setPeriod(float newPeriod);
    void setPersistence(float newPersistence);
    void setScale(float newScale);
    // Limited to 0..maxOctaves, the size of the octave tables.
    void setOctaves(int newOctaves);

    // Recomputes the octave periods, frequencies and amplitudes (the used
    // amplitudes sum to 1) from period, scale, persistence and octaves.
    void updateOctaves();

    // Fractal value noise in [0, 1].
    float noise2D(float x, float y) const;
    // Value noise in [0, 1] that repeats along y with period period / r.
    float tileableNoise2D(float x, float y) const;
    // Sum of the octaves' absolute deviations from the middle, in [0, 1].
    float turbulence2D(float x, float y) const;
    // noise2D at a position displaced by noise: kinds 1 and 5 shift both
    // coordinates, kind 2 only y; any other kind gives 0.
    float warpedNoise2D(float x, float y, int kind) const;
    // One octave of value noise along a line, for 0 <= x < 65536.
    float noise1D(float x) const;

private:
    float latticeValue(int i, int j) const;
};

// The row-by-row value noise behind SxImageAlphaByte::roughen and the grain
// textures: every byte of the band gets the sum of the noise's octaves at
// lattice spacing featureLength (larger is coarser), the band standing at
// offset within the whole field (x must be 0), scaled to 0..255. Two hashes
// per row and two per column and octave instead of a two-dimensional lookup
// per pixel. A feature length of zero or less, or a noise without octaves,
// gives a band of zeros.
void fillValueNoiseRows(SxImageAlphaByte& band, const CoherentNoise& noise, double featureLength,
                        juce::Point<float> offset);
