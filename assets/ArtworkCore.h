#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

// The small toolkit every piece of generated artwork is made with: a seeded
// random source that gives the same numbers on every machine, float planes,
// tileable gradient noise and blurs. Nothing here depends on the time or on
// the standard library's distributions, so a build always makes the same data.

class ArtRandom
{
public:
    explicit ArtRandom(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}

    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1).
    float uniform() { return float(next() >> 40) * (1.0f / 16777216.0f); }
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
    int below(int n) { return n <= 0 ? 0 : int(next() % uint64_t(n)); }
    bool chance(float p) { return uniform() < p; }
    // Approximately normal, mean 0, deviation 1 (sum of four uniforms).
    float gaussian() { return (uniform() + uniform() + uniform() + uniform() - 2.0f) * 1.7320508f; }
    // A seed for a sub-generator, so that adding draws in one place does not
    // shift the numbers of another.
    uint64_t fork() { return next(); }

private:
    uint64_t state;
};

// A single-channel float image, row-major.
struct Plane
{
    int width = 0;
    int height = 0;
    std::vector<float> v;

    Plane() = default;
    Plane(int w, int h, float fill = 0.0f) : width(w), height(h), v(size_t(w) * size_t(h), fill) {}

    float& at(int x, int y) { return v[size_t(y) * size_t(width) + size_t(x)]; }
    float at(int x, int y) const { return v[size_t(y) * size_t(width) + size_t(x)]; }
    float atWrapped(int x, int y) const
    {
        x %= width;
        y %= height;
        if (x < 0)
            x += width;
        if (y < 0)
            y += height;
        return at(x, y);
    }
    float atClamped(int x, int y) const
    {
        x = x < 0 ? 0 : (x >= width ? width - 1 : x);
        y = y < 0 ? 0 : (y >= height ? height - 1 : y);
        return at(x, y);
    }
    float sampleWrapped(float x, float y) const;
    float sampleClamped(float x, float y) const;

    void add(const Plane& other, float weight);
    void multiply(const Plane& other);
    void scaleOffset(float scale, float offset);
    // Maps the plane's range linearly onto lo..hi.
    void normalise(float lo = 0.0f, float hi = 1.0f);
    void clamp(float lo = 0.0f, float hi = 1.0f);
    float mean() const;
};

float smoothStep(float edge0, float edge1, float x);
inline float clamp01(float x)
{
    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}
inline float mixf(float a, float b, float t)
{
    return a + (b - a) * t;
}
// exp(-x^2): a bell of width 1 around 0.
inline float squaredFalloff(float x)
{
    return std::exp(-x * x);
}

// Lattice hash of two integers and a seed, uniform in [0, 1).
float latticeHash(int x, int y, uint32_t seed);

// Gradient noise on a lattice that repeats every periodX by periodY cells,
// evaluated at a position in cell units; about -0.7..0.7.
float periodicGradientNoise(float x, float y, int periodX, int periodY, uint32_t seed);

// One-dimensional smooth noise, -1..1, repeating every `period` units.
float smoothNoise1D(float x, int period, uint32_t seed);

// Fractal noise that tiles the plane: the first octave has cellsX by cellsY
// cells across the whole plane, each further octave twice as many. The
// result is normalised to 0..1.
Plane tileableFractalNoise(int width, int height, int cellsX, int cellsY, int octaves, float persistence,
                           uint32_t seed);

// Worley-style cellular distances on a torus: F1 (nearest feature point) and
// F2 - F1 (distance to the cell border), both in pixels.
void tileableCellular(int width, int height, int cellsX, int cellsY, uint32_t seed, Plane& f1, Plane& border);

// Three box passes, close to a Gaussian of the given deviation. `wrap` makes
// the blur tile; otherwise edges are clamped.
void blurPlane(Plane& plane, float sigma, bool wrap);
// Blur along one axis only (0 = x, 1 = y).
void blurPlaneAxis(Plane& plane, float sigma, int axis, bool wrap);

// Slope-based shading of a height plane under a light from the upper left,
// 0.5 for a flat surface. `wrap` keeps a tileable plane tileable.
Plane shadeHeight(const Plane& height, float strength, bool wrap);
